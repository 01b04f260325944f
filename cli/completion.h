// Shell completion for bash and zsh, written from the command line's own
// definitions (`tonelark --completion bash|zsh`, which the build runs to make
// the installed scripts), so a new subcommand or option completes with no
// edit here. A value named FILE or OUT (an option's type name, or a
// positional's name) completes file names; COMMAND completes the
// subcommands; any other value completes nothing.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace tonelark {

// The completion script of `app` and its subcommands for `shell` ("bash" or
// "zsh"). Options in the hidden group ("") are left out.
std::string CompletionScript(const CLI::App& app, const std::string& shell);

}  // namespace tonelark
