#include "platform/host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/catalogue.h"
#include "platform/host/blaster.h"
#include "platform/host/clock.h"
#include "platform/host/keys.h"
#include "platform/host/web/printout.h"
#include "platform/machine.h"
#include "platform/messages.h"

namespace zz {

namespace {

// One idle pass of a polling loop sleeps this long at most. Input from the page ends it at once,
// so only what changes by itself (the next tune) waits for it.
constexpr int64_t kIdleWaitMicros = 50000;
// While the page's output pulls the mix, the end of a tune in a block it takes ends an idle wait
// (the next tune starts at once), so the wait's own limit is only a fallback and the page wakes
// for the sound alone, not for the game, between the player's clicks.
constexpr int64_t kIdleWaitHeardMicros = 1000000;
// A changed frame is presented at most this often (the page's refresh).
constexpr int64_t kFrameMicros = 16667;
// Waits shorter than this are spun: the browser's timers cannot end them on time.
constexpr int64_t kSpinBelowMicros = 4000;
// A run of spun waits still gives the page back this often, so frames and input get through.
constexpr int64_t kYieldEveryMicros = 16000;
// The mix rendered in one go while the page is silent.
constexpr int kSilentChunkFrames = 1024;

// What the page queues: the kind in the top byte, then x and y of a press or release in 12 bits
// each, or the key's code (a character, or 0x100 plus the scan code of an extended key). A press
// or release by a finger has kInputTouch added to its kind.
constexpr int kInputPress = 1;
constexpr int kInputRelease = 2;
constexpr int kInputKey = 3;
constexpr int kInputTouch = 0x10;

// The one running host, for the page's audio output, which calls in from outside the game.
WebHost* running_host = nullptr;

// The page's own words around the game, by the name the page knows each one by.
struct PageWord {
  const char* name;
  const char* english;
};
constexpr PageWord kPageWords[] = {
    // TRANSLATORS: "page" is the browser page around the game: its buttons and its note, in the
    // browser's own letters (any character), as short as may be.
    {"fullscreen", MessageId("page", "Fullscreen")},
    // TRANSLATORS: the switch that turns the background music off and on again.
    {"music", MessageId("page", "Music")},
    // TRANSLATORS: the button after the goodbye, which starts a new game.
    {"again", MessageId("page", "Play again")},
    // TRANSLATORS: the note under the small game on a phone held upright.
    {"turn", MessageId("page", "Turn your phone sideways for a bigger game")},
};

}  // namespace

}  // namespace zz

// --- The page's side (web_host.js sets up Module.zz) ---

EM_JS(void, zz_page_start, (), { Module.zz.start(); });
EM_JS(void, zz_page_word, (const char* name, const char* text),
      { Module.zz.word(UTF8ToString(name), UTF8ToString(text)); });
EM_JS(void, zz_page_key, (const char* name, int code),
      { Module.zz.keys[UTF8ToString(name)] = code; });
EM_JS(int, zz_page_take_input, (), { return Module.zz.takeInput(); });
EM_JS(void, zz_page_present, (const void* rgba), { Module.zz.present(rgba); });
EM_JS(void, zz_page_mode, (int graphics), { Module.zz.mode(graphics); });
EM_JS(void, zz_page_cursor, (int shown), { Module.zz.cursor(shown); });
EM_JS(int, zz_page_has_audio, (), { return Module.zz.hasAudio() ? 1 : 0; });
EM_JS(void, zz_page_console, (const char* line), { console.log(UTF8ToString(line)); });
EM_JS(void, zz_page_error, (const char* line), { console.error(UTF8ToString(line)); });
EM_JS(void, zz_page_ended, (), { Module.zz.ended(); });
EM_JS(void, zz_page_tune_started, (), { Module.zz.tuneStarted(); });
EM_JS(void, zz_page_download, (const void* bytes, int size, const char* name, const char* mime), {
  Module.zz.download(HEAPU8.slice(bytes, bytes + size), UTF8ToString(name), UTF8ToString(mime));
});
EM_ASYNC_JS(void, zz_page_sleep, (double ms, int idle), { await Module.zz.sleep(ms, idle); });

