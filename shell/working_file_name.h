// The question that ends every recording mode: a name for its working file,
// asked in a small window until the file takes the name or the learner gives
// none, so that a taken name never costs the recording.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/colours.h"
#include "shell/desk.h"
#include "shell/files.h"
#include "shell/window_kit.h"

namespace tonelark {

// How a mode asks: its window, with the prompt one row down and two columns
// in; the prompt's text, which "? " follows; its colours (those of the typed
// name too), the window's unless given; and the colours the mode goes on in
// once the answer is in, which a taken name's notice clears the screen in.
struct NameQuestion {
  WindowSpec window;
  std::string_view prompt;
  std::optional<Colours> colours = std::nullopt;
  Colours afterAnswer;
  // The window goes before the closing sweep and the rename, rather than
  // staying up through both.
  bool removeBeforeSweep = false;
  // afterAnswer is set before the rename, so a taken name's notice clears
  // the screen in it; otherwise after the rename, and the notice keeps the
  // prompt's colours.
  bool afterAnswerBeforeRename = false;
};

// The name the working file takes for what the learner typed.
using FileNameOf = std::function<std::string(const std::string& typed)>;

// Sweeps up, opens the window and asks. An empty answer keeps the working
// file as it stands; any other renames `workingName` to nameOf(answer), or
// to the answer itself without nameOf, while file `number` of `files` is
// still open (and so still held against another trainer); then the file is
// closed (nothing when it already is). A taken name shows FILE ALREADY
// EXISTS (RenameWorkingFile) and the question comes again; every other
// failure is raised. Ends with the sweep down and the window gone.
void NameWorkingFile(const Desk& desk, FileTable& files, const NameQuestion& question, int number,
                     const std::string& workingName, const FileNameOf& nameOf = {});

}  // namespace tonelark
