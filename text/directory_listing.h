// The listing of the current folder that the sender shows before asking for
// a file: the folder's path, one cell per entry, and the free space.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc.h"
#include "shell/console.h"

namespace tonelark {

// Columns of one cell; four stand on a row.
inline constexpr int kListingCellCols = 18;

// The cell of one entry (CP437 name). A name that fits 8 + 3 takes one cell:
// the part before the point left-aligned in 8, the point and extension in 4,
// then "<DIR> " for a sub-folder or 6 blanks. Any other name is written out
// in full, followed by at least one blank and the same 6, in as many whole
// cells as that needs, so the learner can read exactly what to type.
std::string ListingCell(std::string_view name, bool is_directory);

// Prints the listing at the console's cursor: the path and a line end, the
// cells (a line end before a cell that would not fit on the row; a cell wider
// than a row stands on rows of its own), a line end, then the free bytes
// (" 1234 Bytes free") and a line end. Names and path are shown in CP437.
// Blocks on the disk. Raises the Disk's BasicError, and 53 when the folder
// has no entry to show.
void PrintDirectoryListing(Console& console, Disk& disk);

}  // namespace tonelark
