#include "window/sdl_window_terminal.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

#include "system/ending_signals.h"
#include "text/cp437.h"
#include "textmode/blink.h"
#include "textmode/console_font.h"
#include "textmode/text_picture.h"
#include "window/display_loss.h"
#include "window/fd_watcher.h"
#include "window/key_map.h"
#include "window/picture_scaler.h"
#include "window/program_icon.h"
#include "window/sdl_video_library.h"
#include "window/x11_desktop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Lurutin";
constexpr int kMinimumWidth = 160;
constexpr int kMinimumHeight = 120;
// The pixel format the scaler writes: 0xRRGGBB in 32 bits.
constexpr Uint32 kScalerFormat = SDL_PIXELFORMAT_RGB888;

[[noreturn]] void SdlFailure(const SdlVideoLibrary& sdl, const std::string& what) {
  throw std::runtime_error(what + ": " + sdl.GetError());
}

// The bounding box of the pixels that differ; empty when none do.
PixelRect ChangedArea(const Picture& before, const Picture& after) {
  int top = kPictureHeight, bottom = -1, left = kPictureWidth, right = -1;
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint32_t* a = &before[static_cast<size_t>(y) * kPictureWidth];
    const uint32_t* b = &after[static_cast<size_t>(y) * kPictureWidth];
    if (std::equal(a, a + kPictureWidth, b)) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < kPictureWidth; ++x) {
      if (a[x] != b[x]) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Owns SDL's video on this thread.
class SdlVideo {
 public:
  SdlVideo() : sdl(LoadedLibrary()) {
    // SIGINT and SIGTERM keep their usual meaning instead of becoming quit events.
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The picture is scaled here already; the window's own pixels go straight to the display
    // (with X11, shared memory), without a GPU context and its threads.
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    EndAsHangUpWhenDisplayLost();
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) SdlFailure(sdl, "SDL video");
    // Without a display SDL falls back to drivers that show nothing; only asked for by name
    // are they wanted.
    const std::string driver = sdl.GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr) {
      sdl.QuitSubSystem(SDL_INIT_VIDEO);
      throw std::runtime_error("no display to open it on");
    }
  }
  ~SdlVideo() {
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    if (sdl.WasInit(0) == 0) sdl.Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  const SdlVideoLibrary& sdl;

 private:
  static const SdlVideoLibrary& LoadedLibrary() {
    std::string error;
    const SdlVideoLibrary* library = LoadSdlVideoLibrary(error);
    if (library == nullptr) throw std::runtime_error("cannot load SDL: " + error);
    return *library;
  }
};

}  // namespace

struct SdlWindowTerminal::State {
  explicit State(const ConsoleFont& font);
  ~State();
  void Repaint(bool everything);
  void FitToWindow();
  void ToggleFullScreen();
  // Full screen where no window manager grants it: the window itself made as large as the
  // display, and back where it was.
  void ToggleCoveringTheDisplay();
  void Handle(const SDL_Event& event);
  uint16_t HeldModifiers(uint16_t sdl_modifiers);
  // Brings the blink and the bell up to `now`; the next time they change, if they will.
  std::optional<int64_t> KeepTime(int64_t now);
  int64_t ElapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  }

  const ConsoleFont font;
  SdlVideo video;
  const SdlVideoLibrary& sdl = video.sdl;
  SDL_Window* window = nullptr;
  Clock::time_point start = Clock::now();

  Framebuffer shown;
  TextCursor cursor;
  bool blinking = false;
  BlinkPhase phase;
  std::optional<int64_t> flash_until;  // the bell shows until then
  Picture picture;                     // what the window shows
  Picture drawn;                       // scratch for the next picture
  std::vector<uint32_t> window_pixels;
  std::optional<PictureScaler> scaler;
  std::optional<SDL_Rect> covering_from;  // the window's place before it covered the display

  std::deque<InputEvent> pending;  // keys, text and modifier presses not yet read
  uint16_t modifiers = 0;  // held as of the last key event handled, as PcModifiers gives them
  // Asked of the keymap the first time Right Alt is held after a change of keymap, so that
  // ordinary typing never waits for the display.
  std::optional<bool> right_alt_is_altgr;

  // The event a watched descriptor's news wakes the event wait with.
  const Uint32 readable_event = sdl.RegisterEvents(1);
  std::function<void()> on_readable;
  std::optional<FdWatcher> watcher;  // last, so its thread ends first
};

SdlWindowTerminal::State::State(const ConsoleFont& font) : font(font) {
  SDL_Rect usable{0, 0, kPictureWidth, kPictureHeight * 6 / 5};
  if (sdl.GetDisplayUsableBounds(0, &usable) != 0) sdl.GetDisplayBounds(0, &usable);
  const WindowSize size = OpeningWindowSize(usable.w, usable.h);
  window = sdl.CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                            size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) SdlFailure(sdl, "SDL window");
  sdl.SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
  EndAsHangUpWhenDisplayLost();
  SetProgramIcon(sdl, window, font);
  sdl.StartTextInput();
  picture.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  FitToWindow();
}

