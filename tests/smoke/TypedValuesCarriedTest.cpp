// Every settings page of every device type: a value the user typed into a field and has not sent
// stays through each moment at which another meter may answer, though the window's frame is made
// anew. The window comes back on the page, the field shows the value, the page says it holds
// unsent changes, and Update Device writes what it writes after a Disconnect and Connect (the
// yardstick). The field is drawn by a fixed seed from the page's own fields.

#include "foundation/CancellingPrompt.h"
#include "foundation/DeviceTypes.h"
#include "foundation/UserPrompt.h"
#include "comm/ModbusFrame.h"
#include "device/DevicePage.h"
#include "device/SettingsControls.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "tests/smoke/DeviceWindowWalk.h"
#include "tests/smoke/SmokeDeviceTypes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/kit/MeterMoments.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace smoke;

// Answers every question Yes and every message Ok, and keeps what it was told.
class YesPrompt final : public CancellingPrompt {
public:
    YesPrompt() { SetPrompt(this); }
    ~YesPrompt() override { SetPrompt(nullptr); }
    Answer message(const QString&, const QString& text, Icon icon, Buttons buttons) override
    {
        told << text;
        if (icon == Icon::Error || icon == Icon::Warning)
            refused << text;
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel: return Answer::Yes;
        case Buttons::OkCancel: return Answer::Ok;
        default: return Answer::Ok;
        }
    }
    QStringList told;
    QStringList refused;
};

uint16_t WordAt(uint16_t address)
{
    uint32_t x = address * 2654435761u;
    x ^= x >> 15;
    return uint16_t(x % 50);
}

// A window of the type on a serial line that polls; its meter answers every read with the same
// words for the same registers and acknowledges every write, which the walk keeps.
class CarryWalk final : public SettingsWindow {
public:
    explicit CarryWalk(const TypeRow& row)
        : SettingsWindow(row.type)
        , m_row(row)
    {
        Start();
        m_shown = Frame();
        ShowAsTheTimerWould();
    }

    TFormPModbus& Connection() { return m_connection; }
    // The meter answering from now on is one of this firmware; its identity reply comes at once.
    void ReplaceMeter(const char* firmware)
    {
        m_firmware = firmware;
        AnotherIdentity();
        ShowAsTheTimerWould();
        Drain();
        ShowAsTheTimerWould();
    }
    // The page of the path made anew, as the user opens it again.
    TDevicePage* Reopen(const QString& path)
    {
        if (Frame())
            Frame()->TreeViewSettings->setCurrentItem(nullptr);
        return Select(path);
    }
    // Requests the walk answered as the identification probe.
    int probes = 0;
    // Registers the meter holds apart from its usual words.
    QHash<uint16_t, uint16_t> held;

    // The writes the meter received since the last call, without the address they went to.
    QStringList TakeWrites() { return std::exchange(m_writes, {}); }

    void ApplyMoment(MeterMoment moment)
    {
        ApplyMeterMoment(*m_device, m_connection, moment, [this] { AnotherIdentity(); });
        // A new frame's first show, as its timer brings it; then the new meter answers.
        ShowFirstPages();
        Drain();
        ShowAsTheTimerWould();
    }

    void ShowFirstPages()
    {
        if (m_device && !Frame()) {
            m_device->ShowDeviceUI();
            StopFirstShow(m_device);
        }
        // A frame shows its first pages once.
        if (Frame() && Frame() != m_shown) {
            m_shown = Frame();
            Frame()->TimerOnShow->stop();
            Frame()->TimerOnShowTimer();
        }
    }

    // A frame a reply made anew shows its first pages, as its timer would.
    void ShowAsTheTimerWould()
    {
        for (int i = 0; i < 3 && Frame() && Frame() != m_shown; ++i) {
            ShowFirstPages();
            Drain();
        }
    }

