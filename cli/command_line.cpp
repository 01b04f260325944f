#include "cli/command_line.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/copy_command.h"
#include "cli/drill_commands.h"
#include "cli/render.h"
#include "cli/send.h"
#include "cli/standard_output.h"
#include "cli/subcommand.h"
#include "cli/version.h"

namespace tonelark {

namespace {

constexpr char kProgramName[] = "tonelark";
constexpr char kDescription[] =
    "Tonelark, a Morse-code trainer. Without arguments it starts the trainer in this terminal.";

// Every subcommand, in the order the usage lists them. Another one is a
// function returning its Subcommand (see cli/subcommand.h), listed here.
std::vector<Subcommand> Subcommands() {
  return {RenderSubcommand(), SendSubcommand(), CopySubcommand(),
          CallsSubcommand(),  IcrSubcommand(),  StatsSubcommand()};
}

// The first line of a message, so every error is one line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The command the user was giving when parsing stopped: "tonelark" or
// "tonelark render".
std::string CommandName(const CLI::App& app) {
  std::string name = kProgramName;
  for (const CLI::App* command : app.get_subcommands()) {
    name += " " + command->get_name();
  }
  return name;
}

// "unknown option '--x'" or "unexpected argument 'x'" for the first word
// left over, instead of the parser's list of them.
std::string ExtrasMessage(const CLI::App& app, const CLI::ExtrasError& e) {
  const CLI::App* last = &app;
  for (const CLI::App* command : app.get_subcommands()) {
    last = command;
  }
  const std::vector<std::string> extras = last->remaining();
  if (extras.empty()) {
    return e.what();
  }
  const std::string& word = extras.front();
  return (word.size() > 1 && word.front() == '-' ? "unknown option '" : "unexpected argument '") + word + "'";
}

// The status to end with once `command` has printed what it had to: a
// failure instead of success when that did not reach standard output.
int Finished(const std::string& command, int status) {
  if (const std::optional<std::string> failure = FlushStdout()) {
    std::fprintf(stderr, "%s: %s\n", command.c_str(), failure->c_str());
    return status == kExitOk ? kExitFailure : status;
  }
  return status;
}

int Usage(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for usage.\n", command.c_str(), FirstLine(message).c_str(),
               command.c_str());
  return kExitUsage;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  HoldClosedStandardStreams();
  CLI::App app(kDescription, kProgramName);
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("-V,--version", VersionLine(), "print the version and the build and exit");
  app.require_subcommand(0, 1);
  std::vector<std::pair<CLI::App*, SubcommandRun>> runs;
  for (const Subcommand& subcommand : Subcommands()) {
    CLI::App* command = app.add_subcommand(subcommand.name, subcommand.summary);
    command->set_help_flag("-h,--help", "print this help and exit");
    runs.emplace_back(command, subcommand.attach(*command));
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return Finished(CommandName(app), app.exit(e, std::cout, std::cerr));
  } catch (const CLI::CallForAllHelp& e) {
    return Finished(CommandName(app), app.exit(e, std::cout, std::cerr));
  } catch (const CLI::CallForVersion& e) {
    return Finished(CommandName(app), app.exit(e, std::cout, std::cerr));
  } catch (const CLI::ExtrasError& e) {
    return Usage(CommandName(app), ExtrasMessage(app, e));
  } catch (const CLI::ParseError& e) {
    return Usage(CommandName(app), e.what());
  }

  for (const auto& [command, run] : runs) {
    if (command->parsed()) {
      const std::string name = std::string(kProgramName) + " " + command->get_name();
      try {
        return Finished(name, run());
      } catch (const UsageError& e) {
        return Usage(name, e.what());
      } catch (const CommandFailure& e) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), FirstLine(e.what()).c_str());
        return kExitFailure;
      }
    }
  }
  // Arguments that name no subcommand and ask for nothing else.
  return Usage(kProgramName, "nothing to do");
}

}  // namespace tonelark
