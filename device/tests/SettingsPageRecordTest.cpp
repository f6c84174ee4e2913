#include "device/DevicePage.h"
#include "device/SettingsWrite.h"
#include "device/SettingsControls.h"
#include "device/UnreportedFields.h"
#include "device/frmPModbus.h"
#include "device/tests/DeviceTestDoubles.h"
#include "tests/support/kit/ScriptedPrompt.h"

#include <QCoreApplication>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// A settings page of two fields, as every series' page moves its model through the kit.
struct TwoFields {
    QString constant = QStringLiteral("1000");
    int parity = 0;
};

class TwoFieldPage : public TDevicePage {
public:
    TwoFieldPage(TFormDeviceLogic* logic, TwoFields& model)
        : TDevicePage(nullptr, logic, {})
        , m_model(model)
    {
        Constant = new QLineEdit(this);
        Parity = new QComboBox(this);
        Parity->addItems({QStringLiteral("Even"), QStringLiteral("Odd")});
        AddToContent(Constant);
        AddToContent(Parity);
        UpdateFromModel();
    }
    void UpdateFromModel() override
    {
        ShowInControl(Constant, SettingsBind::Edit, m_model.constant);
        ShowInControl(Parity, SettingsBind::ComboIndex, m_model.parity);
    }
    void StoreToModel() override
    {
        m_model.constant = ValueOfControl(Constant, SettingsBind::Edit).toString();
        m_model.parity = ValueOfControl(Parity, SettingsBind::ComboIndex).toInt();
    }
    // The page's write: the controls into the model, then what the writer queues.
    bool Write(const QStringList& requests, const std::function<void()>& meanwhile = {})
    {
        return SendFromControls([&] {
            StoreToModel();
            // What polling does while a box of the write is open (never while a send is rehearsed).
            if (meanwhile && !m_logic->Rehearsing())
                meanwhile();
            QueueWrites(*m_logic, requests);
        });
    }
    // The fields' writes from the model: the constant in one block, the parity in another, each
    // read back.
    static QStringList FieldWrites(const TwoFields& model)
    {
        const int constant = model.constant.toInt();
        return {QString::asprintf("01,10,08,06,00,01,02,%02X,%02X", (constant >> 8) & 0xFF, constant & 0xFF),
                QStringLiteral("01,03,08,06,00,01"),
                QString::asprintf("01,06,08,07,%02X,%02X", (model.parity >> 8) & 0xFF, model.parity & 0xFF),
                QStringLiteral("01,03,08,07,00,01")};
    }
    // The page's own writer.
    bool WriteFields()
    {
        return SendFromControls([&] {
            StoreToModel();
            QueueWrites(*m_logic, FieldWrites(m_model));
        });
    }
    bool NoticeShown() const
    {
        const auto* notice = findChild<QLabel*>(QStringLiteral("LabelUnsentChanges"));
        return notice && !notice->isHidden();
    }

    QLineEdit* Constant = nullptr;
    QComboBox* Parity = nullptr;
    TFormDeviceLogic* m_logic = nullptr;

private:
    TwoFields& m_model;
};

// A logic form whose settings pages store into `model`, as a series' form keeps its own.
class TwoFieldLogic : public RotatingLogic {
public:
    using RotatingLogic::RotatingLogic;
    std::function<void()> KeepSettingsModel() override { return KeepingParts(model.constant, model.parity); }

    TwoFields model;
};

// The same over a meter that never reported the constant's block: Export files the constant blank
// while it holds a new window's "1000" that the user did not enter (the window's default).
class UnreportedConstantLogic : public TwoFieldLogic {
public:
    using TwoFieldLogic::TwoFieldLogic;
    QStringList SettingsFieldsNotReported() const override
    {
        return FieldsOfBlocksNotReported(*this, {{QStringLiteral("Constant"), 0x0806, 1, true}}, record,
                                         [this](const QString&) { return model.constant == QStringLiteral("1000"); });
    }
    FieldWords record;
};

enum Answer { Acknowledged, Silent, Refused };

