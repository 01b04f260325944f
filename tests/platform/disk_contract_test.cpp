// What every Disk promises, run over each one the program and its tests use:
// the real disk in a temporary folder, the simulated PC's disk (the fault
// injector over a real folder, with no fault asked for) and the in-memory
// disk of the fuzz targets. A fake that parts from the real disk here would
// let its tests pass on behaviour the program never meets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "harness/temp_folder.h"
#include "platform/pc.h"
#include "platform/posix/posix_disk.h"
#include "platform/sim/faulty_disk.h"
#include "platform/sim/memory_disk.h"

namespace tonelark {
namespace {

// Each backing struct offers a member named disk, and the typed fixture builds a new one for every
// test, so each test body runs once per kind of disk and sees it only through the Disk interface.
// The fixture's helpers write, read and list files and turn a raised error into its number.
// Members are declared in the order they depend on each other: the folder comes first, because the
// disk is built from its path and must be destroyed before it.
struct PosixBacking {
  TempFolder folder{"tonelark-disk"};
  PosixDisk disk{folder.path()};
};

// The injector is built over inner, so inner has to stay declared above it.
struct SimBacking {
  TempFolder folder{"tonelark-disk"};
  PosixDisk inner{folder.path()};
  FaultyDisk disk{inner};
};

struct MemoryBacking {
  MemoryDisk disk;
};

template <typename Backing>
class DiskContractTest : public ::testing::Test {
 protected:
  // Returns the base type, so a test cannot lean on something only one kind of disk has.
  Disk& disk() { return backing_.disk; }

  // Create empties an existing file, so a second Put replaces the bytes instead of adding to them.
  void Put(const std::string& name, const std::string& bytes) {
    std::unique_ptr<OutFile> out = disk().Create(name);
    out->Write(bytes);
    out->Close();
  }

  // The loop holds the byte in an int and stops only at a negative value, which keeps byte 0xff
  // apart from the end of the file.
  std::string Read(const std::string& name) {
    std::unique_ptr<InFile> in = disk().OpenRead(name);
    std::string bytes;
    for (int byte = in->Get(); byte >= 0; byte = in->Get()) {
      bytes += static_cast<char>(byte);
    }
    return bytes;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const DirEntry& entry : disk().List()) {
      names.push_back(entry.name);
    }
    return names;
  }

  // The error number a step raises, or 0 when it succeeds.
  template <typename Step>
  static int CodeOf(Step step) {
    // Only BasicError becomes a number. Any other exception passes through and fails the test.
    try {
      step();
      return 0;
    } catch (const BasicError& e) {
      return e.code();
    }
  }

