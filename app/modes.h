// The modes behind the main menu's items 1 to 8.
#pragma once

namespace tonelark {

struct Program;

void RegisterModes(Program& program);

}  // namespace tonelark