// The meter's answers, in order, to what the page queue holds (one silent through all its tries),
// as a meter of the two fields: a block it refused keeps its own word (the constant 1000, the parity
// Even), which the block's read-back shows on the page; a block it acknowledged holds what was sent.
// writes: the fields' writes as queued (TwoFieldPage::FieldWrites). Returns the requests refused.
QStringList AnswerTwoFields(TwoFieldLogic& meter, TwoFieldPage& shown, const QStringList& writes,
                            const QList<Answer>& answers)
{
    QStringList refused;
    for (const Answer answer : answers) {
        for (int tries = answer == Silent ? 4 : 1; tries > 0; --tries) {
            QString request;
            meter.TakePollRequest(request);
            if (answer == Silent) {
                meter.ResponseFailed(true);
            } else if (answer == Refused) {
                refused << request;
                meter.ExceptionReceived(uint8_t(0x80 | request.mid(3, 2).toInt(nullptr, 16)), 2);
            } else if (request.mid(3, 2) == QLatin1String("03")) {
                if (request == writes[1] && refused.contains(writes[0]))
                    meter.model.constant = QStringLiteral("1000");
                if (request == writes[3] && refused.contains(writes[2]))
                    meter.model.parity = 0;
                shown.ShowModelKeepingChanges();
            }
            meter.AfterResponse();
        }
    }
    return refused;
}

// A part of a page that keeps its own record and holds a change besides its controls.
class HeldBesidePart : public QWidget, public SettingsPart {
public:
    explicit HeldBesidePart(QWidget* page) : QWidget(page) {}
    void StoreChangesToModel() override {}
    void ChangesSentWithGroup() override { held = false; }
    void ChangesNotAcknowledged() override { held = true; }
    bool held = true;
};

class SettingsPageRecordTest : public ::testing::Test {
protected:
    SettingsPageRecordTest() { page.m_logic = &logic; }

    FakeShell shell;
    TwoFieldLogic logic;
    TwoFields& model = logic.model;
    TwoFieldPage page{&logic, model};
};

TEST_F(SettingsPageRecordTest, AReplyShowsOnlyInTheControlsTheUserLeftAlone)
{
    EXPECT_FALSE(page.NoticeShown());
    page.Constant->setText(QStringLiteral("1234"));
    EXPECT_TRUE(page.NoticeShown());

    model = {QStringLiteral("5000"), 1};
    page.ShowModelKeepingChanges();
    EXPECT_EQ(page.Constant->text(), QStringLiteral("1234"));
    EXPECT_EQ(page.Parity->currentIndex(), 1);
    EXPECT_TRUE(page.NoticeShown());

    // Typed back to what it last showed, the control is the meter's again.
    page.Constant->setText(QStringLiteral("1000"));
    EXPECT_FALSE(page.NoticeShown());

    // Any other showing of the model (a settings file, the page made again) shows it everywhere.
    page.Constant->setText(QStringLiteral("1234"));
    page.UpdateFromModel();
    EXPECT_EQ(page.Constant->text(), QStringLiteral("5000"));
    EXPECT_FALSE(page.NoticeShown());
}

TEST_F(SettingsPageRecordTest, AWriteQueuedMakesTheMetersReplyShowEverywhere)
{
    page.Constant->setText(QStringLiteral("1234"));
    page.Parity->setCurrentIndex(1);
    // A writer that refused queues nothing: the change is still the user's, on the page only; the
    // model is given back as it was, so an export or the page shown again holds no typed value.
    EXPECT_FALSE(page.Write({}));
    EXPECT_TRUE(page.NoticeShown());
    EXPECT_EQ(model.constant, QStringLiteral("1000"));
    EXPECT_EQ(model.parity, 0);
    EXPECT_EQ(page.Constant->text(), QStringLiteral("1234"));
    // A writer that refused after a store of its own into the model leaves none of it either.
    EXPECT_FALSE(page.Write({}, [this] { model.constant = QStringLiteral("99"); }));
    EXPECT_EQ(model.constant, QStringLiteral("1000"));

    EXPECT_TRUE(page.Write({QStringLiteral("01,10,08,06,00,01,02,04,D2")}));
    EXPECT_FALSE(page.NoticeShown());
    model.constant = QStringLiteral("1200");  // the meter's read-back
    page.ShowModelKeepingChanges();
    EXPECT_EQ(page.Constant->text(), QStringLiteral("1200"));

    // Typed again before the next read-back arrives: that change is the user's again.
    page.Constant->setText(QStringLiteral("1500"));
    EXPECT_TRUE(page.Write({QStringLiteral("01,10,08,06,00,01,02,05,DC")}));
    page.Constant->setText(QStringLiteral("777"));
    EXPECT_TRUE(page.NoticeShown());
    model.constant = QStringLiteral("1500");
    page.ShowModelKeepingChanges();
    EXPECT_EQ(page.Constant->text(), QStringLiteral("777"));
    page.StoreToModel();
    EXPECT_EQ(model.constant, QStringLiteral("777"));
}

