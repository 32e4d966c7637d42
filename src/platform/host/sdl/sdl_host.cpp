#include "platform/host/sdl/sdl_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "desktop/datadir.h"
#include "desktop/drawing_drop.h"
#include "platform/host/blaster.h"
#include "platform/host/clock.h"
#include "platform/host/frame.h"
#include "platform/machine.h"
#include "platform/messages.h"

namespace zz {

namespace {

// One idle pass of a polling loop waits this long at most while an audio device is to be
// rested soon, and kRestWaitMillis once none is. Input, a frame that is due and the end of a
// tune end the wait at once, so the long waits cost no reaction time and wake a resting game
// seldom.
constexpr int kIdleWaitMillis = 100;
constexpr int kRestWaitMillis = 1000;
// Input queries between waits look for new events at most this often.
constexpr int64_t kQueryPumpMicros = 1000;
constexpr int64_t kSleepAboveMicros = 2000;  // shorter waits are slept and spun, not evented
// The text cursor blinks as the VGA's does: 16 frames on, 16 off at 70 frames a second.
constexpr int64_t kCursorBlinkMicros = 228571;

// The sound and display libraries below SDL report a missing device on the terminal, which is
// the game's text screen. Their reports are dropped; the game says itself what it does without.
void DropAlsaReport(const char*, int, const char*, int, const char*, ...) {}
void DropWaylandReport(const char*, va_list) {}
void DropSdlReport(void*, int, SDL_LogPriority, const char*) {}

void QuietSystemLibraries() {
  SDL_LogSetOutputFunction(&DropSdlReport, nullptr);
  // Loaded here once and kept, so SDL, loading the same libraries later, finds them quietened.
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
      set(&DropAlsaReport);
    }
  }
  if (void* wayland = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL)) {
    using Handler = void (*)(const char*, va_list);
    if (auto set =
            reinterpret_cast<void (*)(Handler)>(::dlsym(wayland, "wl_log_set_handler_client"))) {
      set(&DropWaylandReport);
    }
  }
}

// SDL's stand-in drivers, which it falls back to when nothing real answers.
bool IsStandInDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "disk") == 0;
}

// A request from outside to end the game (TERM, INT or HUP, as when the terminal closes): the
// handler only notes it, and the game ends at its next wait as when its window is closed, so
// every temporary file is deleted on the way out. A signal reaches the whole process, so the
// note is the process's too.
volatile std::sig_atomic_t stop_signalled = 0;

void NoteStopSignal(int) {
  stop_signalled = 1;
}

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = &NoteStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

SdlHost::SdlHost(const GameOptions& options, const std::string& player_dir)
    : options_(options), player_dir_(player_dir), start_(std::chrono::steady_clock::now()) {
  SDL_SetMainReady();
  // The game's own handlers take TERM, INT and HUP alike, SDL's would leave HUP out.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchStopSignals();
  QuietSystemLibraries();
  latency_log_ = GetEnv("ZIGZAGGO_LATENCY_LOG");
  printer_destination_ = options_.printer;
  // What the runner has to be told of this machine to play the session back: the sound card's
  // settings as the game reads them, the player's own folder, a line typed key by key on the
  // text screen, and the printing settings.
  record_.Condition("host env BLASTER " + GetEnv("BLASTER"));
  if (!player_dir_.empty()) record_.Condition("host player-dir " + player_dir_);
  record_.Condition("host text-keys");
  if (!options_.print) record_.Condition("host settings no-print");
  if (options_.print_delay_s > 0) {
    record_.Condition("host settings print-delay " + std::to_string(options_.print_delay_s));
  }
}

SdlHost::~SdlHost() {
  if (record_.on()) {
    if (!options_.music) record_.Condition("host no-fm");
    if (options_.sound == SoundChoice::kOff || (audio_tried_ && !audio_ok_)) {
      record_.Condition("host no-card");
    }
    std::string error;
    if (!record_.Write(NowMicros(), error)) {
      std::fprintf(stderr, "zigzaggo: the session was not recorded: %s\n", error.c_str());
    }
  }
  StopAudio();
  window_.Close();
  SDL_Quit();
}

void SdlHost::Attach(const Machine& machine) {
  machine_ = &machine;
}

bool SdlHost::HasDisplay() {
  return OpenWindow();
}

bool SdlHost::HasMouse() {
  return OpenWindow();
}

int64_t SdlHost::LargestFreeBlock() {
  return int64_t{1} << 30;
}

