// The test host: no window and no audio device. Time is virtual, input is scheduled in advance
// (by a script or a test), and what the game shows, says and plays is recorded.
#ifndef ZZ_PLATFORM_HOST_HEADLESS_HEADLESS_HOST_H
#define ZZ_PLATFORM_HOST_HEADLESS_HEADLESS_HOST_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host_interface.h"

namespace zz {

// A byte the printer fails to take. `index` counts the bytes of the stream from 0 in the order
// the game offers them, over the whole run; a byte offered again after a failure keeps its index,
// so byte N is the one that becomes printer_bytes()[N] once taken. Its first `attempts` offers
// fail, or every offer when attempts is negative.
struct PrinterFailure {
  int64_t index = 0;
  PrinterReply reply;  // what a failing offer gives
  int attempts = -1;
};

// What a byte output gives when the status byte after it reports these conditions. The port
// may report several at once: out of paper counts first, then I/O error, then time-out.
PrinterReply PrinterReplyOfStatus(int status);

// The word of an outcome in the script and the log: timeout, ioerror, paper, fault, other.
const char* PrinterOutcomeWord(PrinterOutcome outcome);

// One observable event at its moment of virtual time: `event` is its kind and fields ("tone 500
// 3", "wav BOING.WAV", "text Hello"), in UTF-8.
struct LogRecord {
  int64_t ms = 0;
  std::string event;
  bool operator==(const LogRecord&) const = default;
};

// A record as a line of the runner's --log file, "<ms> <event>", and back; false for a line
// that is not one.
std::string LogLine(const LogRecord& record);
bool ParseLogLine(const std::string& line, LogRecord& record);

// What the headless machine has; changed by "host WORD VALUE" lines before the first input.
struct HeadlessConditions {
  bool display = true;
  bool mouse = true;
  // The pointer is a finger on a touch screen: every press and release says so.
  bool touch = false;
  bool card = true;  // an audio device opens, so a sound card answers
  bool fm = true;    // the FM emulation is available
  int64_t memory_bytes = 16 * 1024 * 1024;
  int printer_status = 0x90;  // selected, not busy
  // Each byte offered to the printer takes this long, as a printer takes its time to print:
  // 10000 bytes a second, about 4.4 s for a page with ink in every band.
  int64_t printer_byte_us = 100;
  std::vector<PrinterFailure> printer_failures;
  PrinterJobNote printer_note;             // what the printer says at the end of each job
  std::map<std::string, std::string> env;  // overrides of the real environment
  std::string player_dir;                  // the player's own pictures and tunes; "" for none
  std::vector<std::string> dropped_files;  // drawings dropped on the game as it starts
  // A line of text is typed key by key on the text screen (as in the window), not given whole
  // by `stdin` lines.
  bool types_on_text_screen = false;
  bool settings_line_skipped = false;  // the player's settings had a line the game skipped
  int skipped_settings_line = 0;       // the first line skipped, from 1
  bool print = true;                   // false: printing is switched off
  int print_delay_s = 0;               // prints at least this far apart
};

class HeadlessHost : public Host {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  HeadlessConditions conditions;
  // Clock step of one idle pass of a polling loop.
  int64_t idle_step_us = 1000;

  // --- Scheduling, all at virtual times in microseconds ---
  // clicks: 2 for the second press of a double-click.
  void SchedulePress(int64_t at_us, int x, int y, int clicks = 1);
  void ScheduleRelease(int64_t at_us, int x, int y);
  // The mouse wheel turns `lines` notches, towards the player positive.
  void ScheduleWheel(int64_t at_us, int lines);
  void ScheduleKey(int64_t at_us, const std::string& key);
  // Runs `action` when the clock reaches at_us, also in the middle of a delay (screenshots).
  void ScheduleAction(int64_t at_us, std::function<void()> action);
  // The program ends as on a window close once the clock reaches at_us.
  void ScheduleEnd(int64_t at_us);
  void AddStdinLine(const std::string& line);

