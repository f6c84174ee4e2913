// What a settings page holds for the user besides its changed controls, and what it derives from
// them, over the moments at which another meter may answer: a picked register list goes back with
// counts of its own, never a reply's; the holiday definitions a dialog made (or is making) go back
// with the ten-year tables. What the user asks to be shown (Import Device Settings) shows in every
// field; and the export's question names the pages that still hold the former meter's values.

#include "app/DeviceSettingsTools.h"
#include "foundation/CancellingPrompt.h"
#include "device/DevicePage.h"
#include "device/frmDeviceUI.h"
#include "device/PageDialog.h"
#include "device/ParameterPickPage.h"
#include "device/SettingsControls.h"
#include "series/tou/TOUEditors.h"
#include "tests/smoke/MomentWalk.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace smoke;

const TypeRow& RowOf(int type)
{
    for (const TypeRow& row : Rows)
        if (row.type == type)
            return row;
    return Rows[0];
}

// The moments, and the way the user prepares a page while stopped and sends it after Connect.
struct MomentRow {
    const char* name;
    std::function<void(MomentWalk&, const std::function<void()>& prepare)> apply;
};

QList<MomentRow> MomentRows()
{
    QList<MomentRow> rows;
    for (const MeterMomentCase& moment : MeterMoments())
        rows.append({moment.name, [m = moment.moment](MomentWalk& walk, const std::function<void()>& prepare) {
                         prepare();
                         walk.ApplyMoment(m);
                     }});
    rows.append({"prepared while stopped, sent after Connect", [](MomentWalk& walk, const std::function<void()>& prepare) {
                     walk.Stop();
                     prepare();
                     walk.Connect();
                 }});
    return rows;
}

// --- a picked list and its counts ----------------------------------------------------------------

struct PickRow {
    int type;
    const char* page;       // the settings node's caption
    const char* catalogue;  // the names to pick from, and the list picked into
    const char* entries;
    const char* counts[3];  // the edits of the counts that follow the list
};

const PickRow kPickRows[] = {
    {10, "Data Log 1", "ListDataLog", "ListDataLogSet", {"EditRegisters", "EditBytesUsed", "EditBytesRemaining"}},
    {11, "Data Log 2", "ListDataLog", "ListDataLogSet", {"EditRegisters", "EditBytesUsed", "EditBytesRemaining"}},
    {10, "Custom Read", "ListData", "ListDataSet", {"EditBytesUsed", "EditBytesRemaining", nullptr}},
    {16, "Data Log 1", "ListDataLog", "ListDataLogSet", {"EditRegisters", "EditBytesUsed", "EditBytesRemaining"}},
};

void PrintTo(const PickRow& row, std::ostream* os) { *os << row.type << " " << row.page; }

class PickedListTest : public ::testing::TestWithParam<PickRow> {};

// The user clears the list and picks three names of the first category.
void Pick(TDevicePage* page, const PickRow& row)
{
    ASSERT_NE(page, nullptr);
    auto* pick = dynamic_cast<TParameterPickPage*>(page);
    ASSERT_NE(pick, nullptr);
    pick->ButtonClearAll->click();
    auto* catalogue = page->findChild<QListWidget*>(QLatin1String(row.catalogue));
    ASSERT_NE(catalogue, nullptr);
    ASSERT_GE(catalogue->count(), 3);
    catalogue->clearSelection();
    for (int i : {0, 2, 1})
        catalogue->item(i)->setSelected(true);
    pick->ButtonAdd->click();
}

QStringList Shown(const TDevicePage* page, const PickRow& row)
{
    QStringList shown;
    const auto* list = page->findChild<QListWidget*>(QLatin1String(row.entries));
    for (int i = 0; list && i < list->count(); ++i)
        shown << list->item(i)->text();
    for (const char* name : row.counts)
        if (name)
            shown << QLatin1String(name) + u'=' + page->findChild<QLineEdit*>(QLatin1String(name))->text();
    return shown;
}

