// The browser host: the surface drawn to the page's canvas, the pointer and keys from the page,
// Web Audio pulling the mix, the page's console as the text screen, and each print job offered
// as a download. The game's waits give the page back to the browser (ASYNCIFY), so the page
// stays live inside delays, sounds and modal windows.
#ifndef ZZ_PLATFORM_HOST_WEB_WEB_HOST_H
#define ZZ_PLATFORM_HOST_WEB_WEB_HOST_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/host_interface.h"

namespace zz {

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void Attach(const Machine& machine) override;
  bool HasDisplay() override { return true; }
  bool HasMouse() override { return true; }
  int64_t LargestFreeBlock() override;
  std::string GetEnv(const std::string& name) override;
  double SecondsSinceMidnight() override;

  int64_t NowMicros() override;
  void WaitUntil(int64_t deadline_us) override;
  void IdleWait() override;

  void ModeChanged(bool graphics) override;

  bool NextMouseEvent(MouseEvent& event) override;
  bool NextKey(std::string& key) override;

  void WriteTextLine(const std::string& line) override;
  void WriteText(const std::string& text) override;
  bool ReadTextLine(std::string& line) override;
  bool TypesOnTextScreen() override { return true; }
  void WriteErrorLine(const std::string& line) override;
  // The page has no settings file.
  bool SettingsLineSkipped() override { return false; }

  int AudioRateHz() override { return kAudioRateHz; }
  bool StartAudio(AudioRenderer& renderer) override;
  bool HasSoundCard() override;
  bool HasFmChip() override;
  void StopAudio() override;
  // The page's audio runs between the game's steps, never during one: nothing to lock.
  void LockAudio() override {}
  void UnlockAudio() override {}

  int PrinterStatus() override;
  PrinterReply PrinterWrite(uint8_t byte) override;
  PrinterJobNote PrinterEndJob(bool completed) override;

  // The game has ended: the page offers to play again.
  void ShowEnd();

  // The page has no folder of the player's own pictures: only the shipped ones are listed.
  std::string PlayerDir() override { return ""; }

  // The page counts the tunes started, for the tests and the measurements.
  void LogEvent(const std::string& event) override;

  // The page's audio output asks for the next `frames` stereo frames: `frames` left samples,
  // then `frames` right ones, as floats; null while no mixer runs. Without `music` (the page's
  // switch) the background music stands still and is not heard.
  const float* RenderForPage(int frames, bool music);
  // The loudest sample handed to the page's output so far.
  int AudioPeak() const { return audio_peak_; }
  // Whether the music ended or fell silent in a block rendered since the last call: a polling
  // loop waiting for the player then looks again (to start the next tune).
  bool TakeMusicNews();

 private:
  static constexpr int kAudioRateHz = 44100;

  // Takes what the page has queued, keeps the silent mix on the clock, presents a due frame.
  void Pump();
  void TakeInput();
  void PresentIfDue();
  // Microseconds until a changed frame is due, or `cap` when nothing is waiting.
  int64_t MicrosUntilPresent(int64_t cap);
  void RenderSilently();
  // Gives the page back to the browser for up to `us`; input from the page ends it early.
  // `idle`: a polling loop waits for the player (the page counts these).
  void Sleep(int64_t us, bool idle);

  const Machine* machine_ = nullptr;
  double start_ms_ = 0.0;
  bool graphics_ = false;
  std::vector<uint32_t> frame_;      // RGBA bytes, as the canvas takes them
  std::vector<uint8_t> text_frame_;  // the text screen as colour indices
  // The version of what the canvas shows now: the surface's or the text screen's.
  uint64_t ShownVersion() const;
  uint64_t presented_version_ = ~uint64_t{0};
  int64_t last_present_us_ = -1000000;
  int64_t last_yield_us_ = 0;
  uint64_t idle_version_ = 0;
  int cursor_shown_ = -1;

  std::deque<MouseEvent> mouse_events_;
  std::deque<std::string> keys_;
  std::string partial_text_;

  AudioRenderer* audio_renderer_ = nullptr;
  bool audio_live_ = false;            // the page's output pulls the mix
  int64_t audio_start_us_ = 0;         // while silent, the mix follows the clock from here
  int64_t silent_frames_ = 0;          // frames passed unheard so far
  std::vector<int16_t> audio_buffer_;  // the mix, left and right interleaved
  std::vector<float> audio_block_;     // the same for the page: all left, then all right
  int audio_peak_ = 0;
  bool music_news_ = false;

  std::vector<uint8_t> print_job_;
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_WEB_WEB_HOST_H