TEST_F(SettingsPageRecordTest, ARefusedWriteStaysTheUsersWhilePollingDrainsTheQueue)
{
    logic.PageQueue << QStringLiteral("01,03,10,00,00,1D") << QStringLiteral("01,03,10,1D,00,01");
    page.Constant->setText(QStringLiteral("1234"));
    // The refusal's box is open while polling sends what was queued before: nothing was sent.
    EXPECT_FALSE(page.Write({}, [this] { logic.PageQueue.removeFirst(); }));
    EXPECT_TRUE(page.NoticeShown());
    EXPECT_EQ(model.constant, QStringLiteral("1000"));

    // A write queued while the queue drains by as many requests is still a write sent: the model
    // keeps what went.
    EXPECT_TRUE(page.Write({QStringLiteral("01,10,08,06,00,01,02,04,D2")}, [this] { logic.PageQueue.removeFirst(); }));
    EXPECT_FALSE(page.NoticeShown());
    EXPECT_EQ(model.constant, QStringLiteral("1234"));
}

TEST_F(SettingsPageRecordTest, AnUntouchedPageStoresTheModelAsItCame)
{
    model = {QStringLiteral("123456"), 9};
    page.UpdateFromModel();
    EXPECT_EQ(page.Parity->currentText(), QStringLiteral("(as read: 9)"));
    page.StoreToModel();
    EXPECT_EQ(model.constant, QStringLiteral("123456"));
    EXPECT_EQ(model.parity, 9);
    EXPECT_FALSE(page.NoticeShown());
}

// After a write the meter did not acknowledge all of, the page keeps the notice of changes not
// sent on every entry the meter did not acknowledge, and on no other: the constant goes in one
// block with its read-back, the parity in another with its own. The meter stops answering at one of
// them, or refuses the parity's block and its read-back brings the meter's own parity, which the
// page then shows as the meter's. The entries are typed, or given by a settings file.
TEST_F(SettingsPageRecordTest, EntriesTheMeterDidNotAcknowledgeStayChangesNotSent)
{
    const QStringList blocks = {QStringLiteral("01,10,08,06,00,01,02,04,D2"), QStringLiteral("01,03,08,06,00,01"),
                                QStringLiteral("01,06,08,07,00,01"), QStringLiteral("01,03,08,07,00,01")};
    const struct {
        const char* name;
        QList<Answer> answers;  // of each request, in order, until one silent
        bool constantUnsent;
        bool parityUnsent;
        const char* box;  // nullptr: none
    } rows[] = {
        {"every block acknowledged", {Acknowledged, Acknowledged, Acknowledged, Acknowledged}, false, false, nullptr},
        {"silent from the first write", {Silent}, true, true,
         "Settings > Two: the device did not answer the write of register 0x0806. Writing failed. Not sent either, "
         "of the same command: register 0x0807."},
        {"silent at the first read-back", {Acknowledged, Silent}, false, true,
         "Settings > Two: the device did not answer the read of register 0x0806. Written: register 0x0806. "
         "Not sent either, of the same command: register 0x0807."},
        {"silent from the second write", {Acknowledged, Acknowledged, Silent}, false, true,
         "Settings > Two: the device did not answer the write of register 0x0807. Written: register 0x0806."},
        {"the second block refused, its read-back shows the meter's", {Acknowledged, Acknowledged, Refused, Acknowledged},
         false, false,
         "Settings > Two: the device refused the write of register 0x0807 (illegal data address). Written: register "
         "0x0806."},
    };
    TFormPModbus connection;
    connection.Started = true;
    for (const bool fromFile : {false, true})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (fromFile ? ", the entries a file's" : ", the entries typed"));
            ScriptedPrompt prompt;
            if (row.box)
                prompt.answer(UserPrompt::Answer::Ok, QString::fromLatin1(row.box));
            TwoFieldLogic meter;
            meter.Connection = &connection;
            meter.DeviceAddress = 1;
            if (fromFile)
                meter.model = {QStringLiteral("1234"), 1};
            TwoFieldPage shown{&meter, meter.model};
            shown.m_logic = &meter;
            shown.NameCommands(QStringLiteral("Settings > Two"));
            if (fromFile) {
                SettingsRecord::MarkAllChanged(&shown);
            } else {
                shown.Constant->setText(QStringLiteral("1234"));
                shown.Parity->setCurrentIndex(1);
            }
            ASSERT_TRUE(shown.WriteFields());
            ASSERT_EQ(meter.PageQueue, blocks);
            EXPECT_FALSE(shown.NoticeShown()) << "queued";
            const bool parityRefused = AnswerTwoFields(meter, shown, blocks, row.answers).contains(blocks[2]);
            QCoreApplication::processEvents();
            EXPECT_EQ(SettingsRecord::Changed(shown.Constant), row.constantUnsent);
            EXPECT_EQ(SettingsRecord::Changed(shown.Parity), row.parityUnsent);
            EXPECT_EQ(shown.NoticeShown(), row.constantUnsent || row.parityUnsent);
            EXPECT_EQ(prompt.records().size(), row.box ? 1 : 0);
            EXPECT_EQ(shown.Constant->text(), QStringLiteral("1234")) << "what was sent stays";
            EXPECT_EQ(shown.Parity->currentIndex(), parityRefused ? 0 : 1) << "what was sent stays, or the meter's";
            meter.Connection = nullptr;
        }
}

