#include "tutor/group_drill.h"

#include <cassert>

#include "tutor/tutor_kit.h"

namespace tonelark {

namespace {

constexpr int kGroupSize = 5;
// Fixed pass counts, not scaled by any setting: they are the drill's rhythm.
constexpr double kBeforeCharPasses = 1200;
constexpr double kAfterGroupPasses = 2200;

// An entry uniform over low + 1 to high: the whole part of u * (high + 1),
// drawn again below the range.
int DrawEntry(const TutorKit& p, const DrillRange& range) {
  const float span = static_cast<float>(range.high + 1);
  int r = 0;
  do {
    r = static_cast<int>(p.random.Next() * span);
  } while (r < 1 || r <= range.low || r > range.high);
  return r;
}

}  // namespace

void GroupDrill(const TutorKit& p, const DrillRange& range) {
  assert(range.low >= 0 && range.low < range.high && range.high <= kLastSignEntry);
  Console& console = p.console;
  console.Print("GROUP #");
  console.Print(range.label);
  console.PrintLine("  PRACTICE - ANY KEY TO START:ENTER <=> TO EXIT");
  console.PrintLine();

  // Whatever the first key is, "=" included, it only starts the drill.
  console.WaitKey([&p] { p.random.Next(); });

  for (;;) {
    for (int i = 0; i < kGroupSize; ++i) {
      if (console.Inkey() == "=") {
        return;
      }
      p.busy.BusyWait(kBeforeCharPasses);
      p.sender.Send(p.tables.learnOrder(DrawEntry(p, range)));
    }
    console.Print(" ");
    p.busy.BusyWait(kAfterGroupPasses);
  }
}

}  // namespace tonelark
