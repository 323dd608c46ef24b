// The window's description, built into the program's read-only data at link time.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/WindowLayout.h"

namespace zolvek::assets {

// The whole description, as zolvek-describe wrote it; valid for the program's lifetime.
std::span<const std::uint8_t> builtinDescription();

// The window the host builds from the built-in description; its pictures view the description's
// bytes. Throws description::DescriptionError when the description is broken.
platform::WindowLayout builtinWindow();

}  // namespace zolvek::assets
