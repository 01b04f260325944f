#include "cli/sound_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "cli/subcommand.h"
#include "platform/posix/file_replacement.h"

namespace tonelark {

namespace {

// Samples gathered before they go to a coder.
constexpr std::size_t kCoderFrames = 16384;
// Bytes gathered before one write to the file.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// A WAV's header: RIFF, a 28-byte chunk that holds the RF64 sizes when they
// are needed, fmt and the data chunk's head.
constexpr std::size_t kWavHeaderBytes = 12 + 36 + 24 + 8;
// The most data a RIFF header can state beside the rest of the file.
constexpr std::uint64_t kRiffDataLimit = 0xFFFFFFFFull - (kWavHeaderBytes - 8);

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// The folder of an output name and its last part.
std::pair<std::string, std::string> Split(const std::string& output) {
  const std::size_t slash = output.rfind('/');
  if (slash == std::string::npos) {
    return {".", output};
  }
  return {slash == 0 ? "/" : output.substr(0, slash), output.substr(slash + 1)};
}

std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// The file under libsndfile: a logical position and length over the
// replacement's descriptor, with one block of pending bytes.
struct SoundFileWriter::Sink {
  explicit Sink(ReplaceTarget target) : replacement(std::move(target)) { pending.reserve(kBlockBytes); }

  FileReplacement replacement;
  sf_count_t position = 0;
  sf_count_t length = 0;
  std::vector<char> pending;
  sf_count_t pending_at = 0;  // where the pending bytes go
  int failure = 0;            // the errno of the first failure
  std::size_t writes = 0;

  bool Flush() {
    std::size_t done = 0;
    while (failure == 0 && done < pending.size()) {
      const ssize_t put = ::pwrite(replacement.fd(), pending.data() + done, pending.size() - done,
                                   static_cast<off_t>(pending_at + static_cast<sf_count_t>(done)));
      ++writes;
      if (put < 0) {
        if (errno != EINTR) {
          failure = errno;
        }
        continue;
      }
      done += static_cast<std::size_t>(put);
    }
    pending.clear();
    return failure == 0;
  }

  sf_count_t Write(const void* bytes, sf_count_t count) {
    if (failure != 0) {
      return 0;
    }
    if (!pending.empty() && position != pending_at + static_cast<sf_count_t>(pending.size())) {
      Flush();
    }
    if (pending.empty()) {
      pending_at = position;
    }
    const char* from = static_cast<const char*>(bytes);
    pending.insert(pending.end(), from, from + count);
    position += count;
    length = std::max(length, position);
    if (pending.size() >= kBlockBytes) {
      Flush();
    }
    return failure == 0 ? count : 0;
  }

  sf_count_t Read(void* bytes, sf_count_t count) {
    if (!Flush()) {
      return 0;
    }
    const ssize_t got =
        ::pread(replacement.fd(), bytes, static_cast<std::size_t>(count), static_cast<off_t>(position));
    if (got < 0) {
      failure = errno;
      return 0;
    }
    position += got;
    return got;
  }

  sf_count_t Seek(sf_count_t offset, int whence) {
    const sf_count_t base = whence == SEEK_CUR ? position : whence == SEEK_END ? length : 0;
    position = std::max<sf_count_t>(0, base + offset);
    return position;
  }

  static Sink& Of(void* data) { return *static_cast<Sink*>(data); }
  static SF_VIRTUAL_IO Io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* data) { return Of(data).length; };
    io.seek = [](sf_count_t offset, int whence, void* data) { return Of(data).Seek(offset, whence); };
    io.read = [](void* bytes, sf_count_t count, void* data) { return Of(data).Read(bytes, count); };
    io.write = [](const void* bytes, sf_count_t count, void* data) { return Of(data).Write(bytes, count); };
    io.tell = [](void* data) { return Of(data).position; };
    return io;
  }
};

SoundFileWriter::SoundFileWriter(const std::string& output, const SF_INFO& format)
    : SoundFileWriter(output, format, kRiffDataLimit) {}

SoundFileWriter::SoundFileWriter(const std::string& output, const SF_INFO& format, std::uint64_t riff_limit)
    : output_(output), rate_(format.samplerate), riff_limit_(riff_limit) {
  const auto [folder, leaf] = Split(output);
  try {
    const int folder_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) {
      throw ReplaceFailure(errno, std::strerror(errno));
    }
    std::optional<ReplaceTarget> target;
    try {
      target.emplace(FollowLinks(folder_fd, leaf));
    } catch (...) {
      ::close(folder_fd);
      throw;
    }
    ::close(folder_fd);
    sink_ = std::make_unique<Sink>(std::move(*target));
  } catch (const ReplaceFailure& e) {
    Fail(e.what());
  }
  if ((format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
    const std::string room(kWavHeaderBytes, '\0');  // the header, once the sizes are known
    sink_->Write(room.data(), static_cast<sf_count_t>(room.size()));
    return;
  }
  SF_INFO info = format;
  SF_VIRTUAL_IO io = Sink::Io();
  file_ = sf_open_virtual(&io, SFM_WRITE, &info, sink_.get());
  if (file_ == nullptr) {
    if (sink_->failure != 0) {
      Fail(std::strerror(sink_->failure));
    }
    Fail(Extension(output) + " files are not written at " + std::to_string(format.samplerate) + " Hz here");
  }
}

