// The DornixN rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {

const SeriesExceptions kRows("DornixN", {
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs, below firmware 3.01",
     .first = 0x0101, .value = 1},
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs, from firmware 3.01",
     .first = 0x1001, .value = 1},
    {.kind = RowKind::Fixed, .reason = "registers 0x010D-0x0111 of the 20-register general layout are written 0",
     .first = 0x010D, .last = 0x0111},
    {.kind = RowKind::Fixed, .reason = "register 0x1026 of the general block from firmware 3.01 is written 0",
     .first = 0x1026},
    {.kind = RowKind::Fixed,
     .reason = "the network module's command register: 1 restarts it after its settings are written (the question "
               "answered Yes)",
     .first = 0x1C02},
    {.kind = RowKind::Fixed, .reason = "the same command register below firmware 3.01", .first = 0x0119},
    {.kind = RowKind::Refused,
     .reason = "the ten year tables hold ten years: a start and end year further apart, or an end before the start, "
               "is refused before anything is queued",
     .group = "TOU Holiday", .text = "The scope of Holiday-setting is more than 10!"},
    {.kind = RowKind::Refused, .reason = "the same refusal of the holiday group in Send All, the other groups sent",
     .group = "Send All", .text = "The scope of Holiday-setting is more than 10!"},
    {.kind = RowKind::ImageWord,
     .reason = "the time-of-use fault word reads 0 (below firmware 3.01): a set bit is the meter's report of its "
               "schedule, shown after the read-back, no refusal",
     .first = 0x080E, .value = 0},
    {.kind = RowKind::ImageWord, .reason = "the same fault word from firmware 3.01", .first = 0x112E, .value = 0},
    {.kind = RowKind::Excluded, .reason = "the settings file and typed entries do not yet carry what the meter held",
     .properties = int(Property::FileRoundTrip) | int(Property::Edits)},
});

}  // namespace
}  // namespace props
