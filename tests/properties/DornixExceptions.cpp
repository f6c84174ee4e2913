// The classic Dornix rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {

// A register may stand in rows of different kinds: 0x0101 needs a valid address in the image and
// is also excused from the file round trip. The mask limits a row to its bits: 0xFE00 covers bits
// 9-15, so bits 0-8 of those words get no excuse here.
const SeriesExceptions kRows("Dornix", QList<ExceptionRow>{
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs", .first = 0x0101,
     .value = 1},
    {.kind = RowKind::Fixed,
     .reason = "bits 9-15 of the enable, DO1 and DO2 masks of the alarm rules are no rule's and are written 0",
     .first = 0x0330, .mask = 0xFE00},
    {.kind = RowKind::Fixed, .reason = "the same for the DO1 and DO2 masks", .first = 0x0332, .last = 0x0333,
     .mask = 0xFE00},
    {.kind = RowKind::NotFiled, .reason = "the device address is written to the file and never read from it",
     .first = 0x0101},
    {.kind = RowKind::NotFiled, .reason = "the password is filed empty: the fresh window keeps its meter's",
     .first = 0x0100},
} + OlderEmptySetpoints(0x0336, 9, 3));

}  // namespace
}  // namespace props
