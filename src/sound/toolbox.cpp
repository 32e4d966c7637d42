#include "sound/toolbox.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "sound/adpcm.h"

namespace zz {

namespace {

constexpr size_t kWaveBlockBytes = 16384;
constexpr int64_t kResetPulseUs = 100000;     // the reset line is held high this long
constexpr int64_t kResetTimeoutUs = 1000000;  // then the card has this long to answer

bool CardAnswers(Machine& m) {
  return StartAudio(m) && m.host.HasSoundCard();
}

[[noreturn]] void EndWithMessage(Machine& m, const std::string& message) {
  ::zz::EndWithMessage(m, std::vector<std::string>{message});
}

}  // namespace

int ReadHexNumber(const std::string& text) {
  int value = 0;
  for (char c : text) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                              : -1;
    if (d < 0) break;
    if (value > 0x7ffffff) break;  // more digits than any setting has
    value = value * 16 + d;
  }
  return value;
}

int ReadDecimalNumber(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    if (value > 99999999) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

int DetectSoundCard(Machine& m) {
  return CardAnswers(m) ? -1 : 0;
}

void SetSoundPort(Machine& m, int port) {
  m.audio.card.port = port;
}

void SetSoundIrq(Machine& m, int irq) {
  m.audio.card.irq = irq;
}

void SetSoundDma(Machine& m, int channel) {
  if (channel == 0 || channel == 1 || channel == 3) m.audio.card.dma = channel;
}

void ResetSoundCard(Machine& m) {
  StopVoice(m, m.audio.dsp);
  StopVoice(m, m.audio.wav);
}

int BankSoundRate(int time_constant) {
  return 1000000 / (256 - std::clamp(time_constant, 0, 255));
}

BankSound ParseBankSound(const BankReader& read, int n, int64_t free_bytes) {
  BankSound sound;
  if (n < 1 || n > kBankSoundSlots) return sound;
  uint8_t entry[4];
  if (read(kBankTableStart + 4 * static_cast<uint64_t>(n - 1), entry, 4) != 4) return sound;
  const uint32_t offset = ReadDword(entry);
  if (offset == 0) return sound;
  uint8_t record[kBankRecordHeader];
  if (read(offset, record, kBankRecordHeader) != kBankRecordHeader) return sound;
  int64_t length = ReadWord(record + 10);
  if (length > kMaxBankSoundLength) return sound;
  while (length > free_bytes) {
    length -= 1024;
    if (length < 64) return sound;
  }
  sound.data.resize(static_cast<size_t>(length));
  // A record whose data runs past the end of the bank keeps the samples that are there. A
  // record of no data has nothing to read: the reader is not asked for it.
  const size_t got = sound.data.empty() ? 0
                                        : read(uint64_t{offset} + kBankRecordHeader,
                                               sound.data.data(), sound.data.size());
  sound.data.resize(got);
  sound.packing = record[8];
  sound.rate_hz = BankSoundRate(record[9]);
  return sound;
}

BankSound ParseBankSound(const uint8_t* bank, size_t size, int n, int64_t free_bytes) {
  return ParseBankSound(
      [bank, size](uint64_t offset, uint8_t* out, size_t want) -> size_t {
        if (offset >= size) return 0;
        const size_t got = std::min<uint64_t>(want, size - offset);
        std::memcpy(out, bank + offset, got);
        return got;
      },
      n, free_bytes);
}

BankSound LoadBankSound(Machine& m, const std::string& file_name, int n) {
  GameFile file;
  if (OpenGameFile(m, file_name, kOpenRead, file) != kFileOk) return {};
  const int64_t length = file.Length();
  return ParseBankSound(
      [&file, length](uint64_t offset, uint8_t* out, size_t want) -> size_t {
        if (length < 0 || offset >= static_cast<uint64_t>(length)) return 0;
        if (file.Seek(static_cast<int64_t>(offset)) != kFileOk) return 0;
        size_t got = 0;
        if (file.Read(out, want, got) != kFileOk) return 0;
        return got;
      },
      n, m.host.LargestFreeBlock());
}

void PlayBankSound(Machine& m, const std::vector<uint8_t>& data, int rate_hz, int packing) {
  if (data.empty() || rate_hz <= 0 || rate_hz > kBankFastestRate) return;
  StartVoice(m, m.audio.dsp, DecodeBankSamples(data, packing), 1, rate_hz, false);
}

namespace {

bool TagIs(const uint8_t* tag, const char* want) {
  for (int i = 0; i < 4; ++i) {
    if (std::toupper(tag[i]) != want[i]) return false;
  }
  return true;
}

void ReadFormat(const uint8_t* fmt, WaveHeader& header) {
  header.format = ReadWord(fmt);
  header.channels = ReadWord(fmt + 2);
  header.rate_hz = ReadDword(fmt + 4);
  header.byte_rate = ReadDword(fmt + 8);
  header.block_align = ReadWord(fmt + 12);
  header.bits = ReadWord(fmt + 14);
}

// Follows the chunks after the "WAVE" tag to the data chunk.
bool FindWaveChunks(const uint8_t* bytes, size_t size, WaveHeader& header) {
  bool format = false;
  uint64_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = bytes + at;
    const uint32_t length = ReadDword(chunk + 4);
    if (TagIs(chunk, "FMT ")) {
      if (length < 16 || at + 8 + 16 > size) return false;
      std::memcpy(header.fmt, chunk, 4);
      header.fmt_size = length;
      ReadFormat(chunk + 8, header);
      format = true;
    } else if (TagIs(chunk, "DATA")) {
      if (!format) return false;
      std::memcpy(header.data, chunk, 4);
      header.data_size = length;
      header.data_offset = static_cast<uint32_t>(at + 8);
      return true;
    }
    // A chunk of odd length is followed by a pad byte.
    at += 8 + uint64_t{length} + (length & 1);
  }
  return false;
}

}  // namespace

