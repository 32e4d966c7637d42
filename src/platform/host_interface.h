// The seam between the game and the machine it runs on.
//
// The game never talks to a window, a clock, the environment or an audio device directly: it
// calls the platform services (screen, mouse, delay, files, sound devices, printer), and those
// reach the outside world only through one Host. Two hosts exist: the SDL host (a real window
// and audio device) and the headless host (virtual clock, scripted input, recorded output).
#ifndef ZZ_PLATFORM_HOST_INTERFACE_H
#define ZZ_PLATFORM_HOST_INTERFACE_H

#include <cstdint>
#include <string>

#include "platform/printer.h"

namespace zz {

struct Machine;

// Thrown to end the program at once: the window was closed, a test script ran out, or a fatal
// message was printed. Only the program's entry point catches it; everything on the way is
// closed and deleted by its destructor.
struct ProgramEnd {
  int status = 0;  // the program's exit status
};

// The exit status of a program ended by a fatal message: a launcher or a script can tell.
constexpr int kFatalExitStatus = 1;

// The one way to end the program at once, with its exit status.
[[noreturn]] inline void EndProgram(int status) {
  throw ProgramEnd{status};
}

struct MouseEvent {
  // kWheel: the mouse wheel turned by `wheel_lines` notches, at the pointer's last place.
  enum Kind { kPress, kRelease, kWheel };
  Kind kind = kPress;
  int x = 0;  // screen pixel, 0..639
  int y = 0;  // screen pixel, 0..479
  // The press or release came from a finger on a touch screen rather than from a mouse.
  bool touch = false;
  // A press: 2 for the second press of a double-click (as the desktop times it), 1 otherwise.
  int clicks = 1;
  // A wheel turn: notches towards the player (a list moves on to its later lines) are positive,
  // away from the player negative.
  int wheel_lines = 0;
};

// Pulls the mixed sound of the machine. The real host calls it from its audio thread with the
// host's audio lock held; the headless host calls it as its virtual clock advances.
class AudioRenderer {
 public:
  virtual ~AudioRenderer() = default;
  // Writes `frames` stereo frames, interleaved left/right, at Host::AudioRateHz().
  virtual void Render(int16_t* out, int frames) = 0;
  // Lets `frames` frames pass that no one listens to: what plays moves on exactly as Render
  // would move it, without the work of making the samples where that can be spared.
  virtual void Advance(int frames) {
    int16_t unheard[2 * 512];
    for (; frames > 0; frames -= 512) Render(unheard, frames < 512 ? frames : 512);
  }
  // Whether anything can be heard now; false lets the host rest its device until the game
  // next changes what plays. Called with the host's audio lock held.
  virtual bool Sounding() { return true; }

  // The mix in two parts, for a host that plays them on two devices: the background music, which
  // may be taken in long blocks, and the rest, which must answer a click at once. Render is the
  // two added together. Each part is rendered only from its own device's thread.
  virtual void RenderMusic(int16_t* out, int frames) {
    for (int i = 0; i < 2 * frames; ++i) out[i] = 0;
  }
  virtual void RenderEffects(int16_t* out, int frames) { Render(out, frames); }
  virtual bool MusicSounding() { return false; }
  virtual bool EffectsSounding() { return Sounding(); }
  // A tune is playing (the driver's status is not 0). Read by the music's thread after a block.
  virtual bool MusicPlaying() { return false; }
};

// Watches the music across one block of the mix: whether in it the tune ended or the music fell
// silent, which a polling loop waiting for the player must see at once (to start the next tune)
// and a host resting its devices too.
class MusicWatch {
 public:
  explicit MusicWatch(AudioRenderer& renderer)
      : renderer_(renderer),
        playing_(renderer.MusicPlaying()),
        sounding_(renderer.MusicSounding()) {}
  bool Ended() const {
    return (playing_ && !renderer_.MusicPlaying()) || (sounding_ && !renderer_.MusicSounding());
  }

 private:
  AudioRenderer& renderer_;
  bool playing_;
  bool sounding_;
};

class Host {
 public:
  virtual ~Host() = default;

  // Called once the machine exists, so the host can present its screen and read the pointer
  // counter. The machine outlives every later call.
  virtual void Attach(const Machine& machine) = 0;

