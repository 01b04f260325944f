/*
 * Consults a shared record of planned faults, then hands the call to the wrapped disk. FailNext,
 * FailWritesAfter and SetFreeBytes only fill in that State; a check that throws does so before the
 * wrapped disk or file is touched. Because the disk and its files hold one State, a fault planned
 * after a file was opened still reaches that file.
 */
#include "platform/sim/faulty_disk.h"

#include <array>
#include <deque>
#include <optional>
#include <utility>

namespace tonelark {

namespace {
// kList must stay the last DiskOp, since its value sizes the array (6 + 1 = 7 queues); an op added
// after it would index past the end.
constexpr std::size_t kOpCount = static_cast<std::size_t>(DiskOp::kList) + 1;
}  // namespace

struct FaultyDisk::State {
  std::array<std::deque<int>, kOpCount> pending;  // by DiskOp
  int writes_left = -1;                           // -1: no limit
  int full_code = 0;
  std::optional<std::uint64_t> free_bytes;
  int open_files = 0;

  // Raises the next fault asked for `op`, if there is one.
  void Check(DiskOp op, const std::string& detail) {
    std::deque<int>& queue = pending[static_cast<std::size_t>(op)];
    if (!queue.empty()) {
      const int code = queue.front();
      // Used up before the throw, so a retry meets the next code or goes through: codes 61 and 70
      // queued for one op fail two calls, and the third passes.
      queue.pop_front();
      throw BasicError(code, detail);
    }
  }

  void CheckWrite(const std::string& detail) {
    Check(DiskOp::kWrite, detail);
    if (writes_left == 0) {
      throw BasicError(full_code, detail);
    }
    // Zero is not counted down, so a full disk stays full: with a limit of 2 the count goes 2, 1,
    // 0, and the third write and later ones fail.
    if (writes_left > 0) {
      --writes_left;
    }
  }
};

namespace {

using State = FaultyDisk::State;

class FaultyInFile : public InFile {
 public:
  FaultyInFile(std::unique_ptr<InFile> inner, std::shared_ptr<State> state)
      : inner_(std::move(inner)), state_(std::move(state)) {
    ++state_->open_files;
  }
  ~FaultyInFile() override { --state_->open_files; }
  FaultyInFile(const FaultyInFile&) = delete;
  FaultyInFile& operator=(const FaultyInFile&) = delete;

  int Peek() override { return inner_->Peek(); }
  int Get() override { return inner_->Get(); }

 private:
  std::unique_ptr<InFile> inner_;
  std::shared_ptr<State> state_;
};

class FaultyOutFile : public OutFile {
 public:
  FaultyOutFile(std::unique_ptr<OutFile> inner, std::shared_ptr<State> state, std::string name)
      : inner_(std::move(inner)), state_(std::move(state)), name_(std::move(name)) {
    ++state_->open_files;
  }
  ~FaultyOutFile() override {
    if (open_) {
      --state_->open_files;
    }
  }
  FaultyOutFile(const FaultyOutFile&) = delete;
  FaultyOutFile& operator=(const FaultyOutFile&) = delete;

  void Write(std::string_view bytes) override {
    state_->CheckWrite(name_);
    inner_->Write(bytes);
  }

  void Close() override {
    if (!open_) {
      return;
    }
    // Throws with open_ still true, so the file keeps counting as open and another Close gets past
    // the early return.
    state_->Check(DiskOp::kClose, name_);
    // Counted closed even when the wrapped close fails: the real one gives
    // up the file either way.
    open_ = false;
    --state_->open_files;
    inner_->Close();
  }

 private:
  std::unique_ptr<OutFile> inner_;
  std::shared_ptr<State> state_;
  std::string name_;
  bool open_ = true;
};

}  // namespace

FaultyDisk::FaultyDisk(Disk& inner) : inner_(inner), state_(std::make_shared<State>()) {}

void FaultyDisk::FailNext(DiskOp op, int code) {
  state_->pending[static_cast<std::size_t>(op)].push_back(code);
}

void FaultyDisk::FailWritesAfter(int n, int code) {
  // A negative n becomes 0, because -1 would lift the limit.
  state_->writes_left = n < 0 ? 0 : n;
  state_->full_code = code;
}

void FaultyDisk::ClearFaults() {
  for (std::deque<int>& queue : state_->pending) {
    queue.clear();
  }
  // The figure from SetFreeBytes stays.
  state_->writes_left = -1;
}

void FaultyDisk::SetFreeBytes(std::uint64_t bytes) { state_->free_bytes = bytes; }

int FaultyDisk::open_files() const { return state_->open_files; }

std::unique_ptr<InFile> FaultyDisk::OpenRead(const std::string& name) {
  state_->Check(DiskOp::kOpenRead, name);
  // The wrapped open runs first, so when it throws no file is counted.
  return std::make_unique<FaultyInFile>(inner_.OpenRead(name), state_);
}

std::unique_ptr<OutFile> FaultyDisk::Create(const std::string& name) {
  state_->Check(DiskOp::kCreate, name);
  return std::make_unique<FaultyOutFile>(inner_.Create(name), state_, name);
}

void FaultyDisk::Rename(const std::string& from, const std::string& to) {
  state_->Check(DiskOp::kRename, to);
  inner_.Rename(from, to);
}

void FaultyDisk::Save(const std::string& name, std::string_view bytes) {
  state_->Check(DiskOp::kSave, name);
  state_->CheckWrite(name);
  inner_.Save(name, bytes);
}

void FaultyDisk::Update(const std::string& name, const Merge& merge) {
  // Shares the kSave queue with Save, and merge is not called when a check throws.
  state_->Check(DiskOp::kSave, name);
  state_->CheckWrite(name);
  inner_.Update(name, merge);
}

std::vector<DirEntry> FaultyDisk::List() {
  state_->Check(DiskOp::kList, "");
  return inner_.List();
}

std::string FaultyDisk::CurrentPath() { return inner_.CurrentPath(); }

std::uint64_t FaultyDisk::FreeBytes() {
  return state_->free_bytes ? *state_->free_bytes : inner_.FreeBytes();
}

}  // namespace tonelark
