#pragma once

#include "foundation/WireWord.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>
#include <cstdint>

// Request texts, firmware gates and read tables that every series' logic form writes alike.
// Requests carry the address placeholder 01, which the device's address replaces as they go out.

// A function-03 read: "01,03," start, count.
QString ReadRequestText(uint16_t start, int count);
// A write of function code function from start over registers registers whose data bytes are
// given as request text (",41,42,..."): "01," function, start, registers, byte count, data.
// Functions 10, 6A and B0 share this layout.
QString DataWriteRequestText(uint8_t function, uint16_t start, int registers, const QString& data);
// A function-10 write of typed words from start.
QString WordsWriteRequestText(uint16_t start, const QList<WireWord>& words);

// A data-log schedule's date as three bytes (year - 2000, month, day) and its time (hour, minute,
// second), for a schedule block written because the user changed it: the block goes as the page
// shows it. A date never set shows as 2000-01-01 (ScheduleDateShown) and goes so; a time never set
// shows and goes as 00:00:00. The meter's own zero bytes go back only with a block left untouched,
// as its held words. A date outside 2000..2255 has no year byte and is refused naming field.
QString ScheduleDateBytes(const QDate& date, const QString& field);
QString ScheduleTimeBytes(const QTime& time);
// The same bytes, checked alike, for a series that lays them out in its own order (Falko 350).
std::array<WireByte, 3> ScheduleDateParts(const QDate& date, const QString& field);
std::array<WireByte, 3> ScheduleTimeParts(const QTime& time);
// The time bytes of a data log's daily start (hour, minute, second 0) in its start stamp. A number
// the meter held goes back as its byte whatever it is (heldHour, heldMinute: the byte read, or filed
// from the meter and imported); a number the user typed must form a time of day, else it is
// refused naming its field.
QString DailyStartBytes(const QString& hour, std::optional<quint8> heldHour, const QString& hourField,
                        const QString& minute, std::optional<quint8> heldMinute, const QString& minuteField);
// The date a schedule's date picker shows for date: a date never set (null) as 2000-01-01.
QDate ScheduleDateShown(const QDate& date);
// The years a schedule's year byte holds: 2000..2255.
constexpr int kScheduleFirstYear = 2000;
constexpr int kScheduleLastYear = 2255;
// A clock date as the words of a meter that keeps two digits of the year (year - 2000, month,
// day). Another century's year would come back as this one's: it is refused naming field.
QList<WireWord> ShortYearDateWords(const QDate& date, const QString& field);

// Whether firmware does not come before version: text order, character by character. An empty
// firmware (no identity reply yet) comes before every version.
bool FirmwareAtLeast(const QString& firmware, const char* version);

// One row of a logic form's read tables: the page it belongs to, a gate on the form (nullptr
// always holds) and the request.
template <class Form>
struct GatedRead {
    int page;
    bool (*gate)(const Form&);
    QString request;
};

// The requests of the rows of page whose gate holds, in table order.
template <class Form>
QStringList GatedReadsOf(const QList<GatedRead<Form>>& table, int page, const Form& form)
{
    QStringList requests;
    for (const GatedRead<Form>& read : table)
        if (read.page == page && (!read.gate || read.gate(form)))
            requests << read.request;
    return requests;
}

// The requests of a logging table's rows whose wanted(items...) and gate on the form hold, in
// table order.
template <class Row, class Form, class... Items>
QStringList WantedReadsOf(const QList<Row>& table, const Form& form, const Items&... items)
{
    QStringList requests;
    for (const Row& read : table)
        if (read.wanted(items...) && (!read.gate || read.gate(form)))
            requests << read.request;
    return requests;
}

// A row of a series' send-all table (caption, present) may name the first firmware that has its
// group (fromFirmware, none for every firmware): Send All writes the group once the meter named a
// firmware that has it, while the settings tree offers its page also before the meter named any
// (an offline window, a file imported before connecting).
template <class Row, class Form>
bool GroupSent(const Row& group, const Form& form)
{
    if constexpr (requires { group.fromFirmware; })
        if (group.fromFirmware && !form.FirmwareFrom(group.fromFirmware))
            return false;
    return bool(group.present(form));
}

template <class Row, class Form>
bool GroupOffered(const Row& group, const Form& form)
{
    // No firmware yet: the meter has not answered the identity.
    if constexpr (requires { group.fromFirmware; })
        if (group.fromFirmware && !form.ModelFirmware().isEmpty() && !form.FirmwareFrom(group.fromFirmware))
            return false;
    return bool(group.present(form));
}

// The captions of the settings groups Send All writes for the form, in table order.
template <class Rows, class Form>
QStringList PresentGroupCaptions(const Rows& rows, const Form& form)
{
    QStringList captions;
    for (const auto& group : rows)
        if (GroupSent(group, form))
            captions << QLatin1String(group.caption);
    return captions;
}

// The groups whose pages the settings tree offers but Send All does not write, as the firmware
// the meter has is not known yet.
template <class Rows, class Form>
QStringList GroupsOfUnknownFirmware(const Rows& rows, const Form& form)
{
    QStringList captions;
    for (const auto& group : rows)
        if (GroupOffered(group, form) && !GroupSent(group, form))
            captions << QLatin1String(group.caption);
    return captions;
}

// The rows of a series' send-all table as the logic form offers them to its settings tree.
template <class Rows, class Form>
auto GroupOffers(const Rows& rows, const Form& form)
{
    decltype(form.SettingsGroups()) offers;
    for (const auto& group : rows)
        offers.append({QString::fromLatin1(group.caption), GroupOffered(group, form)});
    return offers;
}

// The rows of a series' block table: a function-03 block by its start address (and its register
// count, CountedBlockRow), with the decoder that fills the form from the block's words. A row
// without a count leaves the count to its decoder (it may depend on the firmware and the model).
template <class Form>
using BlockDecoder = void (*)(Form& form, const QList<uint16_t>& words);

template <class Form>
struct BlockRow {
    uint16_t start;
    BlockDecoder<Form> decode;
};

template <class Form>
struct CountedBlockRow {
    uint16_t start;
    int count;
    BlockDecoder<Form> decode;
};

// Hands the words of a function-03 reply to the decoder of the first row with its start address
// (and its register count, where the rows name one); a block of no row is left alone.
template <class Row, class Form>
void DecodeByBlockTable(const QList<Row>& table, Form& form, uint16_t start, const QList<uint16_t>& words)
{
    for (const Row& row : table) {
        bool fits = row.start == start;
        if constexpr (requires { row.count; })
            fits = fits && row.count == words.size();
        if (fits) {
            row.decode(form, words);
            return;
        }
    }
}