// A new window's value the user put back in a field of a block the meter never reported (the
// model held the user's earlier entry, which the page showed), by a write that went: Export files
// it as it stands, whatever the meter answered; the meter's read-back never came. A field the page
// stores as it showed it, the window's default, stays filed blank.
TEST_F(SettingsPageRecordTest, ANewWindowsValuePutBackByAWriteThatWentIsTheUsersWhateverTheMeterAnswered)
{
    const struct {
        const char* name;
        const char* held;     // the model's constant when the page showed it
        const char* entered;  // what the user typed in it, nullptr: only the parity changed
        QList<Answer> answers;
        bool filedBlank;
    } rows[] = {
        {"the write silent", "5", "1000", {Silent}, false},
        {"the constant's block refused", "5", "1000", {Refused, Silent}, false},
        {"the constant as the page showed it, the window's", "1000", nullptr, {Silent}, true},
        {"another value typed", "1000", "5", {Silent}, false},
    };
    TFormPModbus connection;
    connection.Started = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        prompt.answer(UserPrompt::Answer::Ok);
        UnreportedConstantLogic meter;
        meter.Connection = &connection;
        meter.DeviceAddress = 1;
        meter.model.constant = QLatin1String(row.held);
        TwoFieldPage shown{&meter, meter.model};
        shown.m_logic = &meter;
        shown.NameCommands(QStringLiteral("Settings > Two"));
        if (row.entered)
            shown.Constant->setText(QLatin1String(row.entered));
        shown.Parity->setCurrentIndex(1);
        ASSERT_TRUE(shown.WriteFields());
        AnswerTwoFields(meter, shown, TwoFieldPage::FieldWrites(meter.model), row.answers);
        QCoreApplication::processEvents();
        EXPECT_EQ(meter.model.constant, QLatin1String(row.entered ? row.entered : row.held));
        EXPECT_EQ(meter.SettingsFieldsNotReported(), row.filedBlank ? QStringList{QStringLiteral("Constant")} : QStringList());
        meter.Connection = nullptr;
    }
}

// A part of a page that keeps its own record (a time-of-use editor) whose entry, a new window's
// value, goes into the model when Send All writes the page's group: once the group went, Export
// files it as it stands; a group that queued nothing leaves the field the window's default.
TEST_F(SettingsPageRecordTest, ANewWindowsValueAPartGaveSendAllIsTheUsersOnceTheGroupWent)
{
    class EnteringPart : public QWidget, public SettingsPart {
    public:
        EnteringPart(QWidget* page, TwoFields& model) : QWidget(page), m_model(model) {}
        void StoreChangesToModel() override { m_model.constant = QStringLiteral("1000"); }
        void ChangesSentWithGroup() override {}
        void ChangesNotAcknowledged() override {}

    private:
        TwoFields& m_model;
    };
    TFormPModbus connection;
    connection.Started = true;
    for (const bool queues : {true, false}) {
        SCOPED_TRACE(queues ? "the group queued" : "the group queued nothing");
        UnreportedConstantLogic meter(true);
        meter.Connection = &connection;
        meter.DeviceAddress = 1;
        meter.model.constant = QStringLiteral("5");
        TwoFieldPage shown{&meter, meter.model};
        shown.m_logic = &meter;
        shown.NameCommands(meter.UIFrame->SettingsPageLabel(QStringLiteral("Two")));
        meter.UIFrame->CurrentPage = &shown;
        new EnteringPart(&shown, meter.model);
        {
            std::optional<TFormDeviceLogic::WritingCommand> command;
            meter.SendGroup(command, QStringLiteral("Two"), [&] {
                if (queues)
                    QueueWrites(meter, TwoFieldPage::FieldWrites(meter.model));
                return queues;
            });
        }
        EXPECT_EQ(meter.model.constant, QLatin1String(queues ? "1000" : "5"));
        EXPECT_TRUE(meter.SettingsFieldsNotReported().isEmpty());
        // The window's value put there by no entry: the field stays the user's where the group
        // went, the window's default where nothing was entered.
        meter.model.constant = QStringLiteral("1000");
        EXPECT_EQ(meter.SettingsFieldsNotReported().isEmpty(), queues);
        meter.UIFrame->CurrentPage = nullptr;
        meter.Connection = nullptr;
    }
}

