/*
 * Prints a folder as a grid of cells whose widths are multiples of one column unit, so entries
 * stay aligned. Names are converted to CP437 before ListingCell measures them, making one byte one
 * screen column. The printing loop then breaks rows by comparing the cursor column with the cell's
 * size.
 */
#include "text/directory_listing.h"

#include <vector>

#include "platform/screen.h"
#include "shell/text_codec.h"

namespace tonelark {

namespace {

constexpr std::size_t kNameCols = 8;
constexpr std::size_t kExtensionCols = 4;  // the point and three letters
constexpr std::string_view kDirMarker = "<DIR> ";
constexpr std::string_view kFileMarker = "      ";

std::string LeftAligned(std::string_view text, std::size_t cols) {
  std::string out(text);
  // Cuts as well as pads, so cols must be at least the text's length to keep it whole.
  out.resize(cols, ' ');
  return out;
}

}  // namespace

std::string ListingCell(std::string_view name, bool is_directory) {
  const std::string_view marker = is_directory ? kDirMarker : kFileMarker;
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  // ".profile" fails on its empty base, and "a.b.c" on its second point, although ".b.c" is only
  // four long.
  const bool fits = !base.empty() && base.size() <= kNameCols && extension.size() <= kExtensionCols &&
                    extension.find('.', 1) == std::string_view::npos;
  if (fits) {
    return LeftAligned(base, kNameCols) + LeftAligned(extension, kExtensionCols) + std::string(marker);
  }
  // Rounds up to whole cells: 13 characters need 13 + 1 + 6 = 20 columns, hence 2 cells, with the
  // name padded to 30.
  const std::size_t needed = name.size() + 1 + marker.size();
  const std::size_t cells = (needed + kListingCellCols - 1) / kListingCellCols;
  return LeftAligned(name, cells * kListingCellCols - marker.size()) + std::string(marker);
}

void PrintDirectoryListing(Console& console, Disk& disk) {
  const std::vector<DirEntry> entries = disk.List();
  if (entries.empty()) {
    throw BasicError(kFileNotFound);
  }
  console.PrintLine(FileTextToCp437(disk.CurrentPath()));
  const auto end_row_if_begun = [&] {
    if (console.col() > 1) {
      console.PrintLine();
    }
  };
  for (const DirEntry& entry : entries) {
    std::string cell = ListingCell(FileTextToCp437(entry.name), entry.is_directory);
    if (cell.size() > static_cast<std::size_t>(Screen::kCols)) {
      end_row_if_begun();
      while (!cell.empty() && cell.back() == ' ') {
        cell.pop_back();
      }
      console.PrintLine(cell);
      continue;
    }
    // The column counts from 1, so col() - 1 columns are already used.
    if (console.col() > 1 && console.col() - 1 + static_cast<int>(cell.size()) > Screen::kCols) {
      console.PrintLine();
    }
    console.Print(cell);
  }
  end_row_if_begun();
  console.PrintLine(" " + std::to_string(disk.FreeBytes()) + " Bytes free");
}

}  // namespace tonelark
