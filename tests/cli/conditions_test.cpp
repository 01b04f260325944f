// Band conditions as a user of render meets them: the noise at the stated
// signal-to-noise ratio in the stated passband, other stations near the
// pitch that can be copied on their own, a fist as ragged as its level
// says, the same bytes from the same seed, and refusals that say why.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/code_table.h"
#include "engine/fist.h"
#include "engine/settings.h"
#include "engine/timing.h"
#include "harness/recording_analysis.h"
#include "harness/temp_folder.h"
#include "platform/pc.h"
#include "tests/support/band_power.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

constexpr int kRate = 8000;
constexpr int kHz = 700;

std::vector<double> ReadSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<double> samples(static_cast<std::size_t>(info.frames));
  sf_readf_double(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file as received, split into the signal (the clean rendering scaled as
// the band scales it) and everything the band added.
struct Received {
  std::vector<double> signal;
  std::vector<double> added;
};

Received Split(const std::vector<double>& received, const std::vector<double>& clean) {
  double cross = 0;
  double own = 0;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    cross += received[i] * clean[i];
    own += clean[i] * clean[i];
  }
  const double gain = cross / own;
  Received split;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    split.signal.push_back(gain * clean[i]);
    split.added.push_back(received[i] - gain * clean[i]);
  }
  return split;
}

// The text a station keyed, read from its tones: dits and dahs from the
// shortest tone, letters and words from the gaps; '*' for a pattern the
// code table lacks. The first and the last tone are left out: the file's
// ends may cut them short.
std::string Decode(std::vector<HeardTone> tones) {
  if (tones.size() < 2) {
    return "*";
  }
  tones.erase(tones.begin());
  tones.pop_back();
  const CodeTables tables;
  std::map<std::string, std::string> signs;
  for (int i = 1; i <= kLastPlainEntry; ++i) {
    signs[std::string(tables.codePatterns(i))] = std::string(tables.codeChars(i));
  }
  double dit = 1e9;
  for (const HeardTone& tone : tones) {
    dit = std::min(dit, tone.fall_s - tone.rise_s);
  }
  std::string text;
  std::string pattern;
  auto end_sign = [&] {
    if (!pattern.empty()) {
      text += signs.contains(pattern) ? signs[pattern] : "*";
      pattern.clear();
    }
  };
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (i > 0) {
      const double gap = tones[i].rise_s - tones[i - 1].fall_s;
      if (gap > 2 * dit) {
        end_sign();
      }
      if (gap > 5 * dit) {
        text += ' ';
      }
    }
    pattern += tones[i].fall_s - tones[i].rise_s > 2 * dit ? '3' : '1';
  }
  end_sign();
  return text;
}

class ConditionsTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  // Renders `text` at 20 wpm, 700 Hz, 8000 samples a second, with
  // `conditions` added to the command line.
  std::vector<double> Render(const std::string& text, std::vector<std::string> conditions,
                             const std::string& name = "out.wav") {
    std::ofstream(Path("text.txt"), std::ios::binary) << text;
    std::vector<std::string> args = {
        "render",   "--wpm", "20", "--hz", std::to_string(kHz), "--rate", std::to_string(kRate),
        "text.txt", "-o",    name};
    args.insert(args.end(), conditions.begin(), conditions.end());
    const CommandResult result = RunTonelark({folder_.path(), args, "", {}});
    EXPECT_EQ(result.status, 0) << result.err;
    return ReadSamples(Path(name));
  }

  TempFolder folder_{"tonelark-conditions"};
};

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

TEST_F(ConditionsTest, TheNoiseInThePassbandGivesTheStatedSignalToNoiseRatio) {
  const std::string text = Repeated("PARIS TEST 73 ", 6);
  const std::vector<double> clean = Render(text, {});
  // The keyed share of the time, as a listener hears it.
  double keyed_s = 0;
  for (const HeardTone& tone : FindTones(std::vector<float>(clean.begin(), clean.end()), kRate, kHz)) {
    keyed_s += tone.fall_s - tone.rise_s;
  }
  const double keyed_share = keyed_s * kRate / static_cast<double>(clean.size());
  ASSERT_GT(keyed_share, 0.2);

  struct Case {
    double snr_db;
    double bandwidth_hz;
    const char* volume_db = nullptr;  // none: the default level
  };
  // The noise is measured against the tone's own level, however loud.
  for (const Case c : {Case{-10, 500}, Case{-3, 500}, Case{0, 250}, Case{6, 500}, Case{12, 2000},
                       Case{20, 500}, Case{3, 500, "24"}}) {
    SCOPED_TRACE("--snr " + std::to_string(c.snr_db) + " --bandwidth " + std::to_string(c.bandwidth_hz) +
                 (c.volume_db ? std::string(" --volume ") + c.volume_db : ""));
    std::vector<std::string> options = {
        "--snr", std::to_string(c.snr_db), "--bandwidth", std::to_string(c.bandwidth_hz), "--seed", "7"};
    if (c.volume_db != nullptr) {
      options.insert(options.end(), {"--volume", c.volume_db});
    }
    const std::vector<double> received = Render(text, options);
    ASSERT_EQ(received.size(), clean.size()) << "the conditions never change the text's length";
    const Received split = Split(received, clean);
    const double low = kHz - c.bandwidth_hz / 2;
    const double high = kHz + c.bandwidth_hz / 2;
    const double signal = BandPower(split.signal, kRate, low, high) / keyed_share;
    const double noise = BandPower(split.added, kRate, low, high);
    EXPECT_NEAR(10 * std::log10(signal / noise), c.snr_db, 1.0);
    // The noise is the receiver's: next to none of it far outside the band.
    const double outside = BandPower(split.added, kRate, 0, low - c.bandwidth_hz) +
                           BandPower(split.added, kRate, high + c.bandwidth_hz, kRate / 2.0);
    EXPECT_LT(outside, 0.01 * noise);
  }
}