bool ParseWaveHeader(const uint8_t* bytes, size_t size, WaveHeader& header) {
  uint8_t raw[kWaveHeaderSize] = {};
  std::memcpy(raw, bytes, std::min(size, kWaveHeaderSize));
  std::memcpy(header.riff, raw, 4);
  header.riff_size = ReadDword(raw + 4);
  std::memcpy(header.wave, raw + 8, 4);
  std::memcpy(header.fmt, raw + 12, 4);
  header.fmt_size = ReadDword(raw + 16);
  ReadFormat(raw + 20, header);
  std::memcpy(header.data, raw + 36, 4);
  header.data_size = ReadDword(raw + 40);
  header.data_offset = kWaveHeaderSize;
  if (!TagIs(raw, "RIFF") || !TagIs(raw + 8, "WAVE")) return false;
  if (TagIs(raw + 12, "FMT ") && TagIs(raw + 36, "DATA")) return true;
  return FindWaveChunks(bytes, size, header);
}

uint64_t PlayableWaveBytes(const WaveHeader& header, uint64_t file_size) {
  const uint64_t after_header = file_size > header.data_offset ? file_size - header.data_offset : 0;
  return std::min<uint64_t>(header.data_size, after_header);
}

bool WaveTooLong(uint64_t bytes, int channels, uint32_t rate_hz) {
  if (bytes > kLongestWaveBytes) return true;
  const uint64_t frames = bytes / static_cast<uint64_t>(std::max(1, channels));
  return rate_hz == 0 || frames * 1000000 / rate_hz > kLongestWaveMicros;
}

int CheckWaveSettings(const std::string& settings) {
  if (settings.empty()) return 0;
  const size_t a = settings.find('A');
  const int port =
      ReadHexNumber(a == std::string::npos ? settings.substr(0, 3) : settings.substr(a + 1, 3));
  if (port == 0xCB) return -1;
  if (port == 0) return 0;
  const size_t d = settings.find('D');
  const int dma = ReadDecimalNumber(d == std::string::npos ? settings : settings.substr(d + 1));
  if (dma < 0 || dma > 7) return -2;
  return 1;
}

