// Identification, the reading blocks decoded into the logging values of the incoming supply and
// of each user, and the reads of a logging sample.
#include "series/selvar680/frmSelvar680Form.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/SeriesLogic.h"
#include "device/SeriesRequests.h"

#include <QMetaObject>

#include <cmath>

namespace {

using F = TFormSelvar680Form;

// A value formatter of the form: two registers, high word first, to a display text.
using Formatter = QString (F::*)(quint16, quint16) const;

// The logged value is the display text read back, so it carries the display rounding; a
// reading that is not a number is that one field left empty.
double Logged(const F& form, Formatter format, const QList<uint16_t>& words, int word)
{
    return LoggedValue((form.*format)(words[word], words[word + 1]));
}

qint32 Int32(const QList<uint16_t>& words, int word)
{
    return qint32((quint32(words[word]) << 16) | words[word + 1]);
}

// A user entry "name (CHwnn)": its wiring class w and its channel or group nn.
struct UserWiring {
    int wiring = 0;
    int number = 0;
};

// The code is the entry's own ending (the user's name may hold brackets of its own), as the
// pages take it from the user's code.
UserWiring WiringOf(const QString& entry)
{
    static const QString opening = QStringLiteral(" (CH");
    constexpr qsizetype codeLength = 3;
    const qsizetype p = entry.size() - opening.size() - codeLength - 1;
    if (p < 0 || !entry.endsWith(u')') || entry.mid(p, opening.size()) != opening)
        return {};
    bool ok = false;
    const int code = entry.mid(p + opening.size(), codeLength).toInt(&ok);
    if (!ok || code < 100)
        return {};
    return {code / 100, code % 100};
}

// The channel of phase 0..2 (A, B, C) of user group 1..6.
int GroupChannel(int group, int phase)
{
    return group <= 3 ? group + 3 * phase : group + 6 + 3 * phase;
}

// The user's row of a per-user table, grown when the users list outran the tables; a row
// starts at 0, as the meter's value arrays do.
QList<double>& UserRow(F& form, TLogCategory category, int user, int targets)
{
    QList<QList<double>>& table = form.UserLogValues[category];
    while (table.size() <= user)
        table.append(QList<double>(targets, 0.0));
    while (table[user].size() < targets)
        table[user].append(0.0);
    return table[user];
}

template <size_t N>
bool AllSet(const std::array<bool, N>& flags, size_t from = 0, size_t to = N)
{
    for (size_t i = from; i < to; ++i)
        if (!flags[i])
            return false;
    return true;
}

// Walks the users whose channel, or a phase channel of whose group, has its record in a block of
// channel records: channels first .. first + channels - 1, each recordSize registers. The visitor
// gets the user's row, the record's first word and the phase (-1 for a user on one channel).
template <class Visit>
void ForEachChannelRecord(F& form, TLogCategory category, int rowSize, int first, int channels, int recordSize,
                          Visit visit)
{
    auto recordOf = [&](int channel) {
        return channel >= first && channel < first + channels ? recordSize * (channel - first) : -1;
    };
    for (int u = 0; u < form.Users.size(); ++u) {
        const UserWiring user = WiringOf(form.Users[u]);
        QList<double>& row = UserRow(form, category, u, rowSize);
        if (user.wiring == 1) {
            const int record = recordOf(user.number);
            if (record >= 0)
                visit(row, record, -1);
        } else if (user.wiring == 2 || user.wiring == 3) {
            for (int phase = 0; phase < 3; ++phase) {
                const int record = recordOf(GroupChannel(user.number, phase));
                if (record >= 0)
                    visit(row, record, phase);
            }
        }
    }
}

bool Sampling(const F& form) { return form.LogSamplePending; }

// --- real-time ----------------------------------------------------------------------------------------

// Incoming words to targets, in the order of the block.
struct WordSlot {
    int word;
    int slot;
    Formatter format;
};

const WordSlot kIncomingRealTime[] = {
    {0, 28, &F::FormatFloatFrequency},
    {2, 0, &F::FormatFloatVoltage},      {4, 1, &F::FormatFloatVoltage},       {6, 2, &F::FormatFloatVoltage},
    {8, 3, &F::FormatFloatVoltage},      {10, 4, &F::FormatFloatVoltage},      {12, 5, &F::FormatFloatVoltage},
    {14, 6, &F::FormatFloatVoltage},     {16, 7, &F::FormatFloatVoltage},
    {18, 8, &F::FormatFloatCurrent},     {20, 9, &F::FormatFloatCurrent},      {22, 10, &F::FormatFloatCurrent},
    {24, 11, &F::FormatFloatCurrent},
    {26, 15, &F::FormatFloatActivePower}, {28, 19, &F::FormatFloatReactivePower},
    {30, 23, &F::FormatFloatApparentPower}, {32, 27, &F::FormatFloatPowerFactor},
    {36, 12, &F::FormatFloatActivePower}, {38, 13, &F::FormatFloatActivePower}, {40, 14, &F::FormatFloatActivePower},
    {42, 16, &F::FormatFloatReactivePower}, {44, 17, &F::FormatFloatReactivePower},
    {46, 18, &F::FormatFloatReactivePower},
    {48, 20, &F::FormatFloatApparentPower}, {50, 21, &F::FormatFloatApparentPower},
    {52, 22, &F::FormatFloatApparentPower},
    {54, 24, &F::FormatFloatPowerFactor}, {56, 25, &F::FormatFloatPowerFactor}, {58, 26, &F::FormatFloatPowerFactor},
};

void DecodeIncomingRealTime(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.DeviceLogItems.RealTime)
        return;
    QList<double>& values = form.LogValues[lcRealTime];
    for (const WordSlot& ws : kIncomingRealTime)
        values[ws.slot] = Logged(form, ws.format, words, ws.word);
    form.RealTimeBlocksReceived[0] = true;
    form.LogReceived[lcRealTime] = true;
}