    void Drain() override
    {
        DrainQueries(
            m_connection, m_device, 400, 3, [this](const QString& request, bool identity) { Answer(request, identity); },
            [](const QString&, const std::function<void()>& action) { action(); });
    }

private:
    // The identity reply of another meter of the same model and firmware: its date differs.
    void AnotherIdentity()
    {
        ++m_meter;
        // The probe as it goes out, at the window's address.
        const QString probe = QStringLiteral("01") + m_device->IdentificationProbe().mid(2);
        const auto parsed = ParseRequestText(probe.toLatin1(), RequestRows::Standard);
        ASSERT_TRUE(parsed.has_value()) << probe.toStdString();
        m_device->F03Response(uint16_t(parsed->word(3)), IdentityWords(parsed->word(5)));
        m_device->AfterResponse();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<uint16_t> IdentityWords(int count) const
    {
        QList<uint16_t> words = m_row.Identity(count, m_firmware);
        if (m_meter > 0) {
            // The last non-zero word of the identity (its date, or a character after the code).
            for (qsizetype i = words.size() - 1; i >= 0; --i)
                if (words[i] != 0) {
                    if (m_row.charPerRegister && i + 1 < words.size())
                        words[i + 1] = uint16_t('0' + m_meter % 10);
                    else
                        words[i] = uint16_t(words[i] ^ (m_meter % 7 + 1));
                    break;
                }
        }
        return words;
    }

    void Answer(const QString& request, bool identity)
    {
        if (identity)
            ++probes;
        const WalkReplies replies{
            [](uint16_t start, int count) {
                QList<bool> bits;
                for (int k = 0; k < count; ++k)
                    bits << bool(WordAt(uint16_t(start + k)) & 1);
                return bits;
            },
            [&](uint16_t start, int count) {
                QList<uint16_t> words = identity ? IdentityWords(count) : QList<uint16_t>();
                for (int k = int(words.size()); k < count; ++k)
                    words << held.value(uint16_t(start + k), WordAt(uint16_t(start + k)));
                return words;
            }};
        if (request.size() > 5 && request.mid(3, 2) != QLatin1String("03") && request.mid(3, 2) != QLatin1String("01")
            && request.mid(3, 2) != QLatin1String("02") && request.mid(3, 2) != QLatin1String("04"))
            m_writes << request.mid(2);
        AnswerRequest(m_connection, request, false, replies);
    }

    TypeRow m_row;
    const char* m_firmware = m_row.firmwares[0];
    QPointer<TFormDeviceUI> m_shown;
    int m_meter = 0;
    QStringList m_writes;
};

bool NoticeShown(const QWidget* page)
{
    const QLabel* notice = page ? page->findChild<QLabel*>(QStringLiteral("LabelUnsentChanges")) : nullptr;
    return notice && !notice->isHidden();
}

QAbstractButton* UpdateButton(const QWidget* page)
{
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->text().remove(u'&') == QLatin1String("Update Device") && button->isVisibleTo(page)
            && button->isEnabled())
            return button;
    return nullptr;
}

// Another text of the same form: the last digit (or letter) stepped, so that it stays within
// what the field takes as often as the field's text does.
QStringList Candidates(const QString& shown, smoke::Pattern& pattern)
{
    QStringList texts;
    for (int step : {1, 2, -1}) {
        QString text = shown;
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            const QChar c = text[i];
            if (c.isDigit()) {
                text[i] = QChar(u'0' + (c.digitValue() + 10 + step) % 10);
                break;
            }
            if (c.isLetter() && c.unicode() < 128) {
                const char16_t base = c.isUpper() ? u'A' : u'a';
                text[i] = QChar(char16_t(base + (c.unicode() - base + 26 + step) % 26));
                break;
            }
        }
        if (text != shown && !texts.contains(text))
            texts << text;
    }
    texts << QString::number(1 + pattern.next() % 9);
    return texts;
}

class TypedValuesCarriedTest : public ::testing::TestWithParam<TypeRow> {};

