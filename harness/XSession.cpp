/*
 * Runs a private Xvfb and answers questions about its windows through one Xlib connection. The
 * constructor hands Xvfb the write end of a pipe as its -displayfd, reads the display number it
 * writes, and opens connection_, which every other method uses. Calls that may hit a vanished
 * window reset lastXError, make a request that waits for its reply, and then check it, relying on
 * the process-wide handler installed in the constructor. findTopLevel is the polling search behind
 * findWindow and findMappedWindow; screenshot converts the server's pixel layout into 0x00RRGGBB.
 */
#include "harness/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zolvek::harness {

namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default error handler ends the process; a test wants the failed request to fail instead.
int lastXError = 0;
// Returning 0 lets the failed call return normally; lastXError is one global shared by all
// connections, so each checked call resets it first.
int recordXError(Display*, XErrorEvent* event) {
  lastXError = event->error_code;
  return 0;
}

// Owns a pair of pipe descriptors.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    // O_CLOEXEC keeps both ends out of other children; the write end is handed to Xvfb explicitly
    // through passFds.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("XSession: pipe failed");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    // -1 marks an end already closed, as the constructor does for the write end.
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// Reads the display number that Xvfb writes to its -displayfd once it takes connections.
std::optional<int> readDisplayNumber(int fd, std::chrono::milliseconds limit) {
  std::string text;
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The remaining time is clamped at 0, since a negative poll timeout would wait with no end.
    if (poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) break;
    char buffer[32];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // End of file comes only once every copy of the write end is closed, which is why the
    // constructor closes its own copy.
    if (got <= 0) break;  // the server ended without a display
    text.append(buffer, static_cast<std::size_t>(got));
    // Reads accumulate until a newline; stoi takes the leading digits, e.g. "7\n" gives 7.
    if (text.find('\n') != std::string::npos) return std::stoi(text);
  }
  return std::nullopt;
}

std::optional<long> cardinalProperty(Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<long> result;
  // Asks for one 32-bit CARDINAL; a missing property, another type or another count gives nullopt.
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && count == 1) {
    long value = 0;
    std::memcpy(&value, data, sizeof value);  // format 32 properties come as longs
    result = value;
  }
  if (data != nullptr) XFree(data);
  return result;
}

std::optional<std::string> textProperty(Display* d, Window w, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::string> result;
  // The length is in 32-bit units, so at most 16384 bytes are read; a property of another type
  // than `type` gives nullopt.
  if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && actualType == type && format == 8) {
    result = std::string(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return result;
}

// The lowest bit of a colour mask and its width: where a channel sits in a pixel.
struct Channel {
  int shift = 0;
  int bits = 0;
  explicit Channel(unsigned long mask) {
    // shift counts the zero bits below the mask and bits the run of ones above them: 0xF800 gives
    // shift 11, bits 5; a zero mask gives 0 and 0.
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    while ((mask & 1) != 0) {
      mask >>= 1;
      ++bits;
    }
  }
  std::uint32_t eightBits(unsigned long pixel) const {
    const unsigned long v = (pixel >> shift) & ((1UL << bits) - 1);
    // Wider channels drop their low bits, narrower ones shift up: a 5-bit 31 becomes 248.
    return bits >= 8 ? static_cast<std::uint32_t>(v >> (bits - 8))
                     : static_cast<std::uint32_t>(v << (8 - bits));
  }
};

}  // namespace