// A channel record's quantities (current, watt, var, VA, power factor at words 0..8) and a
// group total's (watt, var, VA, power factor at words 0..6).
constexpr Formatter kChannelQuantities[] = {&F::FormatFloatCurrent, &F::FormatFloatActivePower,
                                            &F::FormatFloatReactivePower, &F::FormatFloatApparentPower,
                                            &F::FormatFloatPowerFactor};

void SetUserReceived(F& form, TLogCategory category, bool complete)
{
    if (complete && !form.Users.isEmpty())
        form.UserLogReceived[category] = true;
}

// Blocks 0x2100, 0x2148, 0x2190: channel records of 12 registers from firstChannel on.
template <int Flag, int FirstChannel>
void DecodeUserRealTimeChannels(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.UserLogItems.RealTime)
        return;
    ForEachChannelRecord(form, lcRealTime, F::RealTimeSlots, FirstChannel, 6, 12,
                         [&](QList<double>& row, int record, int phase) {
                             // One channel: current, then the totals of watt, var, VA and power
                             // factor; a phase: its slot of each quantity.
                             constexpr int totals[] = {8, 15, 19, 23, 27};
                             for (int q = 0; q < 5; ++q)
                                 row[phase < 0 ? totals[q] : 8 + 4 * q + phase] =
                                     Logged(form, kChannelQuantities[q], words, record + 2 * q);
                         });
    form.RealTimeBlocksReceived[Flag] = true;
}

// The mean of currents of three decimals, to three decimals, a mean exactly halfway going to the
// even neighbour; counted in thousandths so that halfway is decided on the decimal digits.
double MeanThousandths(std::initializer_list<double> values)
{
    // A current too large to count in thousandths (no meter measures it, a faulty reply can
    // carry it) takes the plain mean instead of overflowing the count.
    for (double v : values) {
        if (!(std::abs(v) < 1e15)) {
            double total = 0;
            for (double w : values)
                total += w;
            return total / double(values.size());
        }
    }
    qint64 sum = 0;
    for (double v : values)
        sum += std::llround(v * 1000.0);
    const qint64 n = qint64(values.size());
    const bool negative = sum < 0;
    const qint64 magnitude = negative ? -sum : sum;
    qint64 mean = magnitude / n;
    const qint64 twice = 2 * (magnitude % n);
    if (twice > n || (twice == n && mean % 2 == 1))
        ++mean;
    return (negative ? -mean : mean) / 1000.0;
}