// Fading changes only the signal's level, within its depth: every keyed
// instant stays where the clean file has it.
TEST_F(ConditionsTest, FadingKeepsTheKeyedInstantsAndStaysWithinItsDepth) {
  const std::string text = Repeated("PARIS ", 12);
  const std::vector<double> clean = Render(text, {});
  const std::vector<double> faded = Render(text, {"--qsb", "1:20", "--flutter", "--seed", "4"});
  ASSERT_EQ(faded.size(), clean.size());
  double lowest = 1;
  double highest = 0;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if (clean[i] == 0) {
      ASSERT_EQ(faded[i], 0) << "sound where the text has none, at sample " << i;
    } else if (std::fabs(clean[i]) > 0.05) {
      lowest = std::min(lowest, faded[i] / clean[i]);
      highest = std::max(highest, faded[i] / clean[i]);
    }
  }
  // Slow fading to 20 dB and flutter to 10 dB on top: 30 dB at most.
  EXPECT_GE(20 * std::log10(lowest), -30.1);
  EXPECT_LE(highest, 1.001);
  EXPECT_LT(20 * std::log10(lowest), -10) << "it fades";
}

TEST_F(ConditionsTest, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  const std::string text = "CQ DX DE TEST K\n";
  const std::vector<std::string> poor = {"--conditions", "poor"};
  auto with_seed = [&](const char* seed, const char* name) {
    std::vector<std::string> args = poor;
    args.insert(args.end(), {"--seed", seed});
    Render(text, args, name);
    return ReadBytes(Path(name));
  };
  const std::string first = with_seed("42", "a.wav");
  EXPECT_EQ(with_seed("42", "b.wav"), first);
  EXPECT_NE(with_seed("43", "c.wav"), first);
}

TEST_F(ConditionsTest, OtherStationsKeyNearThePitchAndCanBeCopiedOnTheirOwn) {
  const std::string text = Repeated("EEEEE ", 60);
  const std::vector<double> clean = Render(text, {});
  {
    SCOPED_TRACE("three stations");
    const Received split = Split(Render(text, {"--qrm", "3", "--seed", "11"}), clean);
    // Their fundamentals lie within 300 Hz of the pitch (their third
    // partials begin above 1150 Hz).
    const double near = BandPower(split.added, kRate, kHz - 305, kHz + 305);
    const double below_partials = BandPower(split.added, kRate, 0, 1150);
    EXPECT_GT(near, 0.99 * below_partials);
    EXPECT_GT(near, 0.01 * BandPower(split.signal, kRate, 0, 1150)) << "they are heard";
  }
  for (const char* seed : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("one station, --seed ") + seed);
    const Received split = Split(Render(text, {"--qrm", "1", "--seed", seed}), clean);
    const double station_hz = StrongestHz(split.added, kRate, kHz - 305, kHz + 305);
    EXPECT_GE(std::fabs(station_hz - kHz), 55) << "apart from the signal";
    const std::string heard =
        Decode(FindTones(std::vector<float>(split.added.begin(), split.added.end()), kRate, station_hz));
    EXPECT_EQ(heard.find('*'), std::string::npos) << heard;
    const bool plausible = heard.find("CQ") != std::string::npos || heard.find("DE") != std::string::npos ||
                           heard.find("5NN") != std::string::npos || heard.find("TU") != std::string::npos;
    EXPECT_TRUE(plausible) << heard;
  }
}