XSession::XSession(int depth) {
  // Installed before any request, so errors in later checked calls are recorded instead of ending
  // the process.
  XSetErrorHandler(recordXError);
  serverLog_ = temporaryPath("xvfb.log");
  Pipe ready;
  // The same number goes both into passFds and into the -displayfd argument.
  constexpr int kDisplayFdInServer = 3;
  SpawnOptions options;
  options.outputFile = serverLog_;
  options.passFds = {{ready.write, kDisplayFdInServer}};
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-screen", "0",
                               std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x" + std::to_string(depth),
                               "-nolisten", "tcp", "-noreset", "-displayfd", std::to_string(kDisplayFdInServer)},
      options);
  // Without closing this copy, a server that died before writing would leave the read waiting the
  // full 30 s instead of seeing end of file; -1 keeps Pipe's destructor from closing it twice.
  close(ready.write);
  ready.write = -1;

  const std::optional<int> number = readDisplayNumber(ready.read, std::chrono::seconds(30));
  if (!number) {
    // A constructor that throws never runs its destructor, so the server is stopped here.
    server_->stop(SIGKILL, std::chrono::seconds(5));
    throw std::runtime_error("Xvfb gave no display number; its log: " + server_->output());
  }
  // E.g. number 7 gives ":7".
  display_ = std::string(1, ':').append(std::to_string(*number));
  connection_ = XOpenDisplay(display_.c_str());
  if (connection_ == nullptr) {
    server_->stop(SIGKILL, std::chrono::seconds(5));
    throw std::runtime_error("cannot open X display " + display_);
  }
}

XSession::~XSession() {
  // The connection is closed while the server still runs, then the server is stopped.
  if (connection_ != nullptr) XCloseDisplay(connection_);
  if (server_) server_->stop(SIGTERM, std::chrono::seconds(5));
  std::remove(serverLog_.c_str());
}

