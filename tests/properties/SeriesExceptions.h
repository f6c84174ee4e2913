#pragma once

// The rows a series adds to the settings property tests: each register written on purpose as
// something other than what the meter held, each group that may be refused, each word every image
// holds, and each series or property left out, with the reason. One table per series, in
// <Series>Exceptions.cpp beside this header.

#include "device/SeriesRequests.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace props {

// OlderFile: "Import and Update" of a settings file the program filed before untouched fields went
// back as read (the file round trip's rows hold there too; a row only for it says what that older
// form of file holds otherwise).
enum class Property { RoundTrip = 1, FileRoundTrip = 2, Edits = 4, OlderFile = 8 };
inline constexpr int AllProperties = 7;

enum class RowKind {
    // The image: register `first` holds `value` in the bits of `mask` in every image of the
    // properties named (the device address, a word that must be valid for the meter to be read at
    // all).
    ImageWord,
    // Registers first..last: the bits of `mask` are written as the series' fixed value (a command,
    // bits written 0, a flag as its check box stands); they are not compared.
    Fixed,
    // File round trip: registers first..last are not carried by the settings file (the address,
    // written and never read; a password) and may go as the fresh window's meter held them.
    NotFiled,
    // File round trip: registers first..last hold a field whose text holds only some of its words
    // (a flag's "1" or "0", a time or date the words form none of): where `filed` says the meter's
    // words are none the text holds, a word may go as `value`, the word of the text's stand-in.
    StandIn,
    // File round trip: registers first..last hold a text of a byte a character (high byte first).
    // The file holds it up to its first zero byte on one line: a line break is filed as a blank
    // (a CR LF as one), blanks at its ends are trimmed; the words may go as that text and its
    // zero fill, wherever such a byte falls.
    Text,
    // File round trip: registers first..last are a list as long as the number in the `mask` bits of
    // register `value`: the registers past that length are no entries, the file holds none of them
    // and they may go as the write's zero fill.
    ListTail,
    // Older file: registers first..last are a list as long as the number in the `mask` bits of
    // register `value` (in bytes with `unit` 2). Such a file holds only the entries the catalogue
    // names: the list goes as the meter's with the registers the file names none of left out (the
    // rest in order, then the zero fill) and its count as what remains.
    FiledList,
    // File round trip: registers first..last carry a number through a text of fewer digits than
    // the register; they may differ from what the meter held by `value` thousandths of it (and one
    // unit). A row of two registers is a single (high word first) shown in fixed decimals: it may
    // differ by `value` thousandths of it and half a hundredth.
    Rounded,
    // A group whose Update (or Send All, group "Send All") may be refused with a message holding
    // `text` (never empty: a row names the refusal it stands for).
    Refused,
    // A group whose Update may queue no write and say nothing, on purpose (an untouched data-log
    // block, whose write would clear the meter's log; a panel of modules none of which is fitted):
    // nothing queued is accepted only where nothing is said.
    Unwritten,
    // Edits: registers first..last follow the field of settings page `group` whose control is
    // `text` (a ratio written with the word it scales, a curve point parsed in the unit of the
    // quantity its output follows); every other control still shows what it showed. With `shows`,
    // the controls whose object name starts with it show a value the field derives anew, which the
    // row's `derived` rule checks (a list refilled with the names of the group picked).
    Derived,
    // Edits: the control of settings page `group` whose object name starts with `text` holds its
    // number in steps of `value` (a delay counted in tens of milliseconds): it shows as typed to
    // the nearest step.
    Step,
    // A control of settings page `group` whose object name starts with `text` whose number goes as
    // the nearest word its register holds however far off (a value below half a register step as
    // 0): a value drawn on it is not compared after the read-back, an edit within a hundredth.
    Nearest,
    // A control of settings page `group` whose object name starts with `text` that the page shows
    // but whose field the write of this firmware does not send (another value goes in its place):
    // a value drawn on it need not show after the read-back.
    Unsent,
    // The series (or only the properties named) is left out: a fault not fixed yet.
    Excluded,
    // Edits: registers first..first+2 hold a data-log stamp of settings page `group` (bytes year from
    // 2000, month / day, hour / minute, second) whose date and time pickers the property edits on
    // every page it shows. Each meter holds the stamp by its seed: a date and time with a second
    // byte, never set (zero bytes), or of no date or time of day; with a `mask` (not 0), an odd seed
    // lays `value` in those bits of register `last`, the mode whose pickers take entries.
    Stamp,
    // Edits: a fault of the kind `shows` names ("kept", "shown", "caption") of the controls of settings
    // page `group` whose object name starts with `text` (nullptr: every control) that a change
    // under way mends: printed, not failed.
    Pending,
};

