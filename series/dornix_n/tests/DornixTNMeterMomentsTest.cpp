#include "DornixTNFrameFixture.h"

#include "series/dornix_n/frmQNT_RTEnergy.h"
#include "series/dornix_n/frmQN_ViewPage.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/RegisterWords.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/WindowYardstick.h"

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using F = TFormDornixTNForm;
using Answer = UserPrompt::Answer;

// What one meter at the window's address reports: its identity (the same model and firmware,
// its own serial) and its energy reading in the general block.
struct Meter {
    const char* serial;
    int reading;
};

const Meter kFirst{"ABCD", 1};
const Meter kSecond{"WXYZ", 0};

QList<uint16_t> IdentityOf(const Meter& meter)
{
    return TextWords(QByteArray("FE 1") + meter.serial + "3.01EFGHIJ", 9);
}

// The energy presets of a Dornix-N window after each moment at which the meter may be another
// (MeterMoments): scaled by the energy reading of the meter it talks to, or read first and the
// user told, never silent and never by another meter's reading.
class DornixTNMeterMomentsTest : public DornixTNFrameFixture {
protected:
    void Start(int pageIndex)
    {
        Make(2, "3.01");
        // The window is one of its connection's devices, as the line's edit reaches them.
        connection->AddDevice(form.get());
        form->IdentityText = TFormDeviceLogic::IdentityTextOf(IdentityOf(kFirst));
        m_page = pageIndex;
        Frame()->ShowPage(pageIndex);
        Report(kFirst);
        form->PageQueue.clear();
    }

    void Report(const Meter& meter)
    {
        QList<uint16_t> general(F::GeneralBlockCount, 0);
        general[1] = 1;
        general[6] = 0;
        general[7] = 1000;  // PT 100.0 / 100.0 V
        general[8] = 1000;
        general[9] = 5;  // CT 5 / 5 A, neutral CT 5 / 5 A
        general[10] = 5;
        general[11] = 5;
        general[12] = 5;
        general[0x27] = 1;
        general[F::EnergyReadingWord] = uint16_t(meter.reading);
        form->F03Response(F::GeneralBlock, general);
    }

    // The moment; one that made the frame anew has the page opened again, as the user finds it.
    void Apply(MeterMoment moment)
    {
        const QPointer<TFormDeviceUI> frame = form->UIFrame;
        ApplyMeterMoment(*form, *connection, moment, [this] { form->F03Response(0xF000, IdentityOf(kSecond)); });
        // After the user's moments the window hears its meter's identity first.
        if (moment != MeterMoment::DisconnectAndConnect && moment != MeterMoment::OtherIdentity) {
            form->F03Response(0xF000, IdentityOf(kSecond));
            form->AfterResponse();
        }
        if (frame.isNull())
            Frame()->ShowPage(m_page);
        form->PageQueue.clear();
    }

    PinnedLocale locale;

private:
    int m_page = 0;
};

// 1.5 kWh goes as 1500 thousandths to the first meter, as 15 tenths to the second, from the
// real-time energies and from the time-of-use table alike.
TEST_F(DornixTNMeterMomentsTest, AnEnergyPresetTakesTheScaleOfTheMeterItTalksTo)
{
    const struct {
        int page;
        const char* label;
    } pages[] = {{F::PageEnergy, "LabelEp_exp"}, {F::PageCurrentMonthTOU, "LabelEp_imp2_t1"}};
    for (const auto& page : pages) {
        for (const MeterMomentCase& moment : MeterMoments()) {
            SCOPED_TRACE(moment.name);
            SCOPED_TRACE(page.label);
            Start(page.page);
            Apply(moment.moment);
            const auto preset = [&] {
                auto* label = Frame()->Control<QNClickLabel>(QLatin1String(page.label));
                ASSERT_TRUE(label);
                emit label->clicked();
            };
            const qsizetype told = prompt.records().size();
            if (!moment.kept) {
                prompt.answer(Answer::Ok, TFormDeviceLogic::NotReportedText(QStringLiteral("energy reading"), true));
                preset();
                ASSERT_EQ(prompt.records().size(), told + 1);
                EXPECT_EQ(prompt.records().last().caption, QStringLiteral("Initializing energy (Are you sure?)"));
                EXPECT_EQ(form->PageQueue, QStringList{QStringLiteral("01,03,10,00,00,2D")})
                    << "the reading is read, nothing written";
                Report(kSecond);
                form->PageQueue.clear();
            }
            prompt.answerInput(QStringLiteral("1.5"));
            preset();
            ASSERT_FALSE(form->PageQueue.isEmpty());
            EXPECT_TRUE(form->PageQueue.first().endsWith(moment.kept ? QLatin1String(",00,00,05,DC") : QLatin1String(",00,00,00,0F")))
                << form->PageQueue.first().toStdString();
            EXPECT_EQ(prompt.pendingAnswers(), 0);
        }
    }
}