std::string SdlHost::GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  std::string text = value != nullptr ? value : "";
  if (name == "BLASTER") {
    // The sound card's settings: the usual ones unless the player has set their own; none at
    // all when the player chose the speaker, so the game says so and plays its speaker sounds.
    if (options_.sound == SoundChoice::kSpeaker) return "";
    if (text.empty()) return kUsualBlaster;
  }
  return text;
}

double SdlHost::SecondsSinceMidnight() {
  if (!record_.on()) return LocalSecondsSinceMidnight();
  // A recorded session seeds from a whole second, which a script's seed line can name; the
  // game reads the time of day once, when it starts.
  const auto seconds = static_cast<int64_t>(LocalSecondsSinceMidnight());
  if (!seed_recorded_) record_.Condition("seed " + std::to_string(seconds));
  seed_recorded_ = true;
  return static_cast<double>(seconds);
}

bool SdlHost::OpenWindow() {
  if (video_tried_) return video_ok_;
  video_tried_ = true;
  video_ok_ = TryWindow();
  // Without a window the game says it needs VGA, which a parent may not take for a missing
  // display: the error output says what was missing.
  if (!video_ok_) {
    std::fputs("zigzaggo: no display was found, so the game's window could not be opened\n",
               stderr);
    std::fflush(stderr);
  }
  return video_ok_;
}

bool SdlHost::TryWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Without a real display SDL would draw into memory and the game would run unseen for ever:
  // a stand-in driver counts as a display only when the player asked for it.
  if (IsStandInDriver(SDL_GetCurrentVideoDriver()) && GetEnv("SDL_VIDEODRIVER").empty()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  if (!window_.Open(options_)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

int64_t SdlHost::NowMicros() {
  return MicrosSince(start_);
}

bool SdlHost::Closing() const {
  return closed_ || stop_signalled != 0;
}

void SdlHost::ThrowIfClosed() {
  if (Closing()) EndProgram(0);
}

void SdlHost::Pump() {
  if (!video_ok_) return;
  last_pump_us_ = NowMicros();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  PresentIfDue();
}

void SdlHost::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      // Whatever the window shows after these is drawn afresh.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        presented_version_ = ~uint64_t{0};
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseEvent m;
      if (!graphics_ || !input_.AddButton(e.button, window_, m)) break;
      if (!latency_log_.empty()) {
        sound_button_us_ =
            NowMicros() -
            1000 * static_cast<int64_t>(static_cast<Uint32>(SDL_GetTicks() - e.button.timestamp));
        audio_.ListenForSound();
      }
      if (!latency_log_.empty() && m.kind == MouseEvent::kPress && machine_ != nullptr) {
        press_waiting_ = true;
        press_handled_us_ = NowMicros();
        press_queued_us_ =
            1000 * static_cast<int64_t>(static_cast<Uint32>(SDL_GetTicks() - e.button.timestamp));
        press_version_ = machine_->screen.version;
        press_x_ = m.x;
        press_y_ = m.y;
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      if (graphics_) input_.AddWheel(e.wheel);
      break;
    case SDL_KEYDOWN:
      HandleKey(e.key);
      break;
    case SDL_TEXTINPUT:
      input_.AddText(e.text.text);
      break;
    case SDL_DROPFILE:
      // A file dropped on the window: the game makes a picture of it at its main screen.
      if (e.drop.file != nullptr) {
        dropped_.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;
    default:
      break;
  }
}

void SdlHost::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  // Fullscreen keys belong to the window, not the game.
  if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
    if (key.repeat == 0) ToggleFullscreen();
    return;
  }
  input_.AddKey(key);
}

void SdlHost::ToggleFullscreen() {
  if (window_.ToggleFullscreen()) presented_version_ = ~uint64_t{0};
}

uint64_t SdlHost::ShownVersion() const {
  return graphics_ ? machine_->screen.version : machine_->screen.text_version;
}

bool SdlHost::CursorPhase() const {
  return (MicrosSince(start_) / kCursorBlinkMicros) % 2 == 0;
}

void SdlHost::PresentIfDue() {
  if (!window_.IsOpen() || machine_ == nullptr) return;
  const int64_t now = NowMicros();
  if (now - last_present_us_ < window_.FrameIntervalMicros()) return;
  // The system pointer is shown only while the driver's counter says so; the text screen has
  // none of the game's own.
  window_.ShowPointer(!graphics_ || machine_->mouse.counter == 0);
  const bool cursor = !graphics_ && CursorPhase();
  if (ShownVersion() == presented_version_ && (graphics_ || cursor == presented_cursor_)) return;
  if (graphics_) {
    // Nothing is shown of a surface just cleared by the mode switch.
    if (!window_.Shown() && machine_->screen.version == mode_version_) return;
  } else if (!window_.Shown() && !TextScreenWritten(machine_->screen)) {
    // An empty text screen does not open the window: it opens with the first line written.
    return;
  }
  presented_version_ = ShownVersion();
  presented_cursor_ = cursor;
  last_present_us_ = now;
  if (window_.Present(machine_->screen, graphics_, cursor)) NoteFirstScreen();
  NotePresented();
}

