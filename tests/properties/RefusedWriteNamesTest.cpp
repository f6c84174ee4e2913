// A write the meter refuses is named after the command that queued it, whatever page is shown when
// it is taken or refused: over every device type, each settings page's "Update Device" pressed and
// a readings page opened before its writes go; Send All with a readings page shown; every button of
// every page pressed and a page of the other tree opened. The meter (one register image, all zero)
// refuses every write with "illegal function".

#include "tests/properties/SeriesExceptions.h"
#include "tests/properties/SettingsImageWalk.h"

#include "device/PageDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace props;

QList<ExceptionRow> RoundTripRows(const smoke::TypeRow& row)
{
    QList<ExceptionRow> rows;
    for (const ExceptionRow& r : SeriesExceptions::Of(QLatin1String(row.series), QLatin1String(row.firmwares[0])))
        if ((r.type < 0 || r.type == row.type) && r.ForProperty(Property::RoundTrip))
            rows << r;
    return rows;
}

// The command a refusal box names: its text up to ": the device refused the write".
QString NamedCommand(const QString& message)
{
    static const QRegularExpression refusal(QStringLiteral("^Confirm: (.*): the device refused the write "));
    const auto match = refusal.match(message);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool IsRefusal(const QString& message) { return message.contains(QStringLiteral("the device refused the write")); }

// Shows the first leaf of the readings tree and answers what it asks; the label it shows.
QString ShowReadings(ImageWindow& window)
{
    TFormDeviceUI* frame = window.Frame();
    if (!frame)
        return {};
    QTreeWidgetItem* leaf = nullptr;
    for (QTreeWidgetItemIterator it(frame->TreeViewData); *it && !leaf; ++it)
        if ((*it)->childCount() == 0)
            leaf = *it;
    frame->PageControlIndex->setCurrentWidget(frame->TabSheetDataView);
    frame->TreeViewData->setCurrentItem(leaf);
    window.Run([] {});
    return window.Frame() ? window.Frame()->LabelSheetPath->text() : QString();
}

class RefusedWriteNames : public ::testing::TestWithParam<smoke::TypeRow> {};

TEST_P(RefusedWriteNames, EveryRefusalNamesTheCommandThatQueuedItNotThePageShown)
{
    const smoke::TypeRow& row = GetParam();
    PropertyPrompt prompt;
    ImageWindow window(row, row.firmwares[0], RegisterImage(Fill::Zeros, 0, RoundTripRows(row), row.type));
    ASSERT_NE(window.Frame(), nullptr);
    window.RefuseWrites = 1;
    QStringList faults;
    int refusals = 0;
    const auto check = [&](const QString& what, const QString& shown, const std::function<bool(const QString&)>& named) {
        for (const QString& message : prompt.messages) {
            if (!IsRefusal(message))
                continue;
            ++refusals;
            const QString command = NamedCommand(message);
            if (command.isEmpty() || command == shown || !named(command))
                faults << QStringLiteral("%1, refused while \"%2\" is shown: %3").arg(what, shown, message);
        }
    };

    QStringList labels;
    for (const QString& path : window.SettingsPaths()) {
        const TDevicePage* page = window.Select(path);
        const int buttons = page ? int(ImageWindow::UpdateButtons(page).size()) : 0;
        for (int b = 0; b < buttons; ++b) {
            page = window.Select(path);
            const QList<QPushButton*> now = page ? ImageWindow::UpdateButtons(page) : QList<QPushButton*>();
            if (b >= now.size())
                break;
            const QString label = window.Frame()->LabelSheetPath->text();
            labels << label;
            prompt.messages.clear();
            // The writes wait in the queue while the user opens another page.
            now[b]->click();
            QCoreApplication::sendPostedEvents();
            const QString shown = ShowReadings(window);
            check(label + QStringLiteral(" \"Update Device\""), shown,
                  [&](const QString& command) { return command == label; });
        }
    }
    const int pageRefusals = refusals;

    // Send All and "Import and Update" name each group as its settings page is labelled.
    const QString shown = ShowReadings(window);
    prompt.messages.clear();
    window.Run([&] { window.Device()->SendAllSettings(); });
    check(QStringLiteral("Send All"), shown, [&](const QString& command) { return labels.contains(command); });

    EXPECT_GT(pageRefusals, 0) << "no page's write was refused";
    EXPECT_GT(refusals, pageRefusals) << "no write of Send All was refused";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A window of the row's type on a meter (one register image, all zero) that refuses every write
// with "illegal function"; a page's own dialogs are cancelled (an entry, a file) while it lives.
struct RefusingWindow {
    explicit RefusingWindow(const smoke::TypeRow& row)
        : window(row, row.firmwares[0], RegisterImage(Fill::Zeros, 0, RoundTripRows(row), row.type))
    {
        window.RefuseWrites = 1;
    }
    ~RefusingWindow() { PageDialogRunner = nullptr; }
    RefusingWindow(const RefusingWindow&) = delete;
    RefusingWindow& operator=(const RefusingWindow&) = delete;

    PropertyPrompt prompt;
    const bool cancelsDialogs = (PageDialogRunner = [](QDialog&) { return int(QDialog::Rejected); }, true);
    ImageWindow window;
};

// Shows the node of a tree's path (the readings tree or the settings tree) and answers what it asks.
TDevicePage* ShowNode(ImageWindow& window, bool settings, const QString& path)
{
    if (settings)
        return window.Select(path);
    TFormDeviceUI* frame = window.Frame();
    QTreeWidgetItem* node = frame ? TFormDeviceUI::FindNodeByPath(frame->TreeViewData, path) : nullptr;
    if (!node)
        return nullptr;
    frame->PageControlIndex->setCurrentWidget(frame->TabSheetDataView);
    frame->TreeViewData->setCurrentItem(node);
    window.Run([] {});
    return window.Frame() ? qobject_cast<TDevicePage*>(window.Frame()->CurrentPage.data()) : nullptr;
}

// Every button of every page (relays, resets, clears, the clock, password changes, Update Device),
// pressed with its question answered Yes (an entry, a file or a page's dialog cancelled), then a page
// of the other tree opened before its writes go: each refusal names the page the button was pressed
// on ("Clock" for the clock).
TEST_P(RefusedWriteNames, EveryPageCommandsRefusalNamesItsPage)
{
    RefusingWindow refusing(GetParam());
    PropertyPrompt& prompt = refusing.prompt;
    ImageWindow& window = refusing.window;
    ASSERT_NE(window.Frame(), nullptr);
    int pressed = 0;
    QStringList faults;
    int refusals = 0;
    for (bool settings : {false, true}) {
        const QStringList paths = smoke::TreeLeaves(settings ? window.Frame()->TreeViewSettings : window.Frame()->TreeViewData);
        for (const QString& path : paths) {
            TDevicePage* page = ShowNode(window, settings, path);
            const int commands = page ? int(page->findChildren<QPushButton*>().size()) : 0;
            for (int c = 0; c < commands; ++c) {
                page = ShowNode(window, settings, path);
                const QList<QPushButton*> buttons = page ? page->findChildren<QPushButton*>() : QList<QPushButton*>();
                if (c >= buttons.size())
                    break;
                QPushButton* button = buttons[c];
                if (!button->isVisibleTo(page) || !button->isEnabledTo(page))
                    continue;
                const QString label = window.Frame()->LabelSheetPath->text();
                const QString caption = button->text();
                prompt.messages.clear();
                ++pressed;
                button->click();
                QCoreApplication::sendPostedEvents();
                // Another page: the first of the other tree.
                const QStringList others = smoke::TreeLeaves(settings ? window.Frame()->TreeViewData : window.Frame()->TreeViewSettings);
                if (!others.isEmpty())
                    ShowNode(window, !settings, others.first());
                const QString shown = window.Frame() ? window.Frame()->LabelSheetPath->text() : QString();
                for (const QString& message : prompt.messages) {
                    if (!IsRefusal(message) || !message.startsWith(QStringLiteral("Confirm: ")))
                        continue;
                    ++refusals;
                    const QString command = NamedCommand(message);
                    if (command != label && command != QStringLiteral("Clock"))
                        faults << QStringLiteral("%1 \"%2\", refused while \"%3\" is shown: %4")
                                      .arg(label, caption, shown, message);
                }
            }
        }
    }
    EXPECT_GT(pressed, 0);
    EXPECT_GT(refusals, 0) << "no command's write was refused";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

std::string TypeName(const ::testing::TestParamInfo<smoke::TypeRow>& info)
{
    return std::string(info.param.series) + "_type" + std::to_string(info.param.type);
}

// "Set Device Clock" with the computer's time and with a date and time entered: a refusal of its
// write names "Clock", never the page the button is on.
TEST_P(RefusedWriteNames, TheClockWriteIsNamedClockWithThePCTimeAndWithAnEnteredTime)
{
    RefusingWindow refusing(GetParam());
    PropertyPrompt& prompt = refusing.prompt;
    ImageWindow& window = refusing.window;
    ASSERT_NE(window.Frame(), nullptr);
    QStringList faults;
    int clockPages = 0;
    int clocks = 0;
    for (bool settings : {false, true}) {
        const QStringList paths = smoke::TreeLeaves(settings ? window.Frame()->TreeViewSettings : window.Frame()->TreeViewData);
        for (const QString& path : paths) {
            TDevicePage* page = ShowNode(window, settings, path);
            const QRadioButton* custom = page ? page->findChild<QRadioButton*>(QStringLiteral("RadioButtonCustomTime")) : nullptr;
            if (!custom || !custom->isVisibleTo(page))
                continue;
            ++clockPages;
            const int commands = int(page->findChildren<QPushButton*>().size());
            for (int c = 0; c < commands; ++c) {
                for (bool entered : {false, true}) {
                    page = ShowNode(window, settings, path);
                    const QList<QPushButton*> buttons = page ? page->findChildren<QPushButton*>() : QList<QPushButton*>();
                    if (c >= buttons.size() || !buttons[c]->isVisibleTo(page) || !buttons[c]->isEnabledTo(page))
                        break;
                    page->findChild<QRadioButton*>(entered ? QStringLiteral("RadioButtonCustomTime")
                                                           : QStringLiteral("RadioButtonPCTime"))
                        ->setChecked(true);
                    // The clock's button is the one that asks to set the clock: asked first and declined.
                    prompt.answerNo = {QStringLiteral("set device clock")};
                    prompt.asked.clear();
                    buttons[c]->click();
                    prompt.answerNo.clear();
                    if (prompt.asked.isEmpty())
                        break;
                    ++clocks;
                    prompt.messages.clear();
                    window.Run([&] { buttons[c]->click(); });
                    const QString what = QStringLiteral("%1 \"%2\" with %3")
                                             .arg(path, buttons[c]->text(),
                                                  entered ? QStringLiteral("an entered time") : QStringLiteral("the PC time"));
                    int refusals = 0;
                    for (const QString& message : prompt.messages) {
                        if (!IsRefusal(message))
                            continue;
                        ++refusals;
                        if (NamedCommand(message) != QStringLiteral("Clock"))
                            faults << what + QStringLiteral(": ") + message;
                    }
                    if (refusals == 0)
                        faults << what + QStringLiteral(": no refusal told");
                }
            }
        }
    }
    EXPECT_EQ(clocks > 0, clockPages > 0) << clockPages << " pages offer an entered time, none sets the clock";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryType, RefusedWriteNames, ::testing::ValuesIn(smoke::Rows), TypeName);

// The case the user met: "Update Device" on Dornix-TN "Settings > TOU Holiday", then "Settings >
// Net Module" opened while its writes go; every refused holiday write names the holiday page.
TEST(RefusedWriteNamesExample, TheHolidayWritesRefusedWhileTheNetModulePageIsShownNameTheHolidayPage)
{
    int found = 0;
    for (const smoke::TypeRow& row : smoke::Rows) {
        if (QLatin1String(row.series) != QLatin1String("DornixN"))
            continue;
        PropertyPrompt prompt;
        ImageWindow window(row, row.firmwares[0], RegisterImage(Fill::Zeros, 0, RoundTripRows(row), row.type));
        ASSERT_NE(window.Frame(), nullptr);
        const QStringList paths = window.SettingsPaths();
        const auto pathOf = [&](const QString& caption) {
            for (const QString& path : paths)
                if (path.endsWith(caption))
                    return path;
            return QString();
        };
        const QString holiday = pathOf(QStringLiteral("TOU Holiday"));
        const QString net = pathOf(QStringLiteral("Net Module"));
        if (holiday.isEmpty() || net.isEmpty())
            continue;
        SCOPED_TRACE(row.code);
        ++found;
        window.RefuseWrites = 1;
        const TDevicePage* page = window.Select(holiday);
        ASSERT_NE(page, nullptr);
        const QList<QPushButton*> buttons = ImageWindow::UpdateButtons(page);
        ASSERT_FALSE(buttons.isEmpty());
        prompt.messages.clear();
        buttons.first()->click();
        QCoreApplication::sendPostedEvents();
        window.Select(net);
        ASSERT_EQ(window.Frame()->LabelSheetPath->text(), QStringLiteral("Settings > ") + net);
        QStringList refused;
        for (const QString& message : prompt.messages)
            if (IsRefusal(message))
                refused << message;
        ASSERT_FALSE(refused.isEmpty());
        for (const QString& message : refused)
            EXPECT_EQ(NamedCommand(message), QStringLiteral("Settings > ") + holiday) << message.toStdString();
    }
    EXPECT_GT(found, 0) << "no Dornix-N type offers both pages";
}

}  // namespace