TEST_P(PickedListTest, APickedListGoesBackWithCountsOfItsOwnAndUpdateDeviceWritesIt)
{
    const PickRow& row = GetParam();
    AgreeingPrompt prompt;
    MomentWalk walk(RowOf(row.type));
    const QString path = walk.PathEndingWith(QLatin1String(row.page));
    ASSERT_FALSE(path.isEmpty());
    // The yardstick: picked and sent at once.
    Pick(walk.Reopen(path), row);
    const QStringList picked = Shown(walk.Page(), row);
    const QStringList yardstick = SendPage(walk, prompt);
    ASSERT_FALSE(yardstick.isEmpty());

    for (const MomentRow& moment : MomentRows()) {
        SCOPED_TRACE(moment.name);
        ASSERT_NE(walk.Reopen(path), nullptr);
        moment.apply(walk, [&] { Pick(walk.Page(), row); });
        TDevicePage* page = walk.Page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(walk.Frame()->CurrentView().path, path);
        // The list and the counts of its entries, though the meter's reply came since.
        EXPECT_EQ(Shown(page, row), picked);
        EXPECT_TRUE(NoticeShown(page));
        EXPECT_EQ(SendPage(walk, prompt), yardstick);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PickedListTest, ::testing::ValuesIn(kPickRows));

// --- holiday definitions -------------------------------------------------------------------------

class HolidayDefinitionsTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { PageDialogRunner = nullptr; }
};

// Where each series' meter keeps its holiday enable, start year and end year, and the fault words
// of its time-of-use settings (the firmware the walk names): the walk's meter holds there what its
// editors take, a holiday range of 2030 to 2031 and no fault (a meter's words there would lie more
// than ten years apart, and name faults the meter reports after each read of the page).
struct EditorWordsRow {
    int type;
    uint16_t holidayYears;
    QList<uint16_t> faultWords;
};
const EditorWordsRow kEditorWords[] = {{10, 0x7AEA, {0x780E}}, {6, 0x112F, {0x112E}}, {16, 0x4100, {0x1090, 0x1091}}};

// The walk of the type's window, its meter holding such words.
void HoldWordsTheEditorsTake(MomentWalk& walk, int type)
{
    for (const EditorWordsRow& row : kEditorWords)
        if (row.type == type) {
            walk.held.insert(uint16_t(row.holidayYears + 1), 2030);
            walk.held.insert(uint16_t(row.holidayYears + 2), 2031);
            for (const uint16_t fault : row.faultWords)
                walk.held.insert(fault, 0);
            walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
            return;
        }
    ADD_FAILURE() << "no editors' words for type " << type;
}

TenYearHolidayEditor* HolidayEditor(const TDevicePage* page)
{
    return page ? page->findChild<TenYearHolidayEditor*>() : nullptr;
}

// The user's definition of row 1: the 4th of July, code 1 (the same date each year), schedule 2.
void DefineRowOne(QDialog& dialog)
{
    dialog.findChild<QLineEdit*>(QStringLiteral("EditActualDate1"))->setText(QStringLiteral("07/04/2030"));
    dialog.findChild<QComboBox*>(QStringLiteral("CBHolidayCode1"))->setCurrentIndex(1);
    dialog.findChild<QComboBox*>(QStringLiteral("CBSched1"))->setCurrentIndex(1);
}

// Years entered, the holidays enabled and the dialog opened, in which inDialog acts.
void OpenDialog(TDevicePage* page, const std::function<void(QDialog&)>& inDialog)
{
    TenYearHolidayEditor* editor = HolidayEditor(page);
    ASSERT_NE(editor, nullptr);
    editor->findChild<QCheckBox*>(QStringLiteral("CheckHoliSetEnable"))->setChecked(true);
    editor->findChild<QLineEdit*>(QStringLiteral("EditHolidayStartYear"))->setText(QStringLiteral("2030"));
    editor->findChild<QLineEdit*>(QStringLiteral("EditHolidayEndYear"))->setText(QStringLiteral("2031"));
    ASSERT_TRUE(editor->ButtonHolidaySetting->isEnabled());
    bool ran = false;
    PageDialogRunner = [&](QDialog& dialog) {
        ran = true;
        inDialog(dialog);
        return int(QDialog::Rejected);
    };
    editor->ButtonHolidaySetting->click();
    PageDialogRunner = nullptr;
    EXPECT_TRUE(ran);
}

