// The DornixZ rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {

// An older settings file keeps a time or date only as its text, without the meter's words.
constexpr const char* kTime = "the older program filed a time as a time of day only: words that form none go as 00:00:00";
constexpr const char* kDate = "the older program filed a date never set (words that form none) as 2000-01-01, and it "
                              "goes so";
constexpr int kOlder = int(Property::OlderFile);

// A time of three registers.
ExceptionRow Time(uint16_t reg)
{
    return {.kind = RowKind::StandIn, .reason = kTime, .first = reg, .last = uint16_t(reg + 2), .value = 0,
            .properties = kOlder, .filed = &filed::TimeOfDay};
}

// A date's register `Offset` past its year's, whose stand-in word is `value`.
template <int Offset>
ExceptionRow Date(uint16_t year, uint16_t value)
{
    return {.kind = RowKind::StandIn, .reason = kDate, .first = uint16_t(year + Offset), .value = value,
            .properties = kOlder, .filed = &filed::Date<Offset>};
}

// A demand method the list names (codes 1, 2, 4, 8 and 16).
bool DemandMethodNamed(const ExceptionRow& row, const HeldWords& held)
{
    const uint16_t code = held(row.first);
    return code == 1 || code == 2 || code == 4 || code == 8 || code == 16;
}

QList<ExceptionRow> Rows()
{
    QList<ExceptionRow> rows = {
        {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs", .first = 0x1001,
         .value = 1},
        {.kind = RowKind::Fixed, .reason = "bits 8-15 of the rules' AND word are no rule pair's and are written 0",
         .first = 0x1024, .mask = 0xFF00},
        // Edits: a voltage eligibility mode picked sends its block as the page shows it, the assigned
        // date and time included (a date never set as 2000-01-01), which then show as before.
        {.kind = RowKind::Derived,
         .reason = "the reset mode picked sends the assigned date and time as the page shows them",
         .first = 0x32B0, .last = 0x32B5, .group = "Voltage Eligibility", .text = "RadioButtonVEligibilityClearMode0",
         .properties = int(Property::Edits)},
        {.kind = RowKind::Derived,
         .reason = "the freeze mode picked sends the assigned date and time as the page shows them",
         .first = 0x32B8, .last = 0x32BD, .group = "Voltage Eligibility", .text = "RadioButtonVEligibilityFreezeMode0",
         .properties = int(Property::Edits)},
        // A source meter whose PT secondary is 0 (an all-zero image) reported no PT ratio.
        {.kind = RowKind::Refused,
         .reason = "a PT secondary of 0 forms no PT ratio: the voltage limits have no text in volts and are filed "
                   "empty; the general write sends that secondary of 0, so their group is refused at once, said "
                   "(the groups after it go)",
         .group = "Import and Update", .text = "The General settings sent before it hold a PT secondary of 0"},
        {.kind = RowKind::NotFiled, .reason = "the device address is written to the file and never read from it",
         .first = 0x1001},
        {.kind = RowKind::NotFiled, .reason = "the password is filed empty: the fresh window keeps its meter's",
         .first = 0x1000},
        {.kind = RowKind::NotFiled,
         .reason = "bits 8-15 of the DI waveform trigger word are no input's: they stay as the meter written to holds them",
         .first = 0x1025, .mask = 0xFF00},
        Date<0>(0x32B0, 2000), Date<1>(0x32B0, 1), Date<2>(0x32B0, 1),
        Date<0>(0x32B8, 2000), Date<1>(0x32B8, 1), Date<2>(0x32B8, 1),
        Time(0x32B3), Time(0x32BB), Time(0x102D), Time(0x1032), Time(0x1039),
        FlagOne(0x101D), FlagOne(0x103D), FlagOne(0x1028),
    };
    for (uint16_t season : {0x1086, 0x10D1, 0x111C, 0x1167}) {
        rows << FlagOne(season) << Time(season + 3) << Time(season + 8);
        for (int sector = 0; sector < 8; ++sector) {
            const auto first = uint16_t(season + 11 + 8 * sector);
            rows << FlagOne(first) << Time(first + 1) << Time(first + 4);
        }
    }
    for (int rule = 0; rule < 16; ++rule)
        rows << FlagOne(uint16_t(0x14F4 + 5 * rule));
    // An older settings file: the rules' setpoints of no named quantity were filed empty; a demand
    // method no list names was filed as the list's first item, which goes as its code 1.
    rows << OlderEmptySetpoints(0x14F2, 16, 5)
         << ExceptionRow{.kind = RowKind::StandIn,
                         .reason = "the older program filed a demand method no list names as the first item (code 1)",
                         .first = 0x1018, .value = 1, .properties = int(Property::OlderFile),
                         .filed = &DemandMethodNamed};
    return rows;
}

const SeriesExceptions kRows("DornixZ", Rows());

}  // namespace
}  // namespace props
