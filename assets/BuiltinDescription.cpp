#include "assets/BuiltinDescription.h"

#include "form/MomentumForm.h"
#include "runtime/description/FormDescription.h"

// Defined in BuiltinDescription.S: the description's first byte and its size in bytes.
extern "C" {
extern const std::uint8_t zolvek_description_start[];
extern const std::uint64_t zolvek_description_size;
}

namespace zolvek::assets {

std::span<const std::uint8_t> builtinDescription() {
  return {zolvek_description_start, static_cast<std::size_t>(zolvek_description_size)};
}

platform::WindowLayout builtinWindow() { return form::momentumWindow(description::readDescription(builtinDescription())); }

}  // namespace zolvek::assets