// Definitions generated into the tables go back with them; the rows changed in a dialog open at
// the moment go back as the page's unsent definitions. Update Device writes what it writes
// without the moment.
TEST_P(HolidayDefinitionsTest, DefinitionsGoBackWithTheTablesAndFromADialogOpenAtTheMoment)
{
    AgreeingPrompt prompt;
    MomentWalk walk(RowOf(GetParam()));
    HoldWordsTheEditorsTake(walk, GetParam());
    const QString path = walk.PathEndingWith(QStringLiteral("Holiday"));
    ASSERT_FALSE(path.isEmpty());
    const auto generate = [&] {
        OpenDialog(walk.Page(), [](QDialog& dialog) {
            DefineRowOne(dialog);
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == QLatin1String("Generate"))
                    button->click();
        });
    };
    // The yardsticks: generated and sent; edited in the dialog and sent while it is open.
    ASSERT_NE(walk.Reopen(path), nullptr);
    generate();
    const QStringList generated = SendPage(walk, prompt);
    ASSERT_FALSE(generated.isEmpty());
    ASSERT_NE(walk.Reopen(path), nullptr);
    QStringList edited;
    OpenDialog(walk.Page(), [&](QDialog& dialog) {
        DefineRowOne(dialog);
        edited = SendPage(walk, prompt);
    });
    ASSERT_FALSE(edited.isEmpty());
    ASSERT_NE(edited, generated);

    for (const MeterMomentCase& moment : MeterMoments()) {
        SCOPED_TRACE(moment.name);
        ASSERT_NE(walk.Reopen(path), nullptr);
        generate();
        walk.ApplyMoment(moment.moment);
        ASSERT_NE(HolidayEditor(walk.Page()), nullptr);
        EXPECT_TRUE(NoticeShown(walk.Page()));
        EXPECT_EQ(SendPage(walk, prompt), generated);

        SCOPED_TRACE("the dialog open at the moment");
        ASSERT_NE(walk.Reopen(path), nullptr);
        QStringList writes;
        OpenDialog(walk.Page(), [&](QDialog& dialog) {
            const QPointer<QDialog> open(&dialog);
            DefineRowOne(dialog);
            walk.ApplyMoment(moment.moment);
            // The same meter keeps the page and its dialog: the user sends from there.
            if (open && moment.kept)
                writes = SendPage(walk, prompt);
        });
        if (!moment.kept) {
            ASSERT_NE(HolidayEditor(walk.Page()), nullptr);
            EXPECT_TRUE(NoticeShown(walk.Page()));
            writes = SendPage(walk, prompt);
        }
        EXPECT_EQ(writes, edited);
    }
}