SdlWindowTerminal::State::~State() {
  // The watcher's news wakes SDL's wait through the window: not once the window is gone. A wake-up
  // SDL sent on its own may still reach the window too late, and be refused.
  watcher.reset();
  IgnoreRefusedRequests();
  sdl.DestroyWindow(window);
}

void SdlWindowTerminal::State::FitToWindow() {
  SDL_Surface* surface = sdl.GetWindowSurface(window);
  if (surface == nullptr) SdlFailure(sdl, "SDL window surface");
  scaler.emplace(surface->w, surface->h);
  window_pixels.assign(static_cast<size_t>(surface->w) * surface->h, 0);
  Repaint(true);
}

void SdlWindowTerminal::State::Repaint(bool everything) {
  DrawPicture(shown, font, cursor, phase, drawn);
  if (flash_until) ReverseColours(drawn);
  PixelRect area{0, 0, scaler->WindowWidth(), scaler->WindowHeight()};
  if (!everything) {
    const PixelRect changed = ChangedArea(picture, drawn);
    if (changed.width == 0) return;
    area = scaler->WindowArea(changed);
  }
  picture.swap(drawn);
  scaler->Draw(picture.data(), area, window_pixels.data(), scaler->WindowWidth());

  SDL_Surface* surface = sdl.GetWindowSurface(window);
  if (surface == nullptr || surface->w != scaler->WindowWidth() ||
      surface->h != scaler->WindowHeight()) {
    return;  // the window changed size: the size event repaints it
  }
  if (SDL_MUSTLOCK(surface)) sdl.LockSurface(surface);
  const int bytes_per_pixel = surface->format->BytesPerPixel;
  sdl.ConvertPixels(
      area.width, area.height, kScalerFormat,
      &window_pixels[static_cast<size_t>(area.y) * scaler->WindowWidth() + area.x],
      scaler->WindowWidth() * 4, surface->format->format,
      static_cast<uint8_t*>(surface->pixels) + area.y * surface->pitch + area.x * bytes_per_pixel,
      surface->pitch);
  if (SDL_MUSTLOCK(surface)) sdl.UnlockSurface(surface);
  const SDL_Rect rect{area.x, area.y, area.width, area.height};
  sdl.UpdateWindowSurfaceRects(window, &rect, 1);
}

void SdlWindowTerminal::State::ToggleFullScreen() {
  if (covering_from || !FullScreenGranted(sdl, window)) {
    ToggleCoveringTheDisplay();
    return;
  }
  const bool full = (sdl.GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  sdl.SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindowTerminal::State::ToggleCoveringTheDisplay() {
  if (covering_from) {
    sdl.SetWindowSize(window, covering_from->w, covering_from->h);
    sdl.SetWindowPosition(window, covering_from->x, covering_from->y);
    covering_from.reset();
    return;
  }
  SDL_Rect display;
  if (sdl.GetDisplayBounds(std::max(0, sdl.GetWindowDisplayIndex(window)), &display) != 0) return;
  SDL_Rect from;
  sdl.GetWindowPosition(window, &from.x, &from.y);
  sdl.GetWindowSize(window, &from.w, &from.h);
  covering_from = from;
  sdl.SetWindowPosition(window, display.x, display.y);
  sdl.SetWindowSize(window, display.w, display.h);
}

std::optional<int64_t> SdlWindowTerminal::State::KeepTime(int64_t now) {
  if (flash_until && now >= *flash_until) {
    flash_until.reset();
    Repaint(false);
  }
  std::optional<int64_t> wake = flash_until;
  if (blinking) {
    if (const BlinkPhase now_phase = BlinkPhaseAt(now); now_phase != phase) {
      phase = now_phase;
      Repaint(false);
    }
    const int64_t change = NextBlinkChange(now);
    wake = wake ? std::min(*wake, change) : change;
  }
  return wake;
}

uint16_t SdlWindowTerminal::State::HeldModifiers(uint16_t sdl_modifiers) {
  if ((sdl_modifiers & KMOD_RALT) == 0) return sdl_modifiers;
  if (!right_alt_is_altgr) right_alt_is_altgr = RightAltIsAltGr(sdl, window);
  return PcModifiers(sdl_modifiers, *right_alt_is_altgr);
}

void SdlWindowTerminal::State::Handle(const SDL_Event& event) {
  if (event.type == readable_event) {
    std::function<void()> act = std::move(on_readable);
    on_readable = nullptr;
    if (act) act();
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window is the end a hung-up terminal brings, whatever hang-ups would do.
      EndAs(SIGHUP);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        EndAs(SIGHUP);
      } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        FitToWindow();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        sdl.UpdateWindowSurface(window);
      }
      break;
    case SDL_KEYMAPCHANGED:
      right_alt_is_altgr.reset();
      break;
    case SDL_KEYDOWN: {
      modifiers = HeldModifiers(event.key.keysym.mod);
      const KeyMeaning meaning = MeaningOfKey(event.key.keysym.sym, modifiers);
      switch (meaning.kind) {
        case KeyMeaning::Kind::Key:
          pending.push_back({InputEvent::Kind::Key, meaning.key, {}});
          break;
        case KeyMeaning::Kind::Modifier:
          if (!event.key.repeat) pending.push_back({InputEvent::Kind::ModifierPress, {}, {}});
          break;
        case KeyMeaning::Kind::FullScreen:
          if (!event.key.repeat) ToggleFullScreen();
          break;
        case KeyMeaning::Kind::Text:
        case KeyMeaning::Kind::Ignored:
          break;
      }
      break;
    }
    case SDL_KEYUP:
      modifiers = HeldModifiers(event.key.keysym.mod);
      break;
    case SDL_TEXTINPUT:
      if (TypesText(modifiers)) {
        std::string typed = TextInputBytes(event.text.text);
        if (!typed.empty()) pending.push_back({InputEvent::Kind::Text, {}, std::move(typed)});
      }
      break;
    default:
      break;
  }
}