// Block 0x21D8: the group totals, then what every user's row takes from the incoming supply.
void DecodeUserRealTimeTotals(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.UserLogItems.RealTime)
        return;
    for (int u = 0; u < form.Users.size(); ++u) {
        const UserWiring user = WiringOf(form.Users[u]);
        if ((user.wiring != 2 && user.wiring != 3) || user.number < 1 || user.number > 6)
            continue;
        QList<double>& row = UserRow(form, lcRealTime, u, F::RealTimeSlots);
        const int record = 10 * (user.number - 1);
        constexpr int targets[] = {15, 19, 23, 27};
        for (int q = 0; q < 4; ++q)
            row[targets[q]] = Logged(form, kChannelQuantities[q + 1], words, record + 2 * q);
    }
    const QList<double>& incoming = form.LogValues[lcRealTime];
    for (int u = 0; u < form.Users.size(); ++u) {
        const UserWiring user = WiringOf(form.Users[u]);
        QList<double>& row = UserRow(form, lcRealTime, u, F::RealTimeSlots);
        for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 28})
            row[slot] = incoming.value(slot);
        if (user.wiring == 1)
            row[11] = row[8];
        else if (user.wiring == 2)
            row[11] = MeanThousandths({row[8], row[9]});
        else if (user.wiring == 3)
            row[11] = MeanThousandths({row[8], row[9], row[10]});
    }
    form.RealTimeBlocksReceived[4] = true;
    SetUserReceived(form, lcRealTime, AllSet(form.RealTimeBlocksReceived, 1, 5));
}

// --- energy -------------------------------------------------------------------------------------------

// Blocks 0x2500 (kWh), 0x2B00 (kvarh), 0x2B38 (kVAh): the Group-th four targets of the energies.
template <int Group>
void DecodeEnergy(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form))
        return;
    constexpr Formatter formats[] = {&F::FormatEnergyKWh, &F::FormatEnergyKvarh, &F::FormatEnergyKVAh};
    const Formatter format = formats[Group];
    const int first = 4 * Group;
    if (form.DeviceLogItems.Energy) {
        QList<double>& values = form.LogValues[lcEnergy];
        for (int i = 0; i < 4; ++i)
            values[first + i] = Logged(form, format, words, 2 * i);
    }
    if (form.UserLogItems.Energy) {
        for (int u = 0; u < form.Users.size(); ++u) {
            const UserWiring user = WiringOf(form.Users[u]);
            QList<double>& row = UserRow(form, lcEnergy, u, F::EnergySlots);
            if (user.wiring == 1 && user.number >= 1 && user.number <= F::ChannelCount) {
                row[first + 3] = Logged(form, format, words, 6 + 2 * user.number);
            } else if ((user.wiring == 2 || user.wiring == 3) && user.number >= 1 && user.number <= 6) {
                for (int phase = 0; phase < 3; ++phase)
                    row[first + phase] = Logged(form, format, words, 6 + 2 * GroupChannel(user.number, phase));
                row[first + 3] = Logged(form, format, words, 42 + 2 * user.number);
            }
        }
    }
    if (!form.DeviceLogItems.Energy && !form.UserLogItems.Energy)
        return;
    form.EnergyBlocksReceived[Group] = true;
    const bool complete = AllSet(form.EnergyBlocksReceived);
    if (complete && form.DeviceLogItems.Energy)
        form.LogReceived[lcEnergy] = true;
    if (form.UserLogItems.Energy)
        SetUserReceived(form, lcEnergy, complete);
}

// --- time-of-use energy ---------------------------------------------------------------------------------

