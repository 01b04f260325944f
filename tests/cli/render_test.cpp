// tonelark render as a user meets it: the sound file holds the text keyed by
// the trainer's rules, exact to the sample, in the type its name asks for;
// every refusal names what was wrong and leaves no file behind.
#include "cli/render.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "engine/timing.h"
#include "harness/half_level.h"
#include "harness/temp_folder.h"
#include "platform/audio/tone_synth.h"
#include "platform/pc.h"
#include "shell/settings_file.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

constexpr int kRate = 16000;
constexpr int kHz = 700;

// Lines of a text file and the code they key, one entry per character the
// trainer sends: a pattern of 1 (dit) and 3 (dah), or "" for a gap only.
// The second line is UTF-8, so "é" is one character (sent as a gap); the
// third is no valid UTF-8, so each of its bytes is a code page 437
// character: two gaps. A lower-case letter keys its capital, "[" the
// prosign BT, and every line ends in a blank.
const char kText[] = "Ab [\r\n5?\xC3\xA9#\nT\x82\x82k";
const std::vector<std::string> kCode = {
    "13",    "3111",   "", "31113", "",  // Ab [ and the line end
    "11111", "113311", "", "",      "",  // 5?é# and the line end
    "3",     "",       "", "313",   "",  // T, two CP437 bytes, k and the line end
};

struct Element {
  std::int64_t start;
  std::int64_t end;
  double start_offset = 0;  // the exact instant less the sample
  double end_offset = 0;
};

// The sample nearest `at`, with what rounding took off.
Element At(double from, double to) {
  const std::int64_t start = std::llround(from);
  const std::int64_t end = std::llround(to);
  return {start, end, from - static_cast<double>(start), to - static_cast<double>(end)};
}

// The keying rules, in dits with s = spacing / 10 and c = the gap factor: a
// dit 1, a dah 3, a dit's silence after each element, then the character
// gap 3 * s * c; a character with no code keys the character gap alone. The
// time runs on unrounded and each instant is its nearest sample plus the
// rest.
std::vector<Element> ExpectedElements(const Settings& settings, double lead_in_seconds) {
  const double dit_seconds = KeyingFor(settings).ditTicks / Speaker::kTicksPerSecond;
  const double char_gap = 3 * (settings.spacing / 10) * settings.charGapFactor;
  std::vector<Element> elements;
  double at = lead_in_seconds * kRate;
  for (const std::string& pattern : kCode) {
    for (char digit : pattern) {
      const double end = at + (digit - '0') * dit_seconds * kRate;
      elements.push_back(At(at, end));
      at = end + dit_seconds * kRate;
    }
    at += char_gap * dit_seconds * kRate;
  }
  elements.push_back(At(at, at));  // where the file ends
  return elements;
}

struct Sound {
  int format = 0;
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;
};

Sound ReadSound(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Sound sound;
  if (file == nullptr) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return sound;
  }
  sound.format = info.format;
  sound.rate = info.samplerate;
  sound.channels = info.channels;
  sound.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, sound.samples.data(), info.frames);
  sf_close(file);
  return sound;
}

// The first and the last sample with sound in [from, to), or {to, from}.
Element SoundBetween(const std::vector<float>& samples, std::int64_t from, std::int64_t to) {
  from = std::max<std::int64_t>(from, 0);
  to = std::min<std::int64_t>(to, static_cast<std::int64_t>(samples.size()));
  Element found{to, from};
  for (std::int64_t i = from; i < to; ++i) {
    if (samples[static_cast<std::size_t>(i)] != 0) {
      found.start = std::min(found.start, i);
      found.end = i;
    }
  }
  return found;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(Path("text.txt"), std::ios::binary) << kText; }

  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  CommandResult Run(std::vector<std::string> args, std::string input = "") {
    return RunTonelark({folder_.path(), std::move(args), std::move(input), {}});
  }

  // Renders kText at 30 wpm with a wider spacing and gap than normal.
  CommandResult RenderText(const std::string& output) {
    return Run({"render", "--wpm", "30", "--hz", std::to_string(kHz), "--spacing", "15", "--gap-factor",
                "1.5", "--rate", std::to_string(kRate), "text.txt", "-o", output});
  }

  static Settings TestSettings() {
    Settings settings;
    settings.speedWpm = 30;
    settings.toneHz = kHz;
    settings.spacing = 15;
    settings.charGapFactor = 1.5f;
    return settings;
  }

  TempFolder folder_{"tonelark-render"};
};

