#include "runtime/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <new>
#include <string_view>
#include <system_error>

#include "runtime/sdl/FrameDecoder.h"
#include "runtime/sdl/PictureTable.h"
#include "runtime/sdl/SdlPtr.h"
#include "runtime/sdl/SdlVideo.h"
#include "runtime/sdl/TerminationSignals.h"
#include "runtime/values/CountedLoop.h"
#include "runtime/values/PaceCalibration.h"
#include "runtime/values/RuntimeError.h"

namespace zolvek::sdl {
namespace {

constexpr char kProgramTitle[] = "Zolvek";

struct Colour {
  Uint8 r, g, b;
};
constexpr Colour kFace{212, 212, 212};  // Picture1's background where no picture covers it
// The sunken border: outer ring shadow / highlight, inner ring dark shadow / light.
constexpr Colour kShadow{128, 128, 128};
constexpr Colour kDarkShadow{64, 64, 64};
constexpr Colour kHighlight{255, 255, 255};
constexpr Colour kLight{212, 212, 212};

// The UTF-16 code units of a UTF-8 text; a malformed sequence gives U+FFFD.
std::u16string utf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = 0xFFFD;
    if (length == 0 || i + length > utf8.size()) {
      ++i;
    } else {
      c = length == 1 ? lead : lead & (0x7Fu >> length);
      bool ok = true;
      for (std::size_t k = 1; k < length; ++k) {
        const auto trail = static_cast<unsigned char>(utf8[i + k]);
        ok = ok && (trail & 0xC0) == 0x80;
        c = (c << 6) | (trail & 0x3Fu);
      }
      constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (!ok || c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = 0xFFFD;
        ++i;
      } else {
        i += length;
      }
    }
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// The character a desktop platform types for a key that gives no text; 0 for none.
std::int16_t controlCharacter(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    default: return 0;
  }
}

Uint32 buttonMask(Uint8 button) {  // SDL_BUTTON(), unsigned
  return button >= 1 && button <= 32 ? Uint32{1} << (button - 1u) : 0;
}

std::int16_t buttonState(Uint32 sdlButtons) {
  int state = 0;
  if ((sdlButtons & SDL_BUTTON_LMASK) != 0) state |= 1;
  if ((sdlButtons & SDL_BUTTON_RMASK) != 0) state |= 2;
  if ((sdlButtons & SDL_BUTTON_MMASK) != 0) state |= 4;
  return static_cast<std::int16_t>(state);
}

std::int16_t shiftState(SDL_Keymod mod) {
  int state = 0;
  if ((mod & KMOD_SHIFT) != 0) state |= 1;
  if ((mod & KMOD_CTRL) != 0) state |= 2;
  if ((mod & KMOD_ALT) != 0) state |= 4;
  return static_cast<std::int16_t>(state);
}

// The likely cause of a failure that says none itself, as " (out of memory?)"; "" when none is known.
std::string likelyCause(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return " (out of memory)";
  if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
    const std::error_code code = system->code();
    if (code == std::errc::resource_unavailable_try_again || code == std::errc::not_enough_memory) {
      return " (out of memory?)";
    }
  }
  return "";
}

// Runs one step of the start. A failure names the step ("cannot create the window") before what
// went wrong, and the likely cause where it can be told. A missing display says so on its own.
template <typename Step>
auto startStep(const std::string& what, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const NoDisplayError&) {
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(what + ": " + e.what() + likelyCause(e));
  }
}

void fill(SDL_Renderer* renderer, Colour c, std::span<const SDL_Rect> rects) {
  sdlCheck(SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255), "SDL_SetRenderDrawColor");
  sdlCheck(SDL_RenderFillRects(renderer, rects.data(), static_cast<int>(rects.size())), "SDL_RenderFillRects");
}

}  // namespace

struct SdlHost::Session {
  SdlVideo video;  // first in, last out
  SdlPtr<SDL_Window> window;
  SdlPtr<SDL_Renderer> renderer;
  PictureTable pictures;  // after the renderer: its textures go first
  std::optional<values::PaceKeeper> paceKeeper;  // from the first counted loop on
};

