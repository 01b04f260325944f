// The cells of the folder listing.
#include "text/directory_listing.h"

#include <gtest/gtest.h>

namespace tonelark {
namespace {

// The expected cells are 18 or 36 characters long. The marker takes the last six, so a name and
// the blank after it have 12 columns in a single cell: 11 letters still fit, while 12 push the
// marker to the end of a second cell. Long file names widen the same way, although their marker
// place stays blank.
TEST(ListingCellTest, ShortNamesTakeOneCellLongOnesAsManyWholeCellsAsTheyNeed) {
  struct Case {
    const char* name;
    bool is_directory;
    std::string cell;
  } cases[] = {
      {"DEFAULT.VAL", false, "DEFAULT .VAL      "},
      {"a", false, "a                 "},
      {"README", false, "README            "},
      {"Sub", true, "Sub         <DIR> "},
      {"LESSON1.C", false, "LESSON1 .C        "},
      {"x.", false, "x       .         "},
      // Longer than 8 + 3: in full, at least one blank before the marker.
      {"NOTES.TXT.CWT", false, "NOTES.TXT.CWT" + std::string(23, ' ')},
      {"ABCDEFGHI", false, "ABCDEFGHI" + std::string(9, ' ')},
      {"ABCDEFGHIJK", true, "ABCDEFGHIJK <DIR> "},
      {"ABCDEFGHIJKL", true, "ABCDEFGHIJKL" + std::string(18, ' ') + "<DIR> "},
      {"notes.text", false, "notes.text" + std::string(8, ' ')},
      {"a.b.c", false, "a.b.c" + std::string(13, ' ')},
  };
  for (const Case& c : cases) {
    const std::string cell = ListingCell(c.name, c.is_directory);
    EXPECT_EQ(cell, c.cell) << c.name;
    // Ties the spelled-out widths to the constant, so changing one alone fails here.
    EXPECT_EQ(cell.size() % kListingCellCols, 0u) << c.name;
  }
}

}  // namespace
}  // namespace tonelark
