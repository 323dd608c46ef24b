// tools/describe: the description builder, run by the build. zolvek-describe OUT.bin FRAME00.jpg ...
// FRAME23.jpg writes the window's description (form/MomentumForm), Image<K> holding FRAME<K-1>, and
// reads it back before keeping it; assets/ then builds the file into the program.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "form/MomentumForm.h"
#include "runtime/description/FormDescription.h"
#include "tools/common/AtomicFile.h"

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  using zolvek::form::kImageCount;
  if (argc != 2 + static_cast<int>(kImageCount)) {
    std::cerr << "usage: zolvek-describe OUT.bin FRAME00.jpg ... FRAME23.jpg (" << kImageCount << " frames)\n";
    return 2;
  }
  try {
    std::array<std::vector<std::uint8_t>, kImageCount> frames;
    for (std::size_t i = 0; i < kImageCount; ++i) frames[i] = readFile(argv[2 + i]);
    const std::vector<std::uint8_t> bytes = zolvek::description::writeDescription(zolvek::form::momentumForm(frames));
    zolvek::description::readDescription(bytes);
    zolvek::tools::writeFileAtomically(argv[1], bytes);
    std::clog << "zolvek-describe: " << argv[1] << ": " << bytes.size() << " bytes\n";
  } catch (const std::exception& e) {
    std::cerr << "zolvek-describe: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
