// The Falko350 rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {

// A setpoint or limit, a single of two registers.
// A setpoint or limit whose quantity is None, or that is no number, shows and is filed as no text,
// which goes as 0.0 (or -0.0). Which words the text holds depends on the quantity list's item, a
// register the row does not read: the stand-in is taken for any words.
bool QuantityOfNoneOrNumber(const ExceptionRow&, const HeldWords&) { return false; }

QList<ExceptionRow> Setpoint(uint16_t reg, int type)
{
    constexpr const char* reason = "a setpoint or limit that is no number (or whose quantity is None) shows and is "
                                   "filed as no text, which goes as 0.0";
    return {{.kind = RowKind::Rounded,
             .reason = "a setpoint or limit of a voltage, current or power is filed as shown, in the decimals of its "
                       "magnitude (at most five): the single comes back to within them",
             .first = reg, .last = uint16_t(reg + 1), .value = 1, .type = type,
             .properties = int(Property::FileRoundTrip)},
            {.kind = RowKind::StandIn, .reason = reason, .first = reg, .last = uint16_t(reg + 1), .value = 0,
             .type = type, .filed = &QuantityOfNoneOrNumber},
            {.kind = RowKind::StandIn, .reason = reason, .first = reg, .value = 0x8000, .type = type,
             .filed = &QuantityOfNoneOrNumber}};
}

// An older settings file keeps a stamp only as its date and time, without the meter's words.
ExceptionRow Stamp(uint16_t reg, FiledWords filed, uint16_t mask = 0xFFFF, uint16_t value = 0)
{
    return {.kind = RowKind::StandIn,
            .reason = "the older program filed the start and end stamps as dates and times only: bytes that form none "
                      "go as the page shows them (a date never set as 2000-01-01, a time as 00:00)",
            .first = reg, .mask = mask, .value = value, .type = 15, .properties = int(Property::OlderFile), .filed = filed};
}

bool DailyTime(const ExceptionRow& row, const HeldWords& held)
{
    return (held(row.first) >> 8) < 24 && (held(row.first) & 0xFF) < 60;
}

