/*
 * Builds a Pc from the screen, the terminal's keys, a speaker and the disk, and runs the caller's
 * session on a Program over it. The ways of ending that are caught here become a status, a message
 * or a signal number, which are acted on only after the sound and then the terminal are released.
 */
#include "cli/terminal_session.h"

#include <cstdio>
#include <memory>

#include "cli/sound_choice.h"
#include "cli/stop_signals.h"
#include "cli/subcommand.h"
#include "platform/posix/posix_disk.h"
#include "platform/terminal/terminal.h"

namespace tonelark {

int RunOnTerminal(const std::string& name, const Settings& settings, const Conditions& conditions,
                  const Keying& keying,
                  const std::function<void(Program&, const std::string& soundProblem)>& session) {
  Screen screen;
  std::string why_not;
  std::unique_ptr<Terminal> terminal = Terminal::Open(screen, &why_not);
  if (!terminal) {
    throw CommandFailure(why_not);
  }
  std::string sound_notice;
  std::unique_ptr<Speaker> speaker =
      OpenSpeakerOrSilence(terminal->clock(), sound_notice, {}, SoundOptions{.band = conditions.band});
  const std::unique_ptr<Speaker> fist = MakeFist(*speaker, conditions, keying);
  std::string sound_problem;
  if (!sound_notice.empty() && !SoundOffByChoice()) {
    sound_problem = sound_notice;
    if (sound_problem.back() == '.') {
      sound_problem.pop_back();
    }
  }
  PosixDisk disk(".");
  // Without a fist the program sounds the speaker directly; in both cases the clock is the
  // speaker's.
  Pc pc{screen, terminal->keys(), fist ? *fist : *speaker, speaker->clock(), disk};
  int status = kExitOk;
  int stop_signal = 0;
  std::string message;
  {
    // The block destroys the program before the speaker and terminal it refers to through pc are
    // released below.
    Program program(pc);
    program.settings = settings;
    try {
      session(program, sound_problem);
    } catch (const ProgramStop& e) {
      stop_signal = e.signal_number();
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
  if (stop_signal != 0) {
    DieBy(stop_signal);  // as the shell expects of a program stopped
    // Reached only if DieBy returns; SIGINT, number 2, then gives 130.
    status = 128 + stop_signal;
  }
  return status;
}

}  // namespace tonelark
