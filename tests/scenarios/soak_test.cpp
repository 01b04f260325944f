// Twenty minutes of virtual time going round every mode of the main menu:
// each time the menu takes over, no window, no open file and no extra file
// descriptor is left, and every mode that writes has closed its file when it
// returns. bench/soak.cpp runs the same for hours and measures it.
#include <gtest/gtest.h>

#include "harness/soak_run.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

constexpr double kSoakSeconds = 20 * 60;

class SoakTest : public ProgramTest {};

TEST_F(SoakTest, EveryReturnToTheMenuFindsNothingLeftOpen) {
  SoakRun soak(*this);
  int checks = 0;
  const bool ended = soak.Run(kSoakSeconds, [&](const SoakCheck& c) {
    ++checks;
    const std::string where = Describe(c);
    EXPECT_EQ(c.window_depth, 0) << where;
    EXPECT_EQ(c.disk_open_files, 0) << where;
    EXPECT_EQ(c.table_open_files, 0) << where;
    EXPECT_TRUE(c.held_files.empty()) << where;
    if (c.where == SoakCheck::Where::kMenu) {
      EXPECT_EQ(c.descriptors, soak.descriptors_at_start()) << where;
    }
  });
  EXPECT_TRUE(ended) << ScreenDump();
  EXPECT_GE(clock.Now(), kSoakSeconds);

  // Every mode ran to its end in every cycle: the script never lost its place.
  ASSERT_GE(soak.cycles(), 3);
  for (int item = 1; item <= 8; ++item) {
    EXPECT_EQ(soak.visits()[static_cast<std::size_t>(item)], soak.cycles()) << "item " << item;
  }
  EXPECT_EQ(checks, soak.cycles() * (8 + 5) + 1);
  EXPECT_EQ(keys.pending(), 0u);

  // What the writing modes left is whole: the text under both names, the
  // settings with recording on, each recording under its working name and
  // under the name the first cycle gave it, ending with its line end.
  std::string text;
  for (const std::string& line : SoakRun::TextLines()) {
    text += line + "\r\n";
  }
  EXPECT_EQ(ReadFile("UNTITLE.CWT"), text);
  EXPECT_EQ(ReadFile("SOAK.CWT"), text);
  EXPECT_EQ(ReadFile("DEFAULT.VAL"), "800,20,1,10,400,1200,10,30,\"ON\",1\r\n");
  for (const char* name :
       {"untitled.cal", "soak.cal", "UNTITLED.WRD", "soak.wrd", "untitled.rc", "soak.rc"}) {
    const std::string bytes = ReadFile(name);
    ASSERT_GT(bytes.size(), 60u) << name << " holds a full line";
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
  }
}

}  // namespace
}  // namespace tonelark
