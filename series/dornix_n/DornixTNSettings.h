#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "device/FieldWords.h"
#include "device/KeyedSettings.h"

// How a settings field is kept: decimal text as typed, a 32-bit integer (list positions and
// codes), a flag, or a double (the pulse-input ratios).
enum class DornixTNFieldKind { Text, Integer, Flag, Float };

// Where the device-settings file keeps a field.
enum class DornixTNFiling {
    Main,        // section "Dornix-TN" (and "Dornix-N" where the field is in that layout)
    Main301,     // section "Dornix-TN", only with firmware "3.01" or later
    PulseInput,  // section "DornixTN_PulseInput"
    None,        // not in the file
};

// One field of the model: its key, its kind, where it is filed, whether the older layout's
// section "Dornix-N" holds it too, and its value at creation.
struct DornixTNField {
    QString key;
    DornixTNFieldKind kind;
    DornixTNFiling filing;
    bool inLayoutN;
    double defaultNumber;  // floats only: 1.0 for the ratios
};

// The settings model of a Dornix-N meter: every settings group in the form the pages show it.
// Fields are addressed by their key in the device-settings file ("PT1", "DayTime2_10",
// "Year0Hiliday1", ...), letter for letter; the decoders, the pages, the write builders and the
// file all use the same names. The table lists the fields in the order a new file holds them.
// An unknown key, or a key used through the accessor of another kind, is a programming fault
// and throws std::logic_error.
class TDornixTNSettings : public KeyedSettings<TDornixTNSettings, DornixTNField> {
public:
    TDornixTNSettings();  // every field at its default: empty, 0, false, ratios 1.0

    QString Text(const QString& key) const;
    void SetText(const QString& key, const QString& value);
    int Integer(const QString& key) const;
    void SetInteger(const QString& key, int value);
    bool Flag(const QString& key) const;
    void SetFlag(const QString& key, bool value);
    double Number(const QString& key) const;
    void SetNumber(const QString& key, double value);

    static const QList<DornixTNField>& Fields();
    // A field's value as its kind holds it.
    QVariant Value(const QString& key) const;

    // What each field was decoded from: an untouched field goes back as the meter's words.
    FieldWords Words;
    // HasField(key) and Field(key) (throws std::logic_error) come from KeyedSettings.

    bool operator==(const TDornixTNSettings&) const = default;

private:
    friend class KeyedSettings<TDornixTNSettings, DornixTNField>;
    static QVariant DefaultValue(const DornixTNField& field);
    static const char* KindName(DornixTNFieldKind kind);
    static const char* ModelName() { return "Dornix-N settings"; }
};

// The wiring check's expected load type holds the meter's letter code; the list's items stand for
// these, in this order ("R", "L", "C"), which is also the place a settings file keeps.
inline const QList<int> kDornixTNLoadTypeCodes = {'R', 'L', 'C'};
