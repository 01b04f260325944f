// Sequential files by number: items, whole lines, the end of a file, writing
// items and lines, and the errors that name their file.
#include "shell/files.h"

#include <gtest/gtest.h>

#include "shell/settings_file.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

// Checks numbered files in both directions: exact bytes are put on disk and read back through the
// program's file table, or written through the table and compared as bytes. A number is opened for
// reading or for writing before use, and the reading loops ask Eof before each read, since reading
// past the end throws. Failures arrive as BasicError with a code and, where checked, the file's
// name. Disk faults are set with FailNext just before the step that should meet them, and what is
// left on disk is examined afterwards.
class FileTableTest : public ProgramTest {
 protected:
  FileTable& files() { return program->files; }
};

TEST_F(FileTableTest, ItemsSeparatedByCommasAndLineEnds) {
  // Spaces around a bare item go, and so does anything between a closing quote and the next comma,
  // while a comma inside quotes belongs to the item. The comma at the very end starts no sixth,
  // empty item.
  WriteFile("items.txt", " 800 , \"Off\" junk,\"a,b\"\r\nlast\nx,");
  files().OpenInput(1, "items.txt");
  std::vector<std::string> items;
  while (!files().Eof(1)) {
    items.push_back(files().InputItem(1));
  }
  const std::vector<std::string> expected = {"800", "Off", "a,b", "last", "x"};
  EXPECT_EQ(items, expected);
  try {
    files().InputItem(1);
    FAIL() << "read past the end";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), kInputPastEnd);
    EXPECT_EQ(e.detail(), "items.txt");
  }
}

TEST_F(FileTableTest, WholeLinesAcceptCrLfLfAndAnUnendedLastLine) {
  WriteFile("lines.txt", "one\r\ntwo\n\r\n  four  ");
  // The name differs in case from the file written, so opening must find it regardless of case.
  files().OpenInput(2, "LINES.TXT");
  std::vector<std::string> lines;
  while (!files().Eof(2)) {
    lines.push_back(files().LineInput(2));
  }
  // The LF after "two" ends that line alone, and the CR LF behind it makes the empty line. Spaces
  // stay, unlike around items.
  const std::vector<std::string> expected = {"one", "two", "", "  four  "};
  EXPECT_EQ(lines, expected);
  EXPECT_THROW(files().LineInput(2), BasicError);
}

// A file with no line end (a binary, say) comes as lines of at most
// kLongestLine bytes, so no file can fill the memory; nothing is lost.
TEST_F(FileTableTest, LongLinesAndItemsComeInBoundedPieces) {
  const std::string endless(2 * kLongestLine + 5, 'x');
  WriteFile("binary.dat", endless + "\r\nnext");
  files().OpenInput(1, "binary.dat");
  std::vector<std::size_t> sizes;
  std::string joined;
  while (!files().Eof(1)) {
    const std::string line = files().LineInput(1);
    sizes.push_back(line.size());
    joined += line + "|";
  }
  // The two full pieces and the 5 left over make up the endless line; the 4 is "next".
  EXPECT_EQ(sizes, (std::vector<std::size_t>{kLongestLine, kLongestLine, 5, 4}));
  EXPECT_EQ(joined, endless.substr(0, kLongestLine) + "|" + endless.substr(0, kLongestLine) + "|xxxxx|next|");
  files().Close(1);

  // An item is cut at the bound, and the next item is still the next one.
  WriteFile("items.txt",
            std::string(kLongestLine + 3, '7') + ",\"" + std::string(kLongestLine + 1, 'q') + "\",8");
  files().OpenInput(2, "items.txt");
  // The three 7s beyond the bound are dropped, not handed out as an item of their own. The quoted
  // item likewise loses its one extra q.
  EXPECT_EQ(files().InputItem(2), std::string(kLongestLine, '7'));
  EXPECT_EQ(files().InputItem(2), std::string(kLongestLine, 'q'));
  EXPECT_EQ(files().InputItem(2), "8");
}