// Two meters of the same model and firmware at the window's address, unlike in all a window
// decodes from them: the energy reading (A thousandths, B tenths), the PT and CT ratios (A 10 and
// 20, B 2 and 4: neither the ratio of 1 a default would give) and the module's web and mail
// passwords.
struct TableMeter {
    const char* serial;
    int reading;
    quint32 pt1;  // tenths of a volt
    uint16_t pt2;
    uint16_t ct1;
    uint16_t ct2;
    const char* web;
    const char* mail;
};

const TableMeter kMeterA{"ABCD", 1, 10000, 1000, 100, 5, "webA", "mailA"};
const TableMeter kMeterB{"WXYZ", 0, 2000, 1000, 20, 5, "webB", "mailB"};

// What each cell of the table reads.
struct Cells {
    double energy = 0;   // 1500 counted by the meter, in kWh
    double voltage = 0;  // Va, word 2300
    double current = 0;  // Ia, word 1000
    int setpoint = 0;    // DO 1's 230 V as its register word
};

Cells CellsOf(const TableMeter& meter)
{
    const double pt = (meter.pt1 / 10.0) / (meter.pt2 / 10.0);
    const double ct = double(meter.ct1) / meter.ct2;
    return {meter.reading == 1 ? 1.5 : 150.0, 230.0 * pt, 1.0 * ct, int(std::lround(2300 / pt))};
}

// A row of the table: a moment, or a window made at B's address from the start (the yardstick).
struct TableRow {
    const char* name;
    std::optional<MeterMoment> moment;
    bool kept;
};

QList<TableRow> TableRows()
{
    QList<TableRow> rows{{"a window made at B's address", std::nullopt, false}};
    for (const MeterMomentCase& moment : MeterMoments())
        rows.append({moment.name, moment.moment, moment.kept});
    return rows;
}

// The table over the moments of a Dornix-N window, on both register maps: "3.01" for the energy
// of the meter's reading, the alarm setpoint written alone and in Send All and the module's
// passwords; "2.01" for the readings the PT and CT ratios scale and the setpoint written alone.
// After each moment every cell is B's, or waits and says what it waits for until B reported it;
// never A's, never a default. What stays over a Disconnect and Connect is A's.
class DornixTNMeterTable : public DornixTNFrameFixture {
protected:
    void Start(const TableRow& row, const char* firmware)
    {
        m_firmware = firmware;
        Make(2, firmware);
        connection->AddDevice(form.get());
        // B answers as A did, but at the moment of another identity: only the moment tells.
        m_identityB = row.moment == MeterMoment::OtherIdentity ? "WXYZ" : kMeterA.serial;
        FillTNModel(form->Settings, QStringLiteral("1"));
        form->Settings.SetText("Baudrate", "9600");
        form->Settings.SetText("Baudrate2", "19200");
        form->Settings.SetText("MNet_Password", QString());
        form->Settings.SetText("MNet_SMTPUserPassword", QString());
        // DO 1 alarms on Va at 230 V, typed.
        form->Settings.SetInteger("DO1AlarmItems", New() ? 2 : 1);
        form->Settings.SetText("DO1AlarmSetpoint", "230");
        form->DeviceLogItems.RealTime = true;
        form->DeviceLogItems.Energy = true;
        if (row.moment) {
            form->IdentityText = TFormDeviceLogic::IdentityTextOf(Identity(kMeterA));
            Feed(kMeterA);
            ApplyMeterMoment(*form, *connection, *row.moment, [this] { form->F03Response(0xF000, IdentityB()); });
        }
        // The identification's reply of the meter that answers now.
        form->F03Response(0xF000, row.kept ? Identity(kMeterA) : IdentityB());
        StopFirstShow(form.get());
        Frame()->ShowPage(New() ? F::PageEnergy : F::PageRealTime);
        form->PageQueue.clear();
        form->LogQueue.clear();
    }

