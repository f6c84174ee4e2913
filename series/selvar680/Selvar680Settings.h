#pragma once

#include "device/FieldWords.h"

#include <QString>
#include <QStringList>

#include <array>

// The decimals a power is shown with before the meter reported its own.
inline constexpr int Selvar680DefaultPowerDecimals = 3;

// The settings model of a Selvar 680 submeter: one field per control of the settings pages, as
// the page shows it (a number as decimal text, a list position, a flag). The block decoders
// fill it, the group writers send it, the pages and the device-settings file move it. Element
// i of an array is element i + 1 of the pages (user n, channel 100 + n, DI n, ...). The data-log
// settings, the user entries, the MAC visibility and the pulse-input ratios are fields of the
// logic form itself.
struct TSelvar680Settings {
    // --- General ---
    QString DeviceAddressText;
    int Rs485Parity = 0;  // 0 "Even", 1 "Odd", 2 "None2", 3 "None1"
    int ExtParity = 0;
    QString Rs485BaudText;
    QString ExtBaudText;
    QString PasswordText;
    QString PulseConstText;
    QString PulseWidthText;
    int Do1PulseSource = 0;  // 0..28, Selvar680PulseSources()
    int Do2PulseSource = 0;
    int DemandType = 0;
    QString DemandCycleText;
    QString DemandSubCycleText;
    int DiSyncSource = 0;  // DI1..DI8 as 0..7; the register is one more
    int DiTriggerCondition = 0;
    QString BacklightTimeText;
    QString CycleStartTimeText;
    QString CycleShowTimeText;
    QString PowerDecimalText;
    int PowerDecimals = Selvar680DefaultPowerDecimals;  // as the display block was decoded last
    int VarCalcMethod = 0;
    int VarPfConvention = 0;
    int NetModuleKind = 0;  // 0 Web, 1 WiFi
    QString RatedVoltageText;
    // Communication parameters, network parameters, device run time, DI counters, device
    // clock and TOU, RO related.
    std::array<bool, 6> SealOptions{};

    // --- User and CT ---
    std::array<QString, 18> UserNames;
    std::array<int, 18> UserChannels{};  // 0 none, 1..18 channel 101..118, 19..24 group 1..6
    std::array<bool, 18> UserEnabled{};
    int ThreePhaseWiring = 0;  // 0 "1LN", 1 "3LN", 2 "2LN"
    std::array<QString, 18> CtFullScaleTexts;  // channels 101..118

    // --- DI, RO and Event ---
    std::array<int, 8> DiTypes{};  // 0 "State", 1 "Counter"
    std::array<QString, 8> DiPulseTexts;
    std::array<QString, 8> DiUnitValueTexts;
    std::array<int, 8> DiUnits{};  // 0 "t", 1 "m3", 2 "kWh", 3 "RMB", 4 "$"
    std::array<bool, 8> DiIsState{};
    std::array<QString, 8> DiUnitTexts;
    std::array<int, 4> RoTypes{};        // 0 "Relay Control", 1 "Alarm"
    std::array<int, 4> RoOutputModes{};  // 0 "Latch", 1 "Momentary"
    QString RoPulseWidthText;
    std::array<bool, 12> EventAlarmEnabled{};
    std::array<int, 12> EventAlarmRelays{};  // 0..3 "Relay 1".."Relay 4"
    QString RoAlarmOutputTimeText;

    // --- Alarm ---
    bool AlarmEnabled = false;
    std::array<bool, 10> AlarmChannelEnabled{};
    std::array<int, 10> AlarmParameterIndexes{};
    std::array<int, 10> AlarmGroups{};
    std::array<QString, 10> AlarmParameterNames;
    std::array<int, 10> AlarmConditions{};  // 0 ">", 1 "=", 2 "<"
    std::array<QString, 10> AlarmSetpointTexts;
    std::array<QString, 10> AlarmDelayTexts;
    std::array<int, 10> AlarmOutputs{};  // 0 "None", 1..4 "RO1".."RO4"

    // --- Net Module ---
    bool NetDhcp = false;
    // IP address, subnet mask, default gateway, preferred and alternate DNS, each
    // "%3d.%3d.%3d.%3d".
    std::array<QString, 5> NetIpTexts;
    QString NetModbusPortText;
    QString NetWebPortText;
    QString NetWifiIpText;
    QString NetMacText;

