// The Selvar 680 rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {

const SeriesExceptions kRows("Selvar680", {
    {.kind = RowKind::Excluded, .reason = "the settings file and edits do not yet pass",
     .properties = int(Property::FileRoundTrip) | int(Property::Edits)},
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs", .first = 0x0800,
     .value = 1},
    {.kind = RowKind::ImageWord,
     .reason = "the meter's TOU fault status words, read with the TOU parameters: a fault bit shows its box at every read",
     .first = 0x1090, .value = 0},
    {.kind = RowKind::ImageWord, .reason = "the same for the second fault status word", .first = 0x1091, .value = 0},
    {.kind = RowKind::Fixed, .reason = "1 restarts the network module: written after a network-module write the user confirms",
     .first = 0x00FF},
    {.kind = RowKind::Fixed, .reason = "1 opens the ten-year holiday write; it goes first, always 1", .first = 0x08AE},
    {.kind = RowKind::Fixed, .reason = "bits 10-15 of the alarm channel enables are no channel's and are written 0",
     .first = 0x082C, .mask = 0xFC00},
    {.kind = RowKind::Fixed, .reason = "bits 12-15 of the event alarm enables are no event's and are written 0",
     .first = 0x082D, .mask = 0xF000},
    {.kind = RowKind::Fixed, .reason = "bits 8-15 of the relays of events 9-12 are no event's and are written 0",
     .first = 0x082F, .mask = 0xFF00},
    {.kind = RowKind::Fixed, .reason = "bits 7-4 and 0 of the mail contents are no content's and are written 0",
     .first = 0x029F, .mask = 0x00F1},
    {.kind = RowKind::Fixed, .reason = "bits 7-15 of the TOU weekend mask are no day's and are written 0", .first = 0x1097,
     .mask = 0xFF80},
    {.kind = RowKind::Fixed, .reason = "\"Restore to Defaults\" goes as its check box stands (1 or 0)", .first = 0x109E},
    {.kind = RowKind::Refused,
     .reason = "a meter whose holiday end year lies below its start year or ten or more years after it: the ten-year "
               "write refuses that span on purpose (also as the last group of Send All)",
     .text = "The scope of Holiday-setting is more than 10!"},
});

}  // namespace
}  // namespace props