SdlHost::SdlHost(platform::WindowLayout window, IconImage icon)
    : layout_(std::move(window)),
      icon_(icon),
      clientWidth_(layout_.clientWidth),
      clientHeight_(layout_.clientHeight),
      picture1_(layout_.pictureBox),
      inner_(layout_.inner()) {}

SdlHost::~SdlHost() = default;

SDL_Window* SdlHost::window() const { return session_ ? session_->window.get() : nullptr; }
SDL_Renderer* SdlHost::renderer() const { return session_ ? session_->renderer.get() : nullptr; }
std::uint32_t SdlHost::windowId() const {
  return session_ && session_->window ? SDL_GetWindowID(session_->window.get()) : 0;
}

bool SdlHost::pictureUploaded(int number) const {
  if (!session_ || number < 1 || static_cast<std::size_t>(number) > session_->pictures.size()) return false;
  return session_->pictures.uploaded(static_cast<std::size_t>(number - 1));
}

std::size_t SdlHost::decodedBytesKept() const { return session_ ? session_->pictures.decodedBytes() : 0; }

// ---- Run -------------------------------------------------------------------------------------

int SdlHost::run(platform::FormEvents& form) {
  int status = 0;
  form_ = &form;
  pictureFailure_.clear();
  try {
    start();
    form.Form_Activate();
    idle();
  } catch (const platform::ProgramEnd&) {
    status = 0;
  } catch (const NoDisplayError& e) {
    termination::reportingError();
    std::cerr << "zolvek: " << e.what() << std::endl;  // no message box: there is nowhere to show one
    status = termination::kErrorStatus;
  } catch (const std::exception& e) {
    // A run-time error's what() is its message. After a failed picture assignment the window's logic
    // sees only that it failed; the report adds why.
    reportError(pictureFailure_.empty() ? e.what() : e.what() + ("\n\n" + pictureFailure_));
    status = termination::kErrorStatus;
  } catch (...) {
    reportError("stopped by an unknown failure");
    status = termination::kErrorStatus;
  }

  // Clean-up: the pace (pending or in force), the pictures' textures, the renderer, the window, SDL.
  values::setPaceRounds(0);
  shown_.reset();
  form_ = nullptr;
  repaintDue_ = captured_ = clickArmed_ = false;
  heldButtons_ = 0;
  session_.reset();
  return status;
}

// ---- Start -----------------------------------------------------------------------------------

void SdlHost::start() {
  checkLayout();
  // On all cores, through the next four steps.
  FrameDecoder decoder = startStep("cannot start the picture decoding", [&] { return startDecoding(); });
  startStep("cannot start SDL", [&] { openDisplay(); });
  const std::string display = "display " + currentDisplay();
  startStep("cannot create the window on " + display, [&] { createWindow(); });
  startStep("cannot set the window's icon", [&] { setIcon(); });
  startStep("cannot draw on " + display, [&] { createRenderer(); });
  startStep("cannot decode the pictures", [&] { collectPictures(decoder); });
  startStep("cannot upload the first picture", [&] { uploadFirstPicture(); });
  startStep("cannot prepare the pace of the counted loop", [&] { makePacePending(); });
  startStep("cannot show the window", [&] { showWindow(); });
}

void SdlHost::checkLayout() const {
  if (clientWidth_ <= 0 || clientHeight_ <= 0 || inner_.w <= 0 || inner_.h <= 0) {
    throw std::runtime_error("the window layout gives a client area of " + std::to_string(clientWidth_) + " x " +
                             std::to_string(clientHeight_) + " pixels and a picture area of " +
                             std::to_string(picture1_.w) + " x " + std::to_string(picture1_.h) +
                             ": too small to show anything");
  }
}

FrameDecoder SdlHost::startDecoding() const {
  return FrameDecoder(layout_.pictures, FrameDecoder::defaultWorkers(layout_.pictures.size()));
}

void SdlHost::openDisplay() {
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
  // The click that activates the window also reaches Picture1: SDL would otherwise drop a press that
  // comes within a few milliseconds of the focus change, which under a click-to-focus window manager
  // is the first click on an inactive window.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  session_ = std::make_unique<Session>();
}

