// app: the program's entry, and the one place where the layers meet: the built-in window description
// and icon (assets/), the window's logic (viewer/) and the SDL host it runs on (runtime/sdl/). It
// builds the window Momentum from the description and runs it; it takes no command line. Status 0
// when the program is ended (also by SIGTERM, SIGINT or SIGHUP), 1 after an error (including no
// display), whose message went to standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>

#include "assets/BuiltinDescription.h"
#include "assets/Icon.h"
#include "runtime/sdl/SdlHost.h"
#include "runtime/sdl/TerminationSignals.h"
#include "viewer/Momentum.h"

namespace {

// Opens /dev/null onto each of the standard descriptors 0, 1 and 2 that is closed, as a launcher may
// leave them. Otherwise the next file opened, such as the X connection, would get that number, and a
// line written to standard error would go into it. False when one cannot be opened.
bool openMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() gives the lowest free number: this one, since those below it are open by now.
    if (open("/dev/null", O_RDWR) != fd) return false;
  }
  return true;
}

}  // namespace

int main() {
  using namespace zolvek;
  if (!openMissingStandardStreams()) return sdl::termination::kErrorStatus;  // nowhere to say why

  platform::WindowLayout window;
  try {
    sdl::termination::install();
  } catch (const std::exception& e) {
    sdl::SdlHost::reportError(e.what());
    return sdl::termination::kErrorStatus;
  }
  try {
    window = assets::builtinWindow();
  } catch (const std::exception& e) {
    sdl::SdlHost::reportError(std::string("the built-in window description is broken: ") + e.what());
    return sdl::termination::kErrorStatus;
  }

  sdl::SdlHost host(std::move(window), {assets::kIconLarge, assets::kIconLarge, assets::icon32()});
#ifdef ZOLVEK_PACE_UNMEASURED  // a second build of this entry for the benchmarks only (bench/)
  host.setPaceMeasured(false);
#endif
  viewer::Momentum form(host);
  return host.run(form);
}
