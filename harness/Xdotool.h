// Real input for an X display, sent through the XTest extension by the xdotool program: keys go to
// the window with the keyboard focus, pointer moves and clicks happen where the pointer is.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zolvek::harness {

class Xdotool {
 public:
  explicit Xdotool(std::string display) : display_(std::move(display)) {}

  // Runs the commands, one xdotool command per line ("key period", "mousemove 10 20", "click 1",
  // "sleep 0.6"), in a single xdotool process, and waits until it has sent them all. Throws
  // std::runtime_error when xdotool fails or takes longer than `limit`.
  void run(const std::vector<std::string>& commands,
           std::chrono::milliseconds limit = std::chrono::seconds(120)) const;

  void key(const std::string& keysym) const { run({keyCommand(keysym)}); }
  void moveTo(int screenX, int screenY) const { run({moveCommand(screenX, screenY)}); }
  void click() const { run({"click 1"}); }
  // Two presses of button 1, 80 ms apart, where the pointer is.
  void doubleClick() const { run({"click --repeat 2 --delay 80 1"}); }

  static std::string keyCommand(const std::string& keysym) { return "key --delay 0 " + keysym; }
  static std::string moveCommand(int screenX, int screenY) {
    return "mousemove " + std::to_string(screenX) + " " + std::to_string(screenY);
  }

 private:
  std::string display_;
};

}  // namespace zolvek::harness
