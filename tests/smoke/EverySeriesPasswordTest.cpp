#include "foundation/DeviceTypes.h"
#include "device/PageDialog.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "device/tests/DeviceTestDoubles.h"
#include "tests/smoke/SmokeDeviceTypes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/FirstShowTimers.h"
#include "tests/support/kit/MeterMoments.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Answer = UserPrompt::Answer;

// One device type of each series, the page with its Change Password and where its password read
// holds the password word.
struct SeriesRow {
    int type;
    int generalPage;
    int passwordWord;
};

const SeriesRow kSeries[] = {
    {0, 43, 0},   // Dornix-Z
    {6, 8, 0},    // Dornix-N
    {10, 17, 0},  // Dornix VI
    {12, 10, 0},  // Dornix
    {14, 2, 0},   // Falko 350
    {16, 10, 5},  // Selvar 680
};

// Meter A and meter B of the same model: unlike identities (the last character differs) and
// unlike passwords, B's with leading zeros.
constexpr uint16_t kPasswordA = 1234;
constexpr uint16_t kPasswordB = 7;
const QString kEntryA = QStringLiteral("1234");
const QString kEntryB = QStringLiteral("0007");

// The start and count of a read request ("01,03,HH,LL,CH,CL").
std::pair<uint16_t, int> BlockOf(const QString& read)
{
    const QStringList bytes = read.split(u',');
    if (bytes.size() != 6)
        return {0, 0};
    return {uint16_t(bytes[2].toUInt(nullptr, 16) * 256 + bytes[3].toUInt(nullptr, 16)),
            int(bytes[4].toUInt(nullptr, 16) * 256 + bytes[5].toUInt(nullptr, 16))};
}

bool IsWrite(const QString& request) { return request.mid(3, 2) == QLatin1String("10"); }

// The write gate and Change Password of every series, over a network, on a window whose meter may
// be another (MeterMoments) or is new: while the meter has not reported its password both ask
// nothing and send nothing, read it where polling runs and say they wait for the meter's password;
// once it is reported, only an entry unlike it is refused. A Disconnect and Connect keeps the
// meter's password.
class EverySeriesPassword : public ::testing::Test {
protected:
    void TearDown() override
    {
        PageDialogRunner = nullptr;
        meter.reset();  // leaves its connection first
    }

    void Make(const SeriesRow& row)
    {
        meter.reset();
        this->row = row;
        const DeviceTypeRow& type = DeviceTypeTable().at(row.type);
        const DeviceSeries* series = DeviceSeriesOf(type.Index);
        ASSERT_NE(series, nullptr);
        connection = std::make_unique<TFormPModbus>();
        connection->ConnectionName = QStringLiteral("LAN");
        connection->IsNetwork = true;
        connection->Started = true;
        meter.reset(CreateDeviceForType(type.Index));
        ASSERT_TRUE(meter);
        StopFirstShow(meter.get());
        meter->DeviceAddress = 3;
        connection->AddDevice(meter.get());
        const smoke::TypeRow& smokeRow = smoke::Rows[row.type];
        probe = BlockOf(meter->IdentificationProbe());
        ASSERT_GT(probe.second, 0);
        identityA = smokeRow.Identity(probe.second, smokeRow.firmwares[0]);
        identityB = identityA;
        qsizetype last = identityB.size() - 1;
        while (last > 0 && identityB[last] == 0)
            --last;
        identityB[last] += 1;
    }