// A record of 10 registers (sum, Sharp, Peak, Valley, Normal) into the five targets of group p.
void TouRecord(const F& form, const QList<uint16_t>& words, int record, QList<double>& values, int p)
{
    values[5 * p + 4] = Logged(form, &F::FormatEnergyKWh, words, record);
    for (int t = 0; t < 4; ++t)
        values[5 * p + t] = Logged(form, &F::FormatEnergyKWh, words, record + 2 + 2 * t);
}

void DecodeIncomingTou(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.DeviceLogItems.EnergyTOU)
        return;
    QList<double>& values = form.LogValues[lcEnergyTOU];
    // Total, then phases A, B, C.
    constexpr int groups[] = {3, 0, 1, 2};
    for (int r = 0; r < 4; ++r)
        TouRecord(form, words, 10 * r, values, groups[r]);
    form.TouEnergyBlocksReceived[0] = true;
    form.LogReceived[lcEnergyTOU] = true;
}

template <int Flag, int FirstChannel>
void DecodeUserTouChannels(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.UserLogItems.EnergyTOU)
        return;
    // A channel's record goes to the total group of a user on one channel, else to its phase.
    ForEachChannelRecord(form, lcEnergyTOU, F::TouEnergySlots, FirstChannel, 6, 10,
                         [&](QList<double>& row, int record, int phase) {
                             TouRecord(form, words, record, row, phase < 0 ? 3 : phase);
                         });
    form.TouEnergyBlocksReceived[Flag] = true;
}

void DecodeUserTouTotals(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.UserLogItems.EnergyTOU)
        return;
    for (int u = 0; u < form.Users.size(); ++u) {
        const UserWiring user = WiringOf(form.Users[u]);
        if ((user.wiring == 2 || user.wiring == 3) && user.number >= 1 && user.number <= 6)
            TouRecord(form, words, 10 * (user.number - 1), UserRow(form, lcEnergyTOU, u, F::TouEnergySlots), 3);
    }
    form.TouEnergyBlocksReceived[4] = true;
    SetUserReceived(form, lcEnergyTOU, AllSet(form.TouEnergyBlocksReceived, 1, 5));
}

// --- demand -------------------------------------------------------------------------------------------

enum Quantity { qCurrent, qWatt, qVar, qVA };

constexpr Formatter kDemandFormats[] = {&F::FormatFloatCurrent, &F::FormatFloatActivePower,
                                        &F::FormatFloatReactivePower, &F::FormatFloatApparentPower};

// A quantity record of 9 registers: present demand to slot, predicted demand to slot + 15.
void DemandRecord(const F& form, const QList<uint16_t>& words, int record, Quantity q, QList<double>& values,
                  int slot)
{
    values[slot] = Logged(form, kDemandFormats[q], words, record);
    values[slot + 15] = Logged(form, kDemandFormats[q], words, record + 2);
}

struct QuantitySlot {
    Quantity quantity;
    int slot;
};

const QuantitySlot kDemandFirst[] = {{qWatt, 6}, {qVar, 10}, {qVA, 14}, {qCurrent, 0},
                                     {qWatt, 3}, {qVar, 7},  {qVA, 11}};
const QuantitySlot kDemandSecond[] = {{qCurrent, 1}, {qWatt, 4}, {qVar, 8}, {qVA, 12},
                                      {qCurrent, 2}, {qWatt, 5}, {qVar, 9}, {qVA, 13}};

template <int Flag>
void DecodeIncomingDemand(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.DeviceLogItems.Demand)
        return;
    QList<double>& values = form.LogValues[lcDemand];
    int record = 0;
    if (Flag == 0) {
        for (const QuantitySlot& qs : kDemandFirst)
            DemandRecord(form, words, 9 * record++, qs.quantity, values, qs.slot);
    } else {
        for (const QuantitySlot& qs : kDemandSecond)
            DemandRecord(form, words, 9 * record++, qs.quantity, values, qs.slot);
    }
    form.DemandBlocksReceived[Flag] = true;
    if (form.DemandBlocksReceived[0] && form.DemandBlocksReceived[1])
        form.LogReceived[lcDemand] = true;
}

void SetUserDemandReceived(F& form)
{
    SetUserReceived(form, lcDemand, AllSet(form.DemandBlocksReceived, 2, 14));
}

