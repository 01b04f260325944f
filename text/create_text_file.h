// Main-menu item 4: the learner types a practice text line by line into the
// working file UNTITLE.CWT, then names it; the text is saved as NAME.CWT.
#pragma once

namespace tonelark {

class FileTable;
struct Desk;

// The working file, and the prompt for its new name (which names the default
// UNTITLED.CWT, one letter longer than the working file's name).
inline constexpr char kTextWorkingFile[] = "UNTITLE.CWT";
inline constexpr char kTextNamePrompt[] = "Filename <UNTITLED.CWT>";

// Each line entered is written to UNTITLE.CWT (as UTF-8) before the next is
// read. A line of Ctrl-X alone ends the text and asks for a name, Ctrl-Y
// alone abandons it (the lines so far stay in the working file). The name is
// upper-cased with ".CWT" appended; a taken name is reported and asked for
// again; an empty name leaves the text in UNTITLE.CWT. Blocks on the keyboard
// and the disk. Raises the disk's BasicError for a failure to create, write
// or rename (other than a taken name); every line written before it stays.
void RunCreateTextFile(const Desk& desk, FileTable& files);

}  // namespace tonelark
