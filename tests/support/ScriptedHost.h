// A host without a display, for the window's tests and its long run (momentum_soak): it holds the
// form's image controls' pictures, delivers queued events at chosen event-processing calls and records
// every picture that Picture1 is given.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "form/MomentumForm.h"
#include "runtime/Platform.h"
#include "runtime/values/RuntimeError.h"

namespace zolvek::doubles {

// The event-processing calls that Form_Activate makes while it loads the frames: one after each image
// control's picture but the first.
inline constexpr int kLoadingCalls = static_cast<int>(form::kImageCount) - 1;
// The event-processing call at the end of playback pass p (p >= 1); p = 0 is the last one of the loading.
constexpr int endOfPass(int pass) { return kLoadingCalls + pass; }

class ScriptedHost final : public platform::Platform {
 public:
  struct Key {
    std::int16_t code;
  };
  struct Move {
    float x, y;
    std::int16_t button = 0;
    std::int16_t shift = 0;
  };
  struct Click {};
  struct DblClick {};
  using Event = std::variant<Key, Move, Click, DblClick>;

  struct Assignment {
    int frame;         // the picture given to Picture1: Image<frame + 1>'s
    int eventCallsBefore;  // event-processing calls made before it
  };

  enum class Outcome { Ended, Stopped, Error };
  struct Result {
    Outcome outcome;
    std::optional<values::ErrorNumber> error;  // when outcome is Error
  };

  ScriptedHost();

  // The events that event-processing call number `call` (from 1) delivers, in order.
  void at(int call, std::vector<Event> events);
  // Event-processing call number `call` stops the run before it delivers anything.
  void stopAt(int call) { stopAt_ = call; }
  // Image<number> holds no picture: reading it raises Automation error.
  void removePicture(int number);
  // Picture1 refuses the assignment number `assignment` (from 1).
  void refuseAssignment(int assignment) { refuse_ = assignment; }

  // The handlers that doEvents() runs; run() binds its form.
  void bind(platform::FormEvents& form) { form_ = &form; }
  // Runs form.Form_Activate() until the program ends, the script stops it or a run-time error.
  Result run(platform::FormEvents& form);

  const std::vector<Assignment>& assignments() const { return assignments_; }
  // The frames shown by the assignments made after event-processing call `call`, in order.
  std::vector<int> framesShownAfter(int call) const;
  int eventCalls() const { return eventCalls_; }
  bool windowHidden() const { return hidden_; }

  // Which frame a picture of this host is; -1 for a foreign one.
  int frameOf(const platform::PictureRef& picture) const;

  platform::PictureRef imagePicture(int number) override;
  bool showPicture(platform::PictureRef picture) override;
  void doEvents() override;
  bool hideWindow() override;
  [[noreturn]] void end() override;

 private:
  struct Stop {};

  platform::FormEvents* form_ = nullptr;
  std::vector<platform::PictureRef> pictures_;  // pictures_[K - 1]: Image<K>'s
  std::map<int, std::vector<Event>> script_;
  std::vector<Assignment> assignments_;
  int eventCalls_ = 0;
  int stopAt_ = 0;
  int refuse_ = 0;
  bool hidden_ = false;
};

}  // namespace zolvek::doubles