    void Reply(uint16_t start, const QList<uint16_t>& words)
    {
        meter->F03Response(start, words);
        meter->AfterResponse();
    }
    void Identify(const QList<uint16_t>& identity)
    {
        Reply(probe.first, identity);
        Settle();
    }
    void ReportPassword(uint16_t password)
    {
        // The series' password read of the meter it talks to now (the firmware may choose it).
        const auto [start, count] = BlockOf(meter->MeterPasswordRead());
        QList<uint16_t> words(count, 0);
        words[row.passwordWord] = password;
        Reply(start, words);
        Settle();
    }
    void Settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::sendPostedEvents();
        meter->PageQueue.clear();
        meter->LogQueue.clear();
    }

    // The gate with entry (none: nothing scripted, since it must ask nothing): whether it opened.
    bool Gate(const std::optional<QString>& entry, const QString& told = {})
    {
        if (entry)
            prompt.answerPassword(*entry);
        if (!told.isEmpty())
            prompt.answer(Answer::Ok, told);
        const bool open = meter->ConfirmDevicePassword();
        EXPECT_EQ(prompt.pendingAnswers(), 0) << "the gate did not ask or tell as expected";
        return open;
    }

    // Change Password of the series' general page, old and a new password typed as a person does;
    // told: what the dialog tells (empty: nothing). What it queued.
    QStringList ChangePassword(const QString& old, const QString& told)
    {
        meter->PageQueue.clear();
        meter->UIFrame->ShowPage(row.generalPage);
        meter->NotifyCommState();
        QWidget* page = meter->UIFrame->CurrentPage;
        EXPECT_TRUE(page);
        auto* button = page ? page->findChild<QPushButton*>(QStringLiteral("ButtonChangePassword")) : nullptr;
        EXPECT_TRUE(button && button->isEnabled());
        if (!button || !button->isEnabled())
            return {QStringLiteral("no Change Password")};
        bool ran = false;
        PageDialogRunner = [&](QDialog& dialog) {
            ran = true;
            dialogTitle = dialog.windowTitle();
            const auto edit = [&dialog](const char* name, const QString& text) {
                auto* e = dialog.findChild<QLineEdit*>(QLatin1String(name));
                EXPECT_TRUE(e) << name;
                if (e)
                    e->setText(text);
            };
            edit("EditOldPassword", old);
            edit("EditNewPassword", QStringLiteral("2468"));
            edit("EditRepeatPassword", QStringLiteral("2468"));
            QPushButton* ok = dialog.findChild<QPushButton*>(QStringLiteral("ButtonOK"));
            if (!ok)
                if (auto* box = dialog.findChild<QDialogButtonBox*>())
                    ok = box->button(QDialogButtonBox::Ok);
            EXPECT_TRUE(ok);
            if (ok)
                ok->click();
            return dialog.result();
        };
        const qsizetype before = prompt.records().size();
        if (!told.isEmpty())
            prompt.answer(Answer::Ok, told);
        button->click();
        PageDialogRunner = nullptr;
        EXPECT_TRUE(ran);
        EXPECT_EQ(prompt.pendingAnswers(), 0) << "Change Password did not tell " << told.toStdString();
        EXPECT_EQ(prompt.records().size(), before + (told.isEmpty() ? 0 : 1));
        const QStringList queued = meter->PageQueue;
        meter->PageQueue.clear();
        return queued;
    }

    static QString Waits()
    {
        return TFormDeviceLogic::NotReportedText(TFormDeviceLogic::PasswordWaitedFor(), true);
    }

    // The window waits for its meter's password, which is B's once reported: the gate and Change
    // Password wait and say so (reading it once), then accept B's and refuse A's.
    void ExpectWaitsThenTakesB()
    {
        // The series' password read as the meter's model and firmware choose it.
        const QString passwordRead = meter->MeterPasswordRead();
        ASSERT_GT(BlockOf(passwordRead).second, row.passwordWord) << passwordRead.toStdString();
        // The gate asks nothing, reads the password and says it waits.
        EXPECT_FALSE(Gate(std::nullopt, Waits()));
        EXPECT_EQ(prompt.records().last().caption, TFormDeviceLogic::PasswordGateCaption());
        EXPECT_FALSE(prompt.records().last().text.contains(QLatin1String("wrong")));
        EXPECT_EQ(meter->PageQueue, QStringList{passwordRead}) << "the password's read, nothing else";
        // Change Password with B's password: waits too; no write, the read queued once.
        EXPECT_EQ(ChangePassword(kEntryB, Waits()), QStringList{passwordRead});
        EXPECT_EQ(prompt.records().last().caption, dialogTitle);
        meter->PageQueue.clear();

        ReportPassword(kPasswordB);
        ExpectTakesOnly(kEntryB, kEntryA);
    }

    // The meter reported its password, right's: the gate and Change Password refuse wrong's and
    // accept right's.
    void ExpectTakesOnly(const QString& right, const QString& wrong)
    {
        // The gate's refusal is the series' own wording of "Password is wrong".
        prompt.answerPassword(wrong).answer(Answer::Ok);
        EXPECT_FALSE(meter->ConfirmDevicePassword());
        EXPECT_EQ(prompt.pendingAnswers(), 0);
        EXPECT_TRUE(prompt.records().last().text.startsWith(QLatin1String("Password is wrong")))
            << prompt.records().last().text.toStdString();
        EXPECT_TRUE(Gate(right));
        EXPECT_TRUE(meter->PageQueue.isEmpty());

        EXPECT_EQ(ChangePassword(wrong, QStringLiteral("Old password is incorrect")), QStringList());
        const QStringList written = ChangePassword(right, QString());
        ASSERT_FALSE(written.isEmpty()) << "nothing written";
        EXPECT_TRUE(IsWrite(written.first())) << written.first().toStdString();
        EXPECT_TRUE(written.contains(meter->MeterPasswordRead())) << "the password read back";
    }

    FakeShell shell;
    ScriptedPrompt prompt;
    std::unique_ptr<TFormPModbus> connection;
    std::unique_ptr<TFormDeviceLogic> meter;
    SeriesRow row{};
    std::pair<uint16_t, int> probe;
    QList<uint16_t> identityA;
    QList<uint16_t> identityB;
    QString dialogTitle;
};

TEST_F(EverySeriesPassword, AfterEachMomentTheGateAndChangePasswordWaitForTheNewMetersPassword)
{
    for (const SeriesRow& series : kSeries) {
        SCOPED_TRACE(smoke::Rows[series.type].series);
        for (const MeterMomentCase& moment : MeterMoments()) {
            SCOPED_TRACE(moment.name);
            Make(series);
            if (HasFatalFailure())
                return;
            Identify(identityA);
            ReportPassword(kPasswordA);
            ASSERT_TRUE(Gate(kEntryA)) << "meter A's password before the moment";

            ApplyMeterMoment(*meter, *connection, moment.moment, [this] { Identify(identityB); });
            Settle();
            ASSERT_TRUE(connection->IsPolling());
            ASSERT_EQ(meter->Connection, connection.get());
            if (moment.kept) {
                // The same meter: its password stays, no read, no wait.
                ExpectTakesOnly(kEntryA, kEntryB);
                continue;
            }
            // The meter now behind the window answers its probe with an identity like A's (the same
            // model and firmware): only the moment tells it from A.
            if (moment.moment != MeterMoment::OtherIdentity)
                Identify(identityA);
            ExpectWaitsThenTakesB();
        }
    }
}

// The yardstick: a window made at B's address from the start passes the same.
TEST_F(EverySeriesPassword, AWindowMadeForTheMeterWaitsForItsPasswordAlike)
{
    for (const SeriesRow& series : kSeries) {
        SCOPED_TRACE(smoke::Rows[series.type].series);
        Make(series);
        if (HasFatalFailure())
            return;
        Identify(identityB);
        ExpectWaitsThenTakesB();
    }
}

}  // namespace
