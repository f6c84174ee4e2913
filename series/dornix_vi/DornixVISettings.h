#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <array>
#include <utility>

#include "foundation/WireWord.h"
#include "device/FieldWords.h"
#include "device/KeyedSettings.h"

// How a settings field is kept, as the settings pages show it.
enum class DornixVIFieldKind {
    Text,    // the text of an edit box or the caption chosen from a list of fixed texts
    Choice,  // position in a choice list, -1 when nothing is chosen; also plain 32-bit integers
    Flag,    // a check box
    Number,  // a ratio or offset
    Date,
    Time,
};

// The device-settings file section a field is filed in. The general section's name depends on
// the model the window is built for; the others are the same for every model.
enum class DornixVISection {
    General,      // "DornixVI" (model 0) or "DornixVIG" (models 1-3)
    CustomLogs,   // "DornixVIG": custom read and data logs 1-3
    TimeOfUse,    // "DornixVIT"
    HolidayRules, // "Dornix-TN"
    Waveform,     // "DornixVIP"
    PulseInput,   // "DornixVI_PulseInput"
    AnalogInput,  // "DornixVI_AnalogInput"
};

// One field of the model: its key, how it is kept, its value at creation and where it is filed.
// The table lists the fields of each section in the order the file holds them.
struct DornixVIField {
    QString key;
    DornixVIFieldKind kind;
    DornixVISection section;
    double defaultNumber = 0.0; // numbers only: 1.0 for the ratios
};

// The settings model of a Dornix VI meter: every settings group in the form the pages show it.
// Fields are addressed by their key in the device-settings file ("YearTimeZoneNo.",
// "Year0Hiliday1", ...), letter for letter; the decoder, the pages, the write builders and the
// device-settings file all use the same names. An unknown key, or a key used through the
// accessor of another kind, is a programming fault and throws std::logic_error.
class DornixVISettings : public KeyedSettings<DornixVISettings, DornixVIField> {
public:
    DornixVISettings(); // every field at its default: empty, 0, false, null date and time, ratios 1.0

    QString Text(const QString& key) const;
    void SetText(const QString& key, const QString& value);
    int Choice(const QString& key) const;
    void SetChoice(const QString& key, int value);
    // The choice a writer sends: nothing chosen throws ConversionError naming the key.
    qint64 CheckedChoice(const QString& key) const;
    // A field as the words a writer sends, each through its register type's encoder: a value the
    // type cannot hold, a text that is no whole number ("12x"; a unit may follow after a blank,
    // "250 ms") or a choice left empty throws ConversionError naming the key.
    // The item's index + offset; a list counted from 1 (offset 1) gives back the meter's 0 it holds as -1.
    WireWord ChoiceWord(const QString& key, int offset = 0) const;
    WireWord FlagWord(const QString& key) const;                    // 1 or 0
    qint64 Integer(const QString& key) const;                       // a whole number, its unit after it
    WireWord Unsigned16(const QString& key) const;
    WireByte UnsignedByte(const QString& key) const;
    // The typed decimal (a unit after it cut) in steps of 1 / factor: another number is refused
    // naming the nearest step (EntryCheck::StepValue).
    WireWord ScaledUnsigned16(const QString& key, double factor) const;
    WirePair ScaledUnsigned32(const QString& key, double factor) const;
    bool Flag(const QString& key) const;
    void SetFlag(const QString& key, bool value);
    double Number(const QString& key) const;
    void SetNumber(const QString& key, double value);
    QDate Date(const QString& key) const;
    void SetDate(const QString& key, const QDate& value);
    QTime Time(const QString& key) const;
    void SetTime(const QString& key, const QTime& value);

    // A field's value, of its kind.
    QVariant Value(const QString& key) const;
    // A decoder: the field now holds what words decoded to (with the values of the fields the
    // decoding used, and the bits of a word it takes).
    void Decoded(const QString& key, QList<quint16> words, const QVariantList& context = {}, quint16 mask = 0xFFFF);
    // An encoder: the words the field was decoded from while its value and context are unchanged,
    // else what encode makes of it (the accessors above all ask so).
    template <class Enc>
    WireWord HeldWord(const QString& key, Enc&& encode, const QVariantList& context = {}) const
    {
        return WordOf(Words, key, Value(key), context, std::forward<Enc>(encode));
    }
    template <class Enc>
    QList<WireWord> HeldWords(const QString& key, Enc&& encode, const QVariantList& context = {}) const
    {
        return WordsOf(Words, key, Value(key), context, std::forward<Enc>(encode));
    }
    // A word of bit fields built from the model: the bits none of the fields takes as the meter
    // held them.
    WireWord BitsWord(const QStringList& keys, WireWord built) const;

    // What each field was decoded from; two models are equal by their fields alone.
    FieldWords Words;

    // Every field, file order within each section.
    static const QList<DornixVIField>& Fields();
    // HasField(key) and Field(key) (throws std::logic_error) come from KeyedSettings.

    bool operator==(const DornixVISettings&) const = default;

private:
    friend class KeyedSettings<DornixVISettings, DornixVIField>;
    static QVariant DefaultValue(const DornixVIField& field);
    static const char* KindName(DornixVIFieldKind kind);
    static const char* ModelName() { return "Dornix VI settings"; }
};

// Which I/O modules the meter has fitted, in the order of the module information word's bits.
using DornixVIModulePresence = std::array<bool, 6>;
enum DornixVIModule { ModuleM11, ModuleM12, ModuleM21, ModuleM22, ModuleM31, ModuleM32 };

// The 28 digital inputs in the model's channel order (DI111-DI116, DI211-DI214, DI311-DI314,
// DI121-DI126, DI221-DI224, DI321-DI324) with the field that sets the input's type and the
// index of its module in the presence flags.
struct DornixVIPulseChannel {
    QString name;    // "DI111"
    QString typeKey; // "M11_DI1Type": 0 "State", 1 "Counter"
    int module;      // index into DornixVIModulePresence
};
const QList<DornixVIPulseChannel>& DornixVIPulseChannels();
// The 4 analog inputs AI311, AI312, AI321, AI322 and their modules' presence indexes.
struct DornixVIAnalogChannel {
    QString name;
    int module;
};
const QList<DornixVIAnalogChannel>& DornixVIAnalogChannels();

// Semicolon lists ("1000: Ua;1002: Ub;"): every item is followed by ";". Splitting keeps empty
// items and drops the text after the last ";"; an empty text gives an empty list.
void SplitSemicolonList(const QString& text, QStringList& list);
QString JoinSemicolonList(const QStringList& list);
