// The Falko350 rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {

const SeriesExceptions kRows("Falko350", {
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs", .first = 0x0101,
     .value = 1},
    {.kind = RowKind::NotFiled, .reason = "the device address is written to the file and never read from it",
     .first = 0x0101},
    {.kind = RowKind::NotFiled, .reason = "the password is filed empty: the fresh window keeps its meter's",
     .first = 0x0100},
    {.kind = RowKind::NotFiled,
     .reason = "bits 2-15 of the DI type word are no field's: they stay as the meter written to holds them",
     .first = 0x0125, .mask = 0xFFFC, .type = 15},
    {.kind = RowKind::Excluded, .reason = "a settings file does not yet carry every field as the meter held it",
     .properties = int(Property::FileRoundTrip)},
    {.kind = RowKind::Excluded, .reason = "edits are not yet shown as typed after the read-back",
     .properties = int(Property::Edits)},
});

}  // namespace
}  // namespace props
