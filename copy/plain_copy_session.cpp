/*
 * Runs a copy session as a dialogue of spoken lines. Run plans the session, introduces it, plays
 * the groups one after another and ends with the saving and the summary. PlayGroup draws a group,
 * keys it, asks until there is an answer, then marks it and adds the marks to tally_, from which
 * the saved record and all the closing figures come. The plan must be made before anything else,
 * as the introduction, the draws and the summary read it. End of input at a prompt stops the
 * groups but not the summary.
 */
#include "copy/plain_copy_session.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "copy/session_plan.h"
#include "copy/summary.h"
#include "engine/keyer.h"
#include "engine/marking.h"
#include "engine/timing.h"
#include "shell/number_text.h"

namespace tonelark {

namespace {

constexpr std::size_t kConfusionsSaid = 5;

// The characters with a blank between them, so that a reader says each one
// instead of trying a word.
std::string Spelled(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (!out.empty()) {
      out += ' ';
    }
    out += ch;
  }
  return out;
}

// What the learner typed as the session marks it: capitals, no line-end
// leftovers, at most the group's length.
std::string AnswerFrom(std::string typed, std::size_t size) {
  // Trailing blanks go before marking, so characters left out at the end count as missing just as
  // if nothing had been typed there. Blanks before or between characters stay and hold their
  // places.
  while (!typed.empty() && (typed.back() == '\r' || typed.back() == ' ')) {
    typed.pop_back();
  }
  for (char& ch : typed) {
    // toupper is defined for unsigned char values and EOF, so a negative char must be cast first.
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  if (typed.size() > size) {
    typed.resize(size);
  }
  return typed;
}

class PlainCopySession {
 public:
  // The kit and the setup are kept by reference and must outlive the session. The keyer's callback
  // does nothing, so keying a group puts no text among the spoken lines that could give the answer
  // away.
  PlainCopySession(const PlainCopyKit& kit, const CopySetup& setup)
      : kit_(kit), setup_(setup), keyer_(kit.speaker, kit.tables, [](std::string_view) {}) {}

  void Run();

 private:
  void Introduce();
  // One group, from the draw to its score; false when the input ended.
  bool PlayGroup(int number);
  void KeyGroup(const std::string& group);
  void SayMarks(int number, const std::string& group, const std::vector<Mark>& marks);
  void SaySummary(const std::string& saved_note);

  const PlainCopyKit& kit_;
  const CopySetup& setup_;
  Keyer keyer_;
  SessionPlan plan_;
  SessionTally tally_;
  // Clock time at which the latest keying returned; KeyGroup sets it and PlayGroup measures the
  // echo delay from it.
  double sound_end_ = 0;
};

void PlainCopySession::Run() {
  plan_ = PlanSession(kit_.disk, kit_.tables, setup_);
  Introduce();
  bool going = kit_.lines.Ask("Press Enter to begin, Ctrl-D to leave: ").has_value();
  // Seeded after the learner presses Enter and before the first draw, so the moment of the key
  // press chooses the groups. The value changes every four seconds: 100 to just under 104 seconds
  // all give 25.
  kit_.random.Randomize(std::floor(kit_.clock.SecondsSinceMidnight() / 4));
  for (int number = 1; going && number <= setup_.groups; ++number) {
    going = PlayGroup(number);
  }
  if (going) {
    kit_.speaker.Tone(0, 0);
  } else {
    kit_.speaker.Hush();
  }
  // The session is saved before the summary is spoken, so the note can tell how it went. This also
  // runs after an early end, when the answered groups are still saved.
  SaySummary(SaveSessionToHistory(kit_.disk, setup_, plan_, tally_, kit_.settings.speedWpm));
}

void PlainCopySession::Introduce() {
  PlainLines& lines = kit_.lines;
  // The sentence for groups of characters is the default; words and calls replace it, as they have
  // no fixed size or named set to tell.
  std::string what = "Copy practice: " + std::to_string(setup_.groups) +
                     (setup_.groups == 1 ? " group of " : " groups of ") + std::to_string(setup_.groupSize) +
                     " characters from " + Spelled(plan_.chars);
  if (setup_.material == CopyMaterial::kWords) {
    what = "Copy practice: " + std::to_string(setup_.groups) + (setup_.groups == 1 ? " word" : " words") +
           " from the word list";
  } else if (setup_.material == CopyMaterial::kCalls) {
    what = "Copy practice: " + std::to_string(setup_.groups) +
           (setup_.groups == 1 ? " call sign" : " call signs") + ", made up from the prefixes";
  }
  if (plan_.kochLevel > 0) {
    what += ", Koch level " + std::to_string(plan_.kochLevel);
  }
  lines.Say(what + ".");
  for (const std::string& warning : SessionWarnings(setup_, plan_)) {
    lines.Say("Warning: " + warning);
  }
  lines.Say("Each group is keyed, then you type what you heard and press Enter.");
  lines.Say("Enter with nothing typed keys the group again. A blank stands for a character not caught.");
  lines.Say("Ctrl-D ends the session.");
}

bool PlainCopySession::PlayGroup(int number) {
  PlainLines& lines = kit_.lines;
  // Drawn once, outside the loop, so a repeat keys the same group and not a new one.
  const std::string group = DrawGroup(plan_, kit_.tables, kit_.random, setup_.groupSize);
  lines.Say("Group " + std::to_string(number) + " of " + std::to_string(setup_.groups) + ".");
  KeyGroup(group);
  std::optional<std::string> typed;
  for (;;) {
    typed = lines.Ask("Your answer: ");
    if (!typed) {
      lines.Say("");  // the end of input leaves the prompt's line open
      return false;
    }
    // The raw line is looked at too, because AnswerFrom strips blanks: a bare Enter repeats the
    // group, while a single blank is an answer with nothing caught and is marked.
    if (!AnswerFrom(*typed, group.size()).empty() || typed->find(' ') != std::string::npos) {
      break;
    }
    KeyGroup(group);
  }
  const std::vector<Mark> marks = MarkAnswer(group, AnswerFrom(*typed, group.size()));
  // Held before the marks are spoken, since "Sent:" gives the group away.
  HoldAfterSound(kit_.clock, sound_end_, setup_.echoDelaySeconds);
  SayMarks(number, group, marks);
  // Reached only with an answer in hand, so a group cut off by the end of input stays out of the
  // tally.
  tally_.Add(marks);
  return true;
}

void PlainCopySession::KeyGroup(const std::string& group) {
  const Keying keying = KeyingFor(kit_.settings);
  for (char sign : group) {
    // FindCode takes a string, so the one character is passed as a view of length 1. Each
    // character of a group must have a code, as the entry is used without a test.
    const std::optional<int> entry = kit_.tables.FindCode(std::string_view(&sign, 1));
    keyer_.SendCode(*entry, "", keying);
  }
  // Taken again on each repeat, so the delay counts from the last time the group was heard.
  sound_end_ = kit_.clock.Now();
}

void PlainCopySession::SayMarks(int number, const std::string& group, const std::vector<Mark>& marks) {
  PlainLines& lines = kit_.lines;
  lines.Say("Sent: " + Spelled(group));
  int right = 0;
  for (const Mark& mark : marks) {
    // A missing character has no typed one to name, so a blank is passed in its place.
    lines.Say(MarkInWords(mark.sent, mark.kind == MarkKind::kMissing ? ' ' : mark.typed));
    right += mark.kind == MarkKind::kRight ? 1 : 0;
  }
  lines.Say(ScoreSentence("Group " + std::to_string(number), right, static_cast<int>(marks.size())));
}

void PlainCopySession::SaySummary(const std::string& saved_note) {
  PlainLines& lines = kit_.lines;
  const Tally total = tally_.Total();
  lines.Say("Session over: " + std::to_string(tally_.groups()) + " of " + std::to_string(setup_.groups) +
            " " + NamesOf(setup_.material).many + " answered.");
  // With no group answered there are no figures to tell, and just the count, any verdict and the
  // saved note are spoken.
  if (tally_.groups() > 0) {
    lines.Say(ScoreSentence("All characters", total.right, total.sent));
    if (setup_.material != CopyMaterial::kGroups) {
      const Tally whole = tally_.whole();
      lines.Say(
          ScoreSentence(std::string("Whole ") + NamesOf(setup_.material).many, whole.right, whole.sent));
    }
    // Going through the plan's set gives its order instead of the map's; characters that never
    // came up are skipped.
    for (char sign : plan_.chars) {
      const auto found = tally_.perChar().find(sign);
      if (found != tally_.perChar().end()) {
        lines.Say(ScoreSentence(std::string(1, sign), found->second.right, found->second.sent));
      }
    }
    const std::vector<Confusion> confused = tally_.MostConfused(kConfusionsSaid);
    if (confused.empty()) {
      lines.Say("No character was taken for another.");
    }
    for (const Confusion& c : confused) {
      lines.Say(std::string("Confused: typed ") + c.typed + " for " + c.sent + ", " +
                std::to_string(c.count) + (c.count == 1 ? " time." : " times."));
    }
    lines.Say("Copy speed" + NumberText(CopySpeedWpm(kit_.settings.speedWpm, total)) +
              " words a minute, keyed at" + NumberText(kit_.settings.speedWpm) + ".");
  }
  // The verdict is empty for a session without a Koch level, and no blank line is spoken for it.
  if (const std::string verdict = KochVerdict(kit_.tables, setup_, plan_, tally_); !verdict.empty()) {
    lines.Say(verdict);
  }
  lines.Say(saved_note);
}

}  // namespace

void RunPlainCopySession(const PlainCopyKit& kit, const CopySetup& setup) {
  PlainCopySession(kit, setup).Run();
}

}  // namespace tonelark