// Channel blocks: Pair 0..8 holds the 36-register records of channels 2 Pair + 1 and 2 Pair + 2.
template <int Pair>
void DecodeUserDemandChannels(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.UserLogItems.Demand)
        return;
    ForEachChannelRecord(form, lcDemand, F::DemandSlots, 2 * Pair + 1, 2, 36,
                         [&](QList<double>& row, int record, int phase) {
                             // Current, watt, var, VA: the totals of a user on one channel, else
                             // the phase's slots.
                             const int targets[] = {phase < 0 ? 0 : phase, phase < 0 ? 6 : 3 + phase,
                                                    phase < 0 ? 10 : 7 + phase, phase < 0 ? 14 : 11 + phase};
                             for (int q = 0; q < 4; ++q)
                                 DemandRecord(form, words, record + 9 * q, Quantity(q), row, targets[q]);
                         });
    form.DemandBlocksReceived[2 + Pair] = true;
    SetUserDemandReceived(form);
}

// Total blocks: Pair 0..2 holds the 27-register totals of groups 2 Pair + 1 and 2 Pair + 2.
template <int Pair>
void DecodeUserDemandTotals(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form) || !form.UserLogItems.Demand)
        return;
    for (int u = 0; u < form.Users.size(); ++u) {
        const UserWiring user = WiringOf(form.Users[u]);
        const int index = user.number - (2 * Pair + 1);
        if ((user.wiring != 2 && user.wiring != 3) || (index != 0 && index != 1))
            continue;
        QList<double>& row = UserRow(form, lcDemand, u, F::DemandSlots);
        const int record = 27 * index;
        DemandRecord(form, words, record, qWatt, row, 6);
        DemandRecord(form, words, record + 9, qVar, row, 10);
        DemandRecord(form, words, record + 18, qVA, row, 14);
    }
    form.DemandBlocksReceived[11 + Pair] = true;
    SetUserDemandReceived(form);
}

// --- counters -----------------------------------------------------------------------------------------

void DecodeCounters(F& form, const QList<uint16_t>& words)
{
    if (!Sampling(form))
        return;
    // A DI logs its count only as a counter the meter reported; a state input logs its state
    // (F02Response), one whose kind is not reported an empty field.
    if (form.DeviceLogItems.Counter) {
        for (int k = 0; k < F::DigitalInputCount; ++k)
            form.LogValues[lcCounter][k] = form.DiCounts(k) ? Int32(words, 2 * k) : LogNoValue;
        form.CountersReceived = true;
        if (form.InputStatesReceived)
            form.LogReceived[lcCounter] = true;
    }
    if (form.DeviceLogItems.PulseInput) {
        for (int k = 0; k < F::DigitalInputCount && k < form.PulseInputColumns.size(); ++k) {
            const TInputColumn& column = form.PulseInputColumns[k];
            form.LogValues[lcPulseInput][k] = form.DiCounts(k) && !column.Name.isEmpty()
                                                  ? Int32(words, 2 * k) * LoggedValue(column.Ratio)
                                                  : LogNoValue;
        }
        form.LogReceived[lcPulseInput] = true;
    }
}

void DecodeIdentity(F& form, const QList<uint16_t>& words) { form.Identify(words); }

// The logging reads by category; the per-user reads join while users are defined.
struct LogRead {
    bool TLogItems::*item;
    bool perUser;
    QString request;
};

QString R(uint16_t start, uint16_t count) { return F::ReadRequest(start, count); }