void SdlHost::createWindow() {
  session_->window = sdlOwn(SDL_CreateWindow(layout_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                             clientWidth_, clientHeight_, SDL_WINDOW_HIDDEN),
                            "SDL_CreateWindow");
}

void SdlHost::setIcon() {
  if (icon_.argb.empty()) return;
  if (icon_.argb.size() != static_cast<std::size_t>(icon_.width) * static_cast<std::size_t>(icon_.height)) {
    throw std::runtime_error("the icon's pixels do not fill " + std::to_string(icon_.width) + " x " +
                             std::to_string(icon_.height));
  }
  // SDL copies the pixels when it sets the icon; the surface only borrows them until then.
  auto surface = sdlOwn(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon_.argb.data()), icon_.width,
                                                           icon_.height, 32, icon_.width * 4, SDL_PIXELFORMAT_ARGB8888),
                        "SDL_CreateRGBSurfaceWithFormatFrom");
  SDL_SetWindowIcon(session_->window.get(), surface.get());
}

// Accelerated where there is such a driver, else software; synchronised with the display where the
// driver can, so that no frame is ever shown torn.
void SdlHost::createRenderer() {
  SDL_Renderer* renderer = nullptr;
  constexpr Uint32 kAccelerated = SDL_RENDERER_ACCELERATED, kSoftware = SDL_RENDERER_SOFTWARE,
                   kVsync = SDL_RENDERER_PRESENTVSYNC;
  for (const Uint32 flags : {kAccelerated | kVsync, kAccelerated, kSoftware | kVsync, kSoftware}) {
    renderer = SDL_CreateRenderer(session_->window.get(), -1, flags);
    if (renderer != nullptr) break;
  }
  if (renderer != nullptr) {
    session_->renderer = SdlPtr<SDL_Renderer>(renderer);
    return;
  }
  // SDL's renderers draw on windows of 24 or 32 bits a pixel. On a screen of fewer colours none does,
  // and SDL knows no pixel format for the window of a palette screen (8 bits).
  const SdlError error("SDL_CreateRenderer");
  const Uint32 format = SDL_GetWindowPixelFormat(session_->window.get());
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_BITSPERPIXEL(format) < 24) {
    throw std::runtime_error(std::string(error.what()) + " (the display needs 24-bit colour)");
  }
  throw error;
}

// Every picture is decoded before the window is shown; each goes into its slot of the picture
// table, which decides when it becomes a texture.
void SdlHost::collectPictures(FrameDecoder& decoder) {
  session_->pictures = PictureTable(session_->renderer.get(), layout_.pictures.size());
  try {
    while (auto frame = decoder.next()) session_->pictures.add(frame->index, std::move(frame->image));
  } catch (const FrameDecodeError& e) {
    throw std::runtime_error("the picture of Image" + std::to_string(e.index() + 1) + " cannot be shown: " + e.what());
  }
}

// The first in the table's order is Image1's, the first shown: it is a texture before the
// activation, so that the first frame shows at once.
void SdlHost::uploadFirstPicture() { session_->pictures.uploadNext(); }

// From here on, the first counted loop to start puts the pace in force before it counts.
void SdlHost::makePacePending() {
  pace_.reset();
  if (paceMeasured_) values::setPendingPace([this] { return putPaceInForce(); });
}

void SdlHost::showWindow() {
  SDL_StartTextInput();
  SDL_ShowWindow(session_->window.get());
  SDL_RaiseWindow(session_->window.get());
}

// Form_Activate came back: go on as the platform's own event loop. The wait ends now and then to see
// whether a termination signal asked for the end: a signal does not wake SDL's wait.
void SdlHost::idle() {
  for (;;) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100) != 0) handle(event);
    doEvents();
  }
}

void SdlHost::reportError(const std::string& message) {
  const bool endRequested = termination::reportingError();
  std::cerr << "zolvek: " << message << std::endl;
  if (endRequested || headlessVideo()) return;  // no one to wait for, or nowhere to show a box
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kProgramTitle, message.c_str(), nullptr) < 0) {
    std::cerr << "zolvek: cannot show a message box: " << SDL_GetError() << std::endl;
  }
}

