/*
 * Stands in for the platform without a display. Scripting calls (at, stopAt, removePicture,
 * refuseAssignment) go before run, which binds the form and calls Form_Activate. Every doEvents
 * call is counted, and it may stop the run or feed queued events to the bound form's Picture1
 * handlers. Each accepted showPicture is recorded with the event-call count reached so far, and
 * framesShownAfter filters on that count.
 */
#include "tests/support/ScriptedHost.h"

#include <stdexcept>
#include <utility>

namespace zolvek::doubles {

ScriptedHost::ScriptedHost() {
  for (std::size_t frame = 0; frame < form::kImageCount; ++frame) {
    pictures_.push_back(std::make_shared<const platform::Picture>(frame, form::kFrameWidth, form::kFrameHeight));
  }
}

void ScriptedHost::at(int call, std::vector<Event> events) {
  // operator[] creates the list on first use, so a second at() for the same call appends its
  // events after the first ones.
  auto& queued = script_[call];
  queued.insert(queued.end(), events.begin(), events.end());
}

void ScriptedHost::removePicture(int number) { pictures_.at(static_cast<std::size_t>(number - 1)).reset(); }

ScriptedHost::Result ScriptedHost::run(platform::FormEvents& form) {
  form_ = &form;
  try {
    form.Form_Activate();
  } catch (const platform::ProgramEnd&) {
    return {Outcome::Ended, std::nullopt};
  } catch (const Stop&) {
    return {Outcome::Stopped, std::nullopt};
  } catch (const values::RuntimeError& e) {
    return {Outcome::Error, e.number()};
  }
  return {Outcome::Stopped, std::nullopt};  // Form_Activate never returns; unreachable in practice
}

std::vector<int> ScriptedHost::framesShownAfter(int call) const {
  std::vector<int> frames;
  for (const Assignment& a : assignments_) {
    // With call = 3, an assignment recorded at count 3 is included and one recorded at count 2 is
    // not.
    if (a.eventCallsBefore >= call) frames.push_back(a.frame);
  }
  return frames;
}

int ScriptedHost::frameOf(const platform::PictureRef& picture) const {
  // Identity decides, not just the slot: a removed (null) slot or another host's picture gives -1.
  if (!picture || picture->slot() >= pictures_.size() || pictures_[picture->slot()] != picture) return -1;
  return static_cast<int>(picture->slot());
}

platform::PictureRef ScriptedHost::imagePicture(int number) {
  if (number < 1 || number > static_cast<int>(pictures_.size())) values::raise(values::ErrorNumber::SubscriptOutOfRange);
  platform::PictureRef picture = pictures_[static_cast<std::size_t>(number - 1)];
  if (!picture) values::raise(values::ErrorNumber::AutomationError);
  return picture;
}

bool ScriptedHost::showPicture(platform::PictureRef picture) {
  const int frame = frameOf(picture);
  // With refuse_ = 2 the second assignment is refused, so the next one is recorded as the second.
  // refuse_ = 0 never matches.
  if (frame < 0 || static_cast<int>(assignments_.size()) + 1 == refuse_) return false;
  assignments_.push_back({frame, eventCalls_});
  return true;
}

void ScriptedHost::doEvents() {
  const int call = ++eventCalls_;
  // Checked before the script is looked up, so a stopped call delivers none of its queued events.
  if (call == stopAt_) throw Stop{};
  const auto queued = script_.find(call);
  if (queued == script_.end()) return;
  if (form_ == nullptr) throw std::logic_error("ScriptedHost: events queued but no form bound");
  for (const Event& event : queued->second) {
    std::visit(
        [this](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, Key>) {
            std::int16_t code = e.code;
            form_->Picture1_KeyPress(code);
          } else if constexpr (std::is_same_v<E, Move>) {
            form_->Picture1_MouseMove(e.button, e.shift, e.x, e.y);
          } else if constexpr (std::is_same_v<E, Click>) {
            form_->Picture1_Click();
          } else {
            form_->Picture1_DblClick();
          }
        },
        event);
  }
}

bool ScriptedHost::hideWindow() {
  hidden_ = true;
  return true;
}

void ScriptedHost::end() { throw platform::ProgramEnd{}; }

}  // namespace zolvek::doubles
