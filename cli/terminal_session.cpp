#include "cli/terminal_session.h"

#include <cstdio>
#include <memory>

#include "cli/sound_choice.h"
#include "cli/subcommand.h"
#include "platform/posix/posix_disk.h"
#include "platform/terminal/terminal.h"

namespace tonelark {

int RunOnTerminal(const std::string& name, const Settings& settings,
                  const std::function<void(Program&, const std::string& soundNotice)>& session) {
  Screen screen;
  std::string why_not;
  std::unique_ptr<Terminal> terminal = Terminal::Open(screen, &why_not);
  if (!terminal) {
    throw CommandFailure(why_not);
  }
  std::string sound_notice;
  std::unique_ptr<Speaker> speaker = OpenSpeakerOrSilence(terminal->clock(), sound_notice);
  PosixDisk disk(".");
  Pc pc{screen, terminal->keys(), *speaker, terminal->clock(), disk};
  int status = kExitOk;
  std::string message;
  {
    Program program(pc);
    program.settings = settings;
    try {
      session(program, sound_notice);
    } catch (const ProgramStop& e) {
      status = 128 + e.signal_number();
    } catch (const InputEnded&) {
      message = "the terminal closed.";
      status = kExitFailure;
    } catch (const BasicError& e) {
      message = e.what();
      status = kExitFailure;
    }
  }
  speaker.reset();  // lets the last tone finish
  terminal.reset();
  if (!message.empty()) {
    std::fprintf(stderr, "tonelark %s: %s\n", name.c_str(), message.c_str());
  }
  return status;
}

}  // namespace tonelark