const QList<LogRead>& LogReads()
{
    static const QList<LogRead> reads = [] {
        QList<LogRead> t = {
            {&TLogItems::RealTime, false, R(0x2000, 66)},
            {&TLogItems::RealTime, true, R(0x2100, 72)},
            {&TLogItems::RealTime, true, R(0x2148, 74)},
            {&TLogItems::RealTime, true, R(0x2190, 72)},
            {&TLogItems::RealTime, true, R(0x21D8, 60)},
            {&TLogItems::Demand, false, R(0x2D00, 63)},
            {&TLogItems::Demand, false, R(0x2D3F, 72)},
        };
        for (int k = 0; k < 9; ++k)
            t += {&TLogItems::Demand, true, R(uint16_t(0x2D87 + 72 * k), k % 2 ? 72 : 74)};
        t += {
            {&TLogItems::Demand, true, R(0x300F, 54)},
            {&TLogItems::Demand, true, R(0x3045, 56)},
            {&TLogItems::Demand, true, R(0x307B, 54)},
            // Both models read all three energies in a sample.
            {&TLogItems::Energy, false, R(0x2500, 56)},
            {&TLogItems::Energy, false, R(0x2B00, 58)},
            {&TLogItems::Energy, false, R(0x2B38, 56)},
            {&TLogItems::EnergyTOU, false, R(0x2600, 40)},
            {&TLogItems::EnergyTOU, true, R(0x2628, 62)},
            {&TLogItems::EnergyTOU, true, R(0x2664, 60)},
            {&TLogItems::EnergyTOU, true, R(0x26A0, 62)},
            {&TLogItems::EnergyTOU, true, R(0x26DC, 60)},
        };
        return t;
    }();
    return reads;
}


} // namespace

QList<Selvar680Block> Selvar680ReadingBlocks()
{
    return {
        {0xF000, 27, DecodeIdentity},
        {0x2000, 66, DecodeIncomingRealTime},
        {0x2100, 72, DecodeUserRealTimeChannels<1, 1>},
        {0x2148, 74, DecodeUserRealTimeChannels<2, 7>},
        {0x2190, 72, DecodeUserRealTimeChannels<3, 13>},
        {0x21D8, 60, DecodeUserRealTimeTotals},
        {0x2500, 56, DecodeEnergy<0>},
        {0x2B00, 58, DecodeEnergy<1>},
        {0x2B38, 56, DecodeEnergy<2>},
        {0x2600, 40, DecodeIncomingTou},
        {0x2628, 62, DecodeUserTouChannels<1, 1>},
        {0x2664, 60, DecodeUserTouChannels<2, 7>},
        {0x26A0, 62, DecodeUserTouChannels<3, 13>},
        {0x26DC, 60, DecodeUserTouTotals},
        {0x2D00, 63, DecodeIncomingDemand<0>},
        {0x2D3F, 72, DecodeIncomingDemand<1>},
        {0x2D87, 74, DecodeUserDemandChannels<0>},
        {0x2DCF, 72, DecodeUserDemandChannels<1>},
        {0x2E17, 74, DecodeUserDemandChannels<2>},
        {0x2E5F, 72, DecodeUserDemandChannels<3>},
        {0x2EA7, 74, DecodeUserDemandChannels<4>},
        {0x2EEF, 72, DecodeUserDemandChannels<5>},
        {0x2F37, 74, DecodeUserDemandChannels<6>},
        {0x2F7F, 72, DecodeUserDemandChannels<7>},
        {0x2FC7, 74, DecodeUserDemandChannels<8>},
        {0x300F, 54, DecodeUserDemandTotals<0>},
        {0x3045, 56, DecodeUserDemandTotals<1>},
        {0x307B, 54, DecodeUserDemandTotals<2>},
        {0x3A00, 32, DecodeCounters},
    };
}

// --- replies ----------------------------------------------------------------------------------------

void TFormSelvar680Form::F02Response(uint16_t startAddr, const QList<bool>& values)
{
    if (LogSamplePending && DeviceLogItems.Counter) {
        for (int i = 0; i < DigitalInputCount && i < values.size(); ++i)
            LogCounterState[i] = values[i];
        InputStatesReceived = true;
        if (CountersReceived)
            LogReceived[lcCounter] = true;
    }
    TFormDeviceLogic::F02Response(startAddr, values);
}

