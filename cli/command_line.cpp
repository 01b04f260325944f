#include "cli/command_line.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/completion.h"
#include "cli/copy_command.h"
#include "cli/drill_commands.h"
#include "cli/key_command.h"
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
constexpr char kHelpCommand[] = "help";

// Every subcommand, in the order the usage lists them. Another one is a
// function returning its Subcommand (see cli/subcommand.h), listed here.
std::vector<Subcommand> Subcommands() {
  return {RenderSubcommand(), SendSubcommand(), CopySubcommand(), KeySubcommand(),
          CallsSubcommand(),  IcrSubcommand(),  StatsSubcommand()};
}

// The help in this program's words: an option shows its value's name and
// nothing of the parser's own ("REQUIRED", "Excludes:", types and ranges);
// the descriptions say what is needed and what goes with what.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_type_size() == 0 || option->get_type_name().empty()) {
      return "";
    }
    return " " + option->get_type_name();
  }
};

// The first line of a message, so every error is one line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The innermost command given: the program or a subcommand.
const CLI::App& LastCommand(const CLI::App& app) {
  const CLI::App* last = &app;
  for (const CLI::App* command : app.get_subcommands()) {
    last = command;
  }
  return *last;
}

// The command the user was giving when parsing stopped: "tonelark" or
// "tonelark render".
std::string CommandName(const CLI::App& app) {
  std::string name = kProgramName;
  for (const CLI::App* command : app.get_subcommands()) {
    name += " " + command->get_name();
  }
  return name;
}

// "render, send, copy, stats and help".
std::string CommandList(const CLI::App& app) {
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  std::string list;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == commands.size() ? " and " : ", ") + commands[i]->get_name();
  }
  return list;
}

std::string UnknownCommand(const CLI::App& app, const std::string& word) {
  return "unknown command '" + word + "'; the commands are " + CommandList(app);
}

// The first word left over: an unknown option, an unknown command, or an
// argument the command takes no more of.
std::string ExtrasMessage(const CLI::App& app, const CLI::ExtrasError& e) {
  const CLI::App& last = LastCommand(app);
  const std::vector<std::string> extras = last.remaining();
  if (extras.empty()) {
    return e.what();
  }
  const std::string& word = extras.front();
  if (word.size() > 1 && word.front() == '-') {
    return "unknown option '" + word + "'";
  }
  if (&last == &app) {
    return UnknownCommand(app, word);
  }
  return "unexpected argument '" + word + "'";
}

// The option a parser message begins with ("--wpm: ...").
std::string OptionNamed(const std::string& message) { return message.substr(0, message.find(':')); }

// A parse error in this program's words.
std::string ParseMessage(const CLI::App& app, const CLI::ParseError& e) {
  if (const auto* extras = dynamic_cast<const CLI::ExtrasError*>(&e)) {
    return ExtrasMessage(app, *extras);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    return OptionNamed(e.what()) + " needs a value";
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
    // "--chars excludes --koch"
    const std::string what = e.what();
    const std::size_t verb = what.find(" excludes ");
    if (verb != std::string::npos) {
      return what.substr(0, verb) + " and " + what.substr(verb + 10) + " cannot be given together";
    }
  }
  return e.what();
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

// tonelark help [COMMAND]: the usage of the program or of one command.
int Help(const CLI::App& app, const std::string& topic) {
  if (topic.empty()) {
    std::cout << app.get_formatter()->make_help(&app, kProgramName, CLI::AppFormatMode::Normal);
    return kExitOk;
  }
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == topic) {
      std::cout << command->help(kProgramName);
      return kExitOk;
    }
  }
  return Usage(kProgramName, UnknownCommand(app, topic));
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  HoldClosedStandardStreams();
  CLI::App app(kDescription, kProgramName);
  app.formatter(std::make_shared<HelpFormatter>());
  // A repeated option takes its last value, as GNU tools do.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("-V,--version", VersionLine(), "print the version and the build and exit");
  std::string completion_shell;
  app.add_option("--completion", completion_shell, "print the completion script of this shell")
      ->check(CLI::Validator(
          [](std::string& shell) -> std::string {
            return shell == "bash" || shell == "zsh" ? "" : "'" + shell + "' is not bash or zsh";
          },
          "", "Shell"))
      ->group("");
  app.require_subcommand(0, 1);
  std::vector<std::pair<CLI::App*, SubcommandRun>> runs;
  for (const Subcommand& subcommand : Subcommands()) {
    CLI::App* command = app.add_subcommand(subcommand.name, subcommand.summary);
    command->set_help_flag("-h,--help", "print this help and exit");
    runs.emplace_back(command, subcommand.attach(*command));
  }
  std::string help_topic;
  CLI::App* help = app.add_subcommand(kHelpCommand, "print the usage of tonelark or of COMMAND");
  help->set_help_flag("-h,--help", "print this help and exit");
  help->add_option("COMMAND", help_topic, "the command to explain")->type_name("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return Finished(CommandName(app), app.exit(e, std::cout, std::cerr));
  } catch (const CLI::CallForAllHelp& e) {
    return Finished(CommandName(app), app.exit(e, std::cout, std::cerr));
  } catch (const CLI::CallForVersion& e) {
    return Finished(CommandName(app), app.exit(e, std::cout, std::cerr));
  } catch (const CLI::ParseError& e) {
    return Usage(CommandName(app), ParseMessage(app, e));
  }

  if (!completion_shell.empty()) {
    std::cout << CompletionScript(app, completion_shell);
    return Finished(kProgramName, kExitOk);
  }
  if (help->parsed()) {
    return Finished(kProgramName, Help(app, help_topic));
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
