#include "cli/completion.h"

#include <vector>

namespace tonelark {

namespace {

// What a completion needs of one option or positional.
struct WordSpec {
  std::vector<std::string> names;  // "-w", "--wpm"; none for a positional
  bool takes_value = false;
  std::string value;  // the value's name: FILE, OUT, COMMAND, WPM ...
  std::string help;
};

struct CommandSpec {
  std::string name;  // "" for the program itself
  std::string summary;
  std::vector<WordSpec> options;
  std::vector<WordSpec> positionals;
};

bool IsFileValue(const std::string& value) { return value == "FILE" || value == "OUT"; }

CommandSpec SpecOf(const CLI::App& command, const std::string& name) {
  CommandSpec spec{name, command.get_description(), {}, {}};
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_group().empty()) {
      continue;
    }
    WordSpec word;
    word.help = option->get_description();
    if (option->get_positional()) {
      word.value = option->get_name(true, false);
      word.takes_value = true;
      spec.positionals.push_back(word);
      continue;
    }
    for (const std::string& s : option->get_snames()) {
      word.names.push_back("-" + s);
    }
    for (const std::string& l : option->get_lnames()) {
      word.names.push_back("--" + l);
    }
    word.takes_value = option->get_expected_max() != 0;
    word.value = option->get_type_name();
    spec.options.push_back(word);
  }
  return spec;
}