TEST_F(RenderTest, EveryElementStartsAndEndsOnTheSampleTheKeyingRulesGive) {
  const CommandResult result = RenderText("out.wav");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "") << "no progress bar when stderr is no terminal";
  const Sound sound = ReadSound(Path("out.wav"));
  EXPECT_EQ(sound.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(sound.rate, kRate);
  EXPECT_EQ(sound.channels, 1);

  std::vector<Element> elements = ExpectedElements(TestSettings(), kRenderLeadInSeconds);
  const Element file_end = elements.back();
  elements.pop_back();
  ASSERT_EQ(static_cast<std::int64_t>(sound.samples.size()), file_end.start)
      << "the last character gap ends it";

  // The synthesiser given exactly those elements: where its sound of each
  // one starts and stops is where the file's must.
  ToneSynth synth(kRate);
  for (const Element& element : elements) {
    synth.Add({element.start, element.end, kHz, element.start_offset, element.end_offset});
  }
  std::vector<float> expected(sound.samples.size());
  synth.Render(expected.data(), expected.size());
  // As the 16-bit file holds it: the faintest end of an edge rounds to 0.
  for (float& sample : expected) {
    sample = static_cast<float>(std::lrint(sample * 32767.0f)) / 32767.0f;
  }

  // Each element's sound lies within an edge of its keyed span; what lies
  // between two elements is silence.
  const std::int64_t edge = std::llround(ToneSynth::kEdgeSeconds * kRate) + 1;
  std::int64_t silent_from = 0;
  for (std::size_t k = 0; k < elements.size(); ++k) {
    SCOPED_TRACE("element " + std::to_string(k) + " keyed at samples " + std::to_string(elements[k].start) +
                 " to " + std::to_string(elements[k].end));
    const std::int64_t from = elements[k].start - edge;
    const std::int64_t to = elements[k].end + edge;
    const Element heard = SoundBetween(sound.samples, from, to);
    const Element keyed = SoundBetween(expected, from, to);
    ASSERT_LT(keyed.start, keyed.end);
    EXPECT_EQ(heard.start, keyed.start) << "first sample";
    EXPECT_EQ(heard.end, keyed.end) << "last sample";
    const Element between = SoundBetween(sound.samples, silent_from, from);
    EXPECT_GT(between.start, between.end) << "sound before it, at sample " << between.start;
    silent_from = to;
  }
  const Element after = SoundBetween(sound.samples, silent_from, file_end.start);
  EXPECT_GT(after.start, after.end) << "sound after the last element, at sample " << after.start;

  // And every sample is the synthesiser's, to the file's 16-bit precision.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    differing += std::fabs(sound.samples[i] - expected[i]) > 3.0f / 32768 ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u);
}

