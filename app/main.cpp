// Tonelark's entry: builds the real PC (the terminal, the sound device or a
// silent stand-in, the current folder as the disk), registers the modes of
// the main menu, runs start-up and the menu, and restores the terminal on
// every way out before printing what ended the program, if anything did.
// A stop signal ends the program by that same signal once the terminal is
// restored, so that a shell or script running it sees it was stopped. Given
// arguments, it runs the command line instead (cli/).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/modes.h"
#include "cli/command_line.h"
#include "cli/sound_choice.h"
#include "cli/stop_signals.h"
#include "platform/posix/posix_disk.h"
#include "platform/terminal/terminal.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/settings_file.h"
#include "shell/startup.h"

namespace tonelark {
namespace {

// What to tell the learner about an error that ended the program.
std::string UntrappedMessage(const BasicError& error, Disk& disk) {
  std::string message = error.what();
  if (!error.detail().empty()) {
    message += "\n" + error.detail() + " is read from the current folder, " + disk.CurrentPath() + ".";
  }
  return message;
}

int Run() {
  if (const std::string problem = SoundSettingProblem(); !problem.empty()) {
    std::fprintf(stderr, "tonelark: %s\n", problem.c_str());
    return 2;  // as for a bad option
  }
  Screen screen;
  std::string why_not;
  std::unique_ptr<Terminal> terminal = Terminal::Open(screen, &why_not);
  if (!terminal) {
    std::fprintf(stderr, "tonelark: %s\n", why_not.c_str());
    return 1;
  }
  std::string sound_notice;
  std::unique_ptr<Speaker> speaker = OpenSpeakerOrSilence(terminal->clock(), sound_notice);
  PosixDisk disk(".");
  Pc pc{screen, terminal->keys(), *speaker, speaker->clock(), disk};
  Program program(pc);
  program.soundNotice = sound_notice;
  RegisterModes(program);

  int status = 0;
  int stop_signal = 0;
  std::string message;
  try {
    StartUp(program);
    MainMenu(program);
  } catch (const BasicError& e) {
    message = UntrappedMessage(e, disk);
    status = 1;
  } catch (const SettingsFileError& e) {
    message = e.what();
    status = 1;
  } catch (const FatalError& e) {
    message = e.what();
    status = 1;
  } catch (const ProgramStop& e) {
    stop_signal = e.signal_number();
    status = 128 + stop_signal;
  } catch (const InputEnded&) {
    message = "The terminal closed.";
    status = 1;
  }
  speaker.reset();  // lets the last tone finish
  terminal.reset();
  if (!message.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
  if (stop_signal != 0) {
    DieBy(stop_signal);
  }
  return status;
}

}  // namespace
}  // namespace tonelark

// With arguments, the command line; without, the trainer.
int main(int argc, char** argv) {
  if (argc > 1) {
    return tonelark::RunCommandLine(argc, argv);
  }
  return tonelark::Run();
}
