#include "tools/common/AtomicFile.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zolvek::tools {

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // In the same folder, so that the rename stays on one file system; named by the process, so that
  // two runs writing the same output do not share a temporary file.
  std::filesystem::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid());
  try {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temp.string());
    std::filesystem::rename(temp, path);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw;
  }
}

}  // namespace zolvek::tools
