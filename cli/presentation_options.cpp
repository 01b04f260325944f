/*
 * Registers the options so that parsing stores into the caller's struct, then settles the
 * presentation from that and the environment.
 */
#include "cli/presentation_options.h"

#include <cstdlib>

#include "cli/keying_options.h"

namespace tonelark {

void AddPlainOption(CLI::App& command, PresentationOptions& options) {
  command.add_flag("--plain", options.plain,
                   "plain lines for a screen reader or braille display (also ACCESSIBLE=1)");
}

// Includes --plain, so a command calls this or AddPlainOption, not both: CLI11 throws on a name
// added twice.
void AddPresentationOptions(CLI::App& command, PresentationOptions& options) {
  AddPlainOption(command, options);
  command
      .add_option("--echo-delay", options.echoDelaySeconds,
                  "seconds each shown character waits after its sound (0 to 2, default 0)")
      ->type_name("SECONDS")
      ->check(NumberIn(OptionRange{0, kMaxEchoDelaySeconds}));
}

Presentation ResolvePresentation(const PresentationOptions& options) {
  return ChoosePresentation(options.plain, std::getenv("ACCESSIBLE"));
}

}  // namespace tonelark