struct ExceptionRow;
// What the meter held at an address.
using HeldWords = std::function<uint16_t(uint16_t)>;

// An edit as a Derived row's rule sees it: the edited control and what it shows now, the words
// the meter held before the write and the words written (the held word where none was), and
// what each control of the page showed before the edit and shows after the read-back.
struct DerivedEdit {
    int type = -1;
    QString edited;
    QString editedShows;
    HeldWords held;
    HeldWords written;
    std::function<QString(const QString&)> shownBefore;
    std::function<QString(const QString&)> shownNow;
};
// A Derived row's rule: "" where the derived field holds the value the edit gives it, else what it
// holds instead.
using DerivedRule = QString (*)(const ExceptionRow& row, const DerivedEdit& edit);
// Whether the meter's words of a StandIn row's field are ones its file text holds (from row.first).
using FiledWords = bool (*)(const ExceptionRow& row, const HeldWords& held);

struct ExceptionRow {
    RowKind kind;
    const char* reason;
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t mask = 0xFFFF;
    uint16_t value = 0;
    // The settings path ("General", "Alarm"), or part of it; nullptr: every group.
    const char* group = nullptr;
    const char* text = nullptr;
    // The device type the row is for; -1: every type of the series.
    int type = -1;
    int properties = AllProperties;
    // The firmware the row applies to: from `since` (nullptr: the oldest) and below `before`
    // (nullptr: every newer one), compared as the series compare firmware texts ("3.01").
    const char* since = nullptr;
    const char* before = nullptr;
    // Derived: the controls that show a value derived anew from the edited one.
    const char* shows = nullptr;
    // StandIn: whether the meter's words are ones the file's text holds (the stand-in is then no
    // answer).
    FiledWords filed = nullptr;
    // Derived with `shows`: the value the derived field takes.
    DerivedRule derived = nullptr;
    // FiledList: the count's unit in bytes a register (2: a count of bytes).
    int unit = 1;

    bool Covers(uint16_t address) const { return address >= first && address <= (last < first ? first : last); }
    bool ForProperty(Property property) const { return properties & int(property); }
    bool ForFirmware(const QString& firmware) const
    {
        return (!since || FirmwareAtLeast(firmware, since)) && (!before || !FirmwareAtLeast(firmware, before));
    }
};

// The words a file's text holds, by field shape (from the row's first register).
namespace filed {
// A word of one of two values (a flag's 0 and 1, a choice of two codes).
template <uint16_t A, uint16_t B>
bool OneOf(const ExceptionRow& row, const HeldWords& held);
// Hour, minute and second registers of a time of day.
bool TimeOfDay(const ExceptionRow& row, const HeldWords& held);
// Year, month and day registers of a calendar date (the row's first register `Offset` past the year's).
template <int Offset>
bool Date(const ExceptionRow& row, const HeldWords& held);
bool DateForms(uint16_t year, const HeldWords& held);
// A data-log stamp of three registers, bytes year (from 2000), month / day, hour / minute, second:
// its date bytes (from the first register) or its time bytes (the row of its last register).
template <int Offset>
bool StampDate(const ExceptionRow& row, const HeldWords& held);
template <int Offset>
bool StampTime(const ExceptionRow& row, const HeldWords& held);
bool StampForms(uint16_t first, const HeldWords& held, bool date);
// A single-precision number of two registers (high word first) that is a number.
bool Number(const ExceptionRow& row, const HeldWords& held);
}  // namespace filed

template <int Offset>
bool filed::Date(const ExceptionRow& row, const HeldWords& held)
{
    return DateForms(uint16_t(row.first - Offset), held);
}

template <int Offset>
bool filed::StampDate(const ExceptionRow& row, const HeldWords& held)
{
    return StampForms(uint16_t(row.first - Offset), held, true);
}

template <int Offset>
bool filed::StampTime(const ExceptionRow& row, const HeldWords& held)
{
    return StampForms(uint16_t(row.first - Offset), held, false);
}