TEST_P(TypedValuesCarriedTest, ATypedFieldStaysAndGoesOverEveryMomentOnEverySettingsPage)
{
    YesPrompt prompt;
    CarryWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    smoke::Pattern pattern(uint32_t(0x90 + GetParam().type));
    int pagesChecked = 0;
    const QStringList paths = walk.SettingsPaths();
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Select(path);
        if (!page)
            continue;
        const QList<QLineEdit*> edits = TypableEdits(page);
        QAbstractButton* update = UpdateButton(page);
        if (edits.isEmpty() || !update)
            continue;
        const QString name = edits[pattern.next() % edits.size()]->objectName();
        SCOPED_TRACE(name.toStdString());
        if (name.isEmpty() || page->findChildren<QLineEdit*>(name).size() != 1)
            continue;

        // The yardstick: typed, Disconnect and Connect, Update Device. A text the page refuses
        // is no value within its limits: the next is tried. Two values, so that each row types
        // one the page does not show (the model keeps what the last Update Device sent).
        QList<std::pair<QString, QStringList>> yardsticks;
        for (const QString& candidate : Candidates(page->findChild<QLineEdit*>(name)->text(), pattern)) {
            if (yardsticks.size() == 2)
                break;
            page = walk.Reopen(path);
            ASSERT_NE(page, nullptr);
            QLineEdit* edit = page->findChild<QLineEdit*>(name);
            edit->setText(candidate);
            if (!SettingsRecord::Changed(edit))
                continue;
            const QString shown = edit->text();  // as an input mask shows it
            walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
            page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
            ASSERT_NE(page, nullptr);
            prompt.refused.clear();
            walk.TakeWrites();
            UpdateButton(page)->click();
            walk.Drain();
            const QStringList writes = walk.TakeWrites();
            if (prompt.refused.isEmpty() && !writes.isEmpty())
                yardsticks.append({shown, writes});
        }
        if (yardsticks.size() < 2)
            continue;
        ++pagesChecked;

        for (const MeterMomentCase& moment : MeterMoments()) {
            if (moment.kept)
                continue;
            SCOPED_TRACE(moment.name);
            page = walk.Reopen(path);
            ASSERT_NE(page, nullptr);
            const bool first = page->findChild<QLineEdit*>(name)->text() != yardsticks[0].first;
            const QString typed = yardsticks[first ? 0 : 1].first;
            const QStringList yardstick = yardsticks[first ? 0 : 1].second;
            page->findChild<QLineEdit*>(name)->setText(typed);
            ASSERT_TRUE(SettingsRecord::Changed(page->findChild<QLineEdit*>(name)));
            prompt.told.clear();
            walk.probes = 0;
            walk.ApplyMoment(moment.moment);
            // A new frame is no new polling: the meter is probed once where another may answer,
            // and not at all after the identity reply that made the frame anew.
            EXPECT_EQ(walk.probes, moment.moment == MeterMoment::OtherIdentity ? 0 : 1);
            ASSERT_NE(walk.Frame(), nullptr);
            EXPECT_EQ(walk.Frame()->CurrentView().path, path);
            page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
            ASSERT_NE(page, nullptr);
            QLineEdit* edit = page->findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), typed);
            EXPECT_TRUE(SettingsRecord::Changed(edit));
            EXPECT_TRUE(NoticeShown(page));
            EXPECT_FALSE(prompt.told.join(u'\n').contains(QLatin1String("dropped"))) << prompt.told.join(u'\n').toStdString();
            prompt.refused.clear();
            walk.TakeWrites();
            ASSERT_NE(UpdateButton(page), nullptr);
            UpdateButton(page)->click();
            walk.Drain();
            EXPECT_EQ(walk.TakeWrites(), yardstick);
            EXPECT_TRUE(prompt.refused.isEmpty()) << prompt.refused.join(u'\n').toStdString();
        }
    }
    EXPECT_GT(pagesChecked, 0);
}

// What the user typed into every edit and chose in every list of a page: by object name.
struct Typing {
    QList<std::pair<QString, QString>> edits;
    QList<std::pair<QString, int>> lists;
};

Typing TypeEverything(TDevicePage* page, smoke::Pattern& pattern)
{
    Typing typing;
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
        const QString name = combo->objectName();
        if (name.isEmpty() || !combo->isVisibleTo(page) || !combo->isEnabledTo(page) || combo->count() < 2
            || page->findChildren<QComboBox*>(name).size() != 1 || combo->isEditable() || !SettingsRecord::Noted(combo))
            continue;
        const int index = (std::max(combo->currentIndex(), 0) + 1 + int(pattern.next() % (combo->count() - 1)))
                          % combo->count();
        combo->setCurrentIndex(index);
        typing.lists.append({name, index});
    }
    for (QLineEdit* edit : TypableEdits(page)) {
        const QString name = edit->objectName();
        if (name.isEmpty() || page->findChildren<QLineEdit*>(name).size() != 1 || !SettingsRecord::Noted(edit))
            continue;
        edit->setText(Candidates(edit->text(), pattern).first());
        typing.edits.append({name, edit->text()});
    }
    return typing;
}

void Retype(TDevicePage* page, const Typing& typing)
{
    for (const auto& [name, index] : typing.lists)
        page->findChild<QComboBox*>(name)->setCurrentIndex(index);
    for (const auto& [name, text] : typing.edits)
        page->findChild<QLineEdit*>(name)->setText(text);
}

// Whole or nothing: every field typed still shows what was typed.
void ExpectAllKept(const TDevicePage* page, const Typing& typing)
{
    for (const auto& [name, index] : typing.lists) {
        const QComboBox* combo = page->findChild<QComboBox*>(name);
        ASSERT_NE(combo, nullptr) << name.toStdString();
        EXPECT_EQ(combo->currentIndex(), index) << name.toStdString();
    }
    for (const auto& [name, text] : typing.edits) {
        const QLineEdit* edit = page->findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        EXPECT_EQ(edit->text(), text) << name.toStdString();
    }
}

