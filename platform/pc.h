// The PC that the program runs on, behind one small interface: the Screen,
// the keyboard, the single-tone speaker, the clock and the disk. The program
// gets one `Pc` and never learns which back end stands behind it; only app/
// and tests/ name a concrete one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic_error.h"
#include "platform/screen.h"

namespace tonelark {

// The keyboard buffer. Keys typed while the program is busy are kept, in
// order, until read.
class Keys {
 public:
  virtual ~Keys() = default;

  // Does not block. "" when no key waits; one CP437 character for an ordinary
  // key (Enter "\r", Backspace "\b", Tab "\t", Esc "\x1b", Ctrl-A..Z 1..26);
  // "\0" + scan code for an extended key (Home 71, Up 72, PgUp 73, Left 75,
  // Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83, F1-F10 59-68).
  virtual std::string Poll() = 0;

  // Does not block. True when Poll() would return a key; nothing is taken.
  virtual bool KeyWaiting() = 0;

  // Told that the program is about to wait for nothing but a key. Throws
  // InputEnded when no key can ever come (the terminal closed; a simulated
  // script that has run out). Does not block.
  virtual void AwaitKey() = 0;
};

// The keys the program and its tests name, as Keys::Poll gives them.
namespace key {
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kHome = std::string("\0G", 2);
inline const std::string kUp = std::string("\0H", 2);
inline const std::string kPgUp = std::string("\0I", 2);
inline const std::string kLeft = std::string("\0K", 2);
inline const std::string kRight = std::string("\0M", 2);
inline const std::string kEnd = std::string("\0O", 2);
inline const std::string kDown = std::string("\0P", 2);
inline const std::string kPgDn = std::string("\0Q", 2);
inline const std::string kF1 = std::string("\0;", 2);
inline const std::string kF2 = std::string("\0<", 2);
}  // namespace key

// Time. Every wait of the program goes through its Clock, which is what lets
// a simulated PC run a long session in moments.
//
// One timeline for the program and the sound: while tones the program has
// handed over are still to be heard, its time is where it stands on the
// sound's timeline (the start of the tone it asked for last, or the end of
// its last pause), not the wall clock's, which then lags behind; with
// nothing in flight the two agree. So a pause that follows keyed tones
// starts where the tone before it starts (as a tone request returns), and
// the tone after it starts where the pause ends, as the listener hears
// them, whatever the sound device holds in its buffers. The wall clock only
// paces how far ahead of the listener the program may run. The PC's clock
// is the one its speaker gives (Speaker::clock).
class Clock {
 public:
  virtual ~Clock() = default;

  // The program's time in seconds since the PC started; never goes back.
  virtual double Now() const = 0;

  // Seconds since local midnight, for seeding the random numbers.
  virtual double SecondsSinceMidnight() const = 0;

  // A pause of the program's own: blocks until Now() >= deadline; returns
  // at once for a deadline that has passed. A pause that begins while sound
  // is in flight is held on the sound's timeline, so the next tone starts
  // exactly at its deadline. While asleep the PC keeps its devices going
  // (the screen is shown, typed keys are gathered). May throw ProgramStop.
  virtual void SleepUntil(double deadline) = 0;

  // As SleepUntil, but may also return as soon as a key has been typed, so
  // that a wait which a key ends need not wake up often to look. A key that
  // ends it ends the pause at the earliest instant the sound can still
  // change, which is where a tone asked for next then starts.
  virtual void SleepUntilKeyOr(double deadline) { SleepUntil(deadline); }

  // A wait for the learner alone, with no pause of the program's own in it
  // (a menu, the keyboard keyer between keys): as SleepUntilKeyOr, but the
  // sound in flight plays out and stops, so the tone a key asks for then
  // sounds at once.
  virtual void AwaitKeyUntil(double deadline) { SleepUntilKeyOr(deadline); }
};

// One square tone at a time.
class Speaker {
 public:
  static constexpr double kTicksPerSecond = 18.2;

  virtual ~Speaker() = default;