SdlWindowTerminal::SdlWindowTerminal(const ConsoleFont& font)
    : state_(std::make_unique<State>(font)) {}

SdlWindowTerminal::~SdlWindowTerminal() = default;

void SdlWindowTerminal::Present(const Framebuffer& screen, int cursor_row, int cursor_column,
                                bool cursor_visible) {
  State& s = *state_;
  s.shown = screen;
  s.cursor = {std::clamp(cursor_row, 1, kScreenRows), std::clamp(cursor_column, 1, kScreenColumns),
              cursor_visible};
  s.blinking = ScreenBlinks(s.shown, s.cursor);
  s.phase = BlinkPhaseAt(s.ElapsedMs());
  s.Repaint(false);
}

void SdlWindowTerminal::PresentSizeNotice(TerminalSize, TerminalSize) {
  Present(Framebuffer{}, 1, 1, false);
}

InputEvent SdlWindowTerminal::ReadEvent(int timeout_ms) {
  State& s = *state_;
  std::optional<int64_t> deadline;
  if (timeout_ms >= 0) deadline = s.ElapsedMs() + timeout_ms;
  for (;;) {
    if (!s.pending.empty()) {
      InputEvent event = std::move(s.pending.front());
      s.pending.pop_front();
      return event;
    }
    const int64_t now = s.ElapsedMs();
    std::optional<int64_t> wake = deadline;
    if (const std::optional<int64_t> change = s.KeepTime(now)) {
      wake = wake ? std::min(*wake, *change) : *change;
    }
    SDL_Event event;
    int got = 0;
    if (!wake) {
      got = s.sdl.WaitEvent(&event);
    } else if (*wake <= now) {
      got = s.sdl.PollEvent(&event);
    } else {
      got = s.sdl.WaitEventTimeout(&event, static_cast<int>(*wake - now));
    }
    if (got) {
      s.Handle(event);
      continue;
    }
    if (deadline && s.ElapsedMs() >= *deadline && s.pending.empty()) return {};
  }
}

TerminalSize SdlWindowTerminal::Size() {
  return {kScreenColumns, kScreenRows};
}

void SdlWindowTerminal::RequestSize(TerminalSize) {
  // The window always shows the whole 80 x 50 screen.
}

void SdlWindowTerminal::AnswerWhileWaiting() {
  State& s = *state_;
  SDL_Event event;
  while (s.sdl.PollEvent(&event)) s.Handle(event);
  s.KeepTime(s.ElapsedMs());
}

void SdlWindowTerminal::Beep() {
  // SDL gives a window no bell, and the sound device plays the music only: the bell is seen.
  State& s = *state_;
  const bool showing = s.flash_until.has_value();
  s.flash_until = s.ElapsedMs() + kBellFlashMs;
  if (!showing) s.Repaint(false);
}

void SdlWindowTerminal::SetTitle(std::string_view cp437_title) {
  std::string title;
  for (const char c : cp437_title) AppendUtf8(title, Cp437ToUnicode(static_cast<uint8_t>(c)));
  state_->sdl.SetWindowTitle(state_->window, title.c_str());
}

void SdlWindowTerminal::WhenReadable(int fd, std::function<void()> act) {
  State& s = *state_;
  if (s.readable_event == static_cast<Uint32>(-1)) return;  // SDL has no event numbers left
  s.watcher.reset();
  s.on_readable = std::move(act);
  s.watcher.emplace(fd, [&s] {
    SDL_Event event{};
    event.type = s.readable_event;
    s.sdl.PushEvent(&event);
  });
}