    bool New() const { return QLatin1String(m_firmware) == QLatin1String("3.01"); }

    QList<uint16_t> Identity(const TableMeter& meter) const { return IdentityWith(meter.serial); }
    QList<uint16_t> IdentityB() const { return IdentityWith(m_identityB); }
    QList<uint16_t> IdentityWith(const char* serial) const
    {
        return TextWords(QByteArray("FE 1") + serial + m_firmware + "EFGHIJ", 9);
    }

    // What the meter reports of itself: its hardware, general and module blocks.
    void Feed(const TableMeter& meter)
    {
        QList<uint16_t> hardware(6, 0);
        hardware[5] = 5;
        form->F03Response(New() ? 0xF0C0 : 0xF080, hardware);
        const uint16_t address = form->DeviceAddress;
        if (New()) {
            QList<uint16_t> general(F::GeneralBlockCount, 0);
            general[1] = address;
            general[6] = uint16_t(meter.pt1 >> 16), general[7] = uint16_t(meter.pt1);
            general[8] = meter.pt2;
            general[9] = meter.ct1, general[10] = meter.ct2;
            general[11] = 5, general[12] = 5;
            general[F::EnergyReadingWord] = uint16_t(meter.reading);
            general[0x27] = address;
            form->F03Response(F::GeneralBlock, general);
            QList<uint16_t> web = TextWords(meter.web, 6);
            web.prepend(0);
            form->F03Response(0x1D0F, web);
            QList<uint16_t> mail(73, 0);
            const QList<uint16_t> password = TextWords(meter.mail, 16);
            std::copy(password.begin(), password.end(), mail.begin() + 55);
            form->F03Response(0x1D61, mail);
        } else {
            QList<uint16_t> general(20, 0);
            general[1] = address;
            general[5] = uint16_t(meter.pt1 >> 16), general[6] = uint16_t(meter.pt1);
            general[7] = meter.pt2;
            general[8] = meter.ct1, general[9] = meter.ct2;
            form->F03Response(0x0100, general);
        }
    }

    // One sample's readings arrive; the cells the page and the log show, NaN where they wait.
    Cells Readings()
    {
        for (TLogCategory category : {lcRealTime, lcEnergy})
            form->LogValues[category].fill(LogNoValue);
        form->LogSamplePending = true;
        Cells cells;
        if (New()) {
            QList<uint16_t> energy(84, 0);
            energy[1] = 1500;
            form->F03Response(0x2080, energy);
            cells.energy = Shown("LabelEp_imp", form->LogValues[lcEnergy].value(0));
        } else {
            QList<uint16_t> realTime(37, 0);
            realTime[1] = 2300;
            realTime[7] = 1000;
            form->F03Response(0x0130, realTime);
            cells.voltage = Shown("LabelVa", form->LogValues[lcRealTime].value(0));
            cells.current = Shown("LabelIa", form->LogValues[lcRealTime].value(6));
        }
        form->LogSamplePending = false;
        return cells;
    }

    // A value the label shows and the log holds: the same, or NaN for both where it waits.
    double Shown(const char* label, double logged)
    {
        const double shown = LoggedValue(Text(label));
        EXPECT_EQ(std::isnan(shown), std::isnan(logged)) << label << " shows " << Text(label).toStdString();
        if (!std::isnan(shown) && !std::isnan(logged)) {
            EXPECT_DOUBLE_EQ(shown, logged) << label;
        }
        return logged;
    }

    QString IOWrite() const { return New() ? QStringLiteral("01,10,19,09") : QStringLiteral("01,10,03,C0"); }
    int SetpointWord() const { return New() ? 3 : 9; }
    QString GeneralRead() const { return New() ? QStringLiteral("01,03,10,00,00,2D") : QStringLiteral("01,03,01,00,00,14"); }

    // The setpoint the I/O write alone sends; none when it sent nothing.
    std::optional<int> SetpointAlone()
    {
        form->PageQueue.clear();
        form->SendIOSettings();
        const QStringList writes = form->PageQueue.filter(IOWrite());
        if (writes.isEmpty())
            return std::nullopt;
        return WordsOf(writes.first()).value(SetpointWord());
    }

