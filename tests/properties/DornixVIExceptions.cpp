// The Dornix VI rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

#include <QStringList>

namespace props {
namespace {

constexpr const char* kDiTypes = "the bits of a DI type word no input takes: they stay as the meter written to holds them";

ExceptionRow DiTypes(uint16_t reg, uint16_t mask)
{
    return {.kind = RowKind::NotFiled, .reason = kDiTypes, .first = reg, .mask = mask};
}

// The four input points of an analog output follow the quantity its raw channel picks: each goes
// as its text in that quantity's unit, a text nobody typed as its nearest word there (the generic
// check then finds it within half a register step of what it showed).
ExceptionRow AOInputPoints(const char* rawChannel, uint16_t firstPoint)
{
    return {.kind = RowKind::Derived,
            .reason = "an analog output's input points are parsed in the unit of the quantity it follows: a quantity "
                      "picked writes the texts shown in its unit",
            .first = firstPoint, .last = uint16_t(firstPoint + 3), .group = "I/O Modules", .text = rawChannel,
            .properties = int(Property::Edits)};
}

// From "3.60" the demand word goes as the demand list (0 fixed, 1 sliding, 2 thermal, 3 rolling
// window); the Demand Type buttons show the same word less one (sliding, thermal), another word as
// read.
QString DemandTypeFollowsList(const ExceptionRow& row, const DerivedEdit& edit)
{
    static const QStringList list = {QStringLiteral("Fixed Window Demand"), QStringLiteral("Sliding Window Demand"),
                                     QStringLiteral("Thermal Demand"), QStringLiteral("Rolling Window Demand")};
    const auto word = list.indexOf(edit.editedShows);
    if (word < 0)
        return QStringLiteral("the demand list shows '%1', none of its four").arg(edit.editedShows);
    const QString buttons = word == 1 ? list[1] : word == 2 ? list[2] : QStringLiteral("(as read: %1)").arg(word);
    QStringList faults;
    if (edit.shownNow(QLatin1String(row.shows)) != buttons)
        faults << QStringLiteral("%1 shows '%2', the word %3 is '%4'")
                      .arg(QLatin1String(row.shows), edit.shownNow(QLatin1String(row.shows)))
                      .arg(word)
                      .arg(buttons);
    if (edit.written(row.first) != word)
        faults << QStringLiteral("the demand word went as %1, the list picked %2").arg(edit.written(row.first)).arg(word);
    return faults.join(QStringLiteral("; "));
}

const SeriesExceptions kRows("DornixVI", QList<ExceptionRow>{
    // The image: what the meter must hold for a group's write to go at all.
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs", .first = 0x1001, .value = 1},
    {.kind = RowKind::ImageWord, .reason = "the channel 2 address (1-247) the general write needs from \"3.01\"",
     .first = 0x1031, .value = 1},
    {.kind = RowKind::ImageWord, .reason = "channel 1 speaks Modbus: a DNP 3 channel asks before its address is written",
     .first = 0x0FFE, .value = 0},
    {.kind = RowKind::ImageWord,
     .reason = "data log heads of 10 registers a record and 5 sectors: a record holds at most 114 registers (more is "
               "refused as too many parameters) and the logs share the sectors of the page's bar",
     .first = 0x1100, .value = 0x0A05},
    {.kind = RowKind::ImageWord, .reason = "the same for data log 2", .first = 0x11C0, .value = 0x0A05},
    {.kind = RowKind::ImageWord, .reason = "the same for data log 3", .first = 0x1280, .value = 0x0A05},
    {.kind = RowKind::ImageWord,
     .reason = "a custom-read map of 8 bytes: the map holds at most 64 (more is refused as too many parameters)",
     .first = 0x6B00, .value = 8},
    {.kind = RowKind::ImageWord,
     .reason = "the meter's time-of-use fault word, read with the parameter block: a fault bit shows its box at every read",
     .first = 0x780E, .value = 0},
    {.kind = RowKind::ImageWord,
     .reason = "the data-log window status (read after a data-log write): a setting-error bit the meter reports for the "
               "record size shows its box",
     .first = 0x6001, .value = 0},
    // Command registers and bits written 0 on purpose.
    {.kind = RowKind::Fixed, .reason = "demand, max/min and run-time reset commands, written 0 inside the general block",
     .first = 0x100F, .last = 0x1011},
    {.kind = RowKind::Fixed, .reason = "the energy reset command, written 0 inside the general block", .first = 0x1016},
    {.kind = RowKind::Fixed,
     .reason = "from \"2.21\" below \"3.01\" the general block writes 0 at 0x1017 instead of the energy mode", .first = 0x1017,
     .since = "2.21", .before = "3.01"},
    {.kind = RowKind::Fixed,
     .reason = "the network module command: 0 inside the general block, 1 (restart) after a network module write",
     .first = 0x101A},
    {.kind = RowKind::Fixed, .reason = "the DI counter reset command, written 0 inside the general block", .first = 0x101C},
    {.kind = RowKind::Fixed, .reason = "the seal word's bits 5-15, which no seal stands for, written 0", .first = 0x101E,
     .mask = 0xFFE0},
    {.kind = RowKind::Fixed, .reason = "the alarm AND mask's bits 8-15, which no rule pair stands for, written 0",
     .first = 0x1049, .mask = 0xFF00},
    {.kind = RowKind::Fixed, .reason = "the mail contents flags' bits 3-7, which no flag stands for, written 0",
     .first = 0x029F, .mask = 0x00F8},
    {.kind = RowKind::Fixed, .reason = "the BACnet module command, 1 (restart) after a BACnet module write", .first = 0x040F},
    {.kind = RowKind::Fixed, .reason = "the waveform trigger bits past the six inputs of ZRQ-IO11, written 0",
     .first = 0x8001, .mask = 0xF000},
    {.kind = RowKind::Fixed, .reason = "the waveform trigger bits past the four inputs of ZRQ-IO21 and ZRQ-IO31, written 0",
     .first = 0x8002, .last = 0x8003, .mask = 0xFF00},
    {.kind = RowKind::Fixed, .reason = "a register of the waveform block written 0", .first = 0x800A},
    {.kind = RowKind::Fixed, .reason = "the holiday enable command, written 1 before the ten-year tables", .first = 0x1039},
    // Groups the meter's words can make refuse.
    {.kind = RowKind::Unwritten,
     .reason = "the module type panel writes a module's type only where the module is fitted: with neither I/O module 1 "
               "nor 3 fitted (an image reporting no modules) it writes nothing",
     .group = "I/O Modules *1 #2"},
    {.kind = RowKind::Refused,
     .reason = "the ten-year tables cover ten years: a wider range of years the meter reports is refused",
     .group = "Holiday|Send All|Import and Update", .text = "The scope of Holiday-setting is more than 10!"},
    // Edits: a module text's registers all follow the text typed (zero bytes after it).
    {.kind = RowKind::Derived, .reason = "the registers of the network module's texts, filled with zero bytes after the text",
     .first = 0x0200, .last = 0x02A9, .group = "Net Module 2"},
    // An analog output's input points are the texts shown in the unit of the quantity it follows: a
    // quantity picked writes them anew in its unit, and they show as before.
    AOInputPoints("ComboM21_AO1RawCh", 0x10D1), AOInputPoints("ComboM21_AO2RawCh", 0x10DA),
    AOInputPoints("ComboM22_AO1RawCh", 0x10E3), AOInputPoints("ComboM22_AO2RawCh", 0x10EC),
    {.kind = RowKind::Derived, .reason = "the demand list and the Demand Type buttons show one word",
     .first = 0x100E, .group = "General", .text = "ComboDemandAlgorithmic", .properties = int(Property::Edits),
     .since = "3.60", .shows = "RadioGroupDemandAlgorithmic", .derived = &DemandTypeFollowsList},
    // A logging mode picked sends both stamps of its log as the page shows them (then shown as before).
    {.kind = RowKind::Step, .reason = "an alarm delay is held in tens of milliseconds, a typed delay off them refused",
     .value = 10, .group = "Alarm", .text = "EditAlarmDelay"},
    // File round trip: what the settings file does not carry.
    {.kind = RowKind::NotFiled, .reason = "the device address is written to the file and never read from it",
     .first = 0x1001},
    {.kind = RowKind::NotFiled, .reason = "the password is filed empty: the fresh window keeps its meter's", .first = 0x1000},
    DiTypes(0x109E, 0xFFC0), DiTypes(0x10A3, 0xFFF0), DiTypes(0x10AA, 0xFFF0), DiTypes(0x10B0, 0xFFC0),
    DiTypes(0x10B5, 0xFFF0), DiTypes(0x10BC, 0xFFF0),
    FlagOne(0x0102), FlagOne(0x0400), FlagOne(0x1046), FlagOne(0x1047), FlagOne(0x7807), FlagOne(0x7808),
    FlagOne(0x8005), FlagOne(0x8008), FlagOne(0x800C), FlagOne(0x7F00), FlagAny(0x7700), FlagAny(0x7AEA),
    {.kind = RowKind::NotFiled,
     .reason = "the words of the custom-read map past its byte count are no entries: the file holds the entries, "
               "the write zero-fills the rest",
     .first = 0x6B05, .last = 0x6B20},
    // Controls whose field the general write of the firmware leaves out.
    {.kind = RowKind::Unsent,
     .reason = "from \"3.60\" the demand word goes as the demand list (Fixed, Sliding, Thermal, Rolling); the Demand "
               "Type buttons beside it show the same word and are not sent",
     .group = "General", .text = "RadioGroupDemandAlgorithmic", .since = "3.60"},
    {.kind = RowKind::Unsent,
     .reason = "from \"2.21\" below \"3.01\" the general block writes 0 at 0x1017 instead of the energy type",
     .group = "General", .text = "RadioGroupEnergyMeasureMode", .since = "2.21", .before = "3.01"},
    {.kind = RowKind::FiledList,
     .reason = "the older program filed the custom-read map without the registers no catalogue entry names but their "
               "byte count with it: the map goes as filed, its byte count as its entries",
     .first = 0x6B01, .last = 0x6B20, .value = 0x6B00, .properties = int(Property::OlderFile), .unit = 2},
    {.kind = RowKind::NotFiled,
     .reason = "the older program filed a BACnet baud rate no list names empty, as it filed one never read: no code "
               "of the meter is blank, so the fresh window keeps its meter's",
     .first = 0x040D, .properties = int(Property::OlderFile)},
} + NetModulePasswordRows() + ModuleTextRows(0x0200) + DataLogFileRows(0x1100) + OlderDataLogLists(0x1100)
  // An older settings file: an alarm rule's setpoint of no named quantity was filed empty, and so
  // was an analog output's curve point of an object or output type no list names (four outputs of
  // nine registers: the slope, four input points, four output points).
  + OlderEmptySetpoints(0x1050, 16, 5) + OlderEmptySetpoints(0x10D1, 8) + OlderEmptySetpoints(0x10DA, 8)
  + OlderEmptySetpoints(0x10E3, 8) + OlderEmptySetpoints(0x10EC, 8));

}  // namespace
}  // namespace props