    // --- Net Module 2 ---
    QString NetDescription;
    int NetLanguage = 0;
    QString NetPassword;
    QString MailFrom;
    std::array<QString, 3> MailTo;
    QString MailSubject;
    QString MailServer;
    QString SmtpUserName;
    QString SmtpPassword;
    QString MailIntervalText;
    // Meter Parameter, Energy, Harmonics, Demand, System Record, Alarm Record, SOE Record,
    // TOU Current Month, System Event, Alarm Event, SOE Event.
    std::array<bool, 11> MailContents{};  // bits of 0x029F: Selvar680MailContentBits

    // --- TOU ---
    QString TouFaultStatusWord1;
    QString TouFaultStatusWord2;
    QString TouCurrentTariff;
    QString TouSeasonCount;
    QString TouScheduleCount;
    QString TouSegmentCount;
    QString TouTariffCount;
    std::array<bool, 7> TouWeekendDays{};  // Monday .. Sunday
    QString TouWeekendSchedule;
    QString TouHolidayCount;
    int TouBillingMode = 0;  // 0 "End of Month", 1 "Assign", -1 none
    QString TouBillingDay;
    QString TouBillingHour;
    bool TouEnable = false;
    bool TouRestoreDefaults = false;
    std::array<QString, 14> TouSeasons;                    // "MM-DD ID"
    std::array<std::array<QString, 14>, 8> TouSegments;    // schedule, segment: "HH:MM TariffID"
    std::array<QString, 30> TouHolidays;                   // "MM-DD ID"

    // --- Daylight saving time (months and week numbers as list indexes) ---
    bool DstEnable = false;
    int DstFormat = 0;
    int DstStartMonth1 = 0;
    QString DstStartDay1, DstStartHour1, DstStartMinute1, DstStartAdjust1;
    int DstEndMonth1 = 0;
    QString DstEndDay1, DstEndHour1, DstEndMinute1, DstEndAdjust1;
    int DstStartMonth2 = 0, DstStartWeekday2 = 0, DstStartWeekNum2 = 0;
    QString DstStartHour2, DstStartMinute2, DstStartAdjust2;
    int DstEndMonth2 = 0, DstEndWeekday2 = 0, DstEndWeekNum2 = 0;
    QString DstEndHour2, DstEndMinute2, DstEndAdjust2;

    // --- Ten-year holidays ---
    bool HolidayYearsEnable = false;
    bool HolidayCodeDialogEnabled = false;
    QString HolidayStartYear;
    QString HolidayEndYear;
    std::array<std::array<QString, 30>, 10> HolidayTableEntries;  // year slot, holiday: "MM-DD ID"
    std::array<QString, 10> HolidayTableYear;
    std::array<QString, 10> HolidayTableCount;
    std::array<QString, 50> HolidayCodeDates;  // "MM/DD/YYYY"
    std::array<int, 50> HolidayCodes{};          // 0..6, -1 none chosen
    std::array<int, 50> HolidayCodeSchedules{};  // 0..13, -1 none chosen

    // --- Pulse inputs (DI k used as a pulse input) ---
    std::array<QString, 8> PulseInputNames;
    std::array<QString, 8> PulseInputCategories;
    std::array<QString, 8> PulseInputUnits;

    // What each field of the General, User and CT, "DI, RO and Event", Alarm and network-module
    // groups was decoded from, by its settings-file key: an untouched field goes back as those words.
    FieldWords Record;

    bool operator==(const TSelvar680Settings&) const = default;
};

// The bit of register 0x029F that holds each MailContents flag.
inline constexpr int Selvar680MailContentBits[11] = {15, 14, 13, 12, 11, 10, 9, 8, 3, 2, 1};

// The texts of the choice fields, position = the field's value.
const QStringList& Selvar680PulseSources();  // 29: "None", "Ep_a (CH101)" .. "Ep_c (Incoming)"
const QStringList& Selvar680SystemEvents();  // 12, in bit order: "Reset" .. "Reset DI Pulse Counter"
const QStringList& Selvar680DiUnitNames();   // "t", "m3", "kWh", "RMB", "$"

// The channel code of a user's channel index: 101..118, 201..206 (two-phase, wiring "2LN") or
// 301..306; 0 for an index outside 1..24.
int Selvar680ChannelCode(int channelIndex, int threePhaseWiring);
// The user entries of the model's users: name, " (CH", code, ")" for every user with a channel;
// codes (when given) receives each entry's channel code, in the same order.
QStringList Selvar680UserEntries(const TSelvar680Settings& settings, QList<int>* codes = nullptr);
