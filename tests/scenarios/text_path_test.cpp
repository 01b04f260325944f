// One text path: the same bytes sent by the trainer's Send text file and
// keyed by the command line's reader and keyer (what `tonelark send` and
// `render` run) give the same echo and the same tones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/modes.h"
#include "cli/text_keying.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnter;

const std::string kItem5 = kDown + kDown + kDown + kDown + kEnter;
constexpr double kSweepTicks = 0.12;

struct TextCase {
  const char* what;
  std::string bytes;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.what; }

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

// The keyed tones as (Hz, ticks), the sweeps around windows left out.
std::vector<std::pair<int, double>> KeyedTones(const std::vector<ToneEvent>& timeline) {
  std::vector<std::pair<int, double>> tones;
  for (const ToneEvent& e : timeline) {
    if (std::abs(e.ticks - kSweepTicks) > 1e-6) {
      tones.emplace_back(e.hz, e.ticks);
    }
  }
  return tones;
}

class TextPathTest : public ProgramTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextPathTest, TrainerAndCommandLineEchoAndKeyTheSame) {
  const TextCase& c = GetParam();
  WriteFile("T.TXT", c.bytes);

  // The trainer: the screen as the mode leaves it, before the menu clears it.
  RunStartUp();
  Screen sent;
  program->modes[5] = [&sent, this](Program& p) {
    MenuMode(5)(p);
    sent = screen;
  };
  speaker.ClearTimeline();
  keys.Answer(kItem5 + "T.TXT\r" + " ");
  EXPECT_FALSE(RunMenu());
  std::vector<std::string> trainer_rows;
  for (int row = 4; row <= 24; ++row) {
    trainer_rows.push_back(TrimmedRight(sent.RowText(row)));
  }

  // The command line, on a speaker of its own.
  SimClock cli_clock;
  SimSpeaker cli_speaker{cli_clock};
  std::string echo;
  {
    TextInput input(folder + "/T.TXT");
    TextKeyer keyer(cli_speaker, program->sender.keying(), [&echo](std::string_view text) { echo += text; });
    std::string line;
    while (input.NextLine(line)) {
      keyer.KeyLine(line);
    }
  }
  std::vector<std::string> cli_rows;
  std::string row;
  for (char ch : echo) {
    if (ch == '\n') {
      cli_rows.push_back(TrimmedRight(row));
      row.clear();
    } else {
      row += ch;
    }
  }
  EXPECT_EQ(row, "") << "an echo line without its end";
  cli_rows.resize(trainer_rows.size());

  EXPECT_EQ(cli_rows, trainer_rows);
  EXPECT_EQ(KeyedTones(cli_speaker.timeline()), KeyedTones(speaker.timeline()));
  EXPECT_FALSE(KeyedTones(cli_speaker.timeline()).empty() && !c.bytes.empty()) << "nothing keyed";
}

INSTANTIATE_TEST_SUITE_P(
    SameBytes, TextPathTest,
    ::testing::Values(TextCase{"CR only", "CQ CQ\rDE K1ABC\r"}, TextCase{"CR LF", "CQ CQ\r\nDE K1ABC\r\n"},
                      TextCase{"LF, then LF CR", "A\nB\n\rC\n"},
                      TextCase{"byte-order mark at the start", "\xEF\xBB\xBFPARIS\r\n"},
                      TextCase{"byte-order mark later is a character",
                               "A\r\n\xEF\xBB\xBF"
                               "B\r\n"},
                      TextCase{"invalid UTF-8", "\xE2\x95 X\r\n"}, TextCase{"CP437 bytes", "caf\x82 73\r\n"},
                      TextCase{"UTF-8 with no glyph", "don\xE2\x80\x99t 73\r\n"},
                      TextCase{"prosigns and their neighbours", "[ ] ; ' = +\r\n"},
                      TextCase{"lower case", "paris paris\r\n"},
                      TextCase{"empty lines", "A\r\n\r\n\r\nB\r\n"},
                      TextCase{"unended last line", "A\r\nEND"}, TextCase{"empty file", ""}));

}  // namespace
}  // namespace tonelark
