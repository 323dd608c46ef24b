// What the window's code sees of its platform: the image controls' pictures, the picture that
// Picture1 shows, event processing, the end of the program. Run-time errors are RuntimeError.
#pragma once

#include <cstdint>
#include <memory>

namespace zolvek::runtime {

// A decoded picture. Where its pixels live (a texture on the display, memory) is the host's affair;
// the window's code only passes references around.
class Picture {
 public:
  virtual ~Picture() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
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

}  // namespace zolvek::runtime
