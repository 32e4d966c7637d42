// The sound toolbox's card operations: detection and settings, bank sounds from "dots.pow" and
// WAV effects, over the machine's sound card.
#ifndef ZZ_SOUND_TOOLBOX_H
#define ZZ_SOUND_TOOLBOX_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sound/sound_state.h"

namespace zz {

struct Machine;

// Non-zero (-1) when a card answers a reset at the current port: the output device is open and
// the machine has a card behind it.
int DetectSoundCard(Machine& m);
void SetSoundPort(Machine& m, int port);
void SetSoundIrq(Machine& m, int irq);
void SetSoundDma(Machine& m, int channel);  // only 0, 1 and 3 are taken
// Resets the card's DSP, which cuts off a bank sound still playing.
void ResetSoundCard(Machine& m);

// The bank's layout: a table of 32 four-byte record offsets from byte 7; each record is a
// 12-byte header (packing code at 8, time constant at 9, data length at 10) and its data.
constexpr int kBankSoundSlots = 32;
constexpr uint64_t kBankTableStart = 7;
constexpr size_t kBankRecordHeader = 12;
// The largest data length a bank record may give.
constexpr int kMaxBankSoundLength = 32738;
// The rates the card plays: time constant 0 (3906 Hz) up to 22222 Hz for bank sounds.
constexpr int kSlowestCardRate = 1000000 / 256;
constexpr int kBankFastestRate = 22222;

// Reads `size` bytes of the bank at `offset` into out; returns how many there were.
using BankReader = std::function<size_t(uint64_t offset, uint8_t* out, size_t size)>;

// Sound n of a bank read through `read`, with `free_bytes` of memory for its data. Empty (rate and
// packing 0) when n is outside 1 to 32, the table entry is 0, the record lies past the end or L is
// over the limit; when memory is short the data is cut 1024 bytes at a time, and given up below
// 64 bytes. A record whose data runs past the end of the bank keeps the part that is there.
BankSound ParseBankSound(const BankReader& read, int n, int64_t free_bytes);
BankSound ParseBankSound(const uint8_t* bank, size_t size, int n, int64_t free_bytes);

// Sound n of the bank file; empty when the file cannot be opened or the sound cannot be had.
BankSound LoadBankSound(Machine& m, const std::string& file_name, int n);

// Sample rate of a time constant: 1000000 / (256 - tc), integer division.
int BankSoundRate(int time_constant);

// Starts the sound in the background, cutting off any bank sound still playing. An empty sound,
// a rate of 0 or one above 22222 Hz plays nothing.
void PlayBankSound(Machine& m, const std::vector<uint8_t>& data, int rate_hz, int packing);

// A WAV file's header: the canonical 44 bytes, read field by field, or the format and data
// chunks of a file that has other chunks (LIST, fact) before its data.
struct WaveHeader {
  char riff[4]{};
  uint32_t riff_size = 0;
  char wave[4]{};
  char fmt[4]{};
  uint32_t fmt_size = 0;
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t rate_hz = 0;
  uint32_t byte_rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  char data[4]{};
  uint32_t data_size = 0;
  uint32_t data_offset = 44;  // where the samples begin in the file
};
constexpr size_t kWaveHeaderSize = 44;
// The most of a file's start that is searched for its data chunk.
constexpr size_t kWaveHeadBytes = 4096;
// An effect longer than this (many times the longest the game ships) is not played: a huge
// file would hold the game while it played.
constexpr uint64_t kLongestWaveBytes = 4u << 20;
constexpr uint64_t kLongestWaveMicros = 30000000;

// Reads the header from the first bytes of a file (missing bytes read as 0) and checks its four
// tags in upper case: "RIFF", "WAVE", "FMT " and "DATA". Where the canonical header's tags do not
// match, the file's chunks are followed from the "WAVE" tag: other chunks are passed over, and
// the file is read when a format chunk of at least 16 bytes comes before the data chunk, both
// within the bytes given.
bool ParseWaveHeader(const uint8_t* bytes, size_t size, WaveHeader& header);
// How many sample bytes can be played from a file of file_size bytes with this header: the
// header's data size, or what the file holds past the header when that is less.
uint64_t PlayableWaveBytes(const WaveHeader& header, uint64_t file_size);
// Whether the effect is too long to play: more than kLongestWaveBytes of samples, or more than
// kLongestWaveMicros at its rate.
bool WaveTooLong(uint64_t bytes, int channels, uint32_t rate_hz);

// What the WAV player makes of the settings string: 1 when it can go on, 0 (no string, or port
// 0), -1 (port CBh) or -2 (DMA channel outside 0 to 7).
int CheckWaveSettings(const std::string& settings);

// Plays the WAV file and returns when it has finished. ".WAV" is appended unless the name ends in
// it (in any letter case); a file that does not exist, or cannot be opened or read, is skipped.
// A bad settings string, a card that does not reset or a bad (or short) header print the
// toolbox's message and end the program.
void PlayWaveFile(Machine& m, const std::string& name);

// Reads a hexadecimal or decimal number from the start of text, stopping at the first character
// that is not a digit; 0 when there is none.
int ReadHexNumber(const std::string& text);
int ReadDecimalNumber(const std::string& text);

}  // namespace zz

#endif  // ZZ_SOUND_TOOLBOX_H