// The moment while stopped, the fields of the page typed, then Connect.
void TypeBetweenMomentAndConnect(CarryWalk& walk, TFormPModbus& connection, MeterMoment moment,
                                 const std::function<void(TDevicePage*)>& type)
{
    TFormDeviceLogic& form = *walk.Device();
    connection.Started = false;
    form.PollingStopped();
    switch (moment) {
    case MeterMoment::AddressEdit: form.MoveToAddress(uint8_t(form.DeviceAddress % 247 + 1)); break;
    case MeterMoment::OtherConnection: {
        TFormPModbus other;
        other.AddDevice(&form);
        connection.AddDevice(&form);
        break;
    }
    case MeterMoment::LineEdit:
        if (!connection.DeviceList.contains(&form))
            connection.DeviceList.append(&form);
        connection.LineChanged();
        break;
    default: break;
    }
    StopFirstShow(&form);
    walk.ShowFirstPages();
    type(qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data()));
    connection.Started = true;
    form.PollingStarted();
    walk.Drain();
    walk.ShowAsTheTimerWould();
}

TEST_P(TypedValuesCarriedTest, SeveralFieldsTypedAfterAMomentBeforeConnectStayWholeAndGo)
{
    YesPrompt prompt;
    CarryWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    smoke::Pattern pattern(uint32_t(0x91 + GetParam().type));
    int pagesChecked = 0;
    for (const QString& path : walk.SettingsPaths()) {
        if (!path.contains(QLatin1String("Alarm"), Qt::CaseInsensitive)
            && !path.contains(QLatin1String("I/O"), Qt::CaseInsensitive))
            continue;
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Select(path);
        if (!page || !UpdateButton(page))
            continue;
        Typing typing;
        // The yardstick: typed while stopped, Connect, Update Device.
        TypeBetweenMomentAndConnect(walk, walk.Connection(), MeterMoment::DisconnectAndConnect,
                                    [&](TDevicePage* shown) { typing = TypeEverything(shown, pattern); });
        if (typing.edits.isEmpty() && typing.lists.isEmpty())
            continue;
        page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
        ASSERT_NE(page, nullptr);
        ExpectAllKept(page, typing);
        prompt.refused.clear();
        walk.TakeWrites();
        UpdateButton(page)->click();
        walk.Drain();
        const QStringList yardstick = walk.TakeWrites();
        if (!prompt.refused.isEmpty() || yardstick.isEmpty())
            continue;
        ++pagesChecked;
        for (MeterMoment moment : {MeterMoment::AddressEdit, MeterMoment::OtherConnection, MeterMoment::LineEdit}) {
            SCOPED_TRACE(int(moment));
            ASSERT_NE(walk.Select(path), nullptr);
            TypeBetweenMomentAndConnect(walk, walk.Connection(), moment, [&](TDevicePage* shown) {
                ASSERT_NE(shown, nullptr);
                Retype(shown, typing);
            });
            page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
            ASSERT_NE(page, nullptr);
            ExpectAllKept(page, typing);
            EXPECT_TRUE(NoticeShown(page));
            prompt.refused.clear();
            walk.TakeWrites();
            UpdateButton(page)->click();
            walk.Drain();
            EXPECT_EQ(walk.TakeWrites(), yardstick);
            EXPECT_TRUE(prompt.refused.isEmpty()) << prompt.refused.join(u'\n').toStdString();
        }
    }
    RecordProperty("alarm pages", pagesChecked);
}

// A meter of another firmware (or model) answers after a field was typed: the field comes back
// where the new page has it and takes the value, else it is dropped and the user is told.
TEST_P(TypedValuesCarriedTest, AFieldTheOtherMetersPageLacksIsDroppedAndSaid)
{
    if (!GetParam().firmwares[1])
        GTEST_SKIP() << "one firmware";
    YesPrompt prompt;
    CarryWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    smoke::Pattern pattern(uint32_t(0x92 + GetParam().type));
    int kept = 0;
    int dropped = 0;
    for (const QString& path : walk.SettingsPaths()) {
        SCOPED_TRACE(path.toStdString());
        TDevicePage* page = walk.Select(path);
        if (!page)
            continue;
        const QList<QLineEdit*> edits = TypableEdits(page);
        if (edits.isEmpty())
            continue;
        QLineEdit* edit = edits[pattern.next() % edits.size()];
        const QString name = edit->objectName();
        if (name.isEmpty())
            continue;
        edit->setText(Candidates(edit->text(), pattern).first());
        const QString typed = edit->text();
        prompt.told.clear();
        walk.ReplaceMeter(GetParam().firmwares[1]);
        QCoreApplication::sendPostedEvents();
        const bool said = std::any_of(prompt.told.begin(), prompt.told.end(),
                                      [](const QString& text) { return text.contains(QLatin1String("dropped")); });
        page = walk.Frame() ? qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data()) : nullptr;
        const QLineEdit* now = page && walk.Frame()->CurrentView().path == path ? page->findChild<QLineEdit*>(name)
                                                                                : nullptr;
        if (now && now->text() == typed && SettingsRecord::Changed(now)) {
            ++kept;
            EXPECT_FALSE(said) << prompt.told.join(u'\n').toStdString();
            EXPECT_TRUE(NoticeShown(page));
        } else {
            ++dropped;
            EXPECT_TRUE(said) << "dropped without a word";
        }
        walk.ReplaceMeter(GetParam().firmwares[0]);
    }
    RecordProperty("kept", kept);
    RecordProperty("dropped", dropped);
}