// The fist spreads the lengths around the keying's own: on the PARIS scale
// too, whose letter and word gaps are made of other pieces.
TEST_F(ConditionsTest, AFistSpreadsTheElementsAsItsLevelStates) {
  const std::string text = Repeated("55 ", 40);
  Settings settings;
  settings.speedWpm = 20;
  struct Case {
    int level;
    SpeedScale scale;
  };
  for (const Case c : {Case{0, SpeedScale::kTrainer}, Case{3, SpeedScale::kTrainer},
                       Case{8, SpeedScale::kTrainer}, Case{3, SpeedScale::kParis}}) {
    const bool paris = c.scale == SpeedScale::kParis;
    SCOPED_TRACE("--fist " + std::to_string(c.level) + (paris ? " --paris" : ""));
    std::vector<std::string> options = {"--fist", std::to_string(c.level), "--seed", "5"};
    if (paris) {
      options.emplace_back("--paris");
    }
    const std::vector<double> sound = Render(text, options);
    const std::vector<HeardTone> tones =
        FindTones(std::vector<float>(sound.begin(), sound.end()), kRate, kHz);
    ASSERT_EQ(tones.size(), 400u) << "every dit is heard";
    const Keying keying = KeyingFor(settings, c.scale);
    const double dit_s = keying.ditTicks / Speaker::kTicksPerSecond;
    double sum = 0;
    double squares = 0;
    for (const HeardTone& tone : tones) {
      const double dits = (tone.fall_s - tone.rise_s) / dit_s;
      sum += dits;
      squares += dits * dits;
    }
    const double mean = sum / static_cast<double>(tones.size());
    const double spread = std::sqrt(squares / static_cast<double>(tones.size()) - mean * mean);
    EXPECT_NEAR(mean, 1, 0.03);
    EXPECT_NEAR(spread, ElementJitterDits(c.level), 0.01 + 0.15 * ElementJitterDits(c.level));

    // After every fifth dit a letter gap, then a word gap, in turn: on
    // average as long as the scale keys them, within three standard errors
    // of the fist's spread of their pieces.
    const double char_gap_dits = CharacterGapTicks(keying) / keying.ditTicks;
    const double blank_dits = BlankGapTicks(keying) / keying.ditTicks;
    std::vector<double> letters;
    std::vector<double> words;
    for (std::size_t i = 4; i + 1 < tones.size(); i += 5) {
      (letters.size() == words.size() ? letters : words)
          .push_back((tones[i + 1].rise_s - tones[i].fall_s) / dit_s);
    }
    auto mean_of = [](const std::vector<double>& gaps) {
      return std::accumulate(gaps.begin(), gaps.end(), 0.0) / static_cast<double>(gaps.size());
    };
    const double element = ElementJitterDits(c.level);
    const double gap = GapSpread(c.level);
    const double letter_spread = std::hypot(element, gap * char_gap_dits);
    const double word_spread = std::hypot(letter_spread, gap * blank_dits);
    EXPECT_NEAR(mean_of(letters), 1 + char_gap_dits,
                0.05 + 3 * letter_spread / std::sqrt(static_cast<double>(letters.size())));
    EXPECT_NEAR(mean_of(words), 1 + char_gap_dits + blank_dits,
                0.05 + 3 * word_spread / std::sqrt(static_cast<double>(words.size())));
  }
}

TEST_F(ConditionsTest, BadConditionsAreRefusedWithTheReason) {
  std::ofstream(Path("text.txt")) << "E";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--snr", "loud"}, "no number"},
      {{"--snr", "50"}, "-20 to 40"},
      {{"--bandwidth", "20"}, "100 to 3000"},
      {{"--qsb", "2"}, "RATE[:DEPTH]"},
      {{"--qsb", "0.5:40"}, "RATE[:DEPTH]"},
      {{"--qsb", "0.5:"}, "RATE[:DEPTH]"},
      {{"--qrm", "4"}, "0 to 3"},
      {{"--qrn", "1.5"}, "0 to 10"},
      {{"--fist", "11"}, "0 to 10"},
      {{"--conditions", "stormy"}, "quiet, contest, dx, poor"},
      {{"--seed", "many"}, "--seed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", "text.txt", "-o", "out.wav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const CommandResult result = RunTonelark({folder_.path(), args, "", {}});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_FALSE(std::ifstream(Path("out.wav")).good()) << "no file";
  }
}

// send and copy take the same options: a bad one is refused before any
// sound or screen, a good one keys as ever.
TEST_F(ConditionsTest, SendAndCopyTakeTheSameConditions) {
  for (const char* command : {"send", "copy"}) {
    SCOPED_TRACE(command);
    const CommandResult result = RunTonelark({folder_.path(), {command, "--qrm", "4"}, "", {}});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("0 to 3"), std::string::npos) << result.err;
  }
  const CommandResult sent = RunTonelark(
      {folder_.path(), {"send", "--wpm", "60", "--conditions", "poor", "--seed", "2"}, "cq de k1abc\n", {}});
  EXPECT_EQ(sent.status, 0) << sent.err;
  EXPECT_EQ(sent.out, "cq de k1abc\n") << "echoed as it is keyed";
}

}  // namespace
}  // namespace tonelark