TEST_F(RenderTest, ALosslessFileHoldsTheSamplesOfTheWav) {
  ASSERT_EQ(RenderText("out.wav").status, 0);
  const CommandResult flac = RenderText("OUT.FLAC");
  ASSERT_EQ(flac.status, 0) << flac.err;
  const Sound wav_sound = ReadSound(Path("out.wav"));
  const Sound flac_sound = ReadSound(Path("OUT.FLAC"));
  EXPECT_EQ(flac_sound.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
  EXPECT_EQ(flac_sound.rate, kRate);
  ASSERT_FALSE(wav_sound.samples.empty());
  EXPECT_TRUE(wav_sound.samples == flac_sound.samples);
}

// The lossy types, where this system's libsndfile writes them: a file of
// that type, at the rate asked, as long as the text (give or take the
// coder's own padding).
TEST_F(RenderTest, LossyTypesAreWrittenWhereLibsndfileWritesThem) {
  struct Case {
    const char* name;
    int major;
  };
  for (const Case& c :
       {Case{"out.ogg", SF_FORMAT_OGG}, Case{"out.opus", SF_FORMAT_OGG}, Case{"out.mp3", SF_FORMAT_MPEG}}) {
    SCOPED_TRACE(c.name);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = AudioFormatFor(c.name);
    const CommandResult result = Run({"render", "text.txt", "-o", c.name});
    if (sf_format_check(&info) == 0) {
      EXPECT_EQ(result.status, 2);
      EXPECT_NE(result.err.find("does not write"), std::string::npos) << result.err;
      continue;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    const Sound sound = ReadSound(Path(c.name));
    EXPECT_EQ(sound.format & SF_FORMAT_TYPEMASK, c.major);
    EXPECT_EQ(sound.rate, 48000);
    const double seconds = static_cast<double>(sound.samples.size()) / 48000;
    const Settings defaults;
    const double expected =
        static_cast<double>(ExpectedElements(defaults, kRenderLeadInSeconds).back().start) / kRate;
    EXPECT_NEAR(seconds, expected, 0.1);
  }
}

TEST_F(RenderTest, StandardInputAndDefaultValHereAreUsed) {
  // DEFAULT.VAL here keys at 30 wpm and 700 Hz, spacing 15, gap factor 1.5;
  // options left out come from it.
  ASSERT_EQ(RenderText("options.wav").status, 0);
  {
    std::ofstream settings(Path("DEFAULT.VAL"), std::ios::binary);
    settings << SettingsLine(TestSettings()) << "\r\n";
  }
  const CommandResult result = Run({"render", "--rate", std::to_string(kRate), "-o", "piped.wav"}, kText);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(ReadSound(Path("options.wav")).samples == ReadSound(Path("piped.wav")).samples);
}

// 20 wpm on each speed scale, as the help and the man page state them: the
// dit, and the gaps between elements, letters and words in dits, read where
// a listener hears each edge, and the dits one PARIS and its word gap take.
TEST_F(RenderTest, EachSpeedScaleKeysTheDitsAndGapsItStates) {
  struct Case {
    std::vector<std::string> scale;
    double dit_ms;
    double letter_gap_dits;
    double word_gap_dits;
    double paris_dits;
  };
  const std::vector<Case> cases = {
      {{}, 51.375, 4, 7, 54},
      {{"--paris"}, 60, 3, 7, 50},
  };
  constexpr int kHeardRate = 48000;
  std::ofstream(Path("paris.txt")) << "PARIS PARIS\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale.empty() ? "trainer" : c.scale.front());
    std::vector<std::string> args = {"render",    "-w", "20",       "--rate", std::to_string(kHeardRate),
                                     "paris.txt", "-o", "paris.wav"};
    args.insert(args.end(), c.scale.begin(), c.scale.end());
    const CommandResult result = Run(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<HeardSpan> spans =
        HalfLevelPoints(ReadSound(Path("paris.wav")).samples, kHeardRate, 800).spans;
    // P A R I S: 4 + 2 + 3 + 2 + 3 elements, twice.
    ASSERT_EQ(spans.size(), 28u);
    const double dit = c.dit_ms / 1000 * kHeardRate;
    auto dits = [dit](double samples) { return samples / dit; };
    EXPECT_NEAR(dits(spans[0].fall - spans[0].rise), 1, 0.002) << "a dit";
    EXPECT_NEAR(dits(spans[1].fall - spans[1].rise), 3, 0.002) << "a dah";
    EXPECT_NEAR(dits(spans[1].rise - spans[0].fall), 1, 0.002) << "between elements";
    EXPECT_NEAR(dits(spans[4].rise - spans[3].fall), c.letter_gap_dits, 0.002) << "between P and A";
    EXPECT_NEAR(dits(spans[14].rise - spans[13].fall), c.word_gap_dits, 0.002) << "between the words";
    EXPECT_NEAR(dits(spans[14].rise - spans[0].rise), c.paris_dits, 0.002) << "PARIS and its word gap";
  }
}

// A repeated option takes its last value, and -w and -f are --wpm and --hz.
TEST_F(RenderTest, ARepeatedOptionTakesItsLastValueAndShortOptionsTheirLongOnes) {
  ASSERT_EQ(Run({"render", "--wpm", "25", "--hz", "650", "text.txt", "-o", "long.wav"}).status, 0);
  const CommandResult result =
      Run({"render", "-w", "40", "--wpm", "12", "-w", "25", "-f", "650", "text.txt", "-o", "short.wav"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<float> long_form = ReadSound(Path("long.wav")).samples;
  ASSERT_FALSE(long_form.empty());
  EXPECT_TRUE(long_form == ReadSound(Path("short.wav")).samples);
}

// --volume sets the level of the square in dB below full scale; left out,
// the level is the trainer's. Even at the loudest the wave's ripple never
// reaches full scale.
TEST_F(RenderTest, VolumeScalesEverySampleByItsDecibels) {
  ASSERT_EQ(Run({"render", "--rate", "48000", "--hz", "200", "text.txt", "-o", "trainer.wav"}).status, 0);
  const std::vector<float> trainer = ReadSound(Path("trainer.wav")).samples;
  ASSERT_FALSE(trainer.empty());
  for (const double db : {2.0, 20.0}) {
    SCOPED_TRACE(db);
    const std::string volume = std::to_string(db);
    const CommandResult result =
        Run({"render", "--rate", "48000", "--hz", "200", "--volume", volume, "text.txt", "-o", "level.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<float> level = ReadSound(Path("level.wav")).samples;
    ASSERT_EQ(level.size(), trainer.size());
    const double gain = std::pow(10.0, -db / 20) / ToneSynth::kAmplitude;
    float peak = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < level.size(); ++i) {
      differing += std::fabs(level[i] - trainer[i] * gain) > (1 + gain) / 32768 ? 1 : 0;
      peak = std::max(peak, std::fabs(level[i]));
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_LT(peak, 32767.0f / 32768);
  }
}

// What the command line cannot take: status 2 and the usage hint; what
// fails on the way (a file, the device): status 1. Either way one line that
// names what was wrong, and no sound file, finished or not, left behind.
TEST_F(RenderTest, EachRefusalNamesItsCauseAndLeavesNoFile) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string names;
  };
  const std::vector<Case> cases = {
      {{"render", "text.txt"}, 2, "--output is required"},
      {{"render", "--wpm", "4", "text.txt", "-o", "x.wav"}, 2, "--wpm: 4 is not from 5 to 99"},
      {{"render", "--wpm", "99.5", "text.txt", "-o", "x.wav"}, 2, "--wpm: 99.5 is not from 5 to 99"},
      {{"render", "--wpm", "fast", "text.txt", "-o", "x.wav"}, 2, "--wpm: 'fast' is no number"},
      {{"render", "--hz", "199", "text.txt", "-o", "x.wav"}, 2, "--hz: 199 is not from 200 to 1500"},
      {{"render", "--hz", "1501", "text.txt", "-o", "x.wav"}, 2, "--hz: 1501 is not from 200 to 1500"},
      {{"render", "--spacing", "0", "text.txt", "-o", "x.wav"}, 2, "--spacing: 0 is not from 1 to 100"},
      {{"render", "--spacing", "nan", "text.txt", "-o", "x.wav"}, 2, "--spacing: 'nan' is no number"},
      {{"render", "--gap-factor", "-1", "text.txt", "-o", "x.wav"},
       2,
       "--gap-factor: -1 is not from 0 to 100"},
      {{"render", "--rate", "7999", "text.txt", "-o", "x.wav"}, 2, "--rate: 7999 is not from 8000 to 192000"},
      {{"render", "--rate", "44100.5", "text.txt", "-o", "x.wav"}, 2, "--rate: '44100.5' is no whole number"},
      {{"render", "--tempo", "3", "text.txt", "-o", "x.wav"}, 2, "unknown option '--tempo'"},
      {{"render", "text.txt", "text.txt", "-o", "x.wav"}, 2, "unexpected argument 'text.txt'"},
      {{"render", "text.txt", "-o", "x.aiff"}, 2, "cannot write 'x.aiff': not a sound file type it writes"},
      {{"render", "text.txt", "-o", "wav"}, 2, "cannot write 'wav': not a sound file type it writes"},
      {{"render", "missing.txt", "-o", "x.wav"}, 1, "cannot read 'missing.txt': No such file or directory"},
      {{"render", "folder", "-o", "x.wav"}, 1, "cannot read 'folder': Is a directory"},
      {{"render", "text.txt", "-o", "none/x.wav"}, 1, "cannot write 'none/x.wav': No such file or directory"},
      {{"render", "text.txt", "-o", "taken.wav"}, 1, "cannot write 'taken.wav': Is a directory"},
      {{"render", "--rate", "44100", "text.txt", "-o", "x.opus"},
       2,
       "cannot write 'x.opus': this system's libsndfile does not write .opus files at 44100 Hz"},
      {{"render", "--volume", "1", "text.txt", "-o", "x.wav"}, 2, "--volume: 1 is not from 2 to 60"},
  };
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("taken.wav").c_str(), 0755), 0);
  const std::vector<std::string> before = NamesIn(folder_.path());
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) {
      line += " " + arg;
    }
    SCOPED_TRACE("tonelark" + line);
    const CommandResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    const std::string first = result.err.substr(0, result.err.find('\n') + 1);
    EXPECT_EQ(first.rfind("tonelark render: ", 0), 0u) << result.err;
    EXPECT_NE(first.find(c.names), std::string::npos) << result.err;
    const std::string rest = result.err.substr(first.size());
    EXPECT_EQ(rest, c.status == 2 ? "Run 'tonelark render --help' for usage.\n" : "");
    EXPECT_EQ(NamesIn(folder_.path()), before);
  }
}

