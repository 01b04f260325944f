/*
 * Checks what the keyer sends to the speaker and what it prints while doing so. A simulated
 * speaker records each tone and silence on a virtual clock, and a callback gathers the printed
 * text, so one call can be judged by both. Rhythms are compared in ticks, and distances between
 * characters in seconds from the recorded start times. Tests that key more than once clear the
 * timeline between rounds, because it goes on growing; only the printed text is reset by the
 * helper that sends one character.
 */
#include "engine/keyer.h"

#include <gtest/gtest.h>

#include "engine/timing.h"
#include "platform/sim/sim_pc.h"

namespace tonelark {
namespace {

// The tones of a timeline as (Hz, ticks) pairs, for comparing rhythms.
std::vector<std::pair<int, double>> Rhythm(const std::vector<ToneEvent>& timeline) {
  std::vector<std::pair<int, double>> out;
  for (const ToneEvent& e : timeline) {
    // Ticks are compared exactly, so the expected lengths are worked out in float from the same
    // dit and only then widened to double.
    out.emplace_back(e.hz, e.ticks);
  }
  return out;
}

class KeyerTest : public ::testing::Test {
 protected:
  // Sound of one SendChar; what it printed.
  std::string Send(std::string_view keyChar) {
    // Cleared here because the callback only appends; a test that calls SendText directly reads
    // the whole text from echo.
    echo.clear();
    keyer.SendChar(keyChar, KeyingFor(settings));
    return echo;
  }
  float Dit() const { return KeyingFor(settings).ditTicks; }

  SimClock clock;
  SimSpeaker speaker{clock};
  CodeTables tables;
  Settings settings;
  std::string echo;
  // Declared last because members are built in order: the keyer takes the speaker and the tables,
  // and its callback writes to echo.
  Keyer keyer{speaker, tables, [this](std::string_view text) { echo += text; }};
};

TEST_F(KeyerTest, LetterPrintsAsTypedAndKeysItsElements) {
  EXPECT_EQ(Send("e"), "e");
  const float dit = Dit();
  const std::vector<std::pair<int, double>> expected = {{800, dit}, {0, dit}, {0, dit * 1.0f * 3.0f * 1.0f}};
  EXPECT_EQ(Rhythm(speaker.timeline()), expected);
}

TEST_F(KeyerTest, ProsignPrintsItsLabel) {
  EXPECT_EQ(Send("["), " BT ");
  const float dit = Dit();
  // Dah, three dits, dah as one sign: each of the five elements is followed by one dit of silence,
  // and a single gap of three closes the whole, with no letter gap between B and T.
  const std::vector<std::pair<int, double>> expected = {{800, dit * 3}, {0, dit}, {800, dit},  {0, dit},
                                                        {800, dit},     {0, dit}, {800, dit},  {0, dit},
                                                        {800, dit * 3}, {0, dit}, {0, dit * 3}};
  EXPECT_EQ(Rhythm(speaker.timeline()), expected);
}

TEST_F(KeyerTest, UnknownAndEmptyKeyOnlyAGap) {
  // "AB" belongs here because SendChar looks up one key, not a text; two letters together are as
  // unknown as "!".
  for (const std::string_view keyChar : {"!", " ", "", "AB"}) {
    speaker.ClearTimeline();
    EXPECT_EQ(Send(keyChar), " ") << "\"" << keyChar << "\"";
    ASSERT_EQ(speaker.timeline().size(), 1u);
    EXPECT_EQ(speaker.timeline()[0].hz, 0);
    EXPECT_FLOAT_EQ(speaker.timeline()[0].ticks, Dit() * 3);
  }
}

TEST_F(KeyerTest, CharactersFourDitsApartAndWordsSeven) {
  keyer.SendText("EE E", KeyingFor(settings));
  const auto& t = speaker.timeline();
  const double dit_s = Dit() / Speaker::kTicksPerSecond;
  std::vector<double> sounding_starts;
  for (const ToneEvent& e : t) {
    if (e.hz != 0) {
      sounding_starts.push_back(e.start_s);
    }
  }
  ASSERT_EQ(sounding_starts.size(), 3u);
  // From start to start: the E itself 1, its trailing silence 1 and the letter gap 3 make 5 dits.
  // The space adds another gap of 3, making 8.
  EXPECT_NEAR(sounding_starts[1] - sounding_starts[0], 1 * dit_s + 4 * dit_s, 1e-9);
  EXPECT_NEAR(sounding_starts[2] - sounding_starts[1], 1 * dit_s + 7 * dit_s, 1e-9);
  EXPECT_EQ(echo, "EE E");
}

TEST_F(KeyerTest, ZeroGapFactorCutsTheLastSilence) {
  settings.charGapFactor = 0;
  keyer.SendText("EE", KeyingFor(settings));
  const auto& t = speaker.timeline();
  // dit, silence (cut to nothing by the zero-length gap), dit, silence.
  ASSERT_EQ(t.size(), 4u);
  // The silence stays in the timeline as an event, but with no length, so the second E starts the
  // moment the first ends.
  EXPECT_EQ(t[1].length_s, 0);
  EXPECT_NEAR(t[2].start_s, t[0].end_s(), 1e-12);
}

TEST_F(KeyerTest, PitchTakenToTheNearestWholeHertzHalvesToEven) {
  struct Case {
    float toneHz;
    // 800.5 and 801.5 are exact in float, so they are true halves: one goes down to 800 and the
    // other up to 802, both even.
    int played;
  } cases[] = {{800.6f, 801}, {800.5f, 800}, {801.5f, 802}, {799.4f, 799}};
  for (const Case& c : cases) {
    settings.toneHz = c.toneHz;
    speaker.ClearTimeline();
    Send("T");
    EXPECT_EQ(speaker.timeline()[0].hz, c.played) << c.toneHz;
  }
}

TEST_F(KeyerTest, RefusedPitchRaisesErrorFiveBeforeAnySound) {
  settings.toneHz = 20;
  try {
    Send("A");
    // Reached only if Send returns without throwing, so a pitch that is accepted fails the test
    // here.
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), kIllegalFunctionCall);
  }
  EXPECT_TRUE(speaker.timeline().empty());
}

TEST_F(KeyerTest, Sweeps) {
  SweepUp(speaker);
  SweepDown(speaker);
  std::vector<int> hz;
  for (const ToneEvent& e : speaker.timeline()) {
    hz.push_back(e.hz);
    EXPECT_FLOAT_EQ(e.ticks, 0.12f);
  }
  // Going up, thousands alternate with hundreds, 1000 and 100 to 9000 and 900. Going down, 9000
  // pairs with 1500 and both fall step by step to 2000 and 800; the last pair then comes low tone
  // first, 700 before 1000.
  const std::vector<int> expected = {1000, 100,  2000, 200,  3000, 300,  4000, 400,  5000,
                                     500,  6000, 600,  7000, 700,  8000, 800,  9000, 900,  //
                                     9000, 1500, 8000, 1400, 7000, 1300, 6000, 1200, 5000,
                                     1100, 4000, 1000, 3000, 900,  2000, 800,  700,  1000};
  EXPECT_EQ(hz, expected);
}

}  // namespace
}  // namespace tonelark
