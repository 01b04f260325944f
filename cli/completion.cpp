/*
 * Turns the command line's definitions into a bash or zsh completion script. CompletionScript has
 * the parser's options and subcommands read into plain records, the program itself first under an
 * empty name, and passes that list to BashScript or ZshScript. Neither writer goes back to the
 * parser, so whatever a script needs has to be collected in WordsOf. The bash script carries word
 * lists and matches them itself; the zsh script carries specifications for _arguments, which does
 * the matching.
 */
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

// One command as the script writers see it. Positionals keep the order of their definition,
// because ZshSpecs numbers them by place.
struct CommandWords {
  std::string name;  // "" for the program itself
  std::string summary;
  std::vector<WordSpec> options;
  std::vector<WordSpec> positionals;
};

bool IsFileValue(const std::string& value) { return value == "FILE" || value == "OUT"; }

CommandWords WordsOf(const CLI::App& command, const std::string& name) {
  CommandWords words_of{name, command.get_description(), {}, {}};
  for (const CLI::Option* option : command.get_options()) {
    // An empty group hides an option; this keeps --completion out of the scripts it prints.
    if (option->get_group().empty()) {
      continue;
    }
    WordSpec word;
    word.help = option->get_description();
    if (option->get_positional()) {
      word.value = option->get_name(true, false);
      word.takes_value = true;
      words_of.positionals.push_back(word);
      continue;
    }
    // The parser keeps names without dashes, so they are put back: "w" and "wpm" become "-w" and
    // "--wpm".
    for (const std::string& s : option->get_snames()) {
      word.names.push_back("-" + s);
    }
    for (const std::string& l : option->get_lnames()) {
      word.names.push_back("--" + l);
    }
    // A flag takes zero values at most. With a higher maximum the scripts treat the next word as
    // this option's value.
    word.takes_value = option->get_expected_max() != 0;
    word.value = option->get_type_name();
    words_of.options.push_back(word);
  }
  return words_of;
}

std::vector<CommandWords> AllCommandWords(const CLI::App& app) {
  // The program has to come first: ZshScript takes its record from front(), and both writers know
  // it by the empty name.
  std::vector<CommandWords> all_words = {WordsOf(app, "")};
  // The empty filter gives every defined subcommand; without it the call gives only those parsed
  // on this command line.
  for (const CLI::App* command : app.get_subcommands({})) {
    all_words.push_back(WordsOf(*command, command->get_name()));
  }
  return all_words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// The names of the options of `words_of` for which `wanted` holds.
template <typename Wanted>
std::string OptionNames(const CommandWords& words_of, Wanted wanted) {
  std::vector<std::string> names;
  for (const WordSpec& option : words_of.options) {
    if (wanted(option)) {
      names.insert(names.end(), option.names.begin(), option.names.end());
    }
  }
  return Joined(names);
}

std::string BashScript(const std::vector<CommandWords>& all_words) {
  std::vector<std::string> commands;
  for (const CommandWords& words_of : all_words) {
    if (!words_of.name.empty()) {
      commands.push_back(words_of.name);
    }
  }
  std::string cases;
  for (const CommandWords& words_of : all_words) {
    std::string argument = "none";
    if (!words_of.positionals.empty()) {
      // The first positional alone decides, since the bash script does not count words.
      const std::string& value = words_of.positionals.front().value;
      argument = IsFileValue(value) ? "files" : value == "COMMAND" ? "commands" : "none";
    }
    // The empty name is written as '' so that this branch matches while no subcommand has been
    // typed.
    cases += "    " + (words_of.name.empty() ? std::string("''") : words_of.name) + ")\n";
    cases += "      options='" + OptionNames(words_of, [](const WordSpec&) { return true; }) + "'\n";
    cases +=
        "      valued='" + OptionNames(words_of, [](const WordSpec& o) { return o.takes_value; }) + "'\n";
    cases += "      files='" +
             OptionNames(words_of, [](const WordSpec& o) { return o.takes_value && IsFileValue(o.value); }) +
             "'\n";
    // At the top level a bare word is a subcommand. "none" matches no branch of the script's last
    // case, so nothing is offered.
    cases += "      argument=" + (words_of.name.empty() ? std::string("commands") : argument) + " ;;\n";
  }
  // The script tests the previous word before the current one, so what follows an option with a
  // value is completed as that value even if it starts with a dash. Spaces around list and word
  // make whole names match: "--w" is not found in " --wpm ".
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

// Text for inside single quotes in a zsh words_of: a quote closes and reopens;
// brackets and colons, which the words_of syntax uses, are escaped.
std::string ZshQuoted(const std::string& text) {
  // "sender's" becomes sender'\''s and "a:b" becomes a\:b. A backslash is escaped as well, or it
  // would act on the character after it.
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

// One _arguments words_of a line, each ending in a line continuation.
std::string ZshSpecs(const CommandWords& words_of, const std::string& command_list,
                     const std::string& indent) {
  std::string lines;
  for (const WordSpec& option : words_of.options) {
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
    // Both branches above leave a single quote open, so help and value land inside it and this
    // closes it.
    lines.append(help).append(value).append("' \\\n");
  }
  // Numbering starts at 1 for each command: a first positional FILE gives '1:FILE:_files'.
  int n = 1;
  for (const WordSpec& positional : words_of.positionals) {
    lines.append(indent).append("'").append(std::to_string(n++)).append(":");
    lines.append(ZshQuoted(positional.value)).append(":").append(ZshAction(positional.value, command_list));
    lines.append("' \\\n");
  }
  return lines;
}

std::string ZshScript(const std::vector<CommandWords>& all_words) {
  std::string command_list;
  std::string described;
  std::string cases;
  for (const CommandWords& words_of : all_words) {
    // The program gets no description and no branch; its options go into the outer _arguments
    // call.
    if (words_of.name.empty()) {
      continue;
    }
    command_list += (command_list.empty() ? "" : " ") + words_of.name;
    described += "        '" + words_of.name + ":" + ZshQuoted(words_of.summary) + "'\n";
  }
  // After the list is whole: a COMMAND value completes every command.
  for (const CommandWords& words_of : all_words) {
    if (!words_of.name.empty()) {
      cases += "        " + words_of.name + ")\n          _arguments \\\n" +
               ZshSpecs(words_of, command_list, "            ") + "            && return 0 ;;\n";
    }
  }
  // The outer call completes the program's options and the command word, then sets the state. The
  // "*::" form cuts the words down to the subcommand's part, so the nested _arguments call can
  // count positionals from 1 again.
  return "#compdef tonelark\n"
         "# zsh completion for tonelark, written by tonelark --completion zsh\n"
         "_tonelark() {\n"
         "  local curcontext=$curcontext state line\n"
         "  typeset -A opt_args\n"
         "  _arguments -C \\\n" +
         ZshSpecs(all_words.front(), command_list, "    ") +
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
  const std::vector<CommandWords> all_words = AllCommandWords(app);
  // Any name but "zsh" gets the bash script; the check on --completion has refused other shells
  // before this.
  return shell == "zsh" ? ZshScript(all_words) : BashScript(all_words);
}

}  // namespace tonelark
