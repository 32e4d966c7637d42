#include "sound/sound.h"

#include <algorithm>

#include "app/game.h"
#include "platform/filesearch.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "sound/music.h"
#include "sound/toolbox.h"

namespace zz {

namespace {

// The settings string's field after the first `letter`, `width` characters of it.
bool SettingAfter(const std::string& settings, char letter, size_t width, std::string& field) {
  const size_t at = settings.find(letter);
  if (at == std::string::npos) return false;
  field = settings.substr(at + 1, width);
  return true;
}

}  // namespace

const std::vector<std::string>& EffectNames(EffectGroup group) {
  static const std::vector<std::string> kAlert{"gameend", "glass", "zingwow", "foghorn"};
  static const std::vector<std::string> kPictureDialog{"wizboing", "gameshow", "chicken", "boing"};
  static const std::vector<std::string> kCelebration{"applaud", "whizz1", "crime", "arabian"};
  static const std::vector<std::string> kTitle{"fanfare", "startup"};
  static const std::vector<std::string> kGoodbye{"gameon", "uhoh"};
  switch (group) {
    case EffectGroup::kAlert:
      return kAlert;
    case EffectGroup::kPictureDialog:
      return kPictureDialog;
    case EffectGroup::kCelebration:
      return kCelebration;
    case EffectGroup::kTitle:
      return kTitle;
    default:
      return kGoodbye;
  }
}

std::string ChooseEffect(Game& g, EffectGroup group) {
  const auto& names = EffectNames(group);
  const int n = static_cast<int>(names.size());
  return names[static_cast<size_t>(std::clamp(RandomChoice(g, n), 1, n) - 1)];
}

void InitSound(Game& g) {
  Machine& m = g.m;
  SoundState& s = g.sound;
  if (DetectSoundCard(m) != 0) {
    const std::string settings = m.host.GetEnv("BLASTER");
    if (settings.empty()) {
      PrintLine(m, "SoundBlaster found but no BLASTER environment variable found!");
      PrintLine(m, "If you want to hear sound then please correct this problem.");
      PrintLine(m, "Type README at the DOS prompt for information on setting up");
      PrintLine(m, "Sound Blaster environment variables.");
      PrintLine(m, "Press <Enter> to continue");
      m.host.WriteText("? ");
      // The typed line is ignored; with no input to wait for, the game goes on at once.
      std::string line;
      m.host.ReadTextLine(line);
      m.screen.text_row = std::min(m.screen.text_row + 1, 25);
      m.screen.text_column = 1;
    } else {
      std::string field;
      if (SettingAfter(settings, 'A', 3, field)) SetSoundPort(m, ReadHexNumber(field));
      if (SettingAfter(settings, 'I', 1, field)) SetSoundIrq(m, ReadDecimalNumber(field));
      if (SettingAfter(settings, 'D', 1, field)) SetSoundDma(m, ReadDecimalNumber(field));
      ResetSoundCard(m);
      s.soundCard = -1;
      for (int n = 1; n <= 3; ++n) s.bank[n - 1] = LoadBankSound(m, "dots.pow", n);
    }
  }
  s.tuneList = ListFiles(m, "*.CMF", kMaxTunes);
  s.tuneCount = static_cast<int>(s.tuneList.size());
  if (s.tuneCount > 0 && DetectMusicDriver(m) != 0) {
    s.musicOn = -1;
    StopMusic(m);
  }
}

void UpdateMusic(Game& g) {
  SoundState& s = g.sound;
  if (s.musicOn == 0 || s.tuneCount <= 0 || MusicStatus(g.m) != 0) return;
  StopMusic(g.m);
  const int pick = std::clamp(RandomChoice(g, s.tuneCount), 1, s.tuneCount);
  StartTune(g, s.tuneList[static_cast<size_t>(pick - 1)]);
}

void NextTune(Game& g) {
  if (g.sound.musicOn != 0) StopMusic(g.m);
}

void StartTune(Game& g, const std::string& name) {
  g.musicBuffer.assign(kMusicBufferBytes, 0);
  PlayMusicFile(g.m, name, g.musicBuffer);
}

void PlayBank(Game& g, int n) {
  if (n < 1 || n > 3) return;
  const BankSound& b = g.sound.bank[n - 1];
  if (b.data.empty()) return;
  g.m.host.LogEvent("bank " + std::to_string(n));
  PlayBankSound(g.m, b.data, b.rate_hz, b.packing);
}

void PlayClick(Game& g) {
  if (g.sound.soundCard != 0) {
    PlayBank(g, 1);
    return;
  }
  for (int hz = 500; hz <= 1500; hz += 200) QueueTone(g.m, hz, 0.1);
}

void PlayMiss(Game& g) {
  if (g.sound.soundCard != 0) {
    PlayBank(g, 2);
    return;
  }
  for (int hz = 1500; hz >= 100; hz -= 10) QueueTone(g.m, hz, 0.1);
}

void PlayHint(Game& g) {
  if (g.sound.soundCard != 0) {
    PlayBank(g, 3);
    return;
  }
  for (int i = 0; i < 10; ++i) {
    QueueTone(g.m, 500, 1.5);
    QueueTone(g.m, 1000, 1.5);
  }
}

void PlayEffect(Game& g, EffectGroup group, bool pause) {
  if (g.sound.soundCard == 0) return;
  const std::string name = ChooseEffect(g, group);
  const bool around = pause && g.sound.musicOn != 0;
  if (around) PauseMusic(g.m);
  PlayWaveFile(g.m, name);
  if (around) ResumeMusic(g.m);
}

}  // namespace zz
