// A private X server for one test or benchmark run: Xvfb on a free display (chosen by the server itself through
// -displayfd), a connection to it, and what a test needs to look at a window: finding it, its title
// and size, its place on the screen, a picture of its client area, the input focus, and the close
// request of a window manager's close box. The server is stopped when the session ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "harness/ChildProcess.h"
#include "runtime/sdl/Jpeg.h"

struct _XDisplay;

namespace zolvek::harness {

using XWindow = unsigned long;  // an X window id (Xlib's Window)

struct WindowGeometry {
  int x = 0, y = 0;           // client area's top-left corner on the screen
  int width = 0, height = 0;  // client area in pixels
};

class XSession {
 public:
  static constexpr int kScreenWidth = 1280;
  static constexpr int kScreenHeight = 1024;

  // Starts Xvfb, its screen of `depth` bits a pixel (8: a palette screen), and connects to it. Throws
  // std::runtime_error when either fails.
  explicit XSession(int depth = 24);
  ~XSession();  // closes the connection, then stops the server (SIGTERM, SIGKILL after 5 s)
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }  // ":N", for DISPLAY

  // Top-level windows are the root's children, or under a window manager the windows in its frames.
  // The top-level window of process `pid` (by _NET_WM_PID), mapped or (with mapped false) not yet,
  // polling until `limit` passes; nullopt when there is none by then.
  std::optional<XWindow> findWindow(int pid, std::chrono::milliseconds limit, bool mapped = true);
  // The first mapped top-level window of at least width x height pixels, whatever process made it
  // (on a private screen: the one program's, for programs that do not set _NET_WM_PID), polling
  // until `limit` passes (a limit of 0 looks once); nullopt when there is none by then.
  std::optional<XWindow> findMappedWindow(int width, int height, std::chrono::milliseconds limit);

  std::string title(XWindow window);  // _NET_WM_NAME (UTF-8), else WM_NAME; "" when neither is set
  WindowGeometry geometry(XWindow window);
  bool viewable(XWindow window);  // exists and is mapped

  // The client area's pixels, in the 0x00RRGGBB layout of decoded frames. Throws std::runtime_error
  // when the server refuses (the window is gone).
  sdl::PixelImage screenshot(XWindow window);
  // The same into `out`, reusing its memory: for polling the screen as fast as the server answers.
  void screenshot(XWindow window, sdl::PixelImage& out);

  void focus(XWindow window);  // gives it the keyboard focus
  XWindow focused();           // the window with the keyboard focus (0: none, 1: the one under the pointer)
  // A plain window of this session's own connection, mapped: another client to take the focus.
  XWindow createWindow(int x, int y, int width, int height);
  // Whether a window manager runs (it has set _NET_SUPPORTING_WM_CHECK on the root), polling until
  // `limit` passes.
  bool waitForWindowManager(std::chrono::milliseconds limit);
  // The close request that a window manager sends for its close box: a WM_PROTOCOLS client message
  // with WM_DELETE_WINDOW. False when the window does not take that protocol.
  bool requestClose(XWindow window);

 private:
  // The first top-level window for which `wanted` holds, polling until `limit` passes.
  template <typename Wanted>
  std::optional<XWindow> findTopLevel(const Wanted& wanted, std::chrono::milliseconds limit);

  std::unique_ptr<ChildProcess> server_;
  std::string display_;
  std::string serverLog_;
  _XDisplay* connection_ = nullptr;
};

}  // namespace zolvek::harness
