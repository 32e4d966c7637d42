#include "platform/fm.h"

namespace zz {

// The chip is filled in with the sequencer; until then the music source is silent.
class FmMusic::Chip {};

bool ReadCmfTune(const uint8_t*, size_t, CmfTune&) {
  return false;
}

void CmfSequencer::Start(const uint8_t*, size_t, const CmfTune&, OplSink&) {
  playing_ = false;
}
void CmfSequencer::Advance(int64_t) {}

FmMusic::FmMusic(int rate_hz) : rate_hz_(rate_hz) {}
FmMusic::~FmMusic() = default;
bool FmMusic::Start(std::vector<uint8_t>, int64_t) {
  return false;
}
void FmMusic::Stop() {}
void FmMusic::Pause() {
  paused_ = true;
}
void FmMusic::Resume() {
  paused_ = false;
}
int FmMusic::Status() const {
  return 0;
}
void FmMusic::Render(int16_t*, int) {}

}  // namespace zz