  // --- What was recorded ---
  const std::vector<LogRecord>& log() const { return log_; }
  const std::vector<std::string>& text_lines() const { return text_lines_; }
  // The bytes the printer took, over the whole run; a failed offer leaves nothing here.
  const std::vector<uint8_t>& printer_bytes() const { return printer_bytes_; }
  const std::vector<int16_t>& audio_samples() const { return audio_; }  // stereo, interleaved
  bool record_audio =
      false;               // render and keep the audio (for --audio and tests); else only time it
  bool echo_text = false;  // also write the text screen to standard output
  const Machine* machine() const { return machine_; }
  bool ended() const { return ending_; }  // the scheduled end was reached

  // --- Host ---
  void Attach(const Machine& machine) override;
  bool HasDisplay() override { return conditions.display; }
  bool HasMouse() override { return conditions.mouse; }
  int64_t LargestFreeBlock() override { return conditions.memory_bytes; }
  std::string GetEnv(const std::string& name) override;
  double SecondsSinceMidnight() override { return seconds_since_midnight; }
  double seconds_since_midnight = 0.0;
  std::string PlayerDir() override { return conditions.player_dir; }
  bool NextDroppedFile(std::string& path) override;
  // Made by the picture tool beside the running program, as in the window.
  bool PictureFromDrawing(const std::string& path, std::string& name, std::string& why) override;

  int64_t NowMicros() override { return now_us_; }
  void WaitUntil(int64_t deadline_us) override;
  void IdleWait() override;

  void ModeChanged(bool graphics) override;

  bool NextMouseEvent(MouseEvent& event) override;
  bool NextKey(std::string& key) override;

  void WriteTextLine(const std::string& line) override;
  void WriteText(const std::string& text) override;
  bool ReadTextLine(std::string& line) override;
  bool TypesOnTextScreen() override { return conditions.types_on_text_screen; }
  // Logged as "error <line>".
  void WriteErrorLine(const std::string& line) override;
  bool SettingsLineSkipped() override { return conditions.settings_line_skipped; }
  int SkippedSettingsLine() override { return conditions.skipped_settings_line; }

  int AudioRateHz() override { return 44100; }
  bool StartAudio(AudioRenderer& renderer) override;
  bool HasSoundCard() override { return conditions.card; }
  bool HasFmChip() override { return conditions.fm; }
  void StopAudio() override;
  void LockAudio() override {}
  void UnlockAudio() override {}

  int PrinterStatus() override { return conditions.printer_status; }
  PrinterReply PrinterWrite(uint8_t byte) override;
  PrinterJobNote PrinterEndJob(bool completed) override;
  PrintLimits PrintingLimits() override { return {conditions.print, conditions.print_delay_s}; }

  void LogEvent(const std::string& event) override;

 private:
  struct Scheduled {
    int64_t at_us;
    uint64_t order;  // keeps scheduling order among equal times
    std::function<void()> action;
  };
  void Schedule(int64_t at_us, std::function<void()> action);
  // Moves the clock forward to target_us, running every scheduled action on the way at its own
  // moment and rendering audio for the time that passes.
  void AdvanceTo(int64_t target_us);
  void RenderAudioUntil(int64_t us);

  const Machine* machine_ = nullptr;
  int64_t now_us_ = 0;
  uint64_t next_order_ = 0;
  std::vector<Scheduled> schedule_;  // kept sorted by (at_us, order)
  std::deque<MouseEvent> mouse_events_;
  std::deque<std::string> keys_;
  std::deque<std::string> stdin_lines_;
  std::vector<LogRecord> log_;
  std::vector<std::string> text_lines_;
  std::string partial_text_;
  std::vector<uint8_t> printer_bytes_;
  size_t dropped_taken_ = 0;      // conditions.dropped_files taken by the game so far
  size_t printer_job_start_ = 0;  // printer_bytes_ index of the job's first byte
  int printer_offers_ = 0;        // offers of the byte at printer_bytes_.size() so far
  AudioRenderer* audio_renderer_ = nullptr;
  int64_t audio_frames_done_ = 0;
  std::vector<int16_t> audio_;
  bool ending_ = false;
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_HEADLESS_HEADLESS_HOST_H
