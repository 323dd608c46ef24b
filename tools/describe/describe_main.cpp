// zolvek-describe OUT.bin FRAME00.jpg ... FRAME23.jpg
// Writes the window's description, Image<K> holding FRAME<K-1>, and reads it back before keeping it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "assets/MomentumForm.h"

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

// Written beside the target and renamed over it, so a failed run leaves no half-written description.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + temp.string());
  }
  std::filesystem::rename(temp, path);
}

}  // namespace

int main(int argc, char** argv) {
  using zolvek::assets::kImageCount;
  if (argc != 2 + static_cast<int>(kImageCount)) {
    std::cerr << "usage: zolvek-describe OUT.bin FRAME00.jpg ... FRAME23.jpg (24 frames)\n";
    return 2;
  }
  try {
    std::array<std::vector<std::uint8_t>, kImageCount> frames;
    for (std::size_t i = 0; i < kImageCount; ++i) frames[i] = readFile(argv[2 + i]);
    const std::vector<std::uint8_t> bytes = zolvek::runtime::writeDescription(zolvek::assets::momentumForm(frames));
    zolvek::runtime::readDescription(bytes);
    writeFile(argv[1], bytes);
    std::clog << "zolvek-describe: " << argv[1] << ": " << bytes.size() << " bytes\n";
  } catch (const std::exception& e) {
    std::cerr << "zolvek-describe: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
