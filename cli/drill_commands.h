// `tonelark calls`, the call-sign speed test, and `tonelark icr`, instant
// character recognition: receiving drills on the terminal that keep their
// sessions in the practice history.
#pragma once

#include <string>
#include <vector>

#include "cli/subcommand.h"
#include "drills/drill_kit.h"
#include "engine/code_table.h"
#include "shell/program.h"

namespace tonelark {

// The services of `program` a drill runs on.
DrillServices DrillServicesOf(Program& program);

Subcommand CallsSubcommand();
Subcommand IcrSubcommand();

// The calls of a --file: one a line, blanks around them and empty lines
// dropped, upper-cased. Raises UsageError naming the line of a call with a
// character the code table has not or one longer than a call can be.
std::vector<std::string> ParseCallsFile(const std::string& text, const CodeTables& tables);

// "LOW-HIGH" in hertz, both in the keying pitch range and LOW <= HIGH;
// false for anything else.
bool ParseHzRange(const std::string& text, int& low, int& high);

}  // namespace tonelark