template <uint16_t A, uint16_t B>
bool filed::OneOf(const ExceptionRow& row, const HeldWords& held)
{
    const uint16_t word = held(row.first);
    return word == A || word == B;
}

// A whole-word flag the settings file holds as "1" or "0": a word other than 1 reads false and goes
// as 0 (FlagOne), or a word other than 0 reads true and goes as 1 (FlagAny).
inline ExceptionRow FlagOne(uint16_t reg)
{
    return {.kind = RowKind::StandIn,
            .reason = "a flag is filed as \"1\" or \"0\": a word other than 1 reads false and goes as 0", .first = reg,
            .value = 0, .filed = &filed::OneOf<0, 1>};
}
inline ExceptionRow FlagAny(uint16_t reg)
{
    return {.kind = RowKind::StandIn,
            .reason = "a flag is filed as \"1\" or \"0\": a word other than 0 reads true and goes as 1", .first = reg,
            .value = 1, .filed = &filed::OneOf<0, 1>};
}

// Whether the meter's words are ones a file's text holds: taken for none, so that the stand-in is
// accepted for any words (the field's text depends on a register the row does not read).
inline bool NoneHeld(const ExceptionRow&, const HeldWords&) { return false; }

// An older settings file: the setpoints of registers `first`, `first + step`, ... (`count` of them)
// were filed empty where their quantity was none a list named, and an empty setpoint goes as 0.
inline QList<ExceptionRow> OlderEmptySetpoints(uint16_t first, int count, int step = 1, int type = -1)
{
    QList<ExceptionRow> rows;
    for (int k = 0; k < count; ++k)
        rows << ExceptionRow{.kind = RowKind::StandIn,
                             .reason = "the older program filed a setpoint of a quantity no list names empty, and an "
                                       "empty setpoint goes as 0",
                             .first = uint16_t(first + k * step), .value = 0, .type = type,
                             .properties = int(Property::OlderFile), .filed = &NoneHeld};
    return rows;
}

// An older settings file: the three data logs' register lists (heads 0xC0 registers apart from
// `firstHead`, the count in the head's high byte, the list from head + 2) held only the registers
// the catalogue names, with the count of all of them.
inline QList<ExceptionRow> OlderDataLogLists(uint16_t firstHead)
{
    QList<ExceptionRow> rows;
    for (uint16_t log = 0; log < 3; ++log) {
        const auto head = uint16_t(firstHead + 0xC0 * log);
        rows << ExceptionRow{.kind = RowKind::FiledList,
                             .reason = "the older program filed a data log's list without the registers no catalogue "
                                       "entry names but their count with it: the list goes as filed, its count as "
                                       "its entries",
                             .first = uint16_t(head + 2), .last = uint16_t(head + 2 + 116), .mask = 0xFF00,
                             .value = head, .properties = int(Property::OlderFile)};
    }
    return rows;
}

// A text of registers first..last, a byte a character.
inline ExceptionRow TextRow(uint16_t first, uint16_t last, const char* reason = nullptr)
{
    return {.kind = RowKind::Text,
            .reason = reason ? reason
                             : "a text is filed to its first zero byte on one line: its line breaks as blanks, "
                               "blanks at its ends trimmed",
            .first = first, .last = last};
}

// The words a Text row's registers go as through a file: the held text as the file holds it.
QList<uint16_t> TextAsFiled(const ExceptionRow& row, const HeldWords& held);

// The network module's passwords (Dornix VI and Selvar 680 carry the same module block): filed empty.
inline QList<ExceptionRow> NetModulePasswordRows()
{
    return {
        {.kind = RowKind::NotFiled, .reason = "the network module's web password is filed empty", .first = 0x0210,
         .last = 0x0215},
        {.kind = RowKind::NotFiled, .reason = "the SMTP user password is filed empty (characters 1-12)", .first = 0x0298,
         .last = 0x029D},
        {.kind = RowKind::NotFiled, .reason = "the SMTP user password is filed empty (characters 13-32)", .first = 0x02A0,
         .last = 0x02A9},
    };
}