template <typename Wanted>
std::optional<XWindow> XSession::findTopLevel(const Wanted& wanted, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<XWindow> found;
    // Each pass lists the root's children afresh, so windows mapped since the last pass are found.
    if (XQueryTree(connection_, DefaultRootWindow(connection_), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        if (wanted(children[i])) {
          found = children[i];
          // A matching window is not searched inside; the loop conditions stop at the first match.
          continue;
        }
        // A window manager's frame: the client's window is one of its children.
        Window* framed = nullptr;
        unsigned int framedCount = 0;
        // A child may vanish between the two queries; the reset and check skip its children when
        // the inner query failed.
        lastXError = 0;
        if (XQueryTree(connection_, children[i], &root, &parent, &framed, &framedCount) != 0 && lastXError == 0) {
          for (unsigned int k = 0; k < framedCount && !found; ++k) {
            if (wanted(framed[k])) found = framed[k];
          }
        }
        if (framed != nullptr) XFree(framed);
      }
      if (children != nullptr) XFree(children);
    }
    // The search runs at least once, even with a zero limit, with 2 ms between passes.
    if (found) return found;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::optional<XWindow> XSession::findWindow(int pid, std::chrono::milliseconds limit, bool mapped) {
  const Atom pidAtom = XInternAtom(connection_, "_NET_WM_PID", False);
  return findTopLevel(
      [&](XWindow w) { return cardinalProperty(connection_, w, pidAtom) == pid && (!mapped || viewable(w)); }, limit);
}

std::optional<XWindow> XSession::findMappedWindow(int width, int height, std::chrono::milliseconds limit) {
  return findTopLevel(
      [&](XWindow w) {
        XWindowAttributes attributes{};
        lastXError = 0;
        return XGetWindowAttributes(connection_, w, &attributes) != 0 && lastXError == 0 &&
               attributes.map_state == IsViewable && attributes.width >= width && attributes.height >= height;
      },
      limit);
}

std::string XSession::title(XWindow window) {
  const Atom netName = XInternAtom(connection_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(connection_, "UTF8_STRING", False);
  // A UTF8_STRING _NET_WM_NAME is preferred, then a STRING WM_NAME; neither set gives "".
  if (auto name = textProperty(connection_, window, netName, utf8)) return *name;
  return textProperty(connection_, window, XA_WM_NAME, XA_STRING).value_or("");
}

WindowGeometry XSession::geometry(XWindow window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(connection_, window, &attributes) == 0) {
    throw std::runtime_error("XSession: window " + std::to_string(window) + " is gone");
  }
  int x = 0, y = 0;
  Window child = 0;
  // Translating the window's own origin gives its client area's corner on the root, whatever frame
  // a window manager adds around it.
  XTranslateCoordinates(connection_, window, DefaultRootWindow(connection_), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

bool XSession::viewable(XWindow window) {
  XWindowAttributes attributes{};
  lastXError = 0;
  const Status ok = XGetWindowAttributes(connection_, window, &attributes);
  return ok != 0 && lastXError == 0 && attributes.map_state == IsViewable;
}

sdl::PixelImage XSession::screenshot(XWindow window) {
  sdl::PixelImage out;
  screenshot(window, out);
  return out;
}

void XSession::screenshot(XWindow window, sdl::PixelImage& out) {
  const WindowGeometry g = geometry(window);
  lastXError = 0;
  // geometry above already throws for a gone window; the picture is the whole client area at its
  // own size.
  XImage* image = XGetImage(connection_, window, 0, 0, static_cast<unsigned int>(g.width),
                            static_cast<unsigned int>(g.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    throw std::runtime_error("XGetImage failed (X error " + std::to_string(lastXError) + ")");
  }
  out.width = image->width;
  out.height = image->height;
  out.pixels.resize(static_cast<std::size_t>(out.pitch()) * static_cast<std::size_t>(out.height));
  const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  const bool packedXrgb = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                          image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < out.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.pixels.data() + static_cast<std::size_t>(y * out.pitch()));
    if (packedXrgb) {
      std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                  static_cast<std::size_t>(out.pitch()));
      for (int x = 0; x < out.width; ++x) row[x] &= 0xFFFFFFu;
      continue;
    }
    for (int x = 0; x < out.width; ++x) {
      // Any other layout, e.g. 16-bit 5-6-5, goes pixel by pixel through XGetPixel and the Channel
      // scaling.
      const unsigned long p = XGetPixel(image, x, y);
      row[x] = red.eightBits(p) << 16 | green.eightBits(p) << 8 | blue.eightBits(p);
    }
  }
  XDestroyImage(image);
}

void XSession::focus(XWindow window) {
  XSetInputFocus(connection_, window, RevertToPointerRoot, CurrentTime);
  // XSync returns once the server has handled the request, so the focus has moved before focus()
  // returns.
  XSync(connection_, False);
}

XWindow XSession::focused() {
  Window window = 0;
  int revert = 0;
  XGetInputFocus(connection_, &window, &revert);
  return window;
}

XWindow XSession::createWindow(int x, int y, int width, int height) {
  const Window root = DefaultRootWindow(connection_);
  const Window window = XCreateSimpleWindow(connection_, root, x, y, static_cast<unsigned int>(width),
                                            static_cast<unsigned int>(height), 0, 0, 0);
  XSizeHints hints{};
  // The hints are set before mapping so a window manager sees them when the window is mapped.
  hints.flags = USPosition | USSize;  // a window manager puts it where it asks to be
  hints.x = x;
  hints.y = y;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(connection_, window, &hints);
  XMapWindow(connection_, window);
  // The window exists and is mapped on the server before its id is returned.
  XSync(connection_, False);
  return window;
}

bool XSession::waitForWindowManager(std::chrono::milliseconds limit) {
  const Atom check = XInternAtom(connection_, "_NET_SUPPORTING_WM_CHECK", False);
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool set = XGetWindowProperty(connection_, DefaultRootWindow(connection_), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &after, &data) == Success &&
                     data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    if (set) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool XSession::requestClose(XWindow window) {
  const Atom protocols = XInternAtom(connection_, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(connection_, "WM_DELETE_WINDOW", False);
  Atom* supported = nullptr;
  int count = 0;
  bool takesDelete = false;
  if (XGetWMProtocols(connection_, window, &supported, &count) != 0) {
    for (int i = 0; i < count; ++i) takesDelete = takesDelete || supported[i] == deleteWindow;
    XFree(supported);
  }
  // Nothing is sent unless the window lists WM_DELETE_WINDOW in its WM_PROTOCOLS, as a window
  // manager would check.
  if (!takesDelete) return false;

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  // The protocol atom goes in the first data word and a timestamp in the second.
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask delivers the message to the client that created the window; XSync makes
  // sure it has been sent before returning.
  XSendEvent(connection_, window, False, NoEventMask, &event);
  XSync(connection_, False);
  return true;
}

}  // namespace zolvek::harness
