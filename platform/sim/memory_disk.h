// A Disk held in memory, for the fuzz targets: files served from strings, so
// that each input runs in microseconds and touches no real folder. One flat
// folder; otherwise it keeps the promises of the real disk (names in any
// case, a rename that never overwrites, the same error numbers), which the
// tests hold it to.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc.h"

namespace tonelark {

class MemoryDisk final : public Disk {
 public:
  void Put(const std::string& name, std::string bytes) { files_[Key(name)] = {name, std::move(bytes)}; }

  // The bytes of `name`, or "" when there is no such file.
  std::string Bytes(const std::string& name) const {
    const auto found = files_.find(Key(name));
    return found == files_.end() ? std::string() : found->second.bytes;
  }

  std::unique_ptr<InFile> OpenRead(const std::string& name) override {
    CheckName(name);
    const auto found = files_.find(Key(name));
    if (found == files_.end()) {
      throw BasicError(kFileNotFound, name);
    }
    return std::make_unique<In>(found->second.bytes);
  }

  // An existing file of the name in any case is emptied and keeps its name.
  std::unique_ptr<OutFile> Create(const std::string& name) override {
    CheckName(name);
    const auto [at, added] = files_.try_emplace(Key(name), File{name, ""});
    at->second.bytes.clear();
    return std::make_unique<Out>(at->second.bytes, name);
  }

  void Rename(const std::string& from, const std::string& to) override {
    CheckName(to);
    if (Key(to) != Key(from) && files_.count(Key(to)) != 0) {
      throw BasicError(kFileAlreadyExists, to);
    }
    const auto found = files_.find(Key(from));
    if (found == files_.end()) {
      throw BasicError(kFileNotFound, from);
    }
    File moved{to, std::move(found->second.bytes)};
    files_.erase(found);
    files_[Key(to)] = std::move(moved);
  }

  void Save(const std::string& name, std::string_view bytes) override {
    CheckName(name);
    const auto [at, added] = files_.try_emplace(Key(name), File{name, ""});
    at->second.bytes = std::string(bytes);
  }

  void Update(const std::string& name, const Merge& merge) override {
    CheckName(name);
    const auto found = files_.find(Key(name));
    Save(name, merge(found == files_.end() ? std::nullopt : std::optional<std::string>(found->second.bytes)));
  }

  std::vector<DirEntry> List() override {
    std::vector<DirEntry> entries;
    for (const auto& [key, file] : files_) {
      if (file.name.front() != '.') {
        entries.push_back({file.name, false});
      }
    }
    return entries;
  }

  std::string CurrentPath() override { return "/memory"; }
  std::uint64_t FreeBytes() override { return 1u << 30; }

 private:
  struct File {
    std::string name;
    std::string bytes;
  };

  // Reads from a file's bytes, which must outlive it (no file changes while
  // a fuzz input runs).
  class In final : public InFile {
   public:
    explicit In(std::string_view bytes) : bytes_(bytes) {}
    int Peek() override { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_]) : -1; }
    int Get() override {
      const int byte = Peek();
      at_ += byte >= 0 ? 1 : 0;
      return byte;
    }

   private:
    std::string_view bytes_;
    std::size_t at_ = 0;
  };

  class Out final : public OutFile {
   public:
    Out(std::string& bytes, std::string name) : bytes_(bytes), name_(std::move(name)) {}
    void Write(std::string_view bytes) override {
      if (closed_) {
        throw BasicError(kBadFileNameOrNumber, name_);
      }
      bytes_ += bytes;
    }
    void Close() override { closed_ = true; }

   private:
    std::string& bytes_;
    std::string name_;
    bool closed_ = false;
  };

  // The real disk's rules: no empty name, none of the characters the PC's
  // file names cannot hold.
  static void CheckName(const std::string& name) {
    if (name.empty()) {
      throw BasicError(kBadFileNameOrNumber);
    }
    for (char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f || std::string_view("*?<>|\"").find(c) != std::string_view::npos) {
        throw BasicError(kBadFileName, name);
      }
    }
  }

  static std::string Key(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return name;
  }

  std::map<std::string, File> files_;
};

}  // namespace tonelark