    // Send All's setpoint and web password (the words of the write of the block holding it).
    struct SentAll {
        std::optional<int> setpoint;
        std::optional<QList<int>> web;
    };
    SentAll SendAll()
    {
        form->PageQueue.clear();
        form->SendAllSettings();
        SentAll sent;
        if (const QStringList writes = form->PageQueue.filter(IOWrite()); !writes.isEmpty())
            sent.setpoint = WordsOf(writes.first()).value(SetpointWord());
        if (const QStringList writes = form->PageQueue.filter(QStringLiteral("01,10,1D,0F")); !writes.isEmpty())
            sent.web = WordsOf(writes.first()).mid(1);
        return sent;
    }

    static QList<int> WebWords(const TableMeter& meter)
    {
        QList<int> words;
        for (uint16_t word : TextWords(meter.web, 6))
            words << word;
        return words;
    }

    const char* m_firmware = "3.01";
    const char* m_identityB = "WXYZ";
    PinnedLocale locale;
};

TEST_F(DornixTNMeterTable, EveryCellIsTheMetersTheWindowTalksToOrWaits)
{
    const QString ratios = TFormDeviceLogic::NotReportedText(QStringLiteral("PT and CT ratios"), true);
    const QString energy = TFormDeviceLogic::NotReportedText(QStringLiteral("energy reading"), true);
    for (const char* firmware : {"3.01", "2.01"}) {
        for (const TableRow& row : TableRows()) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(firmware);
            Start(row, firmware);
            const bool from301 = QLatin1String(firmware) == QLatin1String("3.01");

            // Before the meter answering now reported its general block.
            const Cells a = CellsOf(kMeterA);
            const Cells first = Readings();
            if (row.kept) {
                if (from301) {
                    EXPECT_DOUBLE_EQ(first.energy, a.energy);
                } else {
                    EXPECT_DOUBLE_EQ(first.voltage, a.voltage);
                    EXPECT_DOUBLE_EQ(first.current, a.current);
                }
                EXPECT_EQ(SetpointAlone(), a.setpoint);
                if (from301) {
                    prompt.answer(Answer::No).answer(Answer::No);  // no restart of the module
                    const SentAll sent = SendAll();
                    EXPECT_EQ(sent.setpoint, a.setpoint);
                    EXPECT_EQ(sent.web, WebWords(kMeterA));
                }
                EXPECT_EQ(prompt.pendingAnswers(), 0);
                continue;
            }
            EXPECT_TRUE(std::isnan(first.energy) || !from301) << "the energy waits for the meter's reading";
            EXPECT_TRUE(std::isnan(first.voltage) || from301) << "Va waits for the PT ratio";
            EXPECT_TRUE(std::isnan(first.current) || from301) << "Ia waits for the CT ratio";
            prompt.answer(Answer::Ok, ratios);
            EXPECT_EQ(SetpointAlone(), std::nullopt) << "the setpoint waits for the ratios";
            EXPECT_TRUE(form->PageQueue.contains(GeneralRead())) << "the ratios are read";
            if (from301) {
                // The passwords not read from this meter, the general group waiting for the
                // reading and the I/O group for the ratios: each said, none written.
                prompt.answer(Answer::Ok).answer(Answer::Ok, energy).answer(Answer::Ok, ratios).answer(Answer::No);
                const SentAll sent = SendAll();
                EXPECT_EQ(sent.setpoint, std::nullopt);
                EXPECT_EQ(sent.web, std::nullopt);
                EXPECT_TRUE(form->PageQueue.contains(GeneralRead()));
            }
            EXPECT_EQ(prompt.pendingAnswers(), 0);

            // Once B reported them: B's.
            Feed(kMeterB);
            const Cells b = CellsOf(kMeterB);
            const Cells next = Readings();
            if (from301) {
                EXPECT_DOUBLE_EQ(next.energy, b.energy);
            } else {
                EXPECT_DOUBLE_EQ(next.voltage, b.voltage);
                EXPECT_DOUBLE_EQ(next.current, b.current);
            }
            EXPECT_EQ(SetpointAlone(), b.setpoint);
            if (from301) {
                prompt.answer(Answer::No).answer(Answer::No);
                const SentAll sent = SendAll();
                EXPECT_EQ(sent.setpoint, b.setpoint);
                EXPECT_EQ(sent.web, WebWords(kMeterB));
            }
            EXPECT_EQ(prompt.pendingAnswers(), 0);
        }
    }
}

}  // namespace