void PlayWaveFile(Machine& m, const std::string& name) {
  switch (CheckWaveSettings(AsciiUpper(m.host.GetEnv("BLASTER")))) {
    case 0:
      EndWithMessage(m, Message("text screen", "No BLASTER Environment Variable Set!"));
    case -1:
      EndWithMessage(m, Message("text screen", "No Port Base Address Given!"));
    case -2:
      EndWithMessage(m, Message("text screen", "Bad DMA Channel specified!"));
    default:
      break;
  }

  ResetSoundCard(m);
  m.host.WaitUntil(m.host.NowMicros() + kResetPulseUs);
  if (!CardAnswers(m)) {
    m.host.WaitUntil(m.host.NowMicros() + kResetTimeoutUs);
    EndWithMessage(m, Message("text screen", "SoundBlaster Card Would Not Reset!"));
  }

  std::string file_name = name;
  if (file_name.size() < 4 || AsciiUpper(file_name.substr(file_name.size() - 4)) != ".WAV") {
    file_name += ".WAV";
  }
  GameFile file;
  // The game's effects are always there; one that is not, or cannot be opened, is left out.
  if (OpenGameFile(m, file_name, kOpenRead, file) != kFileOk) return;

  std::vector<uint8_t> raw(kWaveHeadBytes);
  size_t got = 0;
  WaveHeader header;
  // A file that is there but gives a read error is left out as a missing one is; a header that
  // reads but is short or wrong is a bad WAV file.
  if (file.Read(raw.data(), raw.size(), got) != kFileOk) return;
  if (!ParseWaveHeader(raw.data(), got, header)) {
    file.Close();
    EndWithMessage(m, Message("text screen", "Bad Wave File Format"));
  }
  const int64_t file_length = file.Length();
  uint64_t left =
      PlayableWaveBytes(header, file_length > 0 ? static_cast<uint64_t>(file_length) : 0);
  if (left == 0 || file.Seek(header.data_offset) != kFileOk) return;

  const int channels = header.channels == 2 ? 2 : 1;
  // The card plays no slower than its slowest time constant allows; a header asking for less
  // (or for 0) is played at that rate rather than for hours or not at all.
  const uint32_t rate_hz =
      std::clamp<uint32_t>(header.rate_hz, uint32_t{kSlowestCardRate}, 1u << 30);
  // An effect far longer than any the game has is left out, as an empty one is.
  if (WaveTooLong(left, channels, rate_hz)) return;
  m.host.LogEvent("wav " + file_name);
  const double us_per_frame = 1e6 / rate_hz;
  const auto start_us = static_cast<double>(m.host.NowMicros());
  uint64_t bytes_queued = 0;
  const auto end_of_queued = [&] {
    // Whole frames: the integer division is meant.
    const uint64_t frames = bytes_queued / channels;  // NOLINT(bugprone-integer-division)
    return static_cast<int64_t>(
        std::ceil(start_us + static_cast<double>(frames) * us_per_frame - 1e-6));
  };
  const auto read_block = [&](std::vector<uint8_t>& block) {
    block.resize(static_cast<size_t>(std::min<uint64_t>(left, kWaveBlockBytes)));
    size_t n = 0;
    if (file.Read(block.data(), block.size(), n) != kFileOk) n = 0;
    block.resize(n);
    left = n == 0 ? 0 : left - n;
  };

  // Each block is handed to the card before the one playing ends, so the blocks join without
  // a gap; the call waits for each in turn.
  std::vector<uint8_t> block;
  read_block(block);
  if (block.empty()) return;
  bytes_queued = block.size();
  StartVoice(m, m.audio.wav, std::move(block), channels, static_cast<int>(rate_hz), left > 0);
  while (left > 0) {
    const int64_t current_end = end_of_queued();
    std::vector<uint8_t> next;
    read_block(next);
    AppendVoiceSamples(m, m.audio.wav, next.data(), next.size(), left == 0);
    m.host.WaitUntil(current_end);
    bytes_queued += next.size();
  }
  m.host.WaitUntil(end_of_queued());
}

}  // namespace zz