// At the bound itself: a line of exactly kLongestLine bytes is one piece
// and its line end is taken with it; one byte more is a second piece.
TEST_F(FileTableTest, ALineOneByteLongerThanTheBoundIsTwoPieces) {
  const struct {
    std::size_t length;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {kLongestLine, {kLongestLine, 1}},
      {kLongestLine + 1, {kLongestLine, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    WriteFile("edge.txt", std::string(c.length, 'A') + "\r\nB");
    files().OpenInput(1, "edge.txt");
    std::vector<std::size_t> sizes;
    while (!files().Eof(1)) {
      sizes.push_back(files().LineInput(1).size());
    }
    files().Close(1);
    EXPECT_EQ(sizes, c.pieces);
  }
}

TEST_F(FileTableTest, AByteOrderMarkOnlyAtTheStartIsSkipped) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xEF\xBB\xBFone\r\n\xEF\xBB\xBFtwo", {"one", "\xEF\xBB\xBFtwo"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBBx", {"\xEF\xBBx"}},
      {"\xEFz", {"\xEFz"}},
      {"\xEF", {"\xEF"}},
  };
  for (const auto& c : cases) {
    WriteFile("marked.txt", c.bytes);
    files().OpenInput(1, "marked.txt");
    std::vector<std::string> lines;
    while (!files().Eof(1)) {
      lines.push_back(files().LineInput(1));
    }
    files().Close(1);
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
}

TEST_F(FileTableTest, WritingLinesAndItems) {
  files().OpenOutput(1, "out.txt");
  files().PrintLine(1, "ABCDE FGHIJ ");
  files().PrintLine(1, "");
  files().PrintLine(1, ItemsLine({800.0f, 0.5f, std::string("ON"), -2.0f}));
  files().CloseAll();
  EXPECT_EQ(ReadFile("out.txt"), "ABCDE FGHIJ \r\n\r\n800,.5,\"ON\",-2\r\n");
}

TEST_F(FileTableTest, NumbersMustBeOpenForTheirUse) {
  struct Case {
    const char* name;
    std::function<void()> use;
  } cases[] = {
      {"read unopened", [&] { files().LineInput(4); }},
      {"write unopened", [&] { files().PrintLine(4, "x"); }},
      {"write to a reading file", [&] { files().PrintLine(1, "x"); }},
      {"read a writing file", [&] { files().InputItem(2); }},
  };
  WriteFile("in.txt", "x\r\n");
  files().OpenInput(1, "in.txt");
  files().OpenOutput(2, "out.txt");
  for (const Case& c : cases) {
    try {
      c.use();
      ADD_FAILURE() << c.name;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.code(), kBadFileNameOrNumber) << c.name;
    }
  }
  files().Close(7);  // closing a number not open does nothing
  EXPECT_EQ(files().open_count(), 2);
}

TEST_F(FileTableTest, FlushedLineByLineSoAFailureKeepsEveryEarlierLine) {
  files().OpenOutput(1, "rec.txt");
  files().PrintLine(1, "first");
  disk->FailNext(DiskOp::kWrite, kDiskFull);
  try {
    files().PrintLine(1, "second");
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), kDiskFull);
    EXPECT_EQ(e.detail(), "rec.txt");
  }
  EXPECT_EQ(ReadFile("rec.txt"), "first\r\n");
}

TEST_F(FileTableTest, CloseAllClosesTheRestWhenOneCloseFailsThenReportsIt) {
  files().OpenOutput(1, "one.txt");
  files().OpenOutput(2, "two.txt");
  files().PrintLine(2, "kept");
  disk->FailNext(DiskOp::kClose, kDiskFull);
  try {
    files().CloseAll();
    FAIL() << "the failed close was not reported";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), kDiskFull);
  }
  EXPECT_EQ(files().open_count(), 0);
  EXPECT_EQ(ReadFile("two.txt"), "kept\r\n");
}

TEST_F(FileTableTest, SettingsSaveWritesShortestFormsAndNeverDamagesTheOldFile) {
  Settings s;
  s.toneHz = 800.6f;
  s.speedWpm = 20;
  s.charGapFactor = 0.5f;
  s.writeRandomText = "ON";
  s.writeRandom = 1;
  EXPECT_EQ(SettingsLine(s), "800.6,20,.5,10,400,1200,10,30,\"ON\",1");
  SaveSettings(*disk, s);
  EXPECT_EQ(ReadFile("DEFAULT.VAL"), "800.6,20,.5,10,400,1200,10,30,\"ON\",1\r\n");

  const std::string before = ReadFile("DEFAULT.VAL");
  s.toneHz = 600;
  for (DiskOp op : {DiskOp::kWrite, DiskOp::kSave}) {
    disk->FailNext(op, kDiskFull);
    EXPECT_THROW(SaveSettings(*disk, s), BasicError);
    EXPECT_EQ(ReadFile("DEFAULT.VAL"), before);
  }
}

}  // namespace
}  // namespace tonelark