  // The tone service. `hz` is taken to the nearest whole hertz, halves to
  // even. 0 Hz is a silence of `ticks`; 37 to 32767 Hz sounds. ticks == 0
  // stops any sound at once and does not wait. Otherwise waits until the
  // previous tone has ended, starts this one and returns at once, so the
  // program is at most one tone ahead of the sound: on return the clock's
  // Now() is this tone's start. Raises error 5 before
  // anything plays for 1-36 Hz, negative or above 32767 Hz, negative ticks or
  // 65536 ticks and more.
  void Tone(double hz, double ticks);

  // A stop the learner asked for (Esc, Ctrl-C): the sound the learner hears
  // now falls at once, and what the program has handed over but the sound
  // device has not yet played goes too. Tone(hz, 0) keeps that part, since
  // the program has already seen it begin. Does not wait.
  virtual void Hush() { Play(0, 0); }

  // The clock the program keeps its time by while it keys through this
  // speaker (see Clock): the one the speaker was made with, on the sound's
  // timeline. Lives as long as the speaker.
  virtual Clock& clock() = 0;

 protected:
  // The checked request: hz is 0 or 37..32767, 0 <= ticks < 65536.
  // Same blocking rules as Tone().
  virtual void Play(int hz, double ticks) = 0;
};

// A file open for reading, as a stream of bytes.
class InFile {
 public:
  virtual ~InFile() = default;
  // The next byte without taking it, or -1 at the end of the file.
  virtual int Peek() = 0;
  // The next byte, or -1 at the end of the file.
  virtual int Get() = 0;
};

// A file open for writing. Every Write reaches the disk before it returns,
// so a crash or a full disk loses nothing already written.
class OutFile {
 public:
  virtual ~OutFile() = default;
  // Raises BasicError (61 disk full, ...) on failure.
  virtual void Write(std::string_view bytes) = 0;
  // Raises BasicError on failure. Closing twice does nothing.
  virtual void Close() = 0;
};

struct DirEntry {
  std::string name;
  bool is_directory = false;
};

// Files in the current folder, with the semantics of the system these files
// come from: names match without regard to case, a rename never overwrites,
// text lines are written with CR LF. Every failure is a BasicError.
class Disk {
 public:
  virtual ~Disk() = default;

  // 53 when missing, 52 for an empty name, 64 for a name that cannot be a
  // file name, 76 when a folder on the way is missing, 70 when refused.
  virtual std::unique_ptr<InFile> OpenRead(const std::string& name) = 0;

  // Creates the file, or empties the one that matches the name in any case.
  // The file is this writer's alone until it is closed: 70 when another
  // writer (another trainer in the same folder) holds it.
  virtual std::unique_ptr<OutFile> Create(const std::string& name) = 0;

  // Renames `from` (matched in any case; it may be open) to `to`. 58 when
  // `to` exists in any case, and then nothing is touched; 53 when `from` is
  // missing. The file reaches the device before the move, the folder after.
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  // Puts `bytes` in the place of file `name` in one step: a reader finds the
  // old file or the whole new one, and a failed or killed save leaves
  // nothing behind. A link is followed, the file keeps its mode, and a
  // write-protected file is refused (70). Where only the file, not its
  // folder, may be written, it is rewritten in place once its space is had.
  virtual void Save(const std::string& name, std::string_view bytes) = 0;

  // What `merge` makes of the file's bytes (nothing when it is missing),
  // saved as Save does. No other Update of a file in that folder comes
  // between the read and the save, so writers that all update lose nothing
  // of one another's.
  using Merge = std::function<std::string(const std::optional<std::string>& current)>;
  virtual void Update(const std::string& name, const Merge& merge) = 0;

  // Entries of the current folder, sorted by name without regard to case;
  // names starting with "." are left out.
  virtual std::vector<DirEntry> List() = 0;

  // The current folder as the learner should read it.
  virtual std::string CurrentPath() = 0;

  // Free bytes on the current folder's file system.
  virtual std::uint64_t FreeBytes() = 0;
};

// The whole PC, handed to the program as one object. `clock` is
// `speaker.clock()`, so the program and the sound keep one timeline.
struct Pc {
  Screen& screen;
  Keys& keys;
  Speaker& speaker;
  Clock& clock;
  Disk& disk;
};

}  // namespace tonelark
