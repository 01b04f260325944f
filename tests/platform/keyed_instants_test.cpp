// Keyed instants are exact however long the program keys: every edge the
// Keyer hands the scheduler stands where the whole number of dits before it
// puts it, at every speed the trainer keys, over ten minutes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/code_table.h"
#include "engine/keyer.h"
#include "engine/timing.h"
#include "platform/audio/on_demand.h"
#include "platform/audio/sample_position.h"
#include "platform/audio/tone_scheduler.h"
#include "platform/sim/sim_pc.h"

namespace tonelark {
namespace {

constexpr int kRate = 48000;

// The tones of "PARIS " in dits from the word's start: each element is
// followed by a 1-dit silence, each character by 3 dits more, and the blank
// adds 3 more again, 54 dits a word.
struct Edge {
  int start_dits;
  int length_dits;
};
constexpr int kWordDits = 54;

std::vector<Edge> ParisEdges() {
  std::vector<Edge> edges;
  int at = 0;
  for (const char* letter : {".--.", ".-", ".-.", "..", "..."}) {
    for (const char* e = letter; *e != '\0'; ++e) {
      const int length = *e == '.' ? 1 : 3;
      edges.push_back({at, length});
      at += length + 1;
    }
    at += 3;
  }
  EXPECT_EQ(at + 3, kWordDits);
  return edges;
}

TEST(KeyedInstantsTest, TenMinutesAtAnySpeedEndExactlyOnTheDit) {
  const std::vector<Edge> paris = ParisEdges();
  for (float wpm : {5.0f, 7.9f, 8.0f, 13.0f, 17.0f, 20.0f, 24.0f, 28.0f, 45.0f, 60.0f, 99.0f}) {
    SCOPED_TRACE(wpm);
    SimClock clock;
    ClockPositionSource source(clock, kRate);
    ToneQueue queue;
    ToneScheduler speaker(clock, source, &queue);
    CodeTables tables;
    Settings settings;
    settings.speedWpm = wpm;
    const Keying keying = KeyingFor(settings);
    const long double dit_samples = static_cast<long double>(keying.ditTicks) * kRate / 18.2L;

    long double first = -1;
    std::size_t tone = 0;
    double worst = 0;
    auto check_queue = [&] {
      while (const ToneMessage* message = queue.Front()) {
        if (message->kind == ToneMessage::Kind::kSegment) {
          const ToneSegment& s = message->segment;
          const long double start = s.start_sample + static_cast<long double>(s.start_offset);
          const long double end = s.end_sample + static_cast<long double>(s.end_offset);
          if (first < 0) {
            first = start;
          }
          const Edge& edge = paris[tone % paris.size()];
          const long double word = static_cast<long double>(tone / paris.size()) * kWordDits;
          const long double keyed_start = first + (word + edge.start_dits) * dit_samples;
          worst = std::max(worst, static_cast<double>(std::fabs(start - keyed_start)));
          worst = std::max(
              worst, static_cast<double>(std::fabs(end - keyed_start - edge.length_dits * dit_samples)));
          ++tone;
        }
        queue.Pop();
      }
    };
    Keyer keyer(speaker, tables, [&](std::string_view) { check_queue(); });
    const int words =
        static_cast<int>(std::ceil(600 / (kWordDits * keying.ditTicks / Speaker::kTicksPerSecond)));
    for (int w = 0; w < words; ++w) {
      keyer.SendText("PARIS ", keying);
    }
    check_queue();
    EXPECT_EQ(tone, paris.size() * static_cast<std::size_t>(words));
    EXPECT_GE(clock.Now(), 600.0);
    // Exact arithmetic: a billionth of a sample after ten minutes, where
    // adding up rounded lengths is off by whole samples.
    EXPECT_LT(worst, 1e-6);
  }
}

// The buffering of both writers on demand: shallow while keys come one by
// one, deep once a run is under way, the shallow depth after idle whatever
// is still queued, and the release once little is queued.
TEST(FillPolicyTest, RoomAndReleaseFollowTheRunAndWhatIsQueued) {
  struct Case {
    FillState state;
    FillDecision decision;
  } cases[] = {
      {{0, 0.000, true}, {0.050, true}},     // a tone after idle: written at once
      {{0, 0.040, true}, {0.050, false}},    // idle, the last sound still playing out
      {{3, 0.000, false}, {0.050, true}},    // keys one by one: shallow
      {{3, 0.020, false}, {0.030, true}},    //
      {{3, 0.031, false}, {0.019, false}},   // more than a request and a half queued: held
      {{11, 0.060, false}, {0.0, false}},    // over the shallow depth: nothing more
      {{12, 0.000, false}, {0.150, true}},   // back to back: deep
      {{12, 0.100, false}, {0.050, false}},  //
      {{40, 0.150, false}, {0.0, false}},    // full
      {{40, 0.200, false}, {0.0, false}},    // over full (a server that asked for more)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state.handovers_in_a_row << " " << c.state.queued_seconds << " "
                                    << c.state.waiting);
    const FillDecision got = DecideFill(c.state);
    EXPECT_NEAR(got.room_seconds, c.decision.room_seconds, 1e-12);
    EXPECT_EQ(got.release, c.decision.release);
  }
}

}  // namespace
}  // namespace tonelark
