// The PC's text screen as plain data: 25 rows of 80 cells, each a code page
// 437 glyph and a PC attribute byte (foreground 0-15 + 16 * background 0-7,
// bit 7 blink), plus the cursor. Everything the program shows is written here;
// a presenter only copies it to a terminal, and tests read it back.
#pragma once

#include <cstdint>
#include <string>

namespace tonelark {

struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();

  // Rows and columns count from 1, as the program names them.
  // REQUIRES: 1 <= row <= kRows, 1 <= col <= kCols.
  const Cell& At(int row, int col) const;
  void Set(int row, int col, Cell cell);

  // The 80 glyphs of a row as CP437 bytes, and as UTF-8 text for tests and
  // messages.
  std::string RowBytes(int row) const;
  std::string RowText(int row) const;

  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  void SetCursor(int row, int col);
  void ShowCursor(bool visible);

  // Grows with every change of a cell or of the cursor, so a presenter can
  // tell cheaply whether there is anything new to draw.
  std::uint64_t version() const { return version_; }

  bool operator==(const Screen& other) const;

 private:
  Cell cells_[kRows][kCols];
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
  std::uint64_t version_ = 0;
};

// Code page 437 to Unicode: the glyph a PC shows for each byte, the control
// range 0-31 and 127 included (smileys, arrows, the house).
char32_t Cp437ToUnicode(std::uint8_t glyph);

// The CP437 byte that shows `ch`, or -1 when the PC has no such glyph.
int UnicodeToCp437(char32_t ch);

// UTF-8 encoding of one code point, appended to `out`.
void AppendUtf8(std::string& out, char32_t ch);

// CP437 bytes to UTF-8 text.
std::string Cp437ToUtf8(const std::string& bytes);

}  // namespace tonelark
