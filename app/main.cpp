// app: the program's entry, and the one place where the layers meet: the built-in window description
// and icon (assets/), the window's logic (viewer/) and the SDL host it runs on (runtime/sdl/). It
// builds the window Momentum from the description and runs it; it takes no command line. Status 0
// when the program is ended, 1 after an error (including no display), whose message went to
// standard error.
#include <exception>
#include <string>

#include "assets/BuiltinDescription.h"
#include "assets/Icon.h"
#include "runtime/sdl/SdlHost.h"
#include "viewer/Momentum.h"

int main() {
  using namespace zolvek;

  platform::WindowLayout window;
  try {
    window = assets::builtinWindow();
  } catch (const std::exception& e) {
    sdl::SdlHost::reportError(std::string("the built-in window description is broken: ") + e.what());
    return 1;
  }

  sdl::SdlHost host(std::move(window), {assets::kIconLarge, assets::kIconLarge, assets::icon32()});
  viewer::Momentum form(host);
  return host.run(form);
}
