#pragma once

#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNSettings.h"

#include <QString>

// A model every writer converts: each text field filed holds a number or an entry of its form,
// each value its own, so a field written to another register shows.
inline void FillTNModel(TDornixTNSettings& s, const QString& address)
{
    int n = 0;
    for (const DornixTNField& field : TDornixTNSettings::Fields()) {
        if (field.kind != DornixTNFieldKind::Text || field.filing == DornixTNFiling::None)
            continue;
        ++n;
        const QString& key = field.key;
        if (key.startsWith("TimeZone") || key.startsWith("OfficialHoliday") || key.contains("Hiliday"))
            s.SetText(key, DornixTNFormat::FormatSeasonEntry(n % 12 + 1, n % 28 + 1, n % 14 + 1));
        else if (key.startsWith("DayTime"))
            s.SetText(key, DornixTNFormat::FormatScheduleEntry(n % 24, n % 60, n % 4 + 1));
        else if (key.startsWith("ActualDate"))
            s.SetText(key, QStringLiteral("%1/%2/20%3")
                               .arg(n % 12 + 1, 2, 10, QChar('0'))
                               .arg(n % 28 + 1, 2, 10, QChar('0'))
                               .arg(n % 90 + 10));
        else
            s.SetText(key, QString::number(n % 100 + 1));
    }
    for (const char* key : {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1", "MNet_DNS2"})
        s.SetText(key, QStringLiteral(" 10.  0.  0.  1"));
    for (const char* key : {"Address", "Password"})
        s.SetText(key, address);
    s.SetText("PT1", "10000.5");
    s.SetText("PT2", "100.0");
    s.SetText("RatedI", "0.5");
    s.SetText("WiringCheckPF", "-0.5");
    s.SetText("BalanceTime", "01 02:03:04");
    // Times in whole steps of their registers (300 ms, 20 ms below firmware 3.12).
    s.SetText("DOAlarmDelay", "600");
    s.SetText("DOPulseWidth", "100");
    s.SetText("HolidayStartYear", "2024");
    s.SetText("HolidayEndYear", "2033");
    for (int c = 1; c <= 50; ++c) {
        s.SetInteger(QStringLiteral("HolidayCode%1").arg(c), c % 7);
        s.SetInteger(QStringLiteral("Sched%1").arg(c), c % 14);
    }
    s.SetInteger("DSTStartMonth1", 2);
    s.SetInteger("DSTEndWeekNum2", 4);
}
