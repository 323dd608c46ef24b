// What the window's code sees of its platform: the image controls' pictures, the picture that
// Picture1 shows, event processing, the end of the program. Run-time errors are RuntimeError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zolvek::platform {

// A picture of an image control, as the window's code holds it: a handle, made by the platform that
// holds the picture, one per picture. Where the pixels live (a texture on the display, memory) is
// that platform's affair. The platform finds its own record of a picture by the handle's slot, and
// knows the handle for one of its own when the handle in that slot is this very one.
class Picture final {
 public:
  Picture(std::size_t slot, int width, int height) : slot_(slot), width_(width), height_(height) {}
  std::size_t slot() const { return slot_; }  // the number its platform knows it by
  int width() const { return width_; }         // pixels
  int height() const { return height_; }

 private:
  std::size_t slot_;
  int width_;
  int height_;
};
using PictureRef = std::shared_ptr<const Picture>;

// Thrown by Platform::end(): unwinds everything up to the host's run loop, which ends the process
// with status 0. Deliberately not a std::exception, so that nothing catches it by accident.
struct ProgramEnd {};

// The handlers of the window, as the host delivers its events. Every handler but Form_Activate runs
// only inside Platform::doEvents().
class FormEvents {
 public:
  virtual void Form_Activate() = 0;
  virtual void Picture1_KeyPress(std::int16_t& KeyAscii) = 0;
  virtual void Picture1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) = 0;
  virtual void Picture1_Click() = 0;
  virtual void Picture1_DblClick() = 0;

 protected:
  ~FormEvents() = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The picture that image control Image<number> holds, 1 <= number <= 24. Raises a run-time error
  // when there is no such control or it holds no picture.
  virtual PictureRef imagePicture(int number) = 0;

  // Makes Picture1 show this very picture from its inner area's top-left corner, unscaled; false
  // when Picture1 cannot show it.
  virtual bool showPicture(PictureRef picture) = 0;

  // Handles every pending window event, running its handler, repaints Picture1 when it was given a
  // picture, and returns.
  virtual void doEvents() = 0;

  // The window call of the end sequence: hides the window. False when the call fails.
  virtual bool hideWindow() = 0;

  // Ends the program at once: nothing of the window's code runs after it.
  [[noreturn]] virtual void end() = 0;
};

}  // namespace zolvek::platform