void TFormSelvar680Form::F03Response(uint16_t startAddr, const QList<uint16_t>& values)
{
    const QString reportKey = QStringLiteral("decode/%1").arg(startAddr);
    BeforeDecoding(startAddr, values);
    try {
        DecodeRegisters(startAddr, values);
        ClearMeterReport(reportKey);
    } catch (const ConversionError& error) {
        // Readings and times the meter cannot mean are decoded as empty fields; any other value
        // that cannot be decoded ends the block. The error is shown after the handler has
        // returned: leaving it, the error would end the program from inside the query loop.
        const QString text = error.message();
        ReportFromMeter(reportKey, windowTitle() + QStringLiteral(": ") + text, [text] { Prompt().error(text); });
    }
    // The frame still shows the block and follows the model, as after a refused block.
    TFormDeviceLogic::F03Response(startAddr, values);
}

void TFormSelvar680Form::DecodeRegisters(uint16_t startAddr, const QList<uint16_t>& words)
{
    DecodeByBlockTable(Selvar680Blocks(), *this, startAddr, words);
}

int TFormSelvar680Form::ModelOfIdentity(const QString& identity, bool* noHarmonics)
{
    const auto from = [&](const char* version) {
        return QString::compare(identity.mid(8, 4), QLatin1String(version), Qt::CaseSensitive) >= 0;
    };
    bool harmonicsMissing = false;
    int model = -1;
    if (identity.left(2) == QLatin1String("HC") && identity.size() > 3) {
        if (identity[3] == u'1') {
            model = 0;
            // These firmwares of the variant-1 meter speak the model-1 register map.
            if ((from("2.05") && !from("2.10")) || from("2.40")) {
                model = 1;
                harmonicsMissing = true;
            }
        } else if (identity[3] == u'2') {
            model = 1;
        }
    }
    if (!from("2.01"))
        model = -1;
    if (noHarmonics)
        *noHarmonics = harmonicsMissing;
    return model;
}

void TFormSelvar680Form::Identify(const QList<uint16_t>& words)
{
    // The first nine registers: model code, variant and firmware.
    const QString text = IdentityTextOf(words.mid(0, 9));
    if (text.left(4) != IdentityText.left(4) || text.mid(8, 4) != IdentityText.mid(8, 4))
        RebuildUIPending = true;
    IdentityReported(text);
    FirmwareVersion = text.mid(8, 4);

    ReportedModelIndex = ModelOfIdentity(text, &NoHarmonics);
    if (ReportedModelIndex < 0) {
        ReportUnknownIdentity(PrintableText(text.left(4)));
        return;
    }
    ReportKnownIdentity();
    // General settings, users, display settings (power decimals), DI settings (count or state).
    QueueIdentityReads({ReadRequest(0x0800, 15), ReadRequest(0x083F, 74), ReadRequest(0x0831, 6),
                        ReadRequest(0x080F, 28)});
}

// --- logging sample -----------------------------------------------------------------------------------

QStringList TFormSelvar680Form::LogRequests()
{
    QStringList requests;
    for (const LogRead& read : LogReads())
        if (DeviceLogItems.*read.item && (!read.perUser || !Users.isEmpty()))
            requests << read.request;
    if (DeviceLogItems.Counter)
        requests << QStringLiteral("01,02,00,00,00,08");
    if (DeviceLogItems.PulseInput || DeviceLogItems.Counter)
        requests << ReadRequest(0x3A00, 32);
    return requests;
}

bool TFormSelvar680Form::StartLogSample()
{
    if (Unsupported)
        return false;
    const bool started = StartLogSampleWith(*this, LogRequests(), [this] {
        RealTimeBlocksReceived.fill(false);
        DemandBlocksReceived.fill(false);
        EnergyBlocksReceived.fill(false);
        TouEnergyBlocksReceived.fill(false);
        InputStatesReceived = false;
        CountersReceived = false;
    });
    // A user's row starts at 0: the slots its wiring gives no channel (the other phases of a
    // user on one channel) log 0, every other slot is set by a block of this sample (or stays
    // empty when that block holds no number); a row whose blocks did not all arrive is empty.
    if (started)
        for (QList<QList<double>>& table : UserLogValues)
            for (QList<double>& row : table)
                row.fill(0.0);
    return started;
}
