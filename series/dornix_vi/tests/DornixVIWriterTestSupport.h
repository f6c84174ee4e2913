/*
 * Builds the pieces tests of the Dornix VI setting writers share: expected request bytes, a form
 * to write from, and settings that convert. The text helpers give bytes in the comma-led hex form,
 * so their results can be joined straight onto a request's head. A fixture test calls Make first,
 * since the form is null until then, and fills settings by key through the short setters.
 * FillModuleAndTOUSettings works on any settings object and overwrites the keys it names.
 */
#pragma once

#include "DornixVITestSupport.h"

#include "device/frmPModbus.h"
#include "tests/support/PinnedLocale.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// Register values as request words: {0x1234} -> ",12,34".
inline QString RequestWords(std::initializer_list<int> words)
{
    QString text;
    // Only the low 16 bits of a value count: 0x12345 gives ",23,45".
    for (int word : words)
        text += QString::asprintf(",%02X,%02X", (word >> 8) & 0xFF, word & 0xFF);
    return text;
}

// A text as request bytes, one per character, filled with ",00" to registers x 2 bytes.
inline QString RequestText(const char* text, int registers)
{
    QString bytes;
    const QByteArray chars(text);
    // Text past registers x 2 characters is cut; "AB" in 2 registers gives ",41,42,00,00". The
    // uint8_t cast keeps a character of 0x80 or more from being sign-extended and printed as eight
    // digits.
    for (int i = 0; i < registers * 2; ++i)
        bytes += QString::asprintf(",%02X", i < chars.size() ? uint8_t(chars[i]) : 0);
    return bytes;
}

// A logic form of the model and firmware given, with an empty page queue and setters by key.
class DornixVIWriterFixture : public ::testing::Test {
protected:
    void Make(int model, const char* firmware)
    {
        // The old form goes first, because it still points to the connection that the next line
        // destroys.
        form.reset();
        connection = std::make_unique<TFormPModbus>();
        form = std::make_unique<TFormDornixVIForm>(nullptr, model, ViRecordingFrameClass());
        form->FormCreate();
        form->Connection = connection.get();
        form->FirmwareVersion = QString::fromLatin1(firmware);
        // Worked out from FirmwareVersion, so the version must be set before this line.
        form->OldFirmwareLayout = form->FirmwareBelow("2.10");
        // The meter's general block was read: its energies count tenths.
        ReportEnergyReadingType(*form, 0);
        ReportRatios(*form);
        // Comes last, so that a test finds in the queue only what it or its writer puts there.
        form->PageQueue.clear();
    }

    void Text(const QString& key, const QString& value) { form->Settings.SetText(key, value); }
    void Text(const char* key, const char* value) { Text(QLatin1String(key), QLatin1String(value)); }
    void Choice(const QString& key, int value) { form->Settings.SetChoice(key, value); }
    void Choice(const char* key, int value) { Choice(QLatin1String(key), value); }
    void Flag(const QString& key, bool value) { form->Settings.SetFlag(key, value); }
    void Flag(const char* key, bool value) { Flag(QLatin1String(key), value); }

    PinnedLocale locale;
    // Declared before the form, hence destroyed after it: the form holds only a raw pointer to it.
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDornixVIForm> form;
};

// Every setting the network, BACnet, waveform, time-of-use and holiday writers convert holds a
// number, so that those groups write (the modules with their settings given by hand).
inline void FillModuleAndTOUSettings(DornixVISettings& s)
{
    auto text = [&s](const QString& key, const char* value) { s.SetText(key, QLatin1String(value)); };
    for (const QString& module : {QStringLiteral("MNet_"), QStringLiteral("MBACnet_")})
        for (const char* key : {"IPAddr", "SubnetMask", "Gateway", "DNS1", "DNS2"})
            text(module + QLatin1String(key), "  0.  0.  0.  0");
    for (const char* key : {"MNet_ModbusPort", "MNet_WebPort", "MNet2_MailInterval", "MBACnet_BACnetPort",
                            "MBACnet_NodeAddr", "MBACnet_MaxInfoFrames", "RatedUWave", "RatedIWave", "VSagLevel",
                            "VSagHalfcycle", "VSwellValue", "OverCurrentValue", "YearTimeZoneNo.", "DailyMeterNo.",
                            "DailyNo.", "TariffNo.", "Weekend", "WeekendNo.", "SpecialDayNo.", "DSTStartDay1",
                            "DSTStartHour1", "EditDSTStartMinute1", "DSTStartAjTime1", "DSTEndDay1", "DSTEndHour1",
                            "DSTEndMinute1", "DSTEndAjTime1", "DSTStartHour2", "DSTStartMinute2", "DSTStartAjTime2",
                            "DSTEndHour2", "DSTEndMinute2", "DSTEndAjTime2"})
        text(QLatin1String(key), "1");
    text(QStringLiteral("BalanceTime"), "01 00:00:00");
    text(QStringLiteral("HolidayStartYear"), "2024");
    text(QStringLiteral("HolidayEndYear"), "2033");
    for (int n = 1; n <= 12; ++n) {
        text(QStringLiteral("TimeZone%1").arg(n), "01-01 01");
        text(QStringLiteral("Zone%1WeekSetting").arg(n), "0");
    }
    // 14 schedules of 14 segments, 196 keys in all.
    for (int schedule = 1; schedule <= 14; ++schedule)
        for (int segment = 1; segment <= 14; ++segment)
            text(QStringLiteral("DayTime%1_%2").arg(schedule).arg(segment), "00:00 01");
    for (int n = 1; n <= 30; ++n) {
        text(QStringLiteral("OfficialHoliday%1").arg(n), "01-01 01");
        for (int table = 0; table < 10; ++table)
            text(QStringLiteral("Year%1Hiliday%2").arg(table).arg(n), "01-01 01");
    }
    // These keys number the ten tables from 1, while the Year%1Hiliday%2 keys above number them
    // from 0.
    for (int table = 1; table <= 10; ++table) {
        text(QStringLiteral("YearSettings%1").arg(table), "2024");
        text(QStringLiteral("HolidayNum%1").arg(table), "0");
    }
    for (int n = 1; n <= 50; ++n)
        text(QStringLiteral("ActualDate%1").arg(n), "01/01/2024");
}
