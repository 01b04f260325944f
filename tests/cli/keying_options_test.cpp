#include "cli/keying_options.h"

#include <gtest/gtest.h>

#include "platform/posix/posix_disk.h"
#include "shell/files.h"
#include "shell/settings_file.h"

namespace tonelark {
namespace {

// Without a DEFAULT.VAL the command line keys with a new installation's
// values, which are those of the file the installation ships.
TEST(KeyingOptionsTest, InstallationSettingsAreThoseOfTheShippedFile) {
  PosixDisk disk(TONELARK_SOURCE_DIR "/data");
  FileTable files(disk);
  EXPECT_EQ(SettingsLine(InstallationSettings()), SettingsLine(LoadSettings(files)));
}

}  // namespace
}  // namespace tonelark