  // --- What the machine has, read at start-up ---
  virtual bool HasDisplay() = 0;           // a 640x480 16-colour surface can be had
  virtual bool HasMouse() = 0;             // a pointing device is usable
  virtual int64_t LargestFreeBlock() = 0;  // bytes free for the game's tables
  virtual std::string GetEnv(const std::string& name) = 0;  // "" when unset
  virtual double SecondsSinceMidnight() = 0;                // seeds the random sequence
  // The player's own folder of pictures and tunes, listed and opened before the current
  // directory; "" when there is none.
  virtual std::string PlayerDir() = 0;
  // A drawing file the player dropped on the game, its path, in the order they came; false when
  // none waits.
  virtual bool NextDroppedFile(std::string& /*path*/) { return false; }
  // Makes the drawing at `path` one of the player's pictures, in the player's folder under a
  // name made from the file's: true with the picture's name, else false with why (the picture
  // tool's words, in English).
  virtual bool PictureFromDrawing(const std::string& /*path*/, std::string& /*name*/,
                                  std::string& why) {
    why = "this machine cannot make pictures";
    return false;
  }

  // --- Clock ---
  // Microseconds since the host started: real time for the window, virtual time in tests.
  virtual int64_t NowMicros() = 0;
  // Returns when the clock has reached deadline_us. Meanwhile the host presents changed frames
  // and gathers input, so the game stays visible and closable inside delays and sounds.
  virtual void WaitUntil(int64_t deadline_us) = 0;
  // One pass of a polling loop found nothing to do: wait briefly for input, so an idle game
  // does not burn a core. The headless host advances its clock by a small step instead.
  virtual void IdleWait() = 0;

  // --- Screen ---
  // The machine switched between the graphics surface and the text screen.
  virtual void ModeChanged(bool graphics) = 0;

  // --- Input ---
  virtual bool NextMouseEvent(MouseEvent& event) = 0;  // oldest left-button event not yet taken
  // Oldest key not yet taken, in the form ReadKey returns it: one character, or a NUL followed
  // by the scan code for an extended key.
  virtual bool NextKey(std::string& key) = 0;

  // --- Text screen: our terminal ---
  virtual void WriteTextLine(const std::string& line) = 0;
  virtual void WriteText(const std::string& text) = 0;  // no line end (a prompt)
  // A line typed on the text screen; false when none can come (input closed or not a terminal).
  // Asked only of a host that does not type on the text screen.
  virtual bool ReadTextLine(std::string& line) = 0;
  // Whether a line for the text screen is typed key by key (in the window), coming through
  // NextKey, rather than given whole by ReadTextLine.
  virtual bool TypesOnTextScreen() = 0;
  // One line of a fatal message, for the error output.
  virtual void WriteErrorLine(const std::string& line) = 0;
  // The player's settings had a line the game skipped; the game says so once it is up.
  virtual bool SettingsLineSkipped() = 0;
  // The number of the first settings line skipped, from 1; 0 when none is known by its number
  // (the settings file as a whole could not be read).
  virtual int SkippedSettingsLine() { return 0; }

  // --- Audio ---
  virtual int AudioRateHz() = 0;
  // Opens the output device and starts pulling from renderer; false when there is none (the
  // game then runs silent, with its timings kept).
  virtual bool StartAudio(AudioRenderer& renderer) = 0;
  // Whether the machine has a sound card and an FM chip behind the output device. The speaker
  // is always there.
  virtual bool HasSoundCard() = 0;
  virtual bool HasFmChip() = 0;
  virtual void StopAudio() = 0;
  // Held while the game changes what the renderer reads.
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;

  // --- Printer on the first parallel port ---
  // Status byte as the BIOS printer service gives it (bit 5 out of paper, bit 3 I/O error,
  // bit 0 time-out, bit 4 selected, bit 7 not busy).
  virtual int PrinterStatus() = 0;
  // Sends one byte and says what became of it.
  virtual PrinterReply PrinterWrite(uint8_t byte) = 0;
  // A print job has ended, with its form feed or cut short; called once per job on every path.
  virtual PrinterJobNote PrinterEndJob(bool completed) = 0;
  // The parents' limits on printing, as the player's settings give them; the printer layer
  // (platform/printer.h) keeps to them the same way on every host.
  virtual PrintLimits PrintingLimits() { return {}; }
  // What the printer's destination knows keeps a job from starting (a printout file that cannot
  // be written); empty when nothing does.
  virtual PrinterJobNote PrinterRefusal() { return {}; }

  // --- Observation ---
  // One observable event, "kind fields", e.g. "tone 500 3" or "bank 1". The headless host writes
  // it to its log with the virtual time; the real host drops it.
  virtual void LogEvent(const std::string& event) = 0;
};

// Holds the host's audio lock for one scope.
class AudioLock {
 public:
  explicit AudioLock(Host& host) : host_(host) { host_.LockAudio(); }
  ~AudioLock() { host_.UnlockAudio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  Host& host_;
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_INTERFACE_H
