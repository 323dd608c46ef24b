// Zolvek's entry: builds the window Momentum from the built-in description and runs it on SDL.
// The program takes no command line.
#include <exception>
#include <string>

#include "assets/BuiltinDescription.h"
#include "assets/Icon.h"
#include "assets/MomentumForm.h"
#include "runtime/description/FormDescription.h"
#include "runtime/sdl/SdlHost.h"
#include "viewer/Momentum.h"

int main() {
  using namespace zolvek;

  runtime::WindowSpec window;
  try {
    window = assets::momentumWindow(runtime::readDescription(assets::builtinDescription()));
  } catch (const std::exception& e) {
    runtime::SdlHost::reportError(std::string("the built-in window description is broken: ") + e.what());
    return 1;
  }

  runtime::SdlHost host(std::move(window), {assets::kIconLarge, assets::kIconLarge, assets::icon32()});
  viewer::Momentum form(host);
  return host.run(form);
}