// Import Device Settings over the holiday page holding definitions the user generated and did not
// send: the page shows the file's tables and definitions, and Update Device writes what it writes
// after the same import over the page untouched.
TEST_P(HolidayDefinitionsTest, ImportOverThePageTakesTheFilesDefinitions)
{
    AgreeingPrompt prompt;
    MomentWalk walk(RowOf(GetParam()));
    HoldWordsTheEditorsTake(walk, GetParam());
    const QString path = walk.PathEndingWith(QStringLiteral("Holiday"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_NE(walk.Reopen(path), nullptr);
    DeviceLogicSettingsHost host(*walk.Device());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.pmt"));
    QString error;
    ASSERT_TRUE(host.ExportSettings(file, false, &error)) << error.toStdString();
    ASSERT_TRUE(host.ImportSettings(file, &error)) << error.toStdString();
    // What the page writes of the file: its tables and definitions, sent, nothing refused.
    const QStringList untouched = SendPage(walk, prompt);
    ASSERT_FALSE(untouched.isEmpty());

    ASSERT_NE(walk.Reopen(path), nullptr);
    OpenDialog(walk.Page(), [](QDialog& dialog) {
        DefineRowOne(dialog);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Generate"))
                button->click();
    });
    ASSERT_TRUE(NoticeShown(walk.Page()));
    ASSERT_TRUE(host.ImportSettings(file, &error)) << error.toStdString();
    EXPECT_EQ(SendPage(walk, prompt), untouched);
}

// Import Device Settings over a time-of-use or holiday editor's page: the editor says its entries
// are not sent (none went to the meter), though none counts as typed; Update Device then writes
// them, refusing nothing (a meter's word no date names goes back as it is), and the notice is gone.
TEST_P(HolidayDefinitionsTest, ImportOverAnEditorsPageShowsItsNoticeUntilSent)
{
    AgreeingPrompt prompt;
    MomentWalk walk(RowOf(GetParam()));
    HoldWordsTheEditorsTake(walk, GetParam());
    DeviceLogicSettingsHost host(*walk.Device());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.pmt"));
    QString error;
    int pages = 0;
    for (const QString& path : walk.SettingsPaths()) {
        SCOPED_TRACE(path.toStdString());
        if (!walk.Reopen(path) || !walk.Page()->findChild<TOUEditorBase*>())
            continue;
        ASSERT_FALSE(NoticeShown(walk.Page()));
        ASSERT_TRUE(host.ExportSettings(file, false, &error)) << error.toStdString();
        ASSERT_TRUE(host.ImportSettings(file, &error)) << error.toStdString();
        const TDevicePage* page = walk.Page();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(NoticeShown(page)) << "the file's values went to no meter yet";
        int entries = 0;
        for (const TOUEditorBase* editor : page->findChildren<TOUEditorBase*>())
            for (const QLineEdit* edit : editor->findChildren<QLineEdit*>()) {
                if (!SettingsRecord::Noted(edit))
                    continue;
                ++entries;
                EXPECT_TRUE(SettingsRecord::Changed(edit)) << edit->objectName().toStdString();
                EXPECT_FALSE(SettingsRecord::Typed(edit)) << edit->objectName().toStdString();
            }
        EXPECT_GT(entries, 0);
        EXPECT_FALSE(SendPage(walk, prompt).isEmpty());
        EXPECT_FALSE(NoticeShown(walk.Page())) << "sent and acknowledged";
        ++pages;
    }
    EXPECT_GT(pages, 0);
}

// A command of a time-of-use or holiday editor, by its button on the page shown: nullptr for a
// page without it. It may first make the page ready for it, as the user does (a check box that
// enables the button).
using EditorCommand = std::function<QAbstractButton*(TDevicePage*)>;

// The command given on the page shown: the writes it made, the page refusing nothing.
QStringList GiveCommand(MomentWalk& walk, AgreeingPrompt& prompt, const EditorCommand& command)
{
    prompt.refused.clear();
    walk.TakeWrites();
    QAbstractButton* button = walk.Page() ? command(walk.Page()) : nullptr;
    if (!button)
        return {QStringLiteral("no command")};
    button->click();
    walk.Drain();
    EXPECT_TRUE(prompt.refused.isEmpty()) << prompt.refused.join(u'\n').toStdString();
    return walk.TakeWrites();
}

// The former meter's words are never written from a time-of-use editor's own command: on each
// editor's page that has it, shown again after an address edit, the command given before the
// page's reads came from the meter now behind the window writes nothing (the reads go again) or
// what it writes once they came, never the former meter's words. Every such page writes once its
// reads came: the row's case happened.
void NoWordsOfTheFormerMeter(MomentWalk& walk, AgreeingPrompt& prompt, const EditorCommand& command)
{
    int checked = 0;
    for (const QString& path : walk.SettingsPaths()) {
        if (!path.contains(QLatin1String("TOU")) && !path.contains(QLatin1String("Holiday")))
            continue;
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Reopen(path);
        ASSERT_NE(page, nullptr);
        if (!command(page))
            continue;
        // Another page while the address is edited; the meter there holds other words.
        QString elsewhere;
        for (const QString& each : walk.SettingsPaths())
            if (elsewhere.isEmpty() && each != path)
                elsewhere = each;
        ASSERT_NE(walk.Reopen(elsewhere), nullptr);
        walk.Stop();
        walk.salt += 17;
        walk.EditAddress();
        walk.Connect();
        // The page chosen; the command before its reads are answered.
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(walk.Frame()->TreeViewSettings, path);
        ASSERT_NE(node, nullptr);
        walk.Frame()->PageControlIndex->setCurrentIndex(1);
        walk.Frame()->TreeViewSettings->setCurrentItem(node);
        page = walk.Page();
        ASSERT_NE(page, nullptr);
        QAbstractButton* button = command(page);
        ASSERT_NE(button, nullptr);
        walk.TakeWrites();
        button->click();
        walk.Drain();
        const QStringList early = walk.TakeWrites();
        page = walk.Reopen(path);
        ASSERT_NE(page, nullptr);
        const QStringList read = GiveCommand(walk, prompt, command);
        EXPECT_FALSE(read.isEmpty()) << "the command wrote nothing on the page read from the meter";
        EXPECT_TRUE(early.isEmpty() || early == read) << early.join(u' ').toStdString() << "\n" << read.join(u' ').toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_P(HolidayDefinitionsTest, AnEditorsUpdateWritesNoTablesOfTheFormerMeter)
{
    AgreeingPrompt prompt;
    MomentWalk walk(RowOf(GetParam()));
    HoldWordsTheEditorsTake(walk, GetParam());
    NoWordsOfTheFormerMeter(walk, prompt, [](TDevicePage* page) { return UpdateButton(page); });
}

// Restore to Defaults writes the parameter block from the page's controls (the counts, the billing
// time): the former meter's never go.
TEST_P(HolidayDefinitionsTest, AnEditorsRestoreToDefaultsWritesNoParametersOfTheFormerMeter)
{
    AgreeingPrompt prompt;
    MomentWalk walk(RowOf(GetParam()));
    HoldWordsTheEditorsTake(walk, GetParam());
    NoWordsOfTheFormerMeter(walk, prompt, [](TDevicePage* page) -> QAbstractButton* {
        auto* check = page->findChild<QCheckBox*>(QStringLiteral("CheckResetInitialization"));
        auto* restore = page->findChild<QPushButton*>(QStringLiteral("ButtonResetInitiallization"));
        if (!check || !restore || !check->isEnabled())
            return nullptr;
        check->setChecked(true);
        return restore->isEnabled() ? restore : nullptr;
    });
}

// The Dornix VI, Dornix-N and Selvar 680 types whose pages have the ten-year holiday editor.
INSTANTIATE_TEST_SUITE_P(Series, HolidayDefinitionsTest, ::testing::Values(10, 6, 16));

// --- export and import ---------------------------------------------------------------------------

// The names the export's question gives as holding the former meter's values.
QStringList NamedInQuestion(const QStringList& told)
{
    static const QString lead = QStringLiteral("not from the meter the window talks to now: ");
    for (const QString& text : told)
        if (const qsizetype at = text.indexOf(lead); at >= 0) {
            const QString names = text.mid(at + lead.size());
            return names.left(names.indexOf(QStringLiteral(". \r\n"))).split(QStringLiteral("; "));
        }
    return {};
}

// Answers the export's question No; every other question Yes.
class ExportPrompt final : public CancellingPrompt {
public:
    ExportPrompt() { SetPrompt(this); }
    ~ExportPrompt() override { SetPrompt(nullptr); }
    Answer message(const QString&, const QString& text, Icon, Buttons) override
    {
        told << text;
        return text.contains(QLatin1String("the export is only part")) ? Answer::No : Answer::Yes;
    }
    QStringList told;
};

class ExportQuestionTest : public ::testing::TestWithParam<TypeRow> {};

// Export Device Settings asked: the pages its question names.
QStringList NamedOnExport(ExportPrompt& prompt, DeviceLogicSettingsHost& host)
{
    prompt.told.clear();
    ToolsExportDevicePara(&host);
    return NamedInQuestion(prompt.told);
}

QString Caption(const QString& path) { return path.section(QStringLiteral(" > "), -1); }

TEST_P(ExportQuestionTest, AfterAMomentTheQuestionNamesThePagesStillHoldingTheFormerMetersValues)
{
    ExportPrompt prompt;
    MomentWalk walk(GetParam());
    QStringList paths = walk.SettingsPaths();
    ASSERT_FALSE(paths.isEmpty());
    QStringList read;
    for (const QString& path : paths.mid(0, 4)) {
        walk.TakeReads();
        ASSERT_NE(walk.Select(path), nullptr);
        if (!walk.TakeReads().isEmpty())
            read << Caption(path);
    }
    const QString shown = walk.Frame()->CurrentView().path;
    DeviceLogicSettingsHost host(*walk.Device());
    const auto named = [&] {
        prompt.told.clear();
        ToolsExportDevicePara(&host);
        EXPECT_EQ(prompt.told.size(), 1);
        return NamedInQuestion(prompt.told);
    };
    // The window talks to the meter it read: nothing is another's.
    EXPECT_EQ(named(), QStringList());
    walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
    EXPECT_EQ(named(), QStringList());

    // An address edit while stopped: what was read is the former meter's.
    walk.Stop();
    walk.EditAddress();
    const QStringList before = named();
    EXPECT_FALSE(before.isEmpty());
    for (const QString& caption : before)
        EXPECT_TRUE(std::any_of(paths.begin(), paths.end(), [&](const QString& path) { return Caption(path) == caption; }))
            << caption.toStdString();
    // Connect: the new meter answers the page shown, which holds its values from then on.
    walk.Connect();
    const QStringList after = named();
    if (before.contains(Caption(shown))) {
        EXPECT_FALSE(after.contains(Caption(shown))) << after.join(u',').toStdString();
    }
    for (const QString& caption : after)
        EXPECT_TRUE(before.contains(caption)) << caption.toStdString();
    // A settings file loaded: its values are no meter's.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.pmt"));
    QString error;
    ASSERT_TRUE(host.ExportSettings(file, false, &error)) << error.toStdString();
    ASSERT_TRUE(host.ImportSettings(file, &error)) << error.toStdString();
    EXPECT_EQ(named(), QStringList());
}

// A page is known by its own reads: over an address edit to a meter of the other firmware and one
// back to the first, with every settings page shown (read) on each meter in turn, a page whose
// reads all came again from the meter behind the window is not named from then on, whatever blocks
// the identity, the logging or the reads that learn the meter brought while it was shown.
TEST_P(ExportQuestionTest, APageReadAgainFromTheMeterBehindTheWindowIsNotNamed)
{
    ExportPrompt prompt;
    MomentWalk walk(GetParam());
    DeviceLogicSettingsHost host(*walk.Device());
    const auto named = [&] { return NamedOnExport(prompt, host); };
    // The pages that read the meter when shown, by caption.
    QStringList reading;
    const auto readEveryPage = [&] {
        reading.clear();
        for (const QString& path : walk.SettingsPaths()) {
            walk.TakeReads();
            walk.Reopen(path);
            if (!walk.TakeReads().isEmpty())
                reading << Caption(path);
        }
    };
    readEveryPage();
    // An address edit while stopped: every page that read the former meter is named, whether it
    // reads by its one-shot reads or by its own tables.
    walk.Stop();
    walk.EditAddress();
    const QStringList former = named();
    for (const QString& caption : std::as_const(reading))
        EXPECT_TRUE(former.contains(caption)) << caption.toStdString() << " not named: " << former.join(u',').toStdString();
    walk.Connect();
    QList<const char*> firmwares{GetParam().firmwares[0]};
    if (GetParam().firmwares[1])
        firmwares = {GetParam().firmwares[1], GetParam().firmwares[0]};
    for (const char* firmware : firmwares) {
        SCOPED_TRACE(firmware);
        walk.SetFirmware(firmware);
        walk.Stop();
        walk.EditAddress();
        walk.Connect();
        // Each page shown in turn: once it was read again it is named no more, and no page is
        // named that was not before.
        QStringList still = named();
        for (const QString& path : walk.SettingsPaths()) {
            SCOPED_TRACE(path.toStdString());
            walk.TakeReads();
            walk.Reopen(path);
            const bool read = !walk.TakeReads().isEmpty();
            const QStringList now = named();
            if (read)
                EXPECT_FALSE(now.contains(Caption(path))) << now.join(u',').toStdString();
            for (const QString& caption : now)
                EXPECT_TRUE(still.contains(caption)) << caption.toStdString() << " named again";
            still = now;
        }
        EXPECT_EQ(named(), QStringList());
    }
}

// A meter met after a moment that refuses as lacking a block the former meter reported: the page
// that reads it holds this meter's answer once its reads came, the refusal among them. Each
// settings page that reads in turn, its last block refused by the new meter (illegal data address):
// the export's question names the page no more, and Update Device of it is never held back as
// still being read, however often it is clicked.
TEST_P(ExportQuestionTest, ABlockTheNewMeterRefusesAsLackingCountsAsReadFromIt)
{
    ExportPrompt prompt;
    MomentWalk walk(GetParam());
    DeviceLogicSettingsHost host(*walk.Device());
    const auto named = [&] { return NamedOnExport(prompt, host); };
    QHash<QString, uint16_t> lastRead;
    for (const QString& path : walk.SettingsPaths()) {
        walk.TakeReads();
        walk.Reopen(path);
        if (const QList<uint16_t> reads = walk.TakeReads(); !reads.isEmpty())
            lastRead.insert(path, reads.last());
    }
    int refusedRows = 0;
    for (auto it = lastRead.cbegin(); it != lastRead.cend(); ++it) {
        const QString& path = it.key();
        SCOPED_TRACE(testing::Message() << path.toStdString() << ", block 0x" << std::hex << it.value());
        walk.refusing = {{it.value(), 2}};
        walk.Stop();
        walk.EditAddress();
        walk.Connect();
        walk.TakeRefusedReads();
        walk.Reopen(path);
        if (!walk.TakeRefusedReads().contains(it.value()))
            continue;  // another block of the page stood for it before (the identity, a shared read)
        ++refusedRows;
        EXPECT_FALSE(named().contains(Caption(path))) << "the page holds the new meter's answer";
        TDevicePage* page = walk.Page();
        ASSERT_NE(page, nullptr);
        for (int click = 0; click < 2; ++click) {
            QAbstractButton* update = UpdateButton(page);
            if (!update)
                break;
            prompt.told.clear();
            update->click();
            walk.Drain();
            for (const QString& text : std::as_const(prompt.told))
                EXPECT_FALSE(text.contains(QLatin1String("It is being read"))) << "click " << click + 1 << ": "
                                                                                  << text.toStdString();
        }
    }
    EXPECT_GT(refusedRows, 0) << "no page's block was refused";
}

// A logging sample read while a settings page shows is none of that page's reads, whatever blocks
// it brings: over an address edit, the page's own reads from the meter now behind the window are
// all it needs. Once they came, the export's question does not name it and its first Update Device
// writes without waiting for a read, as on a window that logged nothing.
TEST_P(ExportQuestionTest, ALoggingSampleReadWhileASettingsPageShowsIsNoneOfItsReads)
{
    const DeviceSeries* series = DeviceSeriesOf(GetParam().type);
    ASSERT_NE(series, nullptr);
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "a sample read while the page shows" : "no sample");
        AgreeingPrompt prompt;
        MomentWalk walk(GetParam());
        // The first settings page that reads the meter and writes.
        QString path;
        QList<uint16_t> pageReads;
        for (const QString& each : walk.SettingsPaths()) {
            walk.TakeReads();
            TDevicePage* page = walk.Reopen(each);
            pageReads = walk.TakeReads();
            if (page && UpdateButton(page) && !pageReads.isEmpty()) {
                path = each;
                break;
            }
        }
        ASSERT_FALSE(path.isEmpty());
        if (logging) {
            // Long after the frame's first show, as logging runs.
            walk.Frame()->TimerOnShow->stop();
            if (series->SetLogItems)
                series->SetLogItems(walk.Device(), QList<bool>(series->LogItemCount, true));
            walk.Device()->MonEnabled = true;
            walk.Device()->StartLogSample();
            walk.Drain();
            walk.Device()->MonEnabled = false;
            // The case: the sample read blocks the page does not.
            const QList<uint16_t> sampled = walk.TakeReads();
            EXPECT_TRUE(std::any_of(sampled.cbegin(), sampled.cend(), [&](uint16_t start) { return !pageReads.contains(start); }))
                << "the sample read no block of its own";
            ASSERT_EQ(walk.Frame()->CurrentView().path, path);
        }
        walk.Stop();
        walk.salt += 17;
        walk.EditAddress();
        walk.Connect();
        ASSERT_EQ(walk.Frame()->CurrentView().path, path);
        prompt.told.clear();
        DeviceLogicSettingsHost host(*walk.Device());
        ToolsExportDevicePara(&host);
        ASSERT_EQ(prompt.told.size(), 1) << prompt.told.join(u'\n').toStdString();
        EXPECT_FALSE(NamedInQuestion(prompt.told).contains(Caption(path))) << prompt.told[0].toStdString();
        const QStringList writes = SendPage(walk, prompt);
        EXPECT_FALSE(writes.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ExportQuestionTest, ::testing::ValuesIn(Rows));

// Import Device Settings over fields typed and not sent on every settings page: each shows the
// file's value, marked as a change not sent (none of it went to the meter), and the page says so;
// a time-of-use editor's entries show the file's values and go back as it gave them.
class ImportOverTypedTest : public ::testing::TestWithParam<TypeRow> {};

TEST_P(ImportOverTypedTest, TheFilesValuesShowInEveryTypedField)
{
    AgreeingPrompt prompt;
    MomentWalk walk(GetParam());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.pmt"));
    DeviceLogicSettingsHost host(*walk.Device());
    QString error;
    ASSERT_TRUE(host.ExportSettings(file, false, &error)) << error.toStdString();
    smoke::Pattern pattern(uint32_t(0x96 + GetParam().type));
    int typedPages = 0;
    for (const QString& path : walk.SettingsPaths()) {
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Reopen(path);
        if (!page)
            continue;
        QList<std::pair<QString, QString>> typed;
        for (QLineEdit* edit : TypableEdits(page)) {
            const QString name = edit->objectName();
            if (name.isEmpty() || page->findChildren<QLineEdit*>(name).size() != 1 || !SettingsRecord::Noted(edit))
                continue;
            const QString before = edit->text();
            edit->setText(before.isEmpty() || !before.back().isDigit() ? before + QString::number(1 + pattern.next() % 9)
                                                                        : before.chopped(1) + QChar(u'0' + (before.back().digitValue() + 1) % 10));
            if (SettingsRecord::Changed(edit))
                typed.append({name, edit->text()});
        }
        if (typed.isEmpty())
            continue;
        ++typedPages;
        ASSERT_TRUE(host.ImportSettings(file, &error)) << error.toStdString();
        page = walk.Page();
        ASSERT_NE(page, nullptr);
        // A control of a part inside the page that keeps its own record (a time-of-use editor) is
        // that part's: its entries go back as the file gave them.
        const auto pagesOwn = [page](const QWidget* edit) {
            for (const QWidget* w = edit->parentWidget(); w; w = w->parentWidget())
                if (w->property(SettingsRecord::KeepChangesProperty).isValid())
                    return w == page;
            return false;
        };
        bool pageMarked = false;
        for (const auto& [name, text] : typed) {
            const QLineEdit* edit = page->findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr) << name.toStdString();
            EXPECT_NE(edit->text(), text) << name.toStdString();
            if (!pagesOwn(edit))
                continue;
            pageMarked = true;
            EXPECT_TRUE(SettingsRecord::Changed(edit)) << name.toStdString() << ": the file's value went to no meter yet";
        }
        if (pageMarked)
            EXPECT_TRUE(NoticeShown(page));
    }
    EXPECT_GT(typedPages, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, ImportOverTypedTest, ::testing::ValuesIn(Rows));

}  // namespace
