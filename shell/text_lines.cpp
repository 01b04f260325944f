#include "shell/text_lines.h"

#include <string_view>
#include <utility>

namespace tonelark {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An input whose first bytes were read to look for a byte-order mark: they
// are handed out again before the rest.
class ReplayedStart final : public InFile {
 public:
  ReplayedStart(std::string start, std::unique_ptr<InFile> rest)
      : start_(std::move(start)), rest_(std::move(rest)) {}
  int Peek() override {
    return at_ < start_.size() ? static_cast<unsigned char>(start_[at_]) : rest_->Peek();
  }
  int Get() override {
    return at_ < start_.size() ? static_cast<unsigned char>(start_[at_++]) : rest_->Get();
  }

 private:
  std::string start_;
  std::size_t at_ = 0;
  std::unique_ptr<InFile> rest_;
};

}  // namespace

std::unique_ptr<InFile> WithoutByteOrderMark(std::unique_ptr<InFile> in) {
  std::string start;
  while (start.size() < kByteOrderMark.size() &&
         in->Peek() == static_cast<unsigned char>(kByteOrderMark[start.size()])) {
    start += static_cast<char>(in->Get());
  }
  if (start == kByteOrderMark) {
    return in;
  }
  return start.empty() ? std::move(in) : std::make_unique<ReplayedStart>(std::move(start), std::move(in));
}

void SkipLineEnd(InFile& in) {
  if (in.Peek() == '\r') {
    in.Get();
  }
  if (in.Peek() == '\n') {
    in.Get();
  }
}

bool ReadLine(InFile& in, std::string& line) {
  line.clear();
  if (in.Peek() < 0) {
    return false;
  }
  while (in.Peek() >= 0 && !IsLineEnd(in.Peek())) {
    if (line.size() == kLongestLine) {
      return true;  // the rest of the line comes with the next read
    }
    line += static_cast<char>(in.Get());
  }
  SkipLineEnd(in);
  return true;
}

}  // namespace tonelark