const SeriesExceptions kRows("Falko350", QList<ExceptionRow>{
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs", .first = 0x0101,
     .value = 1},
    {.kind = RowKind::ImageWord, .reason = "the data-log option, so that the data-log settings page is walked",
     .first = 0xF209, .value = 1, .type = 15},
    {.kind = RowKind::NotFiled, .reason = "the device address is written to the file and never read from it",
     .first = 0x0101},
    {.kind = RowKind::NotFiled, .reason = "the password is filed empty: the fresh window keeps its meter's",
     .first = 0x0100},
    {.kind = RowKind::NotFiled,
     .reason = "bits 2-15 of the DI type word are no field's: they stay as the meter written to holds them",
     .first = 0x0125, .mask = 0xFFFC, .type = 15},
    {.kind = RowKind::Unwritten,
     .reason = "an unchanged data-log block is not written (a write clears the meter's log): only its read-back goes",
     .group = "Data Log", .type = 15},
    {.kind = RowKind::Derived,
     .reason = "the logging mode picked sends the start and end stamps as the page shows them",
     .first = 0x0503, .last = 0x0508, .group = "Data Log", .text = "ComboLoggingMode", .type = 15,
     .properties = int(Property::Edits)},
    {.kind = RowKind::Derived,
     .reason = "the alarm setpoint is read and written in the alarm channel's quantity (None: no text, written 0.0)",
     .first = 0x010F, .last = 0x0110, .group = "General", .text = "ComboAlarmVar", .type = 14,
     .shows = "EditAlarmSetpoint", .derived = &NumberInQuantityPicked},
    {.kind = RowKind::Derived, .reason = "the analog output's low limit is read and written in the output's quantity",
     .first = 0x0111, .last = 0x0112, .group = "General", .text = "ComboAO", .type = 14, .shows = "EditLowLimit",
     .derived = &NumberInQuantityPicked},
    {.kind = RowKind::Derived, .reason = "the same for its high limit", .first = 0x0113, .last = 0x0114,
     .group = "General", .text = "ComboAO", .type = 14, .shows = "EditHighLimit", .derived = &NumberInQuantityPicked},
    {.kind = RowKind::Derived,
     .reason = "a relay's alarm setpoint is read and written in its alarm quantity (None: no text, written 0.0)",
     .first = 0x0118, .last = 0x0119, .group = "General", .text = "ComboRO1AlarmVar", .type = 15,
     .shows = "EditRO1AlarmSetpoint", .derived = &NumberInQuantityPicked},
    {.kind = RowKind::Derived, .reason = "the same for relay 2", .first = 0x011F, .last = 0x0120, .group = "General",
     .text = "ComboRO2AlarmVar", .type = 15, .shows = "EditRO2AlarmSetpoint", .derived = &NumberInQuantityPicked},
    {.kind = RowKind::StandIn, .reason = "the data log is filed as on or off: a word other than 0 goes as 1",
     .first = 0x0500, .value = 1, .type = 15, .filed = &filed::OneOf<0, 1>},
    // Edits: the start and end stamps, whose pickers take entries in the mode "Start Time / End Time".
    {.kind = RowKind::Stamp, .reason = "the data log's start stamp", .first = 0x0503, .last = 0x0501, .value = 1,
     .group = "Data Log", .type = 15, .properties = int(Property::Edits)},
    {.kind = RowKind::Stamp, .reason = "the data log's end stamp", .first = 0x0506, .last = 0x0501, .value = 1,
     .group = "Data Log", .type = 15, .properties = int(Property::Edits)},
    // Bytes: year, month / day, hour / minute, second.
    Stamp(0x0503, &filed::StampDate<0>, 0xFFFF, 0x0001), Stamp(0x0504, &filed::StampDate<1>, 0xFF00, 0x0100),
    Stamp(0x0504, &filed::StampTime<1>, 0x00FF), Stamp(0x0505, &filed::StampTime<2>),
    Stamp(0x0506, &filed::StampDate<0>, 0xFFFF, 0x0001), Stamp(0x0507, &filed::StampDate<1>, 0xFF00, 0x0100),
    Stamp(0x0507, &filed::StampTime<1>, 0x00FF), Stamp(0x0508, &filed::StampTime<2>),
    {.kind = RowKind::StandIn,
     .reason = "the older program filed the daily time as a time of day only: bytes that form none go as 00:00",
     .first = 0x0509, .value = 0, .type = 15, .properties = int(Property::OlderFile), .filed = &DailyTime},
    // The item list: 26 registers after their count. A count past them (a random or all-0xFFFF
    // word) describes no list a settings file can hold, so the file round trip's count is 20; the
    // round trip and edits keep any count, which goes back as read.
    {.kind = RowKind::ImageWord, .reason = "a data-log item list of 20 registers", .first = 0x050A, .value = 20,
     .type = 15, .properties = int(Property::FileRoundTrip)},
    {.kind = RowKind::ListTail,
     .reason = "the words of the item list past its count are no entries: the file holds the entries, the write "
               "fills the rest as empty slots (0xFFFF)",
     .first = 0x050B, .last = 0x0524, .value = 0x050A, .type = 15},
    // An older settings file: the item list held only the items the catalogue names; a list of none
    // of them was filed empty and goes as an empty list.
    {.kind = RowKind::StandIn,
     .reason = "the older program filed a data-log item list of registers no item names empty: it goes as no items",
     .first = 0x050A, .value = 0, .type = 15, .properties = int(Property::OlderFile), .filed = &NoneHeld},
    {.kind = RowKind::StandIn, .reason = "the empty slots of that list", .first = 0x050B, .last = 0x0524,
     .value = 0xFFFF, .type = 15, .properties = int(Property::OlderFile), .filed = &NoneHeld},
} + Setpoint(0x010F, 14) + Setpoint(0x0111, 14) + Setpoint(0x0113, 14) + Setpoint(0x0118, 15) + Setpoint(0x011F, 15));

}  // namespace
}  // namespace props
