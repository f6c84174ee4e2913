#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantList>

#include "device/FieldWords.h"
#include "device/ScaledReading.h"

#include <QtGlobal>

#include <utility>

class DornixZFormat;

enum class ZSettingsGroup { General, DigitalIO, Demand, Energy, TOU, Alarm, VoltageEligibility, Other };

// How a settings field goes into its register(s) and comes back.
enum class ZCodec {
    AsIs,           // integer (item index or code), 0..65535
    Number,         // text, integer conversion, 0..65535; read back as decimal text
    PlusOne,        // a list's code: item n stands for the register's n + 1 (Codes); held as the word
    Flag,           // 1 / 0; true only for a word of 1
    Time,           // hour, minute, second
    Date,           // year, month, day
    PT1,            // text in volts x 10, signed 32 bits high word first; read "%.1f"
    PT2,            // text in volts x 10; read "%.1f"
    PulseWidth,     // text in ms, written / 20 (truncated), read x 20
    DemandMethod,   // a list's code: item n stands for the register's 2^n (Codes); held as the word
    Password,       // the meter password 0..9999, read back padded to four digits
    Address,        // slave address 1..247
    Bits,           // a flag (width 1) or an item index (width 2) at a bit of a shared word
    AlarmSetpoint,  // text by the parameter type of the rule's Items field
    AlarmDelay,     // text in ms, the register counts 10 ms steps
    VoltageLimit,   // text in volts, scaled with the PT ratio
};

// One setting: the key of the device-settings file, its register and how it is coded.
struct ZSettingsField {
    ZSettingsField(quint16 reg, QString key, ZCodec codec, int bit = 0, int width = 1, QString itemsKey = {})
        : Register(reg), Key(std::move(key)), Codec(codec), Bit(bit), Width(width), ItemsKey(std::move(itemsKey))
    {
    }
    quint16 Register;
    QString Key;
    ZCodec Codec;
    int Bit;
    int Width;          // bits of a Bits field; the items of a PlusOne list
    QString ItemsKey;   // the parameter-type field an AlarmSetpoint follows
    int Registers() const;
    // The register values a list's items stand for, in the items' order (none for other fields);
    // the model holds the meter's word, one no item stands for included.
    QList<int> Codes() const;
    // The bits of its register a Bits field takes.
    quint16 Mask() const;
};

// A read block of a group: Count registers are read, the first DecodeCount are decoded.
struct ZSettingsBlock {
    quint16 Start;
    int Count;
    int DecodeCount;
};

struct ZRegisterSpan {
    quint16 Start;
    int Count;
};

struct ZSettingsGroupInfo {
    ZSettingsGroup Group;
    QString Caption;  // the settings tree's node
    int PageId;
    QList<ZRegisterSpan> Writes;
    QList<ZSettingsBlock> Reads;
    QList<ZSettingsField> Fields;  // in register order
};

// The settings model of a Z meter: one value per key of the section "Dornix-Z", filled by the
// settings blocks read from the meter and turned back into write requests group by group.
// Texts stay as typed; only the write converts them.
class DornixZSettings {
public:
    static const QList<ZSettingsGroupInfo>& Groups();
    static const ZSettingsGroupInfo& Group(ZSettingsGroup group);
    // The groups a model number has, in the order they are sent.
    static QList<ZSettingsGroup> GroupsOfModel(int modelNumber);
    // The caption a settings page shows for the field of a key ("DO Energy Pulse Mode, Pulse Width",
    // "Alarm rule #3, Setpoint"), which refusals name.
    static QString Caption(const QString& key);
    // The field of a key, nullptr for an unknown key.
    static const ZSettingsField* FieldOf(const QString& key);
    // What the words of a field no ratio scales (a time, a date, a list) decode to, as DecodeBlock
    // holds them; none for another field or another count of words.
    static QVariant ValueOfWords(const QString& key, const QList<quint16>& words);
    // Whether a group, or the read block of a group that starts at start with count words, holds
    // fields the PT and CT ratios scale (alarm setpoints, voltage limits).
    static bool GroupScaledByRatios(ZSettingsGroup group);
    // The ratios a group's write converts by as the model holds it (format: the ratios it goes
    // with): the PT ratio for a voltage limit, those of each alarm setpoint's parameter type, but
    // for a field that goes back as the meter held it.
    RatiosNeeded GroupRatiosNeeded(ZSettingsGroup group, const DornixZFormat& format) const;
    static bool BlockScaledByRatios(quint16 start, int count);
    // The read blocks (start, count) of every group that hold fields the ratios scale.
    static QList<std::pair<quint16, int>> BlocksScaledByRatios();
    // Whether a key is part of a date's schedule: the date, the mode before it or the time after it,
    // which go back as the meter's words together (a date never set only while all are as read).
    static bool InDateSchedule(const QString& key);
    // Read requests ("00,03," start, count) and write heads ("00,10," start, count, bytes).
    static QString ReadRequest(quint16 start, int count);
    static QString WriteHead(quint16 start, int count);

    QString Text(const QString& key) const { return m_values.value(key).toString(); }
    QVariant Value(const QString& key) const { return m_values.value(key); }
    int Int(const QString& key) const { return m_values.value(key).toInt(); }
    bool Flag(const QString& key) const { return m_values.value(key).toBool(); }
    // A time never set (or none, 24:00:00) is 00:00:00; a date never set is null.
    QTime Time(const QString& key) const;
    QDate Date(const QString& key) const { return m_values.value(key).toDate(); }
    void SetText(const QString& key, const QString& value) { m_values[key] = value; }
    void SetInt(const QString& key, int value) { m_values[key] = value; }
    void SetFlag(const QString& key, bool value) { m_values[key] = value; }
    void SetTime(const QString& key, const QTime& value) { m_values[key] = value; }
    void SetDate(const QString& key, const QDate& value) { m_values[key] = value; }

    // Decodes a settings block whose start and count match a read block of a group exactly;
    // false (and nothing changed) for any other. The fields are set in register order, each with
    // the words it came from in Record; a time or date the words form none of is held as none.
    // On a network connection the password read is not kept in the model.
    bool DecodeBlock(quint16 start, const QList<quint16>& words, const DornixZFormat& format, bool network);
    // The same block decoded again (it came before what scales it): a field that no longer holds
    // what the block's first decoding gave it (asFirst, from BlockValues then) was imported or
    // stored since, and keeps that.
    bool DecodeBlockAgain(quint16 start, const QList<quint16>& words, const DornixZFormat& format, bool network,
                          const QHash<QString, QVariant>& asFirst);
    // The values of the fields a block of start and count decodes, by key.
    QHash<QString, QVariant> BlockValues(quint16 start, qsizetype count) const;
    // The same of the fields that still hold what their words decoded to (none the user or a
    // settings file changed since).
    QHash<QString, QVariant> BlockValuesAsDecoded(quint16 start, qsizetype count) const;

    // The group's write requests followed by its read-backs. Every field is converted first; a
    // field still holding what its words decoded to (with the ratios or parameter it was decoded
    // by) goes back as those words, a field sharing a word changes only its bits; an entry that
    // holds no number, no choice, or a value that does not fit its register throws
    // ConversionError. passwordText is the password the meter is written with.
    QStringList WriteRequests(ZSettingsGroup group, const DornixZFormat& format, const QString& passwordText,
                              const QString& meterPassword = QString()) const;

    // What each field was decoded from.
    FieldWords Record;

private:
    bool DecodeBlockKeeping(quint16 start, const QList<quint16>& words, const DornixZFormat& format, bool network,
                            const QHash<QString, QVariant>* asFirst);
    QHash<QString, QVariant> m_values;
};
