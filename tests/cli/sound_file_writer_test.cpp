// The WAV the render writes itself: a plain WAV while its sizes fit a RIFF
// header, RF64 past that, each read back whole by libsndfile.
#include "cli/sound_file_writer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness/temp_folder.h"

namespace tonelark {
namespace {

// The result is n bytes long even when the file is shorter or cannot be opened; the part not read
// stays zero, so a comparison with a header tag fails.
std::string FirstBytes(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  return bytes;
}

TEST(SoundFileWriterTest, AWavPastWhatRiffCanStateBecomesRf64) {
  TempFolder folder("tonelark-wav");
  std::vector<float> samples(3000);
  // A square wave: 20 samples at 0.5, then 20 at -0.5, so lost, repeated or shifted samples show
  // up at the edges.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = (i / 20) % 2 == 0 ? 0.5f : -0.5f;
  }
  struct Case {
    const char* name;
    std::uint64_t riff_limit;
    const char* head;
    int type;
  };
  // 3000 mono samples of 2 bytes are 6000 bytes of sound. A limit of 6000 just holds them; 5999 is
  // one byte short and turns the same samples into RF64.
  for (const Case& c :
       {Case{"plain.wav", 6000, "RIFF", SF_FORMAT_WAV}, Case{"big.wav", 5999, "RF64", SF_FORMAT_RF64}}) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.path() + "/" + c.name;
    SF_INFO format{};
    format.samplerate = 8000;
    format.channels = 1;
    // Both cases ask for plain WAV; the change to RF64 is the writer's own choice.
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    {
      SoundFileWriter writer(path, format, c.riff_limit);
      writer.Write(samples.data(), 1000);
      writer.Write(samples.data() + 1000, 2000);
      writer.Commit();
      EXPECT_EQ(writer.system_writes(), 2u) << "the samples in one block, then the header";
    }
    EXPECT_EQ(FirstBytes(path, 4), c.head);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, c.type | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.samplerate, 8000);
    ASSERT_EQ(info.frames, 3000);
    std::vector<float> back(3000);
    sf_readf_float(file, back.data(), 3000);
    sf_close(file);
    for (std::size_t i = 0; i < back.size(); ++i) {
      // Storing 16-bit samples rounds them, so each may be off by about one step.
      ASSERT_NEAR(back[i], samples[i], 1.0 / 32767) << i;
    }
  }
  EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"big.wav", "plain.wav"}));
}

}  // namespace
}  // namespace tonelark
