// The real host: an SDL window of 640x480 logical pixels that shows the graphics surface and the
// text screen, the keyboard, mouse and touch, one audio device, the terminal as an echo of the
// text screen, and the printer the player's options name.
#ifndef ZZ_PLATFORM_HOST_SDL_SDL_HOST_H
#define ZZ_PLATFORM_HOST_SDL_SDL_HOST_H

// The game has its own main; SDL is told so before it starts.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "desktop/options.h"
#include "desktop/printer_backends.h"
#include "platform/host/sdl/sdl_audio.h"
#include "platform/host/sdl/sdl_input.h"
#include "platform/host/sdl/sdl_window.h"
#include "platform/host/sdl/session_record.h"
#include "platform/host_interface.h"

namespace zz {

class SdlHost : public Host {
 public:
  // player_dir: the player's own pictures and tunes ("" for none). options.printer is the
  // destination already resolved ("" for the default printer).
  SdlHost(const GameOptions& options, const std::string& player_dir);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void Attach(const Machine& machine) override;
  bool HasDisplay() override;
  bool HasMouse() override;
  int64_t LargestFreeBlock() override;
  std::string GetEnv(const std::string& name) override;
  double SecondsSinceMidnight() override;
  std::string PlayerDir() override { return player_dir_; }
  bool NextDroppedFile(std::string& path) override;
  bool PictureFromDrawing(const std::string& path, std::string& name, std::string& why) override;

  int64_t NowMicros() override;
  void WaitUntil(int64_t deadline_us) override;
  void IdleWait() override;

  void ModeChanged(bool graphics) override;

  bool NextMouseEvent(MouseEvent& event) override;
  bool NextKey(std::string& key) override;

  void WriteTextLine(const std::string& line) override;
  void WriteText(const std::string& text) override;
  bool ReadTextLine(std::string& line) override;
  bool TypesOnTextScreen() override { return video_ok_; }
  void WriteErrorLine(const std::string& line) override;
  bool SettingsLineSkipped() override { return settings_line_skipped_; }
  int SkippedSettingsLine() override { return skipped_settings_line_; }
  // line: the first line skipped, from 1; 0 when the file as a whole was not read.
  void NoteSettingsLineSkipped(int line) {
    settings_line_skipped_ = true;
    skipped_settings_line_ = line;
  }

  int AudioRateHz() override { return SdlAudio::kRateHz; }
  bool StartAudio(AudioRenderer& renderer) override;
  bool HasSoundCard() override;
  bool HasFmChip() override;
  void StopAudio() override;
  void LockAudio() override;
  void UnlockAudio() override;

  int PrinterStatus() override;
  PrinterReply PrinterWrite(uint8_t byte) override;
  PrinterJobNote PrinterEndJob(bool completed) override;
  PrinterJobNote PrinterRefusal() override;
  PrintLimits PrintingLimits() override { return {options_.print, options_.print_delay_s}; }

  void LogEvent(const std::string&) override {}

 private:
  bool OpenWindow();
  bool TryWindow();  // the display and the window, once
  // Takes every waiting SDL event; then presents a changed frame when one is due.
  void Pump();
  void HandleEvent(const SDL_Event& e);
  void HandleKey(const SDL_KeyboardEvent& key);
  void PresentIfDue();
  // Milliseconds until a changed frame is due (or `cap` when nothing is waiting).
  int MillisUntilPresent(int cap);
  void ToggleFullscreen();
  // The window was closed or the game was asked from outside to end.
  bool Closing() const;
  void ThrowIfClosed();
  bool AudioUsable();
  // No sound device could be opened: says so on the error output, once.
  void TellSilence();
  // Whether the text screen's cursor shows at this moment (it blinks).
  bool CursorPhase() const;
  // The version of what the window shows now: the surface's or the text screen's.
  uint64_t ShownVersion() const;
  // A spooler's program is running: the window draws and reads its keys. False to give up on
  // it: the window was closed or Esc pressed.
  bool SpoolerStillWanted();

  GameOptions options_;
  std::string player_dir_;
  const Machine* machine_ = nullptr;
  std::chrono::steady_clock::time_point start_;

  bool video_tried_ = false;
  bool video_ok_ = false;
  SdlWindow window_;
  uint64_t mode_version_ = 0;      // the surface as the switch to graphics left it
  bool presented_cursor_ = false;  // the text cursor's phase last presented
  bool settings_line_skipped_ = false;
  int skipped_settings_line_ = 0;
  bool silence_told_ = false;  // the player was told that no sound device could be opened
  bool graphics_ = false;
  bool closed_ = false;
  uint64_t presented_version_ = ~uint64_t{0};
  int64_t last_present_us_ = -1000000;
  int64_t last_pump_us_ = -1000000;
  uint64_t idle_version_ = 0;  // the surface as the last idle pass found it

  SdlInput input_;
  std::deque<std::string> dropped_;  // files dropped on the window, not yet taken
  SessionRecord record_{options_.record};
  bool seed_recorded_ = false;

  bool audio_tried_ = false;
  bool audio_ok_ = false;
  SdlAudio audio_{start_, SDL_RegisterEvents(1)};

  std::string printer_destination_;
  std::unique_ptr<printing::PrinterBackend> printer_;  // made at the first print
  printing::PrinterBackend& Printer();

  // Click-to-screen times, written to the file ZIGZAGGO_LATENCY_LOG names (for measuring).
  std::string latency_log_;
  bool press_waiting_ = false;  // a press whose drawing has not been presented yet
  int64_t press_handled_us_ = 0;
  int64_t press_queued_us_ = 0;  // how long the press waited in SDL's queue before it was taken
  uint64_t press_version_ = 0;
  int press_x_ = 0;
  int press_y_ = 0;
  void NotePresented();
  void NoteFirstScreen();  // the wall-clock time of the first screen, for the start-up bench
  // Click-to-sound: from the last button event to the first sound the mixer gives after it.
  int64_t sound_button_us_ = 0;
  void NoteSoundHeard();
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_SDL_SDL_HOST_H
