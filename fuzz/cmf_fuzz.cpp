// Reads a tune and plays it to its end on a chip that only records its registers, then starts
// it on the emulated chip for a moment at a fast clock.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fm.h"

namespace {

struct RecordingChip : zz::OplSink {
  uint8_t reg[256] = {};
  void WriteRegister(int r, int v) override {
    if (r < 0 || r > 255) __builtin_trap();
    reg[r] = static_cast<uint8_t>(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::CmfTune tune;
  if (!zz::ReadCmfTune(data, size, tune)) return 0;
  RecordingChip chip;
  zz::CmfSequencer sequencer;
  sequencer.Start(data, size, tune, chip);
  // Every step plays at least one event and every event reads a byte, so this ends.
  while (sequencer.playing()) {
    const int64_t events = sequencer.events();
    const int64_t wait = sequencer.ticks_to_next_event();
    sequencer.Advance(wait > 0 ? wait : 1);
    if (sequencer.playing() && sequencer.events() <= events) __builtin_trap();
    if (sequencer.events() > static_cast<int64_t>(size) + 1) __builtin_trap();
  }
  if (sequencer.status() != 0) __builtin_trap();

  zz::FmMusic fm(44100);
  if (fm.Start(std::vector<uint8_t>(data, data + size), 64)) {
    int16_t out[2 * 256] = {};
    fm.Render(out, 256);
  }
  return 0;
}
