// The Selvar 680 rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

#include <QStringList>

namespace props {
namespace {

constexpr const char* kSpareBits = "the bits of a word no field takes: they stay as the meter written to holds them";
constexpr const char* kText = "a text is filed to its first zero byte on one line: its line breaks as blanks, blanks at "
                               "its ends trimmed, the words after it go as the zero fill";

ExceptionRow SpareBits(uint16_t reg, uint16_t mask)
{
    return {.kind = RowKind::NotFiled, .reason = kSpareBits, .first = reg, .mask = mask};
}
ExceptionRow Text(uint16_t first, uint16_t last)
{
    return TextRow(first, last, kText);
}

// The rows of the 18 users: a name of three registers, then the channel word whose high byte is
// the enable flag.
QList<ExceptionRow> UserRows()
{
    QList<ExceptionRow> rows;
    for (uint16_t n = 0; n < 18; ++n) {
        const auto name = uint16_t(0x083F + 4 * n);
        rows << Text(name, name + 2)
             << ExceptionRow{.kind = RowKind::NotFiled,
                             .reason = "a user's enable flag is filed as \"1\" or \"0\": a nonzero high byte goes as 1",
                             .first = uint16_t(name + 3), .mask = 0xFF00};
    }
    return rows;
}

// A channel's group picked refills its parameter list with the names of that group: the list shows
// the group's first name, and the channel's parameter register goes as its catalogue index. The
// Selvar 683 names only active powers.
QString GroupsFirstParameter(const ExceptionRow& row, const DerivedEdit& edit)
{
    struct First {
        const char* name;
        uint16_t index;
    };
    static const QStringList groups = {QStringLiteral("Real-Time Metering(Incoming)"), QStringLiteral("Real-Time Metering(User)"),
                                       QStringLiteral("Demand(Incoming)"), QStringLiteral("Demand(User)")};
    static const First full[] = {{"Frequency", 0}, {"I A (CH101)", 29}, {"Watt Total", 143}, {"I A (CH101)", 173}};
    static const First powers[] = {{"Watt Total", 13}, {"Watt A (CH101)", 30}, {"Watt Total", 143}, {"Watt A (CH101)", 175}};
    const auto group = groups.indexOf(edit.editedShows);
    if (group < 0)
        return QStringLiteral("the group '%1' is none of the four").arg(edit.editedShows);
    const First& first = (edit.type == 16 ? powers : full)[group];
    const QString list = QLatin1String(row.shows);
    QStringList faults;
    if (edit.shownNow(list) != QLatin1String(first.name))
        faults << QStringLiteral("%1 shows '%2', the group's first parameter is '%3'")
                      .arg(list, edit.shownNow(list), QLatin1String(first.name));
    if (edit.written(row.first) != first.index)
        faults << QStringLiteral("the parameter register 0x%1 went as %2, the index of '%3' is %4")
                      .arg(row.first, 4, 16, QLatin1Char('0'))
                      .arg(edit.written(row.first))
                      .arg(QLatin1String(first.name))
                      .arg(first.index);
    return faults.join(QStringLiteral("; "));
}

QList<ExceptionRow> AlarmGroupsRefill()
{
    static const auto names = [] {
        QList<std::pair<QByteArray, QByteArray>> n;
        for (int channel = 1; channel <= 10; ++channel)
            n.append({"ComboAlarmVar" + QByteArray::number(channel), "ComboAlarmVar" + QByteArray::number(channel) + "DataType"});
        return n;
    }();
    QList<ExceptionRow> rows;
    for (int k = 0; k < 10; ++k)
        rows << ExceptionRow{.kind = RowKind::Derived,
                             .reason = "an alarm channel's group picked refills its parameter list with the group's "
                                       "names: the first is shown and goes as its index",
                             .first = uint16_t(0x105B + 5 * k), .group = "Alarm", .text = names[k].first.constData(),
                             .properties = int(Property::Edits), .shows = names[k].second.constData(),
                             .derived = &GroupsFirstParameter};
    return rows;
}

// An older settings file: an alarm channel's parameter no catalogue names was filed as group 0
// with no name, which holds no parameter: it goes as the meter written to holds it.
QList<ExceptionRow> OlderAlarmParameters()
{
    QList<ExceptionRow> rows;
    for (int channel = 0; channel < 10; ++channel)
        rows << ExceptionRow{.kind = RowKind::NotFiled,
                             .reason = "the older program filed an alarm parameter no catalogue names as group 0 and "
                                       "no name: the meter written to keeps its own",
                             .first = uint16_t(0x105B + 5 * channel), .properties = int(Property::OlderFile)};
    return rows;
}

QList<ExceptionRow> Rows()
{
    return QList<ExceptionRow>{
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs", .first = 0x0800,
     .value = 1},
    {.kind = RowKind::ImageWord,
     .reason = "the meter's TOU fault status words, read with the TOU parameters: a fault bit shows its box at every read",
     .first = 0x1090, .value = 0},
    {.kind = RowKind::ImageWord, .reason = "the same for the second fault status word", .first = 0x1091, .value = 0},
    // A record holds at most 114 registers; a head counting more (all-0xFFFF: 255) describes no
    // list a settings file can hold, so the file round trip's heads count 100 (their sectors stay
    // the image's). The round trip and edits keep any count: it goes back as read.
    {.kind = RowKind::ImageWord, .reason = "a data log 1 head of 100 registers", .first = 0x1300, .mask = 0xFF00,
     .value = 0x6400, .properties = int(Property::FileRoundTrip)},
    {.kind = RowKind::ImageWord, .reason = "the same for data log 2", .first = 0x13C0, .mask = 0xFF00, .value = 0x6400,
     .properties = int(Property::FileRoundTrip)},
    {.kind = RowKind::ImageWord, .reason = "the same for data log 3", .first = 0x1480, .mask = 0xFF00, .value = 0x6400,
     .properties = int(Property::FileRoundTrip)},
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
     .group = "Holiday|Send All|Import and Update", .text = "The scope of Holiday-setting is more than 10!"},
    // File round trip: what the settings file does not carry.
    {.kind = RowKind::NotFiled, .reason = "the device address is written to the file and never read from it",
     .first = 0x0800},
    {.kind = RowKind::NotFiled, .reason = "the password is filed empty: the fresh window keeps its meter's", .first = 0x0805},
    SpareBits(0x080F, 0xFF00), SpareBits(0x0828, 0xFFF0), SpareBits(0x0829, 0xFFF0), SpareBits(0x08AF, 0xFFC0),
    FlagAny(0x082B), FlagOne(0x0102), FlagAny(0x109D), FlagAny(0x4000), FlagAny(0x4100),
    {.kind = RowKind::StandIn,
     .reason = "the network module type is filed as Web or WiFi: a word other than 3 (WiFi) reads Web and goes as 0",
     .first = 0x083A, .value = 0, .filed = &filed::OneOf<0, 3>},
    // Edits: a module text's registers all follow the text typed (zero bytes after it).
    {.kind = RowKind::Derived, .reason = "the registers of the network module's texts, filled with zero bytes after the text",
     .first = 0x0200, .last = 0x02A9, .group = "Net Module 2"},
    } + NetModulePasswordRows() + ModuleTextRows(0x0200) + UserRows() + DataLogFileRows(0x1300) + OlderDataLogLists(0x1300)
           + OlderAlarmParameters() + AlarmGroupsRefill();
}

const SeriesExceptions kRows("Selvar680", Rows());

}  // namespace
}  // namespace props
