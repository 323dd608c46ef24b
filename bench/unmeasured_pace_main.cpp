// zolvek as the program is, but with its pace left unmeasured (the counted loop at its bare speed): a
// build for xscreen_bench only, which launches it beside the real program to show what measuring the
// pace costs the launch to frame 0. Not installed, and nothing else runs it.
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
  host.setPaceMeasured(false);
  viewer::Momentum form(host);
  return host.run(form);
}
