// `tonelark key` as a user at a shell meets it before the terminal is
// taken: bad values, and a key device that is not there or no serial port.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness/temp_folder.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

// Runs `tonelark key` with values or devices it must refuse, so each run ends by itself without a
// key or a terminal session. Bad option values give status 2, while a well-formed --input naming a
// device that cannot be used gives status 1. The devices are paths inside the temporary folder, so
// the outcome does not depend on the hardware of the machine.
class KeyCommandTest : public ::testing::Test {
 protected:
  CommandResult Run(std::vector<std::string> args) {
    // Puts the subcommand first, so the tables below list options alone. The vector is taken by
    // value and the caller's list stays as it was.
    args.insert(args.begin(), "key");
    return RunTonelark({folder_.path(), std::move(args), "", {{"XDG_DATA_HOME", folder_.path()}}});
  }
  TempFolder folder_{"tonelark-key-cli"};
};

TEST_F(KeyCommandTest, BadValuesAreOneLineWithStatusTwo) {
  const struct {
    std::vector<std::string> args;
    const char* names;
  } cases[] = {
      {{"--input", "usb"}, "--input: 'usb' is not terminal, serial:DEVICE or evdev:DEVICE"},
      {{"--input", "serial:"}, "--input"},
      {{"--keyer", "bug"}, "--keyer: 'bug' is not straight, iambic-a or iambic-b"},
      {{"--chars", "E!"}, "--chars: '!' is not a character"},
      {{"--words", "--calls"}, "--words and --calls cannot be given together"},
      {{"--groups", "0"}, "--groups"},
      {{"--wpm", "500"}, "--wpm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const CommandResult result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("tonelark key: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.names), std::string::npos) << result.err;
  }
}

TEST_F(KeyCommandTest, AKeyDeviceThatCannotBeUsedIsNamedWithStatusOne) {
  // An existing regular file gets past the "no such device" answer and must be refused for what it
  // is.
  const std::string plain_file = folder_.path() + "/not-a-port";
  std::ofstream(plain_file) << "x";
  // Never created, so both the serial and the evdev form must report it missing.
  const std::string missing = folder_.path() + "/ttyUSB9";
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {"serial:" + missing, "tonelark key: " + missing + ": no such device\n"},
      {"evdev:" + missing, "tonelark key: " + missing + ": no such device\n"},
      {"serial:" + plain_file, "tonelark key: " + plain_file + ": not a serial port\n"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Run({"--input", c.input});
    EXPECT_EQ(result.status, 1) << c.input;
    // Equality, not a search: the path appears without its "serial:" or "evdev:" prefix, and no
    // usage hint follows.
    EXPECT_EQ(result.err, c.message);
  }
}

}  // namespace
}  // namespace tonelark