// The network module's texts (Dornix VI, Dornix-N, Selvar 680 carry the same block from `base`):
// the device description, the mail sender, three receivers, subject, server and SMTP user name.
inline QList<ExceptionRow> ModuleTextRows(uint16_t base)
{
    QList<ExceptionRow> rows;
    for (const auto& [first, last] : {std::pair{0x00, 0x0E}, {0x16, 0x24}, {0x25, 0x38}, {0x39, 0x4C}, {0x4D, 0x60},
                                      {0x61, 0x6F}, {0x70, 0x83}, {0x84, 0x97}})
        rows << TextRow(uint16_t(base + first), uint16_t(base + last));
    return rows;
}

// The three on-board data logs of Dornix VI and Selvar 680, whose blocks lie 0xC0 registers apart
// from log 1's head (head, 117-register list, then mode and two stamps at head + 0xB2).
inline QList<ExceptionRow> DataLogFileRows(uint16_t firstHead)
{
    // An older settings file keeps a stamp only as its date and time, without the meter's words.
    constexpr const char* undated = "a data log's start or end stamp of no date (zero bytes): the older program filed "
                                    "a calendar date and time only, the default one, and it goes as year 00, "
                                    "January 1, 00:00:00";
    constexpr const char* untimed = "a data log's stamp whose hour, minute or second is no time of day: the older "
                                    "program filed a time of day only, 00:00:00";
    constexpr int older = int(Property::OlderFile);
    QList<ExceptionRow> rows;
    for (uint16_t log = 0; log < 3; ++log) {
        const auto head = uint16_t(firstHead + 0xC0 * log);
        rows << ExceptionRow{.kind = RowKind::ListTail,
                             .reason = "the words of a data log's register list past its count (the head's high "
                                       "byte) are no entries: the file holds the entries, the write zero-fills the rest",
                             .first = uint16_t(head + 2), .last = uint16_t(head + 2 + 116), .mask = 0xFF00,
                             .value = head};
        // A logging mode picked: the block goes as the page shows it, both stamps included.
        rows << ExceptionRow{.kind = RowKind::Derived,
                             .reason = "a data log's logging mode picked sends its start and stop stamps as the page "
                                       "shows them",
                             .first = uint16_t(head + 0xB3), .last = uint16_t(head + 0xB8), .group = "Data Log",
                             .text = "RadioContinuousMode", .properties = int(Property::Edits)};
        for (uint16_t stamp = 0; stamp < 2; ++stamp) {
            // Bytes: year, month / day, hour / minute, second.
            const auto first = uint16_t(head + 0xB3 + 3 * stamp);
            rows << ExceptionRow{.kind = RowKind::Stamp, .reason = "a data log's start or stop stamp", .first = first,
                                 .mask = 0, .group = "Data Log", .properties = int(Property::Edits)};
            rows << ExceptionRow{.kind = RowKind::StandIn, .reason = undated, .first = first, .value = 0x0001,
                                 .properties = older, .filed = &filed::StampDate<0>}
                 << ExceptionRow{.kind = RowKind::StandIn, .reason = undated, .first = uint16_t(first + 1),
                                 .mask = 0xFF00, .value = 0x0100, .properties = older, .filed = &filed::StampDate<1>}
                 << ExceptionRow{.kind = RowKind::StandIn, .reason = untimed, .first = uint16_t(first + 1),
                                 .mask = 0x00FF, .value = 0, .properties = older, .filed = &filed::StampTime<1>}
                 << ExceptionRow{.kind = RowKind::StandIn, .reason = untimed, .first = uint16_t(first + 2), .value = 0,
                                 .properties = older, .filed = &filed::StampTime<2>};
        }
    }
    return rows;
}

// A Derived rule of a number shown in the unit of the quantity a list picks (a setpoint or limit
// read and written in it): picked "None", the number shows no text and its registers (a single,
// high word first) go as 0.0; picked a quantity, the text shown goes in its unit and shows as
// before (an empty text as 0).
QString NumberInQuantityPicked(const ExceptionRow& row, const DerivedEdit& edit);

// A series' table, registered under the series name of the device-type rows ("Dornix", "DornixVI",
// "DornixN", "DornixZ", "Falko350", "Selvar680").
class SeriesExceptions {
public:
    SeriesExceptions(const char* series, QList<ExceptionRow> rows);
    static const QList<ExceptionRow>& Of(const QString& series);
    // The rows of the series that apply to a meter of this firmware.
    static QList<ExceptionRow> Of(const QString& series, const QString& firmware);
    static QStringList Series();
};

}  // namespace props