// DEFAULT.VAL here that cannot be read as settings, or whose values the
// tone service would refuse.
TEST_F(RenderTest, ADefaultValThatCannotBeUsedIsNamed) {
  struct Case {
    const char* file;
    std::string message;
  };
  for (const Case& c :
       {Case{"800,20\r\n", "tonelark render: DEFAULT.VAL: Input past end of file\n"},
        Case{"20,20,1,10,400,1200,10,30,\"Off\",0\r\n",
             "tonelark render: DEFAULT.VAL: item 1 (toneHz) cannot be keyed: \"20\" (it must "
             "be a pitch of 37 to "
             "32767 Hz, or 0 for silence)\n"},
        Case{"800,20,1,-10,400,1200,10,30,\"Off\",0\r\n",
             "tonelark render: DEFAULT.VAL: item 4 (spacing) cannot be keyed: \"-10\" (it "
             "must be a spacing of 0 or more that keeps the character gap under 65536 "
             "ticks)\n"},
        // Keyable, but outside what the options take.
        Case{"800,300,1,10,400,1200,10,30,\"Off\",0\r\n",
             "tonelark render: DEFAULT.VAL: item 2 (speedWpm) is 300, not from 5 to 99 as --wpm "
             "takes\n"},
        Case{"5000,20,1,10,400,1200,10,30,\"Off\",0\r\n",
             "tonelark render: DEFAULT.VAL: item 1 (toneHz) is 5000, not from 200 to 1500 as "
             "--hz takes\n"}}) {
    SCOPED_TRACE(c.file);
    std::ofstream(Path("DEFAULT.VAL"), std::ios::binary) << c.file;
    const CommandResult result = Run({"render", "text.txt", "-o", "x.wav"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"DEFAULT.VAL", "text.txt"}));
  }
}

