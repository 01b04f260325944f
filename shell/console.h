// The console services of the PC as the program uses them: colours, the
// cursor, printing with a print region that scrolls, clearing, line input,
// the waits that a key cuts short, and the beep. Everything is written to the
// Screen of the Pc; nothing here knows which back end stands behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "shell/colours.h"

namespace tonelark {

class Console {
 public:
  explicit Console(Pc& pc);

  // The colours later text and clearing take. Raises error 5 for a bright
  // background.
  void Color(Colours colours);
  // The PC attribute byte of the colours in force.
  std::uint8_t attr() const;

  // Blanks the print region in the colours in force; cursor to its top left.
  void Cls();

  // Print region rows top to bottom (1-25); cursor to (top, 1). Raises error
  // 5 for rows out of order or out of the screen.
  void ViewPrint(int top, int bottom);
  void ViewPrintReset();
  int region_top() const { return region_top_; }
  int region_bottom() const { return region_bottom_; }

  // Cursor: row 1-25, column 1-80 (error 5 outside); a row alone keeps the
  // column.
  void Locate(int row, int col);
  void LocateRow(int row);
  int row() const { return row_; }
  // 1-80; 81 while a line that filled its 80th column waits to wrap.
  int col() const { return col_; }

  // Prints CP437 text at the cursor in the colours in force; the cursor
  // follows, wrapping at column 80 and scrolling the print region at its
  // bottom. PrintLine ends the line after the text.
  void Print(std::string_view text);
  void PrintLine(std::string_view text = {});
  // Puts the terminal's cursor, where a screen reader or a braille display
  // looks, on (row, col) without moving the print position; the next print,
  // Locate or clearing takes it back. Clamped to the screen.
  void Focus(int row, int col);
  // Print for the echo of what is being keyed: the terminal's cursor stands
  // on the newest character echoed (a screen reader's and a braille
  // display's place), while later printing goes on after it as usual.
  void PrintEcho(std::string_view text);

  // A key without waiting: "" when none, as Keys::Poll.
  std::string Inkey();

  // Waits for a key and returns it. `on_poll`, when
  // given, runs after every look at the keyboard, the successful one
  // included (the generators draw a random number there). Throws InputEnded
  // when no key can ever come. Sleeps between looks: never spins.
  std::string WaitKey(const std::function<void()>& on_poll = {});

  // Waits `seconds` or until a key is pressed; the key stays for the next
  // read. True when a key cut the wait short.
  bool WaitSecondsOrKey(double seconds);

  // Line input: prints `prompt` and "? ", reads a line edited until Enter
  // (Backspace deletes, Esc clears the line, extended keys are ignored), then
  // moves to the next row. The typed text stays on the screen; the cursor
  // shows while the line is open.
  std::string LineInput(std::string_view prompt);
  // The plain form: no prompt and no "? ".
  std::string LineInputPlain();
  // A numeric item: an empty line gives 0; text that is no number prints
  // "Redo from start" and asks again.
  float InputNumber(std::string_view prompt);

  // 800 Hz for a quarter of a second, then a short silence so that two beeps
  // are heard as two.
  void Beep();

  // Seconds since midnight.
  double Timer() const;

 private:
  std::string ReadLine();
  void PutGlyph(std::uint8_t glyph);
  void NewLine();
  void ScrollRegion();
  void SyncCursor();

  Pc& pc_;
  Colours colours_;
  int region_top_ = 1;
  int region_bottom_ = 25;
  int row_ = 1;
  int col_ = 1;
  int last_glyph_row_ = 1;
  int last_glyph_col_ = 1;
};

}  // namespace tonelark