SoundFileWriter::~SoundFileWriter() {
  if (file_ != nullptr) {
    sf_close(file_);
  }
}

void SoundFileWriter::Write(const float* samples, std::size_t count) {
  if (count == 0) {
    return;
  }
  if (file_ == nullptr) {
    WriteWav(samples, count);
    return;
  }
  // The coders work best on long runs of samples: the render's short
  // chunks are gathered first.
  samples_.insert(samples_.end(), samples, samples + count);
  if (samples_.size() >= kCoderFrames) {
    CodeGathered();
  }
}

void SoundFileWriter::CodeGathered() {
  const sf_count_t frames = static_cast<sf_count_t>(samples_.size());
  const bool coded = frames == 0 || sf_writef_float(file_, samples_.data(), frames) == frames;
  samples_.clear();
  if (!coded || sink_->failure != 0) {
    Fail(sink_->failure != 0 ? std::strerror(sink_->failure) : "the samples could not be coded");
  }
}

void SoundFileWriter::WriteWav(const float* samples, std::size_t count) {
  // As libsndfile turns a float into 16 bits, clipped: the WAV holds the
  // samples a FLAC of the same render holds.
  char bytes[2 * 4096];
  while (count > 0) {
    const std::size_t n = std::min<std::size_t>(count, sizeof bytes / 2);
    for (std::size_t i = 0; i < n; ++i) {
      const long value = std::clamp(std::lrintf(samples[i] * 32767.0f), -32768L, 32767L);
      const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
      bytes[2 * i] = static_cast<char>(word & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(word >> 8);
    }
    if (sink_->Write(bytes, static_cast<sf_count_t>(2 * n)) == 0) {
      Fail(std::strerror(sink_->failure));
    }
    frames_ += n;
    samples += n;
    count -= n;
  }
}

void SoundFileWriter::FinishWav() {
  const std::uint64_t data_bytes = 2 * frames_;
  const bool rf64 = data_bytes > riff_limit_;
  const std::uint64_t riff_bytes = kWavHeaderBytes - 8 + data_bytes;
  std::string header;
  const auto tag = [&](const char* four) { header.append(four, 4); };
  const auto u32 = [&](std::uint64_t v) {
    for (int i = 0; i < 4; ++i) {
      header += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
  };
  const auto u64 = [&](std::uint64_t v) {
    u32(v & 0xFFFFFFFFu);
    u32(v >> 32);
  };
  const auto u16 = [&](unsigned v) {
    header += static_cast<char>(v & 0xFF);
    header += static_cast<char>((v >> 8) & 0xFF);
  };
  tag(rf64 ? "RF64" : "RIFF");
  u32(rf64 ? 0xFFFFFFFFu : riff_bytes);
  tag("WAVE");
  // The sizes of an RF64 file; in a plain WAV, a chunk players skip.
  tag(rf64 ? "ds64" : "JUNK");
  u32(28);
  u64(rf64 ? riff_bytes : 0);
  u64(rf64 ? data_bytes : 0);
  u64(rf64 ? frames_ : 0);
  u32(0);  // no table of other chunks' sizes
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // one channel
  u32(static_cast<std::uint64_t>(rate_));
  u32(static_cast<std::uint64_t>(rate_) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(rf64 ? 0xFFFFFFFFu : data_bytes);
  sink_->Seek(0, SEEK_SET);
  sink_->Write(header.data(), static_cast<sf_count_t>(header.size()));
}

void SoundFileWriter::Commit() {
  if (file_ == nullptr) {
    FinishWav();
  } else {
    CodeGathered();
    SNDFILE* file = file_;
    file_ = nullptr;
    // The coder's last bytes and the header's sizes are written at the close.
    if (sf_close(file) != 0 && sink_->failure == 0) {
      Fail("the file could not be completed");
    }
  }
  if (!sink_->Flush()) {
    Fail(std::strerror(sink_->failure));
  }
  try {
    sink_->replacement.Commit(static_cast<std::uint64_t>(sink_->length));
  } catch (const ReplaceFailure& e) {
    Fail(e.what());
  }
}

std::size_t SoundFileWriter::system_writes() const { return sink_->writes; }

void SoundFileWriter::Fail(const std::string& why) const {
  throw CommandFailure("cannot write " + Quoted(output_) + ": " + why);
}

}  // namespace tonelark
