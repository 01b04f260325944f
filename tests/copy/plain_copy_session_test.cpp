// Copy practice in plain lines on the simulated PC: what is said, in which
// order and when, the answers read a line at a time, and the history kept.
#include "copy/plain_copy_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "copy/history.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

// The learner's side: every line said, with the time it was said, and the
// answers typed, one for each question; none left is the end of input.
class ScriptedLines final : public PlainLines {
 public:
  // The clock is held by reference and read at each line said, so it has to outlive this object
  // and any copy of it.
  ScriptedLines(Clock& clock, std::deque<std::string> answers)
      : clock_(clock), answers_(std::move(answers)) {}

  void Say(std::string_view line) override { said.push_back({std::string(line), clock_.Now()}); }
  void SayPart(std::string_view text) override { said.push_back({std::string(text), clock_.Now()}); }
  std::optional<std::string> Ask(std::string_view prompt) override {
    // The prompt is recorded before the answers are looked at, so the question that meets the end
    // of input still shows up among the lines said.
    said.push_back({std::string(prompt), clock_.Now()});
    if (answers_.empty()) {
      return std::nullopt;
    }
    std::string answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  struct Said {
    std::string text;
    double at;
  };
  std::vector<Said> said;

  // Each entry gets its own newline, parts from SayPart included, so a search for text ending in
  // "\n" matches only where an entry ends there.
  std::string All() const {
    std::string out;
    for (const Said& s : said) {
      out += s.text + "\n";
    }
    return out;
  }
  // The time `text` was first said; -1 if never.
  double When(const std::string& text) const {
    for (const Said& s : said) {
      if (s.text == text) {
        return s.at;
      }
    }
    // A line that was never said cannot pass the timing test by chance: -1 less the end of the
    // sound is negative, which is below even a delay of 0.
    return -1;
  }

 private:
  Clock& clock_;
  std::deque<std::string> answers_;
};

class PlainCopySessionTest : public ProgramTest {
 protected:
  PlainCopySessionTest() {
    std::filesystem::create_directories(history_folder);
    setup.historyFolder = history_folder;
    setup.startedAt = "2026-12-29T20:00:00Z";
    // With a single character to draw from, both groups are EEE whatever the random draw gives, so
    // the tests can script the answers beforehand.
    setup.chars = "E";
    setup.groups = 2;
    setup.groupSize = 3;
  }

  // The first answer only starts the session; those after it go to the groups, where an empty one
  // asks for the group again.
  ScriptedLines Run(std::deque<std::string> answers) {
    ScriptedLines lines(clock, std::move(answers));
    RunPlainCopySession(PlainCopyKit{lines, speaker, clock, *disk, random, tables, settings}, setup);
    return lines;
  }

  // Counts tones at the 800 Hz keying pitch. That equals the number of characters only because an
  // E is a single dit; a T and an E would also count two, but an S alone three.
  int SignsKeyed() const {
    int n = 0;
    for (const ToneEvent& e : speaker.timeline()) {
      n += e.hz == 800 ? 1 : 0;
    }
    return n;
  }
  // Silences are events too, so the end is taken from the last keyed tone and not from the last
  // event of the timeline.
  double LastSoundEnd() const {
    double end = 0;
    for (const ToneEvent& e : speaker.timeline()) {
      end = e.hz == 800 ? e.end_s() : end;
    }
    return end;
  }

  std::string history_folder = folder + "/data/tonelark";
  CopySetup setup;
  Random random;
  CodeTables tables;
  Settings settings;
};

TEST_F(PlainCopySessionTest, MarksScoresAndFiguresAreSaidInWords) {
  // "eee" is right in spite of its case, 3 of 3. "ET" against EEE gives one right, one wrong and
  // one missed, 1 of 3. Together that is 4 of 6, or 66.7, said as 67 percent.
  const ScriptedLines lines = Run({"", "eee", "ET"});
  const std::string said = lines.All();
  for (const char* line :
       {"Copy practice: 2 groups of 3 characters from E.\n", "Ctrl-D ends the session.\n", "Group 1 of 2.\n",
        "Sent: E E E\n", "right: E\n", "Group 1: 3 of 3 right, 100 percent\n", "wrong: typed T for E\n",
        "missed: E\n", "Group 2: 1 of 3 right, 33 percent\n", "Session over: 2 of 2 groups answered.\n",
        "All characters: 4 of 6 right, 67 percent\n", "E: 4 of 6 right, 67 percent\n",
        "Confused: typed T for E, 1 time.\n"}) {
    EXPECT_NE(said.find(line), std::string::npos) << "never said " << line << said;
  }
  for (unsigned char ch : said) {
    EXPECT_LT(ch, 0x80) << "plain lines are plain ASCII: " << said;
  }
  EXPECT_EQ(SignsKeyed(), 6);
  EXPECT_NE(FileBytes("data/tonelark/" + std::string(kHistoryFileName)).find("groups=2/2 E=4/6"),
            std::string::npos);
}

TEST_F(PlainCopySessionTest, AnEmptyAnswerKeysAgainAndTheEndOfInputEnds) {
  const ScriptedLines lines = Run({"", "", "EEE"});
  EXPECT_EQ(SignsKeyed(), 9) << "group 1 keyed twice, group 2 once before the input ended";
  const std::string said = lines.All();
  EXPECT_NE(said.find("Session over: 1 of 2 groups answered."), std::string::npos) << said;
  // The colon matters: "Group 2 of 2." may well be said when the group is keyed, while "Group 2: "
  // begins only the line with its score.
  EXPECT_EQ(said.find("Group 2: "), std::string::npos) << "the group left unanswered is not marked";
  EXPECT_NE(FileBytes("data/tonelark/" + std::string(kHistoryFileName)).find("groups=1/2 E=3/3"),
            std::string::npos);
}

TEST_F(PlainCopySessionTest, TheMarksWaitTheEchoDelayAfterTheSound) {
  for (const double delay : {0.0, 0.75}) {
    setup.groups = 1;
    setup.echoDelaySeconds = delay;
    speaker.ClearTimeline();
    const ScriptedLines lines = Run({"", "EEE"});
    // Each pass has its own ScriptedLines, so the first "Sent:" line found belongs to this delay.
    // For 0.75 the marks must come from 0.75 up to just under 0.95 seconds after the last tone
    // ends.
    const double after = lines.When("Sent: E E E") - LastSoundEnd();
    EXPECT_GE(after, delay) << delay;
    EXPECT_LT(after, delay + 0.2) << delay;
  }
}

}  // namespace
}  // namespace tonelark
