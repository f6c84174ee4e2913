#pragma once

#include "foundation/WireWord.h"
#include "series/selvar680/Selvar680Settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The write builders of the submeter's settings groups. Each gives every request of its group
// as the model stands, in queue order, writes first and read-backs last; request texts carry
// the slave address "01", which the device address replaces when a request is taken. A text
// that holds no number throws ConversionError before anything is returned, so a group is
// queued whole or not at all.

// What the builders read of the device window besides the model.
struct Selvar680WriteContext {
    QString FirmwareVersion;  // compared as text, character by character
    bool NetworkConnection = false;
    QString MeterPassword = {};  // as last read from the meter
    int BuiltModelIndex = 1;
};

// Whether firmware does not come before version (ordinal text comparison; "" is below all).
bool Selvar680FirmwareFrom(const QString& firmware, const char* version);

// Characters of the SMTP password the meter keeps: 12, and 32 from firmware "2.20".
int Selvar680SmtpPasswordCapacity(const QString& firmware);

QString Selvar680ReadRequest(uint16_t start, uint16_t count);  // "01,03," start, count
// A function-10 write of typed words.
QString Selvar680WriteRequest(uint16_t start, const QList<WireWord>& words);
// A write of the given function whose data is request text (",41,42,..."); 10 and 6A share it.
QString Selvar680DataWriteRequest(uint8_t function, uint16_t start, int registers, const QString& data);

// The device address of the general group, 1..247; 0 when the text is a number outside that
// range (the writer refuses it). Throws ConversionError for a text that is no number.
int Selvar680GeneralAddress(const TSelvar680Settings& settings);
QStringList Selvar680GeneralRequests(const TSelvar680Settings& settings, const Selvar680WriteContext& context);
QStringList Selvar680UserAndCTRequests(const TSelvar680Settings& settings);
QStringList Selvar680DIROEventRequests(const TSelvar680Settings& settings);
// Also looks up each channel's parameter index from its group and name into the model.
QStringList Selvar680AlarmRequests(TSelvar680Settings& settings, int builtModelIndex);

// The address texts go out through EntryCheck::IpTextHighWord and IpTextLowWord: the octets of
// characters 1-3, 5-7, 9-11 and 13-15, each trimmed; an octet that is no number or lies outside
// 0..255 throws ConversionError.
QStringList Selvar680NetModuleRequests(const TSelvar680Settings& settings);
QStringList Selvar680NetModule2Requests(const TSelvar680Settings& settings, const QString& firmwareVersion);
// Register 0x00FF = 1 restarts the network module.
QString Selvar680NetModuleRestartRequest();
QString Selvar680NetModuleRestartQuestion();

// Sets an empty billing day or hour to "0" in the model first, as the page sends them.
QStringList Selvar680TOURequests(TSelvar680Settings& settings);
// The TOU blocks' reads, also the TOU page's one-shot reads.
QStringList Selvar680TOUReadBacks();
// The "Restore to Defaults" command: 1 into 0x109E, then the read-backs.
QStringList Selvar680TOURestoreDefaultsRequests();

// Whether the end year lies 0..9 years after the start year; throws ConversionError when
// either is no number.
bool Selvar680HolidaySpanValid(const TSelvar680Settings& settings);
QString Selvar680HolidaySpanMessage();  // "The scope of Holiday-setting is more than 10!"
// The message that refuses the holiday-code definitions; empty when they may go.
QString Selvar680HolidayDefinitionsRefusal(const TSelvar680Settings& settings);
QStringList Selvar680TOUHolidayRequests(const TSelvar680Settings& settings);
// The holiday blocks' reads, also the ten-year holiday page's one-shot reads.
QStringList Selvar680TOUHolidayReadBacks();