// With every keying option given, DEFAULT.VAL here is not needed: neither a
// damaged one nor one out of range stops the render.
TEST_F(RenderTest, EveryKeyingOptionGivenNeedsNoDefaultVal) {
  for (const char* file : {"800,20\r\n", "800,300,1,10,400,1200,10,30,\"Off\",0\r\n"}) {
    SCOPED_TRACE(file);
    std::ofstream(Path("DEFAULT.VAL"), std::ios::binary) << file;
    const CommandResult result = RenderText("all.wav");
    EXPECT_EQ(result.status, 0) << result.err;
  }
  std::ofstream(Path("DEFAULT.VAL"), std::ios::binary) << "800,20\r\n";
  const CommandResult one_left =
      Run({"render", "--wpm", "30", "--hz", "700", "--spacing", "15", "text.txt", "-o", "some.wav"});
  EXPECT_EQ(one_left.status, 1) << "the gap factor comes from the file";
}

// Ctrl-C in the middle of a long render: ended by the signal, as the shell
// expects, with the half-written file gone.
TEST_F(RenderTest, CtrlCLeavesNoFile) {
  std::ofstream long_text(Path("long.txt"), std::ios::binary);
  for (int line = 0; line < 5000; ++line) {
    long_text << "PARIS PARIS PARIS\n";
  }
  long_text.close();
  CommandRun run{folder_.path(), {"render", "--rate", "8000", "long.txt", "-o", "long.wav"}, "", {}};
  run.interrupt_after_seconds = 0.2;
  const CommandResult result = RunTonelark(run);
  EXPECT_EQ(result.status, 130) << result.err;
  EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"long.txt", "text.txt"}));
}

}  // namespace
}  // namespace tonelark