// ---- Platform --------------------------------------------------------------------------------

platform::PictureRef SdlHost::imagePicture(int number) {
  if (number < 1 || number > static_cast<int>(layout_.pictures.size())) values::raise(values::ErrorNumber::SubscriptOutOfRange);
  const auto slot = static_cast<std::size_t>(number - 1);
  if (!session_ || slot >= session_->pictures.size() || !session_->pictures.handle(slot)) {
    values::raise(values::ErrorNumber::AutomationError);
  }
  return session_->pictures.handle(slot);
}

bool SdlHost::showPicture(platform::PictureRef picture) {
  if (!session_) return false;
  const std::optional<std::size_t> slot = session_->pictures.find(picture.get());
  if (!slot) return false;  // null, or not a picture of this run
  try {
    session_->pictures.texture(*slot);  // a picture shown before its turn is uploaded now
  } catch (const SdlError& e) {
    pictureFailure_ = "Picture1 cannot show the picture of Image" + std::to_string(*slot + 1) + ": " + e.what();
    return false;
  }
  pictureFailure_.clear();
  shown_ = std::move(picture);
  repaintDue_ = true;
  return true;
}

void SdlHost::doEvents() {
  if (!session_) return;  // outside run() there is no window and no handler
  if (termination::endRequested()) {  // as the close box does
    hideWindow();
    end();
  }
  keepPace();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
  if (repaintDue_) paint();
  session_->pictures.uploadNext();
  if (session_->paceKeeper) session_->paceKeeper->resume();
}

// ---- The pace ----------------------------------------------------------------------------------

// Run by the first counted loop, before it counts, on the thread that will count: after the loading,
// so nothing of it stands between the launch and the first frame on the screen, and on the very
// processor whose speed it measures.
std::uint32_t SdlHost::putPaceInForce() {
  session_->paceKeeper.emplace(values::calibratePace());
  pace_ = session_->paceKeeper->pace();
  return pace_->rounds;
}

// At the start of each event call: the waits since the last one are set against the time they
// took on the processor, and the pace corrected when it drifted.
void SdlHost::keepPace() {
  if (!session_->paceKeeper) return;
  if (session_->paceKeeper->check()) pace_ = session_->paceKeeper->pace();
}

bool SdlHost::hideWindow() {
  if (!session_ || !session_->window) return false;
  SDL_HideWindow(session_->window.get());
  return true;
}

void SdlHost::end() { throw platform::ProgramEnd{}; }

// ---- Events ----------------------------------------------------------------------------------

void SdlHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // the close box (or SIGTERM / SIGINT where SDL handles them): as Escape ends the program
      hideWindow();
      end();
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: repaintDue_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:  // the platform takes the pointer back: no click pending
          clickArmed_ = false;
          heldButtons_ = 0;
          setCapture(false);
          break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET: repaintDue_ = true; break;
    case SDL_RENDER_DEVICE_RESET: throw std::runtime_error("the display device was reset: the pictures are lost");
    case SDL_KEYDOWN:
      if (const std::int16_t code = controlCharacter(event.key.keysym.sym); code != 0) deliverKey(code);
      break;
    case SDL_TEXTINPUT:
      for (char16_t unit : utf16(event.text.text)) deliverKey(static_cast<std::int16_t>(unit));
      break;
    case SDL_MOUSEMOTION: pointerMoved(event); break;
    case SDL_MOUSEBUTTONDOWN: buttonPressed(event); break;
    case SDL_MOUSEBUTTONUP: buttonReleased(event); break;
    default: break;
  }
}

void SdlHost::deliverKey(std::int16_t code) {
  std::int16_t keyAscii = code;
  form_->Picture1_KeyPress(keyAscii);
}

void SdlHost::pointerMoved(const SDL_Event& event) {
  const int x = event.motion.x;
  const int y = event.motion.y;
  if (captured_ && (event.motion.state & heldButtons_) == 0) {
    // The release went astray (the platform could not capture): the buttons are up again.
    clickArmed_ = false;
    heldButtons_ = 0;
    setCapture(false);
  }
  if (!captured_ && !inner_.contains(x, y)) return;
  const platform::UserPoint p = layout_.scale.at(x - inner_.x, y - inner_.y, inner_.w, inner_.h);
  form_->Picture1_MouseMove(buttonState(event.motion.state), shiftState(SDL_GetModState()), p.x, p.y);
}