void SdlHost::NoteFirstScreen() {
  if (latency_log_.empty()) return;
  std::FILE* f = std::fopen(latency_log_.c_str(), "a");
  if (f == nullptr) return;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(f, "first screen presented at %lld.%09ld\n", static_cast<long long>(now.tv_sec),
               now.tv_nsec);
  std::fclose(f);
}

void SdlHost::NoteSoundHeard() {
  const int64_t heard = audio_.TakeHeardAt();
  if (heard < 0) return;
  std::FILE* f = std::fopen(latency_log_.c_str(), "a");
  if (f == nullptr) return;
  std::fprintf(f, "button sound heard after %.1f ms\n", (heard - sound_button_us_) / 1000.0);
  std::fclose(f);
}

void SdlHost::NotePresented() {
  if (!press_waiting_ || presented_version_ == press_version_) return;
  press_waiting_ = false;
  std::FILE* f = std::fopen(latency_log_.c_str(), "a");
  if (f == nullptr) return;
  const int64_t us = press_queued_us_ + NowMicros() - press_handled_us_;
  std::fprintf(f, "press %d %d presented after %.1f ms\n", press_x_, press_y_, us / 1000.0);
  std::fclose(f);
}

int SdlHost::MillisUntilPresent(int cap) {
  if (machine_ == nullptr) return cap;
  if (!graphics_ && window_.Shown()) {
    // The text cursor's next blink.
    const int64_t into = MicrosSince(start_) % kCursorBlinkMicros;
    cap = static_cast<int>(std::clamp<int64_t>((kCursorBlinkMicros - into + 999) / 1000, 1, cap));
  }
  if (ShownVersion() == presented_version_) return cap;
  const int64_t left_us = last_present_us_ + window_.FrameIntervalMicros() - NowMicros();
  return static_cast<int>(std::clamp<int64_t>((left_us + 999) / 1000, 0, cap));
}

void SdlHost::WaitUntil(int64_t deadline_us) {
  ThrowIfClosed();
  for (;;) {
    Pump();
    ThrowIfClosed();
    const int64_t left = deadline_us - NowMicros();
    if (left <= 0) return;
    if (left > kSleepAboveMicros && video_ok_) {
      // Wait for input or the next frame, waking a millisecond early to end on time.
      const int timeout = MillisUntilPresent(static_cast<int>((left - 1000) / 1000));
      SDL_Event e;
      if (timeout > 0 && SDL_WaitEventTimeout(&e, timeout)) HandleEvent(e);
    } else {
      SleepUntilMicros(start_, deadline_us);
    }
  }
}

void SdlHost::IdleWait() {
  ThrowIfClosed();
  if (input_.Waiting()) return;
  // A pass that drew something was not idle (the dots joining themselves): it goes on at once.
  const uint64_t version = machine_ != nullptr ? machine_->screen.version : 0;
  if (version != idle_version_) {
    idle_version_ = version;
    Pump();
    ThrowIfClosed();
    return;
  }
  audio_.RestIfSilent();
  NoteSoundHeard();
  if (video_ok_) {
    // Waiting events end the wait at once; a changed frame waits no longer than its refresh.
    SDL_Event e;
    const int wait = audio_.Resting() ? kRestWaitMillis : kIdleWaitMillis;
    if (SDL_WaitEventTimeout(&e, std::max(1, MillisUntilPresent(wait)))) {
      HandleEvent(e);
    }
    Pump();
    ThrowIfClosed();
  } else {
    SleepUntilMicros(start_, NowMicros() + kIdleWaitMillis * 1000);
  }
}

void SdlHost::ModeChanged(bool graphics) {
  graphics_ = graphics;
  if (!window_.IsOpen()) return;
  if (graphics) {
    // The window is shown by the first present, once the game has drawn its first screen.
    if (machine_ != nullptr) mode_version_ = machine_->screen.version;
    window_.Raise();
    presented_version_ = ~uint64_t{0};
    last_present_us_ = NowMicros() - window_.FrameIntervalMicros();
  } else {
    // The same window shows the text screen, once something is written on it.
    presented_version_ = ~uint64_t{0};
    last_present_us_ = NowMicros() - window_.FrameIntervalMicros();
  }
}

