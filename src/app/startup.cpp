#include "app/startup.h"

#include <cmath>
#include <string>

#include "app/main_loop.h"
#include "app/title.h"
#include "app/tool_panel.h"
#include "app/version.h"
#include "files/tempdir.h"
#include "platform/audio.h"
#include "platform/filesearch.h"
#include "platform/messages.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "ui/alert.h"
#include "ui/sprites.h"

namespace zz {

namespace {

constexpr int64_t kMinimumFreeMemory = 200000;
constexpr size_t kSaveUnderBytes = 64000;
// The longest the program's end waits for its last sounds.
constexpr int kLastSoundMaxMs = 2000;

// The checks and set-up before the main loop. A check that fails ends the program with its
// message.
void StartUp(Game& g) {
  Machine& m = g.m;
  g.versionText = kVersionText;
  g.random.engine.seed(static_cast<uint32_t>(std::llround(m.host.SecondsSinceMidnight() * 1000.0)));

  DetectAdapter(m, g.adapterType, g.adapterMono);
  if (g.adapterType != 6) {
    EndWithMessage(m, {Message("text screen", "Sorry, this program must be run in VGA mode.")});
  }

  if (m.host.LargestFreeBlock() < kMinimumFreeMemory) {
    EndWithMessage(
        m, {Message("text screen", "Sorry, you have insufficient free memory to run this program."),
            Message("text screen",
                    "Please consult your DOS manual on how to free up more conventional memory.")});
  }

  g.saveUnder.assign(kSaveUnderBytes, 0);
  g.sound.musicBuffer.assign(kMusicBufferBytes, 0);
  g.wipeUsed.fill(0);

  // The picture list holds 100 names; further picture files are ignored.
  g.pictureNames = ListFiles(m, "*.DOT", kMaxPictures);

  InitSound(m, g.sound);
  FindTempDir(m, g.tempDir);

  SetGraphicsMode(m);
  if (MouseReset(m) == 0) {
    SetTextMode(m);
    EndWithMessage(m, {Message("text screen", "Sorry, a mouse is required for this program")});
  }
  ApplyPalette(m);
  FillSpriteBank(g.sprites);
  DrawToolPanel(g);
  ShowTitle(g);
  MouseShow(m);
  if (m.host.SettingsLineSkipped()) {
    // The settings file had a line the game could not use; the game started without it. The
    // alert names the first such line, so that a parent who never sees the error output can
    // find it.
    const int line = m.host.SkippedSettingsLine();
    if (line > 0) {
      // TRANSLATORS: "%1$s" is the number of the line in the settings file.
      ShowAlert(
          m, g.sound, g.random, g.sprites, -1,
          MessageWith("alert", "Your settings: line\n%1$s was skipped!", std::to_string(line)),
          Message("button", "Ok"));
    } else {
      ShowAlert(m, g.sound, g.random, g.sprites, -1,
                Message("alert", "Your settings have\na line I skipped!"), Message("button", "Ok"));
    }
  }
}

}  // namespace

int RunGame(Host& host) {
  Machine machine(host);
  host.Attach(machine);
  try {
    Game g(machine);
    StartUp(g);
    RunMainLoop(g);
    ShowFarewell(g);
    SetTextMode(machine);
    ClearText(machine);
    // The quit click and the end of the goodbye are heard before the program ends and its
    // sound goes with it.
    WaitForSoundToFinish(machine, kLastSoundMaxMs);
  } catch (const ProgramEnd& end) {
    // The window was closed or a fatal message was shown: everything is closed on the way out.
    return end.status;
  }
  return 0;
}

}  // namespace zz