 private:
  Backing backing_;
};

class BackingNames {
 public:
  // GoogleTest calls this for each type, so the test names show the kind of disk instead of an
  // index.
  template <typename T>
  static std::string GetName(int) {
    if (std::is_same_v<T, PosixBacking>) {
      return "Posix";
    }
    return std::is_same_v<T, SimBacking> ? "Sim" : "Memory";
  }
};

using Disks = ::testing::Types<PosixBacking, SimBacking, MemoryBacking>;
TYPED_TEST_SUITE(DiskContractTest, Disks, BackingNames);

TYPED_TEST(DiskContractTest, WhatIsWrittenIsReadBackByANameInAnyCase) {
  std::unique_ptr<OutFile> out = this->disk().Create("Notes.Txt");
  out->Write("one\r\n");
  // The length is given because the literal starts with a zero byte and would otherwise make an
  // empty string.
  out->Write(std::string("\0\xff", 2));
  EXPECT_EQ(this->Read("Notes.Txt"), std::string("one\r\n\0\xff", 7)) << "each write is there before close";
  out->Close();
  // A second close must do nothing, while a write after it must raise an error.
  out->Close();
  EXPECT_EQ(this->CodeOf([&] { out->Write("late"); }), kBadFileNameOrNumber);
  EXPECT_EQ(this->Read("NOTES.TXT"), std::string("one\r\n\0\xff", 7));

  std::unique_ptr<InFile> in = this->disk().OpenRead("notes.txt");
  EXPECT_EQ(in->Peek(), 'o');
  EXPECT_EQ(in->Get(), 'o');
  EXPECT_EQ(in->Peek(), 'n');
}

TYPED_TEST(DiskContractTest, CreateEmptiesAFileMatchingInAnyCaseAndKeepsItsName) {
  this->Put("Work.Txt", "old");
  this->Put("WORK.TXT", "new");
  EXPECT_EQ(this->Read("work.txt"), "new");
  // The second Put uses capitals, yet the file keeps the name it was first created with.
  EXPECT_EQ(this->Names(), (std::vector<std::string>{"Work.Txt"}));
}

TYPED_TEST(DiskContractTest, MissingAndBadNamesRaiseTheirNumbers) {
  EXPECT_EQ(this->CodeOf([&] { this->disk().OpenRead("missing.txt"); }), kFileNotFound);
  // An empty name has a number of its own, different from the one for a forbidden character.
  EXPECT_EQ(this->CodeOf([&] { this->disk().OpenRead(""); }), kBadFileNameOrNumber);
  EXPECT_EQ(this->CodeOf([&] { this->disk().Create(""); }), kBadFileNameOrNumber);
  for (const std::string name : {"a*b", "what?", "<x>", "a|b", "tab\there"}) {
    EXPECT_EQ(this->CodeOf([&] { this->disk().Create(name); }), kBadFileName) << name;
    EXPECT_EQ(this->CodeOf([&] { this->disk().OpenRead(name); }), kBadFileName) << name;
  }
  // A refused Create must not leave a file behind.
  EXPECT_EQ(this->Names(), std::vector<std::string>{});
}

TYPED_TEST(DiskContractTest, RenameNeverOverwritesAndMayChangeOnlyTheCase) {
  this->Put("work.txt", "work");
  this->Put("Taken.Txt", "mine");
  // The target differs from the existing file only in case and still counts as taken. Both files
  // must keep their contents.
  EXPECT_EQ(this->CodeOf([&] { this->disk().Rename("work.txt", "TAKEN.TXT"); }), kFileAlreadyExists);
  EXPECT_EQ(this->Read("taken.txt"), "mine");
  EXPECT_EQ(this->Read("work.txt"), "work");
  EXPECT_EQ(this->CodeOf([&] { this->disk().Rename("gone.txt", "fresh.txt"); }), kFileNotFound);

  this->disk().Rename("WORK.TXT", "Fresh.txt");
  EXPECT_EQ(this->Read("fresh.txt"), "work");
  // Here the name already in use is the file's own, so it must not be refused as taken.
  this->disk().Rename("fresh.txt", "FRESH.TXT");
  EXPECT_EQ(this->Names(), (std::vector<std::string>{"FRESH.TXT", "Taken.Txt"}));
}

TYPED_TEST(DiskContractTest, SaveAndUpdateReplaceTheFileMatchedInAnyCase) {
  this->Put("DEFAULT.VAL", "old");
  this->disk().Save("default.val", "new");
  EXPECT_EQ(this->Read("DEFAULT.VAL"), "new");
  // The merge function gets the current bytes and returns the new ones. It can dereference them
  // here because the file exists.
  this->disk().Update("Default.Val", [](const std::optional<std::string>& now) { return *now + "+1"; });
  EXPECT_EQ(this->Read("DEFAULT.VAL"), "new+1");
  // For a missing file the merge gets an empty optional, and its result becomes a new file.
  this->disk().Update("fresh.txt", [](const std::optional<std::string>& now) {
    return now ? std::string("there") : std::string("missing");
  });
  EXPECT_EQ(this->Read("fresh.txt"), "missing");
  EXPECT_EQ(this->Names(), (std::vector<std::string>{"DEFAULT.VAL", "fresh.txt"}));
  EXPECT_EQ(this->CodeOf([&] { this->disk().Save("bad|name", "x"); }), kBadFileName);
}

TYPED_TEST(DiskContractTest, ListSortsWithoutRegardToCaseAndLeavesOutHiddenNames) {
  for (const char* name : {"b.txt", "A.TXT", "c.Txt", ".hidden"}) {
    this->Put(name, "x");
  }
  // Creating .hidden raises no error; only the listing leaves it out.
  EXPECT_EQ(this->Names(), (std::vector<std::string>{"A.TXT", "b.txt", "c.Txt"}));
  EXPECT_FALSE(this->disk().CurrentPath().empty());
  EXPECT_GT(this->disk().FreeBytes(), 0u);
}

}  // namespace
}  // namespace tonelark
