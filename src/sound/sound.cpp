/*
 * Sound events become calls on the sound card, the FM music driver or the PC speaker. InitSound
 * has to run first, because the flags it sets steer the rest: soundCard chooses between bank
 * sounds and speaker tones and gates the WAV effects, while musicOn gates the tune calls.
 * UpdateMusic acts when MusicStatus gives 0, so it relies on being called again and again, and
 * NextTune need only stop the music for the next call to pick another tune.
 */
#include "sound/sound.h"

#include <algorithm>

#include "platform/filesearch.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "sound/music.h"
#include "sound/toolbox.h"

namespace zz {

namespace {

// The settings string's field after the first `letter`, `width` characters of it.
bool SettingAfter(const std::string& settings, char letter, size_t width, std::string& field) {
  // A letter that ends the string gives an empty field, which the number readers turn into 0. For
  // "A220 I5 D1", 'A' with width 3 gives "220".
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

std::string ChooseEffect(RandomSequence& random, EffectGroup group) {
  const auto& names = EffectNames(group);
  const int n = static_cast<int>(names.size());
  // The choice counts from 1, so 2 of the two title names gives index 1, "startup". The clamp
  // keeps the index inside the list.
  return names[static_cast<size_t>(std::clamp(RandomChoice(random, n), 1, n) - 1)];
}

void InitSound(Machine& m, SoundState& s) {
  if (DetectSoundCard(m) != 0) {
    const std::string settings = m.host.GetEnv("BLASTER");
    // Here soundCard stays 0, so clicks fall back to speaker tones and PlayEffect never reaches
    // PlayWaveFile, which ends the program when the settings string is empty.
    if (settings.empty()) {
      PrintLine(m, Message("text screen",
                           "SoundBlaster found but no BLASTER environment variable found!"));
      PrintLine(
          m, Message("text screen", "If you want to hear sound then please correct this problem."));
      PrintLine(
          m, Message("text screen", "Type README at the DOS prompt for information on setting up"));
      PrintLine(m, Message("text screen", "Sound Blaster environment variables."));
      PrintLine(m, Message("text screen", "Press <Enter> to continue"));
      PrintText(m, "? ");
      // The typed line is ignored; with no input to wait for, the game goes on at once.
      InputLine(m);
    } else {
      std::string field;
      // A letter that is absent leaves the card's present setting as it was.
      if (SettingAfter(settings, 'A', 3, field)) SetSoundPort(m, ReadHexNumber(field));
      if (SettingAfter(settings, 'I', 1, field)) SetSoundIrq(m, ReadDecimalNumber(field));
      if (SettingAfter(settings, 'D', 1, field)) SetSoundDma(m, ReadDecimalNumber(field));
      ResetSoundCard(m);
      s.soundCard = -1;
      // A sound that fails to load stays empty, and PlayBank then skips it.
      for (int n = 1; n <= 3; ++n) s.bank[n - 1] = LoadBankSound(m, "dots.pow", n);
    }
  }
  s.tuneList = ListFiles(m, "*.CMF", kMaxTunes);
  s.tuneCount = static_cast<int>(s.tuneList.size());
  // Music does not depend on the card branch above. The driver is looked for only when there is a
  // tune to play.
  if (s.tuneCount > 0 && DetectMusicDriver(m) != 0) {
    s.musicOn = -1;
    StopMusic(m);
  }
}

void UpdateMusic(Machine& m, SoundState& s, RandomSequence& random) {
  if (s.musicOn == 0 || s.tuneCount <= 0 || MusicStatus(m) != 0) return;
  StopMusic(m);
  const int pick = std::clamp(RandomChoice(random, s.tuneCount), 1, s.tuneCount);
  // If the file cannot be started the music stays stopped, so the next call draws again.
  StartTune(m, s, s.tuneList[static_cast<size_t>(pick - 1)]);
}

void NextTune(Machine& m, const SoundState& s) {
  if (s.musicOn != 0) StopMusic(m);
}

void StartTune(Machine& m, SoundState& s, const std::string& name) {
  // The buffer's size limits how much of the file is read, so it must be full size before the
  // call.
  s.musicBuffer.assign(kMusicBufferBytes, 0);
  PlayMusicFile(m, name, s.musicBuffer);
}

void PlayBank(Machine& m, const SoundState& s, int n) {
  if (n < 1 || n > 3) return;
  const BankSound& b = s.bank[n - 1];
  if (b.data.empty()) return;
  m.host.LogEvent("bank " + std::to_string(n));
  PlayBankSound(m, b.data, b.rate_hz, b.packing);
}

void PlayClick(Machine& m, const SoundState& s) {
  // With the card in use an empty bank sound means silence, not speaker tones.
  if (s.soundCard != 0) {
    PlayBank(m, s, 1);
    return;
  }
  // Six rising tones: 500, 700, 900, 1100, 1300 and 1500 Hz.
  for (int hz = 500; hz <= 1500; hz += 200) QueueTone(m, hz, 0.1);
}

void PlayMiss(Machine& m, const SoundState& s) {
  if (s.soundCard != 0) {
    PlayBank(m, s, 2);
    return;
  }
  // A falling sweep of 141 tones.
  for (int hz = 1500; hz >= 100; hz -= 10) QueueTone(m, hz, 0.1);
}

void PlayHint(Machine& m, const SoundState& s) {
  if (s.soundCard != 0) {
    PlayBank(m, s, 3);
    return;
  }
  for (int i = 0; i < 10; ++i) {
    QueueTone(m, 500, 1.5);
    QueueTone(m, 1000, 1.5);
  }
}

void PlayEffect(Machine& m, const SoundState& s, RandomSequence& random, EffectGroup group,
                bool pause) {
  // Leaving before the choice means no random number is drawn without the card.
  if (s.soundCard == 0) return;
  const std::string name = ChooseEffect(random, group);
  const bool around = pause && s.musicOn != 0;
  if (around) PauseMusic(m);
  // This waits for the effect to end, so the music resumes only afterwards.
  PlayWaveFile(m, name);
  if (around) ResumeMusic(m);
}

}  // namespace zz
