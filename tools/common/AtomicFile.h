// Writing a build output whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace zolvek::tools {

// Writes `bytes` to a new file beside `path` and renames it over `path`: a reader sees the old file or
// the whole new one, and a failed run leaves no half-written output (the new file is removed). Throws
// std::runtime_error naming the file, or std::filesystem::filesystem_error from the rename.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace zolvek::tools
