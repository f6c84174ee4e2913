#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>

// How a settings field is kept, as the settings pages show it.
enum class DornixVIFieldKind {
    Text,    // the text of an edit box or the caption chosen from a list of fixed texts
    Choice,  // position in a choice list, -1 when nothing is chosen; also plain 32-bit integers
    Flag,    // a check box
    Number,  // a ratio or offset
    Date,
    Time,
};

// The settings model of a Dornix VI meter: every settings group in the form the pages show it.
// Fields are addressed by their key in the device-settings file ("YearTimeZoneNo.",
// "Year0Hiliday1", ...), letter for letter; the decoder, the pages, the write builders and the
// device-settings file all use the same names.
class DornixVISettings {
public:
    DornixVISettings();

    QString Text(const QString& key) const;
    void SetText(const QString& key, const QString& value);
    int Choice(const QString& key) const;
    void SetChoice(const QString& key, int value);
    bool Flag(const QString& key) const;
    void SetFlag(const QString& key, bool value);
    double Number(const QString& key) const;
    void SetNumber(const QString& key, double value);
    QDate Date(const QString& key) const;
    void SetDate(const QString& key, const QDate& value);
    QTime Time(const QString& key) const;
    void SetTime(const QString& key, const QTime& value);

private:
    QHash<QString, QVariant> m_values;
};
