/*
 * Forks a child whose standard streams are tied to files in a temporary folder, or to what
 * stdout_to asks for, and executes the binary there. Input is written before the fork and output
 * read after waitpid, so neither side sees a half-written file. The pairs from NoSoundAnywhere are
 * meant for CommandRun::env.
 */
#include "tests/support/command_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "harness/temp_folder.h"

namespace tonelark {

namespace {

// A file that was never created reads as empty, as out does for kFull and kClosed.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs only in the forked child, so failure leaves through _exit, which does not flush stdio
// buffers copied from the parent.
void Redirect(const std::string& path, int flags, int to) {
  const int fd = open(path.c_str(), flags, 0644);
  if (fd < 0 || dup2(fd, to) < 0) {
    _exit(126);
  }
  close(fd);
}

}  // namespace

CommandResult RunTonelark(const CommandRun& run) {
  TempFolder streams("tonelark-streams");
  const std::string in = streams.path() + "/in";
  const std::string out = streams.path() + "/out";
  const std::string err = streams.path() + "/err";
  std::ofstream(in, std::ios::binary) << run.input;

  std::vector<std::string> words{TONELARK_BINARY};
  words.insert(words.end(), run.args.begin(), run.args.end());
  // These pointers reach into the strings of words, which must not change before execv.
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    Redirect(in, O_RDONLY, 0);
    switch (run.stdout_to) {
      case StdoutTo::kCaptured:
        Redirect(out, O_WRONLY | O_CREAT | O_TRUNC, 1);
        break;
      case StdoutTo::kFull:
        Redirect("/dev/full", O_WRONLY, 1);
        break;
      case StdoutTo::kClosed:
        close(1);
        break;
    }
    // After kClosed, open takes the free descriptor 1 here; Redirect copies it to 2 and closes it,
    // so standard output stays closed.
    Redirect(err, O_WRONLY | O_CREAT | O_TRUNC, 2);
    // Set before run.env, so an entry there can replace it.
    setenv("TONELARK_SOUND", "off", 1);
    for (const auto& [name, value] : run.env) {
      setenv(name.c_str(), value.c_str(), 1);
    }
    if (chdir(run.folder.c_str()) != 0) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (run.interrupt_after_seconds > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(run.interrupt_after_seconds));
    // The child is not yet waited for, so its pid still belongs to it even if it has already
    // ended.
    kill(child, SIGINT);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error("waitpid failed");
    }
  }
  CommandResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

std::vector<std::pair<std::string, std::string>> NoSoundAnywhere(const std::string& folder) {
  std::ofstream(folder + "/alsa.conf")
      << "pcm.!default { type hw card 97 }\nctl.!default { type hw card 97 }\n";
  std::ofstream(folder + "/pulse-client.conf") << "autospawn = no\n";
  return {{"TONELARK_SOUND", ""},
          {"ALSA_CONFIG_PATH", folder + "/alsa.conf"},
          {"PULSE_SERVER", "unix:" + folder + "/no-server"},
          {"PULSE_CLIENTCONFIG", folder + "/pulse-client.conf"},
          {"JACK_NO_START_SERVER", "1"},
          {"JACK_DEFAULT_SERVER", "tonelark-none"}};
}

}  // namespace tonelark