namespace {

// The yardstick over every page of a Dornix-N window: after each moment the window shows what a
// window made at the address shows after the same replies (wiring, phasors and counters too).
class DornixTNWindowYardstick : public DornixTNFrameFixture, public ::testing::WithParamInterface<MeterMomentCase> {
protected:
    static Yardstick::Meter MeterOf(const char* serial, const char* firmware, uint16_t fill)
    {
        return {0xF000, TextWords(QByteArray("FE 1") + serial + firmware + "EFGHIJ", 9), fill, {}};
    }
    void Check(const char* firmwareA, const char* firmwareB)
    {
        Yardstick::CheckMomentBothWays(
            GetParam(), [this]() -> TFormPModbus& { return *connection; },
            [this] {
                Make(2, "");
                connection->AddDevice(form.get());
                return form.get();
            },
            MeterOf("ABCD", firmwareA, 1), MeterOf("WXYZ", firmwareB, 0));
    }
    PinnedLocale locale;
};

TEST_P(DornixTNWindowYardstick, EveryPageShowsWhatAWindowMadeAtTheAddressShows) { Check("3.01", "3.01"); }

// A window of a 3.01 meter left on a page whose reads follow the firmware, after a user's moment
// behind which a 2.01 meter answers, sends nothing a window made at that address would not: no
// read of the 3.01 map, neither before the new meter's identity nor after.
TEST_F(DornixTNWindowYardstick, NoReadOfTheFirmwareBeforeGoesToAMeterOfAnother)
{
    for (const int page : {F::PageEnergy, F::PageCurrentMonthTOU, F::PageMaxMin, F::PageGeneralSettings}) {
        SCOPED_TRACE(page);
        Yardstick::CheckNoStaleRead(
            [this]() -> TFormPModbus& { return *connection; },
            [this](uint8_t address) {
                Make(2, "");
                connection->AddDevice(form.get());
                form->DeviceAddress = address;
                form->PollingStarted();
                return form.get();
            },
            MeterOf("ABCD", "3.01", 1), MeterOf("WXYZ", "2.01", 2), page);
    }
}

// Send All of settings read from a meter, after an address edit while stopped, keeps the layout
// and groups of that meter's firmware: the writes are those it queued before the edit.
TEST_F(DornixTNWindowYardstick, SendAllKeepsItsLayoutOverAnAddressEditWhileStopped)
{
    for (const char* firmware : {"3.01", "2.01"}) {
        SCOPED_TRACE(firmware);
        Yardstick::CheckSendAllOverAnAddressEditWhileStopped(
            [this]() -> TFormPModbus& { return *connection; },
            [this] {
                Make(2, "");
                connection->AddDevice(form.get());
                return form.get();
            },
            MeterOf("ABCD", firmware, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, DornixTNWindowYardstick, ::testing::ValuesIn(MeterMoments()),
                         [](const auto& info) { return std::to_string(int(info.param.moment)); });

}  // namespace

namespace {

// Settings read from a 3.01 meter keep their layout and groups after an address edit while
// stopped: the window no longer knows its meter, but the user's settings are laid out as before.
TEST_F(DornixTNMeterTable, SettingsKeepTheirLayoutOverAnAddressEditWhileStopped)
{
    QTemporaryDir dir;
    for (const char* firmware : {"3.01", "2.01"}) {
        SCOPED_TRACE(firmware);
        Start({"a Disconnect and Connect", MeterMoment::DisconnectAndConnect, true}, firmware);
        connection->Started = false;
        form->PollingStopped();
        const QStringList before = Yardstick::SettingsLayout(*form, dir.filePath(QStringLiteral("before.ini")));
        form->MoveToAddress(uint8_t(form->DeviceAddress + 1));
        EXPECT_FALSE(form->Identified());
        const QStringList after = Yardstick::SettingsLayout(*form, dir.filePath(QStringLiteral("after.ini")));
        EXPECT_TRUE(after == before) << Yardstick::Difference(after, before).toStdString();
    }
}

}  // namespace
