// The hand keys outside the terminal: a serial port's status lines (fed by
// a scripted line reader, since no pseudo-terminal has modem lines) and
// kernel input events (records written through a FIFO).
#include "platform/posix/key_inputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "harness/steady_clock.h"
#include "harness/temp_folder.h"

namespace tonelark {
namespace {

// Status lines as a test scripts them: each state handed in is one change;
// nothing is the device going.
class ScriptedLines final : public StatusLineReader {
 public:
  struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::optional<StatusLines>> script;
  };
  explicit ScriptedLines(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  StatusLines Current() override { return {}; }
  std::optional<StatusLines> WaitForChange(std::string* why) override {
    std::unique_lock<std::mutex> hold(shared_->lock);
    shared_->changed.wait(hold, [this] { return !shared_->script.empty(); });
    const std::optional<StatusLines> next = shared_->script.front();
    shared_->script.pop_front();
    if (!next) {
      *why = "unplugged";
    }
    return next;
  }

 private:
  std::shared_ptr<Shared> shared_;
};

// The edges a source gives within a second, up to `count` of them.
std::vector<std::string> EdgesOf(KeyEdgeSource& source, std::size_t count) {
  std::vector<std::string> names;
  while (names.size() < count) {
    pollfd ready{source.fd(), POLLIN, 0};
    if (poll(&ready, 1, 1000) <= 0) {
      break;
    }
    for (const KeyEdge& edge : source.Take()) {
      names.push_back((edge.down ? "+" : "-") + edge.key);
    }
  }
  return names;
}

TEST(SerialKeyTest, StatusLineChangesBecomeEdgesAndALostDeviceIsNamed) {
  SteadyClock clock;
  auto shared = std::make_shared<ScriptedLines::Shared>();
  std::unique_ptr<KeyEdgeSource> source =
      WatchStatusLines(std::make_unique<ScriptedLines>(shared), "/dev/ttyUSB0", clock);
  const double before = clock.Now();
  {
    std::lock_guard<std::mutex> hold(shared->lock);
    for (const StatusLines lines :
         {StatusLines{true, false}, StatusLines{true, true}, StatusLines{false, true},
          StatusLines{false, false}, StatusLines{false, false}}) {
      shared->script.emplace_back(lines);
    }
  }
  shared->changed.notify_all();
  const std::vector<std::string> expected{"+cts", "+dsr", "-cts", "-dsr"};
  EXPECT_EQ(EdgesOf(*source, 4), expected);
  {
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->script.emplace_back(std::nullopt);
  }
  shared->changed.notify_all();
  // The source may still be readable for what came before the loss (a wake
  // that carried no edge), so read until the loss is told, within a second.
  bool told = false;
  for (int tries = 0; tries < 100 && !told; ++tries) {
    pollfd ready{source->fd(), POLLIN, 0};
    if (poll(&ready, 1, 1000) != 1) {
      break;
    }
    try {
      EXPECT_TRUE(source->Take().empty());
    } catch (const KeySourceLost& lost) {
      EXPECT_STREQ(lost.what(), "/dev/ttyUSB0: unplugged");
      told = true;
    }
  }
  EXPECT_TRUE(told) << "the loss was not reported";
  EXPECT_GE(clock.Now(), before);
}

TEST(InputEventKeyTest, KeyRecordsThroughAFifoBecomeEdges) {
  SteadyClock clock;
  TempFolder folder("tonelark-evdev");
  const std::string path = folder.path() + "/event0";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string why;
  std::unique_ptr<InputDevice> device = OpenInputDevice(path, &why);
  ASSERT_TRUE(device) << why;
  std::unique_ptr<KeyEdgeSource> source = WatchInputEvents(std::move(device), clock);
  const int writer = open(path.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const auto record = [](int type, int code, int value) {
    input_event event{};
    event.type = static_cast<std::uint16_t>(type);
    event.code = static_cast<std::uint16_t>(code);
    event.value = value;
    return event;
  };
  const input_event events[] = {
      record(EV_KEY, KEY_SPACE, 1),     record(EV_SYN, SYN_REPORT, 0), record(EV_KEY, KEY_SPACE, 2),
      record(EV_KEY, KEY_SPACE, 0),     record(EV_MSC, MSC_SCAN, 57),  record(EV_KEY, KEY_LEFTCTRL, 1),
      record(EV_KEY, KEY_RIGHTCTRL, 1), record(EV_KEY, KEY_A, 1),
  };
  const auto* bytes = reinterpret_cast<const char*>(events);
  // A record split over two writes is read whole.
  ASSERT_EQ(write(writer, bytes, sizeof events - 10), static_cast<ssize_t>(sizeof events - 10));
  const std::vector<std::string> first{"+space", "-space", "+left-ctrl", "+right-ctrl"};
  EXPECT_EQ(EdgesOf(*source, 4), first);
  ASSERT_EQ(write(writer, bytes + sizeof events - 10, 10), 10);
  EXPECT_EQ(EdgesOf(*source, 1), std::vector<std::string>{"+a"});
  close(writer);
  EXPECT_THROW(source->Take(), KeySourceLost);
}

TEST(InputEventKeyTest, NamesKeysAsTheTerminalDoes) {
  EXPECT_EQ(InputKeyName(KEY_SPACE), "space");
  EXPECT_EQ(InputKeyName(KEY_RIGHTCTRL), "right-ctrl");
  EXPECT_EQ(InputKeyName(KEY_Q), "q");
  EXPECT_EQ(InputKeyName(KEY_0), "0");
  EXPECT_EQ(InputKeyName(KEY_M), "m");
  EXPECT_EQ(InputKeyName(KEY_F12), "key-88");
}

}  // namespace
}  // namespace tonelark
