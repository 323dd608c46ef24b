// The window's description, built into the program's read-only data at link time.
#pragma once

#include <cstdint>
#include <span>

namespace zolvek::assets {

// The whole description, as zolvek-describe wrote it; valid for the program's lifetime.
std::span<const std::uint8_t> builtinDescription();

}  // namespace zolvek::assets
