// A Disk held in memory, for the fuzz targets: files served from strings, so
// that each input runs in microseconds and touches no real folder. Names
// match without regard to case and a rename never overwrites, as on the PC.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
    if (name.empty()) {
      throw BasicError(kBadFileNameOrNumber);
    }
    const auto found = files_.find(Key(name));
    if (found == files_.end()) {
      throw BasicError(kFileNotFound, name);
    }
    return std::make_unique<In>(found->second.bytes);
  }

  std::unique_ptr<OutFile> Create(const std::string& name) override {
    if (name.empty()) {
      throw BasicError(kBadFileNameOrNumber);
    }
    File& file = files_[Key(name)];
    file = {name, ""};
    return std::make_unique<Out>(file.bytes);
  }

  void Rename(const std::string& from, const std::string& to) override {
    if (files_.count(Key(to)) != 0) {
      throw BasicError(kFileAlreadyExists, to);
    }
    Replace(from, to);
  }

  void Replace(const std::string& from, const std::string& to) override {
    const auto found = files_.find(Key(from));
    if (found == files_.end()) {
      throw BasicError(kFileNotFound, from);
    }
    File moved{to, std::move(found->second.bytes)};
    files_.erase(found);
    files_[Key(to)] = std::move(moved);
  }

  std::vector<DirEntry> List() override {
    std::vector<DirEntry> entries;
    for (const auto& [key, file] : files_) {
      entries.push_back({file.name, false});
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
    explicit Out(std::string& bytes) : bytes_(bytes) {}
    void Write(std::string_view bytes) override { bytes_ += bytes; }
    void Close() override {}

   private:
    std::string& bytes_;
  };

  static std::string Key(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return name;
  }

  std::map<std::string, File> files_;
};

}  // namespace tonelark