extern "C" EMSCRIPTEN_KEEPALIVE const float* zz_web_audio(int frames, int music) {
  return zz::running_host != nullptr ? zz::running_host->RenderForPage(frames, music != 0)
                                     : nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE int zz_web_audio_peak() {
  return zz::running_host != nullptr ? zz::running_host->AudioPeak() : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int zz_web_music_news() {
  return zz::running_host != nullptr && zz::running_host->TakeMusicNews() ? 1 : 0;
}

namespace zz {

WebHost::WebHost() : start_ms_(emscripten_get_now()) {
  running_host = this;
  frame_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0xff000000u);
  for (const GameKey& k : kGameKeys) {
    if (k.page_name[0] != '\0') zz_page_key(k.page_name, k.code);
  }
  // The catalogue's words are UTF-8 as the page shows them (the screen's are code page 437).
  for (const PageWord& word : kPageWords) {
    std::string text;
    if (!CatalogueText(std::string("page") + '\x04' + word.english, text)) text = word.english;
    zz_page_word(word.name, text.c_str());
  }
  zz_page_start();
}

WebHost::~WebHost() {
  running_host = nullptr;
  if (!partial_text_.empty()) zz_page_console(Utf8FromCp437(partial_text_).c_str());
}

void WebHost::Attach(const Machine& machine) {
  machine_ = &machine;
}

int64_t WebHost::LargestFreeBlock() {
  // The page's memory grows as needed.
  return int64_t{16} << 20;
}

std::string WebHost::GetEnv(const std::string& name) {
  // The page's machine: a sound card at the usual settings, and the temporary directory in memory.
  static const std::map<std::string, std::string> kEnvironment = {
      {"BLASTER", kUsualBlaster},
      {"TEMP", "/tmp"},
  };
  const auto it = kEnvironment.find(name);
  return it != kEnvironment.end() ? it->second : "";
}

double WebHost::SecondsSinceMidnight() {
  return LocalSecondsSinceMidnight();
}

int64_t WebHost::NowMicros() {
  return static_cast<int64_t>((emscripten_get_now() - start_ms_) * 1000.0);
}

void WebHost::TakeInput() {
  for (;;) {
    const int input = zz_page_take_input();
    if (input == 0) return;
    const int kind = (input >> 24) & ~kInputTouch;
    if (kind == kInputKey) {
      keys_.push_back(GameKeyText(input & 0xffff));
    } else if ((kind == kInputPress || kind == kInputRelease) && graphics_) {
      MouseEvent m;
      m.kind = kind == kInputPress ? MouseEvent::kPress : MouseEvent::kRelease;
      m.x = std::clamp((input >> 12) & 0xfff, 0, kScreenWidth - 1);
      m.y = std::clamp(input & 0xfff, 0, kScreenHeight - 1);
      m.touch = ((input >> 24) & kInputTouch) != 0;
      mouse_events_.push_back(m);
    }
  }
}

void WebHost::Pump() {
  TakeInput();
  RenderSilently();
  PresentIfDue();
}

uint64_t WebHost::ShownVersion() const {
  return graphics_ ? machine_->screen.version : machine_->screen.text_version;
}

void WebHost::PresentIfDue() {
  if (machine_ == nullptr) return;
  const int64_t now = NowMicros();
  if (now - last_present_us_ < kFrameMicros) return;
  // The system pointer shows over the canvas only while the driver's counter says so.
  const int want_cursor = !graphics_ || machine_->mouse.counter == 0 ? 1 : 0;
  if (want_cursor != cursor_shown_) {
    zz_page_cursor(want_cursor);
    cursor_shown_ = want_cursor;
  }
  if (ShownVersion() == presented_version_) return;
  presented_version_ = ShownVersion();
  last_present_us_ = now;
  const Screen& screen = machine_->screen;
  if (!graphics_) {
    // The text screen on the canvas, its cursor showing.
    text_frame_.resize(frame_.size());
    DrawTextScreen(screen, true, text_frame_.data());
    const uint32_t ink = 0xff000000u | ((kTextInkRgb & 0xff) << 16) | (kTextInkRgb & 0xff00) |
                         ((kTextInkRgb >> 16) & 0xff);
    for (size_t i = 0; i < frame_.size(); ++i) {
      frame_[i] = text_frame_[i] == kTextInk ? ink : 0xff000000u;
    }
    zz_page_present(frame_.data());
    return;
  }
  uint32_t lookup[16];
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = EgaColourRgb(screen.palette[static_cast<size_t>(i)]);
    // The canvas takes red, green, blue, alpha bytes: little-endian 0xAABBGGRR.
    lookup[i] = 0xff000000u | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
  }
  for (size_t i = 0; i < frame_.size(); ++i) frame_[i] = lookup[screen.pixels[i] & 15];
  zz_page_present(frame_.data());
}

int64_t WebHost::MicrosUntilPresent(int64_t cap) {
  if (machine_ == nullptr || ShownVersion() == presented_version_) return cap;
  return std::clamp<int64_t>(last_present_us_ + kFrameMicros - NowMicros(), 0, cap);
}

void WebHost::Sleep(int64_t us, bool idle) {
  zz_page_sleep(static_cast<double>(std::max<int64_t>(0, us)) / 1000.0, idle ? 1 : 0);
  last_yield_us_ = NowMicros();
}

void WebHost::WaitUntil(int64_t deadline_us) {
  for (;;) {
    Pump();
    const int64_t now = NowMicros();
    const int64_t left = deadline_us - now;
    if (left <= 0) return;
    if (left >= kSpinBelowMicros) {
      // The browser's timers run late rather than early: sleep short of the deadline and spin
      // the rest. A changed frame cuts the sleep short to be shown on time.
      Sleep(MicrosUntilPresent(left - kSpinBelowMicros / 2), false);
    } else if (now - last_yield_us_ >= kYieldEveryMicros) {
      Sleep(0, false);
    } else {
      while (NowMicros() < deadline_us) {
      }
    }
  }
}

void WebHost::IdleWait() {
  Pump();
  if (!mouse_events_.empty() || !keys_.empty()) return;
  // A pass that drew something was not idle (the dots joining themselves): it goes on at once,
  // giving the page back now and then.
  const uint64_t version = machine_ != nullptr ? machine_->screen.version : 0;
  if (version != idle_version_) {
    idle_version_ = version;
    if (NowMicros() - last_yield_us_ >= kYieldEveryMicros) Sleep(0, true);
    return;
  }
  const int64_t cap = audio_live_ ? kIdleWaitHeardMicros : kIdleWaitMicros;
  Sleep(std::max<int64_t>(1000, MicrosUntilPresent(cap)), true);
  Pump();
}

void WebHost::ModeChanged(bool graphics) {
  graphics_ = graphics;
  zz_page_mode(graphics ? 1 : 0);
  cursor_shown_ = -1;
  presented_version_ = ~uint64_t{0};
  last_present_us_ = NowMicros() - kFrameMicros;
  PresentIfDue();
}

void WebHost::WriteErrorLine(const std::string& line) {
  zz_page_error(line.c_str());
}

void WebHost::ShowEnd() {
  zz_page_ended();
}

bool WebHost::NextMouseEvent(MouseEvent& event) {
  TakeInput();
  if (mouse_events_.empty()) return false;
  event = mouse_events_.front();
  mouse_events_.pop_front();
  return true;
}

bool WebHost::NextKey(std::string& key) {
  TakeInput();
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

void WebHost::WriteTextLine(const std::string& line) {
  // The page's console reads UTF-8; the text screen's line is screen text.
  const std::string text = Utf8FromCp437(partial_text_ + line);
  partial_text_.clear();
  zz_page_console(text.c_str());
}

void WebHost::WriteText(const std::string& text) {
  partial_text_ += text;
}

bool WebHost::ReadTextLine(std::string&) {
  // Lines are typed on the canvas, key by key.
  return false;
}

bool WebHost::HasSoundCard() {
  return zz_page_has_audio() != 0;
}

bool WebHost::HasFmChip() {
  return HasSoundCard();
}

bool WebHost::StartAudio(AudioRenderer& renderer) {
  if (!HasSoundCard()) return false;
  if (audio_renderer_ == nullptr) {
    audio_start_us_ = NowMicros();
    silent_frames_ = 0;
  }
  audio_renderer_ = &renderer;
  return true;
}

void WebHost::StopAudio() {
  audio_renderer_ = nullptr;
}

void WebHost::RenderSilently() {
  // Browsers open the audio output only after the player's first click or key; until then the
  // mix moves on unheard with the clock, so sounds take their time as if heard.
  if (audio_renderer_ == nullptr || audio_live_) return;
  const int64_t due = (NowMicros() - audio_start_us_) * kAudioRateHz / 1000000;
  while (silent_frames_ < due) {
    const int frames =
        static_cast<int>(std::min<int64_t>(due - silent_frames_, kSilentChunkFrames));
    audio_renderer_->Advance(frames);
    silent_frames_ += frames;
  }
}

const float* WebHost::RenderForPage(int frames, bool music) {
  if (audio_renderer_ == nullptr || frames <= 0) return nullptr;
  audio_live_ = true;
  const size_t count = static_cast<size_t>(frames);
  audio_buffer_.resize(count * 2);
  const MusicWatch watch(*audio_renderer_);
  // With the page's music switched off the tune stands still, unheard, and goes on from there
  // when it is switched on again; the other sounds play as ever.
  if (music) {
    audio_renderer_->Render(audio_buffer_.data(), frames);
  } else {
    audio_renderer_->RenderEffects(audio_buffer_.data(), frames);
  }
  if (watch.Ended()) music_news_ = true;
  // Web Audio plays floats, one channel after the other: left for the whole block, then right.
  audio_block_.resize(count * 2);
  for (size_t i = 0; i < count; ++i) {
    const int left = audio_buffer_[2 * i];
    const int right = audio_buffer_[2 * i + 1];
    audio_block_[i] = static_cast<float>(left) / 32768.0f;
    audio_block_[count + i] = static_cast<float>(right) / 32768.0f;
    audio_peak_ = std::max({audio_peak_, std::abs(left), std::abs(right)});
  }
  return audio_block_.data();
}

void WebHost::LogEvent(const std::string& event) {
  if (event.rfind("music start", 0) == 0) zz_page_tune_started();
}

bool WebHost::TakeMusicNews() {
  const bool news = music_news_;
  music_news_ = false;
  return news;
}

int WebHost::PrinterStatus() {
  return kPrinterReady;
}

PrinterReply WebHost::PrinterWrite(uint8_t byte) {
  print_job_.push_back(byte);
  return {};
}

PrinterJobNote WebHost::PrinterEndJob(bool completed) {
  std::vector<uint8_t> job;
  job.swap(print_job_);
  if (!completed || job.empty()) return {};
  const Printout printout = PrintoutOfJob(job);
  zz_page_download(printout.bytes.data(), static_cast<int>(printout.bytes.size()),
                   printout.file_name.c_str(), printout.mime_type.c_str());
  return JobNote(MessageId("alert", "Your picture is\nready to download!"));
}

}  // namespace zz