// Send All and "Import and Update" write each settings group from the model, which the page of the
// group shown holds from a settings file: the page's entries are all changes not sent until the
// group is queued. The group "Two" writes the fields as the page's own writer does, after a group
// "One" of a block of its own. Where the meter did not acknowledge a block of the page's group, the
// entry that went in it stays a change not sent, unless its read-back showed the meter's own word
// (constant 1000, parity Even); the entry of a block it acknowledged is sent, its read-back shown.
TEST_F(SettingsPageRecordTest, SendAllKeepsChangesNotSentOnlyInTheEntriesOfBlocksNotAcknowledged)
{
    const struct {
        const char* name;
        QList<Answer> answers;  // of each request, in order, until one silent
        bool constantUnsent;
        bool parityUnsent;
        const char* told;  // what the box at the end says, nullptr: no box
        bool partUnsent;   // what a part of the page held besides its controls: the group not all acknowledged
    } rows[] = {
        {"every block acknowledged", {Acknowledged, Acknowledged, Acknowledged, Acknowledged, Acknowledged}, false,
         false, nullptr, false},
        {"silent from the parity's block", {Acknowledged, Acknowledged, Acknowledged, Silent}, false, true,
         "did not answer", true},
        {"silent from the constant's block", {Acknowledged, Silent}, true, true, "did not answer", true},
        {"the parity's block refused, its read-back shows the meter's",
         {Acknowledged, Acknowledged, Acknowledged, Refused, Acknowledged}, false, false, "refused", true},
        {"the constant's block refused, its read-back shows the meter's",
         {Acknowledged, Refused, Acknowledged, Acknowledged, Acknowledged}, false, false, "refused", true},
        {"the other group's block refused", {Refused, Acknowledged, Acknowledged, Acknowledged, Acknowledged}, false,
         false, "refused", false},
    };
    const TwoFields file{QStringLiteral("1234"), 1};
    TFormPModbus connection;
    connection.Started = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPrompt prompt;
        if (row.told)
            prompt.answer(UserPrompt::Answer::Ok);
        TwoFieldLogic meter(true);
        meter.Connection = &connection;
        meter.DeviceAddress = 1;
        // The page of group "Two" shown, the file's values in its model.
        TwoFieldPage shown{&meter, meter.model};
        shown.m_logic = &meter;
        shown.NameCommands(meter.UIFrame->SettingsPageLabel(QStringLiteral("Two")));
        meter.UIFrame->CurrentPage = &shown;
        meter.model = file;
        shown.UpdateFromModel();
        SettingsRecord::MarkAllChanged(&shown);
        ASSERT_TRUE(shown.NoticeShown());
        // A part of the page that holds a change besides its controls (a time-of-use editor's
        // definitions a dialog made).
        HeldBesidePart* part = new HeldBesidePart(&shown);
        const QStringList other = {QStringLiteral("01,06,01,00,00,05")};
        {
            std::optional<TFormDeviceLogic::WritingCommand> command;
            meter.SendGroup(command, QStringLiteral("One"), [&] {
                QueueWrites(meter, other);
                return true;
            });
            // The group's writer reads the model, never the page.
            meter.SendGroup(command, QStringLiteral("Two"), [&] {
                QueueWrites(meter, TwoFieldPage::FieldWrites(meter.model));
                return true;
            });
        }
        const QStringList queued = other + TwoFieldPage::FieldWrites(file);
        ASSERT_EQ(meter.PageQueue, queued);
        EXPECT_FALSE(shown.NoticeShown()) << "queued";
        EXPECT_FALSE(part->held) << "what the part held went with the group";
        AnswerTwoFields(meter, shown, TwoFieldPage::FieldWrites(file), row.answers);
        QCoreApplication::processEvents();
        EXPECT_EQ(part->held, row.partUnsent);
        EXPECT_EQ(SettingsRecord::Changed(shown.Constant), row.constantUnsent);
        EXPECT_EQ(SettingsRecord::Changed(shown.Parity), row.parityUnsent);
        EXPECT_EQ(shown.NoticeShown(), row.constantUnsent || row.parityUnsent);
        ASSERT_EQ(prompt.records().size(), row.told ? 1 : 0);
        if (row.told)
            EXPECT_TRUE(prompt.records().first().text.contains(QLatin1String(row.told)))
                << prompt.records().first().text.toStdString();
        meter.Connection = nullptr;
    }
}

}  // namespace