std::vector<CommandSpec> Specs(const CLI::App& app) {
  std::vector<CommandSpec> specs = {SpecOf(app, "")};
  for (const CLI::App* command : app.get_subcommands({})) {
    specs.push_back(SpecOf(*command, command->get_name()));
  }
  return specs;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// The names of the options of `spec` for which `wanted` holds.
template <typename Wanted>
std::string OptionNames(const CommandSpec& spec, Wanted wanted) {
  std::vector<std::string> names;
  for (const WordSpec& option : spec.options) {
    if (wanted(option)) {
      names.insert(names.end(), option.names.begin(), option.names.end());
    }
  }
  return Joined(names);
}

std::string BashScript(const std::vector<CommandSpec>& specs) {
  std::vector<std::string> commands;
  for (const CommandSpec& spec : specs) {
    if (!spec.name.empty()) {
      commands.push_back(spec.name);
    }
  }
  std::string cases;
  for (const CommandSpec& spec : specs) {
    std::string argument = "none";
    if (!spec.positionals.empty()) {
      const std::string& value = spec.positionals.front().value;
      argument = IsFileValue(value) ? "files" : value == "COMMAND" ? "commands" : "none";
    }
    cases += "    " + (spec.name.empty() ? std::string("''") : spec.name) + ")\n";
    cases += "      options='" + OptionNames(spec, [](const WordSpec&) { return true; }) + "'\n";
    cases += "      valued='" + OptionNames(spec, [](const WordSpec& o) { return o.takes_value; }) + "'\n";
    cases += "      files='" +
             OptionNames(spec, [](const WordSpec& o) { return o.takes_value && IsFileValue(o.value); }) +
             "'\n";
    cases += "      argument=" + (spec.name.empty() ? std::string("commands") : argument) + " ;;\n";
  }
  return "# bash completion for tonelark, written by tonelark --completion bash\n"
         "_tonelark() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
         "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
         "  local commands='" +
         Joined(commands) +
         "'\n"
         "  local command='' i\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    if [[ \" $commands \" == *\" ${COMP_WORDS[i]} \"* ]]; then\n"
         "      command=${COMP_WORDS[i]}\n"
         "      break\n"
         "    fi\n"
         "  done\n"
         "  local options valued files argument\n"
         "  case $command in\n" +
         cases +
         "  esac\n"
         "  COMPREPLY=()\n"
         "  if [[ -n $prev && \" $valued \" == *\" $prev \"* ]]; then\n"
         "    [[ \" $files \" == *\" $prev \"* ]] && COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "    return 0\n"
         "  fi\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
         "    return 0\n"
         "  fi\n"
         "  case $argument in\n"
         "    commands) COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\")) ;;\n"
         "    files) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
         "  esac\n"
         "  return 0\n"
         "}\n"
         "complete -o filenames -F _tonelark tonelark\n";
}

// Text for inside single quotes in a zsh spec: a quote closes and reopens;
// brackets and colons, which the spec syntax uses, are escaped.
std::string ZshQuoted(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else if (c == '[' || c == ']' || c == ':' || c == '\\') {
      quoted += std::string("\\") + c;
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string ZshAction(const std::string& value, const std::string& command_list) {
  if (IsFileValue(value)) {
    return "_files";
  }
  if (value == "COMMAND") {
    return "(" + command_list + ")";
  }
  return " ";
}

// One _arguments spec a line, each ending in a line continuation.
std::string ZshSpecs(const CommandSpec& spec, const std::string& command_list, const std::string& indent) {
  std::string lines;
  for (const WordSpec& option : spec.options) {
    const std::string help = "[" + ZshQuoted(option.help) + "]";
    std::string value;
    if (option.takes_value) {
      value = ":" + ZshQuoted(option.value) + ":" + ZshAction(option.value, command_list);
    }
    lines.append(indent);
    if (option.names.size() == 1) {
      lines.append("'").append(option.names.front());
    } else {
      // '(-w --wpm)'{-w,--wpm}': each name, and neither twice.
      std::string brace;
      for (const std::string& name : option.names) {
        brace.append(brace.empty() ? "" : ",").append(name);
      }
      lines.append("'(").append(Joined(option.names)).append(")'{").append(brace).append("}'");
    }
    lines.append(help).append(value).append("' \\\n");
  }
  int n = 1;
  for (const WordSpec& positional : spec.positionals) {
    lines.append(indent).append("'").append(std::to_string(n++)).append(":");
    lines.append(ZshQuoted(positional.value)).append(":").append(ZshAction(positional.value, command_list));
    lines.append("' \\\n");
  }
  return lines;
}

std::string ZshScript(const std::vector<CommandSpec>& specs) {
  std::string command_list;
  std::string described;
  std::string cases;
  for (const CommandSpec& spec : specs) {
    if (spec.name.empty()) {
      continue;
    }
    command_list += (command_list.empty() ? "" : " ") + spec.name;
    described += "        '" + spec.name + ":" + ZshQuoted(spec.summary) + "'\n";
  }
  // After the list is whole: a COMMAND value completes every command.
  for (const CommandSpec& spec : specs) {
    if (!spec.name.empty()) {
      cases += "        " + spec.name + ")\n          _arguments \\\n" +
               ZshSpecs(spec, command_list, "            ") + "            && return 0 ;;\n";
    }
  }
  return "#compdef tonelark\n"
         "# zsh completion for tonelark, written by tonelark --completion zsh\n"
         "_tonelark() {\n"
         "  local curcontext=$curcontext state line\n"
         "  typeset -A opt_args\n"
         "  _arguments -C \\\n" +
         ZshSpecs(specs.front(), command_list, "    ") +
         "    '1:command:->command' \\\n"
         "    '*::argument:->argument' && return 0\n"
         "  case $state in\n"
         "    command)\n"
         "      local -a commands\n"
         "      commands=(\n" +
         described +
         "      )\n"
         "      _describe -t commands 'tonelark command' commands ;;\n"
         "    argument)\n"
         "      curcontext=${curcontext%:*:*}:tonelark-$line[1]:\n"
         "      case $line[1] in\n" +
         cases +
         "      esac ;;\n"
         "  esac\n"
         "}\n"
         "_tonelark \"$@\"\n";
}

}  // namespace

std::string CompletionScript(const CLI::App& app, const std::string& shell) {
  const std::vector<CommandSpec> specs = Specs(app);
  return shell == "zsh" ? ZshScript(specs) : BashScript(specs);
}

}  // namespace tonelark