// A window the window limit minimized gets its frame when it is used again: it comes back on
// the page the user was on, with what they typed.
TEST_P(TypedValuesCarriedTest, AMinimizedWindowComesBackOnItsPageWithWhatWasTyped)
{
    YesPrompt prompt;
    CarryWalk walk(GetParam());
    ASSERT_NE(walk.Frame(), nullptr);
    QMdiArea area;
    QMdiSubWindow* sub = area.addSubWindow(walk.Device());
    area.show();
    smoke::Pattern pattern(uint32_t(0x93 + GetParam().type));
    int pagesChecked = 0;
    for (const QString& path : walk.SettingsPaths()) {
        SCOPED_TRACE(path.toStdString());
        sub->showNormal();
        walk.ShowFirstPages();
        TDevicePage* page = walk.Select(path);
        if (!page || TypableEdits(page).isEmpty())
            continue;
        QLineEdit* edit = TypableEdits(page).first();
        const QString name = edit->objectName();
        if (name.isEmpty())
            continue;
        edit->setText(Candidates(edit->text(), pattern).first());
        const QString typed = edit->text();
        sub->showMinimized();
        walk.Device()->MoveToAddress(uint8_t(walk.Device()->DeviceAddress % 247 + 1));
        EXPECT_EQ(walk.Frame(), nullptr) << "a minimized window gets its frame when used again";
        walk.Drain();
        sub->showNormal();
        walk.ShowFirstPages();
        ASSERT_NE(walk.Frame(), nullptr);
        EXPECT_EQ(walk.Frame()->CurrentView().path, path);
        page = qobject_cast<TDevicePage*>(walk.Frame()->CurrentPage.data());
        ASSERT_NE(page, nullptr);
        const QLineEdit* now = page->findChild<QLineEdit*>(name);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->text(), typed);
        EXPECT_TRUE(NoticeShown(page));
        ++pagesChecked;
        if (pagesChecked >= 3)
            break;
    }
    EXPECT_GT(pagesChecked, 0);
    area.removeSubWindow(walk.Device());
    walk.Device()->setParent(nullptr);
}

// A Falko 380 window left on a Data Log page: after a moment the new frame has its Data Log
// nodes once the meter's option block says it has a data log, and then shows that page again.
TEST(TypedValuesCarriedView, AFalkoDataLogPageComesBackOnceItsNodesCome)
{
    const TypeRow& falko380 = Rows[15];
    ASSERT_EQ(QByteArray(falko380.code), QByteArray("HFx1"));
    for (bool settings : {false, true}) {
        SCOPED_TRACE(settings ? "Settings" : "Readings");
        YesPrompt prompt;
        CarryWalk walk(falko380);
        walk.held.insert(0xF209, 1);  // the option block: a data log
        walk.ApplyMoment(MeterMoment::DisconnectAndConnect);
        ASSERT_NE(walk.Frame(), nullptr);
        QTreeWidget* tree = settings ? walk.Frame()->TreeViewSettings : walk.Frame()->TreeViewData;
        QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(tree, QStringLiteral("Data Log"));
        ASSERT_NE(node, nullptr);
        walk.Frame()->PageControlIndex->setCurrentIndex(settings ? 1 : 0);
        tree->setCurrentItem(node);
        walk.Drain();

        walk.ApplyMoment(MeterMoment::AddressEdit);
        ASSERT_NE(walk.Frame(), nullptr);
        EXPECT_EQ(walk.Frame()->CurrentView().tab, settings ? 1 : 0);
        EXPECT_EQ(walk.Frame()->CurrentView().path, QStringLiteral("Data Log"));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, TypedValuesCarriedTest, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TypeRow>& info) {
                             return std::string(info.param.series) + "_" + std::to_string(info.param.type);
                         });

}  // namespace