bool SdlHost::NextMouseEvent(MouseEvent& event) {
  ThrowIfClosed();
  if (NowMicros() - last_pump_us_ >= kQueryPumpMicros) Pump();
  ThrowIfClosed();
  if (!input_.NextMouseEvent(event)) return false;
  record_.Mouse(NowMicros(), event);
  return true;
}

bool SdlHost::NextKey(std::string& key) {
  ThrowIfClosed();
  if (NowMicros() - last_pump_us_ >= kQueryPumpMicros) Pump();
  ThrowIfClosed();
  if (!input_.NextKey(key)) return false;
  record_.Key(NowMicros(), key);
  return true;
}

// The text screen is in the window; a terminal the game was started from shows the same lines.
void SdlHost::WriteTextLine(const std::string& cp437) {
  if (!::isatty(STDOUT_FILENO)) return;
  // The terminal that echoes the text screen reads UTF-8.
  const std::string line = Utf8FromCp437(cp437);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void SdlHost::WriteText(const std::string& cp437) {
  if (!::isatty(STDOUT_FILENO)) return;
  const std::string text = Utf8FromCp437(cp437);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void SdlHost::WriteErrorLine(const std::string& line) {
  // A terminal that already shows the text screen's echo is not told twice.
  if (::isatty(STDOUT_FILENO) && ::isatty(STDERR_FILENO)) return;
  std::fprintf(stderr, "zigzaggo: %s\n", Utf8FromCp437(line).c_str());
  std::fflush(stderr);
}

bool SdlHost::ReadTextLine(std::string&) {
  // Lines are typed in the window; without one, none can come.
  return false;
}

bool SdlHost::AudioUsable() {
  if (audio_tried_) return audio_ok_;
  audio_tried_ = true;
  if (options_.sound == SoundChoice::kOff) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    TellSilence();
    return false;
  }
  // SDL falls back to its silent driver when no device is there; only asked for does it count.
  if (IsStandInDriver(SDL_GetCurrentAudioDriver()) && GetEnv("SDL_AUDIODRIVER").empty()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    TellSilence();
    return false;
  }
  audio_ok_ = true;
  return true;
}

void SdlHost::TellSilence() {
  if (silence_told_) return;
  silence_told_ = true;
  std::fputs("zigzaggo: no sound device could be opened; playing without sound\n", stderr);
  std::fflush(stderr);
}

bool SdlHost::HasSoundCard() {
  return audio_.Open() || AudioUsable();
}

bool SdlHost::HasFmChip() {
  return options_.music && HasSoundCard();
}

bool SdlHost::StartAudio(AudioRenderer& renderer) {
  if (!audio_.Started() && !AudioUsable()) return false;
  if (audio_.Start(renderer)) return true;
  TellSilence();
  return false;
}

void SdlHost::StopAudio() {
  audio_.Stop();
}

void SdlHost::LockAudio() {
  audio_.Lock();
}

void SdlHost::UnlockAudio() {
  audio_.Unlock();
}

bool SdlHost::NextDroppedFile(std::string& path) {
  if (dropped_.empty()) return false;
  path = dropped_.front();
  dropped_.pop_front();
  return true;
}

bool SdlHost::PictureFromDrawing(const std::string& path, std::string& name, std::string& why) {
  // The window draws and reads its keys meanwhile; Esc or closing it gives up on the drawing.
  printing::ProgramWait wait;
  wait.limit_ms = kDrawingToolLimitMs;
  wait.still_wanted = [this] { return SpoolerStillWanted(); };
  return MakePictureFromDrawing(ProgramBeside("zigzaggo-tool"), path, player_dir_, name, why, wait);
}

bool SdlHost::SpoolerStillWanted() {
  Pump();
  // A closed window or a request to end from outside stops the spooler's program at once.
  if (Closing()) return false;
  // Esc gives up on a spooler that keeps the player waiting; the game never sees that key.
  return !input_.TakeEscape();
}

printing::PrinterBackend& SdlHost::Printer() {
  if (!printer_) {
    printing::ProgramWait wait;
    wait.limit_ms = printing::kSpoolerLimitMs;
    wait.still_wanted = [this] { return SpoolerStillWanted(); };
    printer_ = printing::MakePrinterBackend(printer_destination_, wait);
  }
  return *printer_;
}

PrinterJobNote SdlHost::PrinterRefusal() {
  return Printer().Problem();
}

int SdlHost::PrinterStatus() {
  return Printer().Status();
}

PrinterReply SdlHost::PrinterWrite(uint8_t byte) {
  return Printer().Write(byte);
}

PrinterJobNote SdlHost::PrinterEndJob(bool completed) {
  return Printer().EndJob(completed);
}

}  // namespace zz
