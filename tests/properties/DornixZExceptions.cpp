// The DornixZ rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {

const SeriesExceptions kRows("DornixZ", {
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs", .first = 0x1001,
     .value = 1},
    {.kind = RowKind::Fixed, .reason = "bits 8-15 of the rules' AND word are no rule pair's and are written 0",
     .first = 0x1024, .mask = 0xFF00},
    {.kind = RowKind::NotFiled, .reason = "the device address is written to the file and never read from it",
     .first = 0x1001},
    {.kind = RowKind::NotFiled, .reason = "the password is filed empty: the fresh window keeps its meter's",
     .first = 0x1000},
    {.kind = RowKind::Excluded, .reason = "a settings file does not yet carry every field as the meter held it",
     .properties = int(Property::FileRoundTrip)},
    {.kind = RowKind::Excluded, .reason = "edits are not yet checked, shown and refused by caption",
     .properties = int(Property::Edits)},
});

}  // namespace
}  // namespace props
