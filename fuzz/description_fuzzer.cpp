// libFuzzer target: whatever readDescription accepts must write back byte for byte and read again;
// whatever it refuses must be refused with a DescriptionError (any other exception is a crash).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "form/MomentumForm.h"
#include "runtime/description/FormDescription.h"

using namespace zolvek::description;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes input(data, size);
  FormDescription form;
  try {
    form = readDescription(input);
  } catch (const DescriptionError&) {
    return 0;
  }
  const std::vector<std::uint8_t> written = writeDescription(form);
  if (!std::ranges::equal(written, input)) std::abort();
  const FormDescription again = readDescription(written);
  if (writeDescription(again) != written) std::abort();
  try {
    zolvek::form::momentumWindow(again);
  } catch (const DescriptionError&) {
  }
  return 0;
}
