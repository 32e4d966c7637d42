/*
 * Stands in for the screen, keyboard, mouse, speaker and printer with a virtual clock and queues.
 * Scheduled entries lie in one time-ordered list; AdvanceTo runs those that fall due, and they
 * push presses and keys into the queues that NextMouseEvent and NextKey drain. Waits and printer
 * writes move the clock through AdvanceTo, which renders sound up to each new time first, so sound
 * keeps step with virtual time. What the program does is kept as log records stamped with that
 * time.
 */
#include "platform/host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "desktop/datadir.h"
#include "desktop/drawing_drop.h"
#include "platform/messages.h"

namespace zz {

HeadlessHost::HeadlessHost() = default;
HeadlessHost::~HeadlessHost() = default;

// Keeps the list sorted by time, then by order of scheduling, so entries for the same moment run
// first come, first served: two keys both set for 5000 us arrive in the order they were added.
void HeadlessHost::Schedule(int64_t at_us, std::function<void()> action) {
  Scheduled item{at_us, next_order_++, std::move(action)};
  auto pos = std::upper_bound(schedule_.begin(), schedule_.end(), item,
                              [](const Scheduled& a, const Scheduled& b) {
                                return a.at_us != b.at_us ? a.at_us < b.at_us : a.order < b.order;
                              });
  schedule_.insert(pos, std::move(item));
}

void HeadlessHost::SchedulePress(int64_t at_us, int x, int y, int clicks) {
  Schedule(at_us, [this, x, y, clicks] {
    // The touch condition is read when the press falls due, not when it is scheduled, so an
    // earlier entry can still change it.
    mouse_events_.push_back({MouseEvent::kPress, x, y, conditions.touch, clicks});
  });
}

void HeadlessHost::ScheduleWheel(int64_t at_us, int lines) {
  Schedule(at_us, [this, lines] {
    MouseEvent wheel;
    wheel.kind = MouseEvent::kWheel;
    wheel.wheel_lines = lines;
    mouse_events_.push_back(wheel);
  });
}

void HeadlessHost::ScheduleRelease(int64_t at_us, int x, int y) {
  Schedule(at_us, [this, x, y] {
    mouse_events_.push_back({MouseEvent::kRelease, x, y, conditions.touch});
  });
}

void HeadlessHost::ScheduleKey(int64_t at_us, const std::string& key) {
  Schedule(at_us, [this, key] { keys_.push_back(key); });
}

void HeadlessHost::ScheduleAction(int64_t at_us, std::function<void()> action) {
  Schedule(at_us, std::move(action));
}

void HeadlessHost::ScheduleEnd(int64_t at_us) {
  Schedule(at_us, [this] { ending_ = true; });
}

void HeadlessHost::AddStdinLine(const std::string& line) {
  stdin_lines_.push_back(line);
}

void HeadlessHost::Attach(const Machine& machine) {
  machine_ = &machine;
}

// The conditions override the real environment. An unset variable reads as an empty string, so
// callers can't tell the two apart.
std::string HeadlessHost::GetEnv(const std::string& name) {
  auto it = conditions.env.find(name);
  if (it != conditions.env.end()) return it->second;
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

void HeadlessHost::RenderAudioUntil(int64_t us) {
  // The target is counted from time zero rather than from the last call, so rounding never adds
  // up. At 44100 Hz, 1000 us is frame 44 and 2000 us is frame 88.
  const int64_t target = us * AudioRateHz() / 1000000;
  if (audio_renderer_ == nullptr) {
    // With no renderer the span is recorded as silence, two samples a frame, which keeps later
    // sound at its right place in the recording.
    if (record_audio && target > audio_frames_done_) {
      audio_.resize(static_cast<size_t>(target) * 2, 0);
    }
    audio_frames_done_ = std::max(audio_frames_done_, target);
    return;
  }
  // Unrecorded sound is only timed: the mix moves on without making its samples.
  std::vector<int16_t> chunk;
  while (audio_frames_done_ < target) {
    // Bounds the chunk's size: 10000 frames go as 4096, 4096 and 1808.
    const int frames = static_cast<int>(std::min<int64_t>(target - audio_frames_done_, 4096));
    if (record_audio) {
      chunk.assign(static_cast<size_t>(frames) * 2, 0);
      audio_renderer_->Render(chunk.data(), frames);
      audio_.insert(audio_.end(), chunk.begin(), chunk.end());
    } else {
      audio_renderer_->Advance(frames);
    }
    audio_frames_done_ += frames;
  }
}

void HeadlessHost::AdvanceTo(int64_t target_us) {
  while (!schedule_.empty() && schedule_.front().at_us <= target_us) {
    // Taken off the list before it runs, because the action may schedule further entries and shift
    // the rest.
    Scheduled item = std::move(schedule_.front());
    schedule_.erase(schedule_.begin());
    // An entry whose time has already passed runs at the present time; the clock never goes back
    // for it.
    if (item.at_us > now_us_) {
      RenderAudioUntil(item.at_us);
      now_us_ = item.at_us;
    }
    item.action();
    if (ending_) EndProgram(0);
  }
  if (target_us > now_us_) {
    RenderAudioUntil(target_us);
    now_us_ = target_us;
  }
  if (ending_) EndProgram(0);
}

void HeadlessHost::WaitUntil(int64_t deadline_us) {
  AdvanceTo(std::max(deadline_us, now_us_));
}

void HeadlessHost::IdleWait() {
  // Idling has to move the clock, or a program waiting for input would never reach the next
  // scheduled entry.
  AdvanceTo(now_us_ + idle_step_us);
}

void HeadlessHost::ModeChanged(bool graphics) {
  LogEvent(graphics ? "mode graphics" : "mode text");
}

bool HeadlessHost::NextMouseEvent(MouseEvent& event) {
  // Moves no time, but runs entries due by now, so an event scheduled for this very moment is
  // already in the queue when it is checked.
  AdvanceTo(now_us_);
  if (mouse_events_.empty()) return false;
  event = mouse_events_.front();
  mouse_events_.pop_front();
  return true;
}

bool HeadlessHost::NextKey(std::string& key) {
  AdvanceTo(now_us_);
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

void HeadlessHost::WriteTextLine(const std::string& line) {
  const std::string full = partial_text_ + line;
  partial_text_.clear();
  // The record and the log get the whole line, including what WriteText left pending.
  text_lines_.push_back(full);
  LogEvent("text " + full);
  // The start of the line was echoed when it was written.
  if (echo_text) std::printf("%s\n", Utf8FromCp437(line).c_str());
}

void HeadlessHost::WriteText(const std::string& text) {
  partial_text_ += text;
  if (echo_text) {
    std::printf("%s", Utf8FromCp437(text).c_str());
    std::fflush(stdout);
  }
}

bool HeadlessHost::ReadTextLine(std::string& line) {
  if (stdin_lines_.empty()) {
    // A prompt with nothing typed: the line it waits for is the end of the input.
    if (!partial_text_.empty()) WriteTextLine("");
    return false;
  }
  line = stdin_lines_.front();
  stdin_lines_.pop_front();
  // Typed input completes the pending prompt, so "Name? " answered with "Bo" is logged as one
  // line, "Name? Bo".
  WriteTextLine(line);
  return true;
}

void HeadlessHost::WriteErrorLine(const std::string& line) {
  LogEvent("error " + line);
}

bool HeadlessHost::StartAudio(AudioRenderer& renderer) {
  // Time up to now is settled before the switch, so the new renderer starts at the present moment
  // and isn't asked for earlier frames.
  RenderAudioUntil(now_us_);
  audio_renderer_ = &renderer;
  return true;
}

void HeadlessHost::StopAudio() {
  // The renderer still has to produce the frames up to now before it is let go.
  RenderAudioUntil(now_us_);
  audio_renderer_ = nullptr;
}

// Several bits may be set at once; the order of the tests decides, with paper first, then I/O
// error, then time-out.
PrinterReply PrinterReplyOfStatus(int status) {
  if (status & kPrinterOutOfPaperBit) return {PrinterOutcome::kOutOfPaper, 0};
  if (status & kPrinterIoErrorBit) return {PrinterOutcome::kIoError, 0};
  if (status & kPrinterTimeOutBit) return {PrinterOutcome::kTimeOut, 0};
  return {};
}

const char* PrinterOutcomeWord(PrinterOutcome outcome) {
  switch (outcome) {
    case PrinterOutcome::kAccepted:
      return "accepted";
    case PrinterOutcome::kTimeOut:
      return "timeout";
    case PrinterOutcome::kIoError:
      return "ioerror";
    case PrinterOutcome::kOutOfPaper:
      return "paper";
    case PrinterOutcome::kDeviceFault:
      return "fault";
    case PrinterOutcome::kOtherError:
      return "other";
  }
  return "other";
}

// Each offer costs printer time, even a refused one. A refused byte isn't stored, so its retry
// meets the same index while the offer count grows. A failure with index 5 and attempts 2 refuses
// the sixth byte twice and lets the third offer through; negative attempts refuse it for good.
PrinterReply HeadlessHost::PrinterWrite(uint8_t byte) {
  AdvanceTo(now_us_ + conditions.printer_byte_us);
  const auto index = static_cast<int64_t>(printer_bytes_.size());
  ++printer_offers_;
  for (const PrinterFailure& failure : conditions.printer_failures) {
    if (failure.index != index || failure.reply.outcome == PrinterOutcome::kAccepted) continue;
    if (failure.attempts >= 0 && printer_offers_ > failure.attempts) continue;
    std::string event =
        "print fail " + std::to_string(index) + " " + PrinterOutcomeWord(failure.reply.outcome);
    if (failure.reply.outcome == PrinterOutcome::kOtherError) {
      event += ' ';
      event += std::to_string(failure.reply.error);
    }
    LogEvent(event);
    return failure.reply;
  }
  printer_bytes_.push_back(byte);
  printer_offers_ = 0;
  return {};
}

bool HeadlessHost::NextDroppedFile(std::string& path) {
  if (dropped_taken_ >= conditions.dropped_files.size()) return false;
  path = conditions.dropped_files[dropped_taken_++];
  LogEvent("drop " + path);
  return true;
}

bool HeadlessHost::PictureFromDrawing(const std::string& path, std::string& name,
                                      std::string& why) {
  printing::ProgramWait wait;
  wait.limit_ms = kDrawingToolLimitMs;
  const bool made = MakePictureFromDrawing(ProgramBeside("zigzaggo-tool"), path,
                                           conditions.player_dir, name, why, wait);
  LogEvent(made ? "picture made " + name : "picture refused " + why);
  return made;
}

PrinterJobNote HeadlessHost::PrinterEndJob(bool completed) {
  // Bytes of all jobs stay in one buffer; a job's size is what came since the previous end. Ends
  // at 100 and then 250 bytes log 100 and 150.
  const size_t taken = printer_bytes_.size() - printer_job_start_;
  printer_job_start_ = printer_bytes_.size();
  LogEvent(std::string(completed ? "print end " : "print cut ") + std::to_string(taken));
  return conditions.printer_note;
}

void HeadlessHost::LogEvent(const std::string& event) {
  // The log is read as UTF-8; the screen's text is in code page 437.
  log_.push_back({now_us_ / 1000, Utf8FromCp437(event)});
}

std::string LogLine(const LogRecord& record) {
  return std::to_string(record.ms) + " " + record.event;
}

// Reverses LogLine by splitting at the first space, so the event may hold spaces itself: "12 text
// a b" gives 12 and "text a b". The record is left untouched on failure.
bool ParseLogLine(const std::string& line, LogRecord& record) {
  const size_t space = line.find(' ');
  if (space == 0 || space == std::string::npos) return false;
  int64_t ms = 0;
  for (size_t i = 0; i < space; ++i) {
    // The limit is tested before multiplying, so that ms * 10 plus a digit can't overflow.
    if (line[i] < '0' || line[i] > '9' || ms > (INT64_MAX - 9) / 10) return false;
    ms = ms * 10 + (line[i] - '0');
  }
  record.ms = ms;
  record.event = line.substr(space + 1);
  return true;
}

}  // namespace zz
