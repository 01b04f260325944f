// The writing side of `tonelark render`: a sound file of any type the
// program writes, put in the output's place only once it is complete (the
// file replacement of platform/posix), with every write, the coder's flush
// and the close checked. libsndfile writes through this unit's own I/O,
// which gathers its small writes into large blocks and keeps the reason of
// the first failure, so a full disk is reported in the system's words and
// never as the library's, and a failed render leaves nothing behind.
//
// A WAV (16-bit PCM) is written here, not by libsndfile: its header keeps
// room for the RF64 sizes, so a file that ends past what a RIFF header can
// state (4 GiB) becomes RF64 and never wraps its size; a shorter one stays
// a plain WAV.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tonelark {

class SoundFileWriter {
 public:
  // Opens the output's replacement and starts the file of `format` (one
  // channel). Raises CommandFailure ("cannot write 'OUT': REASON").
  SoundFileWriter(const std::string& output, const SF_INFO& format);
  // The same, with the most data bytes a WAV's RIFF header may state before
  // the file becomes RF64 (smaller than 4 GiB only to show the change).
  SoundFileWriter(const std::string& output, const SF_INFO& format, std::uint64_t riff_limit);
  // Abandons a file not committed: the output stays as it was.
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Raises CommandFailure when the samples cannot all be written.
  void Write(const float* samples, std::size_t count);
  // Ends the file and puts it in the output's place. Raises CommandFailure.
  void Commit();

  // What the file's bytes cost in write calls so far (for the benchmark).
  std::size_t system_writes() const;

  struct Sink;

 private:
  [[noreturn]] void Fail(const std::string& why) const;
  void WriteWav(const float* samples, std::size_t count);
  void CodeGathered();
  void FinishWav();

  std::string output_;
  std::unique_ptr<Sink> sink_;
  SNDFILE* file_ = nullptr;  // none for a WAV
  int rate_ = 0;
  std::uint64_t riff_limit_;
  std::uint64_t frames_ = 0;
  std::vector<float> samples_;  // waiting for the coder
};

}  // namespace tonelark
