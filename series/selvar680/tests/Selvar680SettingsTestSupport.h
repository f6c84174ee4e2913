/*
 * Fills a settings model with values that all convert, so a test can change one entry and put a
 * refusal down to that change. The function overwrites the fields it names and leaves the others
 * as they were, so a test that needs those sets them itself. The byte strings the writer tests
 * expect are worked out from these numbers: a different value here changes them too.
 */
#pragma once

#include "series/selvar680/Selvar680Settings.h"

// A model every writer converts without an error.
inline void FillSelvar680Settings(TSelvar680Settings& s)
{
    s.DeviceAddressText = "5";
    s.Rs485Parity = 2;
    s.ExtParity = 1;
    s.Rs485BaudText = "9600";
    s.ExtBaudText = "38400";
    s.PasswordText = "0042";
    s.PulseConstText = "5000";
    s.PulseWidthText = "80";
    s.Do1PulseSource = 26;
    s.Do2PulseSource = 1;
    s.DemandType = 2;
    s.DemandCycleText = "15";
    s.DemandSubCycleText = "3";
    s.DiSyncSource = 0;
    s.DiTriggerCondition = 1;
    s.BacklightTimeText = "5";
    s.CycleStartTimeText = "10";
    s.CycleShowTimeText = "20";
    s.PowerDecimalText = "3";
    s.VarCalcMethod = 1;
    s.VarPfConvention = 0;
    s.RatedVoltageText = "230";
    // The first and sixth flags set bits 0 and 5, which the general write sends as 0x21.
    s.SealOptions = {true, false, false, false, false, true};
    s.NetModuleKind = 1;
    for (QString& ct : s.CtFullScaleTexts)
        ct = "100";
    for (int n = 0; n < 8; ++n) {
        s.DiPulseTexts[n] = "1";
        s.DiUnitValueTexts[n] = "1.00";
    }
    s.RoPulseWidthText = "500";
    s.RoAlarmOutputTimeText = "60";
    for (int k = 0; k < 10; ++k) {
        s.AlarmParameterNames[k] = "Frequency";
        s.AlarmSetpointTexts[k] = "0";
        s.AlarmDelayTexts[k] = "0";
    }
    // Octets are padded with spaces to three characters and still convert: this text goes out as
    // C0,A8,01,02.
    for (QString& ip : s.NetIpTexts)
        ip = "192.168.  1.  2";
    s.NetModbusPortText = "502";
    s.NetWebPortText = "80";
    s.MailIntervalText = "60";
    for (QString* text : {&s.TouSeasonCount, &s.TouScheduleCount, &s.TouSegmentCount, &s.TouTariffCount,
                          &s.TouWeekendSchedule, &s.TouHolidayCount, &s.DstStartDay1, &s.DstStartHour1,
                          &s.DstStartMinute1, &s.DstStartAdjust1, &s.DstEndDay1, &s.DstEndHour1, &s.DstEndMinute1,
                          &s.DstEndAdjust1, &s.DstStartHour2, &s.DstStartMinute2, &s.DstStartAdjust2, &s.DstEndHour2,
                          &s.DstEndMinute2, &s.DstEndAdjust2})
        *text = "1";
    for (QString& e : s.TouSeasons)
        e = "01-01 01";
    for (auto& schedule : s.TouSegments)
        for (QString& e : schedule)
            e = "00:00 01";
    for (QString& e : s.TouHolidays)
        e = "01-01 01";
    s.HolidayStartYear = "2020";
    s.HolidayEndYear = "2029";
    for (int t = 0; t < 10; ++t) {
        for (QString& e : s.HolidayTableEntries[t])
            e = "00-00 00";
        // The ten tables take the years 2020 to 2029, matching the start and end years above.
        s.HolidayTableYear[t] = QString::number(2020 + t);
        s.HolidayTableCount[t] = "0";
    }
    for (QString& d : s.HolidayCodeDates)
        d = "01/01/2024";
}
