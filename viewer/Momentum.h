// The window Momentum: loads the 24 frames, runs the endless playback loop and steers it from the
// keys, pointer moves, clicks and double-clicks on Picture1.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/Platform.h"
#include "runtime/values/Value.h"

namespace zolvek::viewer {

struct MomentumAccess;  // test access to the private wait

class Momentum final : public platform::FormEvents {
 public:
  using Value = values::Value;

  explicit Momentum(platform::Platform& platform) : platform_(platform) {}

  // Public state fields; each starts empty.
  Value l;    // frame position, 0 to 23
  Value n;    // command code, then the step per pass
  Value m;    // backward-run flag
  Value mm;   // forward-run flag
  Value k;    // count of the per-frame wait
  Value hl;   // block number in the frame index (0)
  Value v1;   // last frame position (23)
  Value v2;   // number of frames (24)
  Value nm;   // input mode: empty or 0 automatic, 1 manual
  Value yyy;  // pointer Y of the latest move in manual mode
  Value n1;   // n, mm, m as they stood when manual mode was entered
  Value mm1;
  Value m1;

  // Loads the frames, sets up the state and runs the playback loop; never returns.
  [[noreturn]] void Form_Activate() override;
  void Picture1_KeyPress(std::int16_t& KeyAscii) override;
  void Picture1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void Picture1_Click() override;
  void Picture1_DblClick() override;

 private:
  friend struct MomentumAccess;

  // Counts from 0 to k, then processes events once. Gives back the counter as the count left it,
  // which equals the number of iterations made.
  Value delay();
  void endProgram();  // the window call, then the end of the program

  platform::Platform& platform_;
  std::array<platform::PictureRef, 24> frames;
};

}  // namespace zolvek::viewer