void SdlHost::buttonPressed(const SDL_Event& event) {
  if (!captured_ && !inner_.contains(event.button.x, event.button.y)) return;
  heldButtons_ |= buttonMask(event.button.button);
  setCapture(true);
  if (event.button.button != SDL_BUTTON_LEFT) return;
  if (event.button.clicks >= 2 && event.button.clicks % 2 == 0) {
    clickArmed_ = false;  // the release of a double-click's second press gives no Click
    form_->Picture1_DblClick();
  } else {
    clickArmed_ = true;
  }
}

void SdlHost::buttonReleased(const SDL_Event& event) {
  if (!captured_) return;  // not pressed on Picture1
  heldButtons_ &= ~buttonMask(event.button.button);
  const bool click = event.button.button == SDL_BUTTON_LEFT && clickArmed_;
  if (click) clickArmed_ = false;
  if (heldButtons_ == 0) setCapture(false);
  if (click) form_->Picture1_Click();
}

void SdlHost::setCapture(bool on) {
  if (on == captured_) return;
  captured_ = on;
  // SDL also captures on its own while a button is held; this asks for it explicitly. Where the
  // video driver cannot capture, moves outside the window arrive only as the platform sends them.
  if (SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE) < 0 && !captureWarned_ && !headlessVideo()) {
    captureWarned_ = true;
    std::cerr << "zolvek: SDL_CaptureMouse failed: " << SDL_GetError() << std::endl;
  }
}

// ---- Painting --------------------------------------------------------------------------------

void SdlHost::paint() {
  SDL_Renderer* renderer = session_->renderer.get();
  const platform::Picture* picture = shown_.get();  // one of this run's: showPicture() lets in no other

  const bool picture1CoversClient = picture1_.x <= 0 && picture1_.y <= 0 && picture1_.x + picture1_.w >= clientWidth_ &&
                                    picture1_.y + picture1_.h >= clientHeight_;
  if (!picture1CoversClient) {
    const SDL_Rect client{0, 0, clientWidth_, clientHeight_};
    fill(renderer, kFace, {&client, 1});
  }
  if (picture == nullptr || picture->width() < inner_.w || picture->height() < inner_.h) {
    const SDL_Rect inner{inner_.x, inner_.y, inner_.w, inner_.h};
    fill(renderer, kFace, {&inner, 1});
  }

  // The 2-pixel sunken border: top and left edges first, bottom and right ones over their corners.
  const int x = picture1_.x, y = picture1_.y, w = picture1_.w, h = picture1_.h;
  const SDL_Rect shadow[] = {{x, y, w - 1, 1}, {x, y, 1, h - 1}};
  const SDL_Rect darkShadow[] = {{x + 1, y + 1, w - 3, 1}, {x + 1, y + 1, 1, h - 3}};
  const SDL_Rect highlight[] = {{x, y + h - 1, w, 1}, {x + w - 1, y, 1, h}};
  const SDL_Rect light[] = {{x + 1, y + h - 2, w - 2, 1}, {x + w - 2, y + 1, 1, h - 2}};
  fill(renderer, kShadow, shadow);
  fill(renderer, kDarkShadow, darkShadow);
  fill(renderer, kHighlight, highlight);
  fill(renderer, kLight, light);

  if (picture != nullptr) {
    // Unscaled from the inner area's top-left corner, clipped to the inner area.
    const SDL_Rect source{0, 0, std::min(picture->width(), inner_.w), std::min(picture->height(), inner_.h)};
    const SDL_Rect target{inner_.x, inner_.y, source.w, source.h};
    sdlCheck(SDL_RenderCopy(renderer, session_->pictures.texture(picture->slot()), &source, &target), "SDL_RenderCopy");
  }
  SDL_RenderPresent(renderer);
  repaintDue_ = false;
  if (paintObserver_) paintObserver_();
}

}  // namespace zolvek::sdl
