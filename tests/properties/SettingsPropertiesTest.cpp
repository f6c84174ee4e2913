// Three properties over every settings group of every device type, model and firmware branch, the
// meter one register image (seeded random words, all zero, all 0xFFFF):
// - round trip: each page's "Update Device" untouched, then Send All, writes back every register
//   as the meter held it;
// - file round trip: Export, then "Import and Update" into a fresh window whose meter holds other
//   words (other ratios) writes what the first meter held;
// - edits: one field changed, then the page's replies, then Update: the field goes as typed (it
//   shows so after the read-back) or is refused naming its caption with nothing queued, and every
//   other register goes as read.
// What a series writes otherwise on purpose is a row of its exceptions table.

#include "tests/properties/SeriesExceptions.h"
#include "tests/properties/SettingsImageWalk.h"

#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace props;

// The source folders whose firmware gates a series passes through.
QStringList GateFolders(const QString& series)
{
    static const QHash<QString, QStringList> folders = {
        {QStringLiteral("Dornix"), {QStringLiteral("series/dornix")}},
        {QStringLiteral("DornixVI"), {QStringLiteral("series/dornix_vi"), QStringLiteral("series/tou"), QStringLiteral("device")}},
        {QStringLiteral("DornixN"), {QStringLiteral("series/dornix_n"), QStringLiteral("series/tou"), QStringLiteral("device")}},
        {QStringLiteral("DornixZ"), {QStringLiteral("series/dornix_z")}},
        {QStringLiteral("Falko350"), {QStringLiteral("series/falko350"), QStringLiteral("device")}},
        {QStringLiteral("Selvar680"), {QStringLiteral("series/selvar680"), QStringLiteral("series/tou"), QStringLiteral("device")}},
    };
    return folders.value(series);
}

// Every firmware version the series' code compares with ("3.01"), read from its sources: each is
// the first version of a branch, so a meter of each version, and one of the oldest firmware, meet
// every branch.
std::set<std::string> GateVersions(const QString& series)
{
    static const QRegularExpression version(QStringLiteral("\"([0-9]\\.[0-9]{2})\""));
    std::set<std::string> versions;
    for (const QString& folder : GateFolders(series)) {
        QDirIterator it(QStringLiteral(NORVEXA_SOURCE_DIR "/") + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = version.globalMatch(text); m.hasNext();)
                versions.insert(m.next().captured(1).toStdString());
        }
    }
    return versions;
}

struct Branch {
    smoke::TypeRow row;
    std::string firmware;
    // The row's newest or oldest firmware: every image and property. A gate between them: the
    // round trip of one random image, enough to meet what the gate changes in few seconds.
    bool full = true;
};

std::vector<Branch> Branches()
{
    std::vector<Branch> branches;
    for (const smoke::TypeRow& row : smoke::Rows) {
        std::set<std::string> firmwares;
        for (const char* firmware : row.firmwares)
            if (firmware)
                firmwares.insert(firmware);
        // A series whose pages take no firmware is identified without one.
        if (row.firmwares[1])
            for (const std::string& version : GateVersions(QLatin1String(row.series)))
                firmwares.insert(version);
        for (const std::string& firmware : firmwares) {
            const bool full = firmware == row.firmwares[0] || (row.firmwares[1] && firmware == row.firmwares[1]);
            branches.push_back({row, firmware, full});
        }
    }
    return branches;
}

void PrintTo(const Branch& branch, std::ostream* os)
{
    *os << branch.row.series << " type " << branch.row.type << " firmware " << branch.firmware;
}

// The rows of the branch's series that apply to its type and the property.
QList<ExceptionRow> RowsFor(const Branch& branch, Property property)
{
    QList<ExceptionRow> rows;
    for (const ExceptionRow& row : SeriesExceptions::Of(QLatin1String(branch.row.series), QString::fromStdString(branch.firmware)))
        if ((row.type < 0 || row.type == branch.row.type) && row.ForProperty(property))
            rows << row;
    return rows;
}

const ExceptionRow* Excluded(const QList<ExceptionRow>& rows)
{
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::Excluded)
            return &row;
    return nullptr;
}

bool GroupMatches(const ExceptionRow& row, const QString& group)
{
    return !row.group || group.contains(QLatin1String(row.group));
}

// The bits of a register the table leaves uncompared in a group (a derived row: when the edited
// control is the one it names).
uint16_t FreeBits(const QList<ExceptionRow>& rows, const QString& group, uint16_t address, RowKind kind,
                  const QString& control = {})
{
    uint16_t bits = 0;
    for (const ExceptionRow& row : rows)
        if (row.kind == kind && row.Covers(address) && GroupMatches(row, group)
            && (kind != RowKind::Derived || !row.text || control == QLatin1String(row.text)))
            bits |= row.mask;
    return bits;
}

const ExceptionRow* RoundedRow(const QList<ExceptionRow>& rows, const QString& group, uint16_t address)
{
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::Rounded && row.Covers(address) && GroupMatches(row, group))
            return &row;
    return nullptr;
}

bool StandInOf(const QList<ExceptionRow>& rows, const QString& group, uint16_t address, uint16_t word)
{
    return std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
        return row.kind == RowKind::StandIn && row.Covers(address) && GroupMatches(row, group) && row.value == word;
    });
}

// A register of a list past the length its count register holds.
bool PastListEnd(const QList<ExceptionRow>& rows, const QString& group, uint16_t address,
                 const std::function<uint16_t(uint16_t)>& held)
{
    return std::any_of(rows.begin(), rows.end(), [&](const ExceptionRow& row) {
        if (row.kind != RowKind::ListTail || !row.Covers(address) || !GroupMatches(row, group))
            return false;
        const int length = (held(row.value) & row.mask) >> std::countr_zero(row.mask);
        return address - row.first >= length;
    });
}

QString Hex(uint16_t word)
{
    return QStringLiteral("0x%1").arg(word, 4, 16, QLatin1Char('0'));
}

// What one group's action did: its writes, or its refusal.
struct GroupResult {
    QString group;
    QList<Written> writes;
    QStringList messages;

    bool Queued() const
    {
        return std::any_of(writes.begin(), writes.end(), [](const Written& w) { return !w.words.isEmpty(); });
    }
};

// A refusal (or nothing queued) fails unless a Refused row of the group names the message.
void CheckQueued(const GroupResult& result, const QList<ExceptionRow>& rows, QStringList& faults)
{
    // A group of Send All refused while others went is a refusal too.
    if (result.Queued() && result.messages.isEmpty())
        return;
    const QString message = result.messages.join(QStringLiteral(" | "));
    for (const ExceptionRow& row : rows)
        if (row.kind == RowKind::Refused && GroupMatches(row, result.group)
            && (!row.text || message.contains(QLatin1String(row.text))))
            return;
    faults << QStringLiteral("%1: %2%3").arg(result.group, result.Queued() ? QStringLiteral("not all queued") : QStringLiteral("nothing queued"),
                                                          message.isEmpty() ? QString() : QStringLiteral(", refused: ") + message);
}

// Every register written equals `held` at its address, but the bits the table frees.
void CheckWords(const GroupResult& result, const QList<ExceptionRow>& rows, const std::function<uint16_t(uint16_t)>& held,
                RowKind freedAlso, QStringList& faults)
{
    for (const Written& write : result.writes) {
        for (qsizetype k = 0; k < write.words.size(); ++k) {
            const auto address = uint16_t(write.start + k);
            const uint16_t free = FreeBits(rows, result.group, address, RowKind::Fixed)
                | FreeBits(rows, result.group, address, freedAlso);
            const uint16_t want = held(address);
            const uint16_t got = write.words[k];
            if (((got ^ want) & ~free) == 0)
                continue;
            if (freedAlso == RowKind::NotFiled
                && (StandInOf(rows, result.group, address, got) || PastListEnd(rows, result.group, address, held)))
                continue;
            if (const ExceptionRow* rounded = RoundedRow(rows, result.group, address)) {
                const double allowed = std::abs(double(want)) * rounded->value / 1000.0 + 1;
                if (std::abs(double(got) - double(want)) <= allowed)
                    continue;
            }
            faults << QStringLiteral("%1: register %2 written %3, the meter held %4 (%5)")
                          .arg(result.group, Hex(address), Hex(got), Hex(want), write.request.left(60));
        }
    }
}

QString Report(const QStringList& faults)
{
    QStringList shown = faults.mid(0, 25);
    if (faults.size() > shown.size())
        shown << QStringLiteral("... and %1 more").arg(faults.size() - shown.size());
    return shown.join(u'\n');
}

struct Image {
    Fill fill;
    uint32_t seed;
};

const Image kImages[] = {{Fill::Random, 1}, {Fill::Random, 2}, {Fill::Zeros, 0}, {Fill::Ones, 0}};

// Every settings page shown in turn, each "Update Device" pressed untouched; then Send All.
QList<GroupResult> UpdateEveryGroup(ImageWindow& window, PropertyPrompt& prompt)
{
    QList<GroupResult> results;
    for (const QString& path : window.SettingsPaths()) {
        TDevicePage* page = window.Select(path);
        if (!page)
            continue;
        const int buttons = int(ImageWindow::UpdateButtons(page).size());
        for (int b = 0; b < buttons; ++b) {
            page = window.Select(path);
            const QList<QPushButton*> now = page ? ImageWindow::UpdateButtons(page) : QList<QPushButton*>();
            if (b >= now.size())
                break;
            GroupResult result{path + (buttons > 1 ? QStringLiteral(" #%1").arg(b + 1) : QString()), {}, {}};
            prompt.messages.clear();
            result.writes = window.Run([&] { now[b]->click(); });
            result.messages = prompt.messages;
            results << result;
        }
    }
    GroupResult all{QStringLiteral("Send All"), {}, {}};
    prompt.messages.clear();
    all.writes = window.Run([&] { window.Device()->SendAllSettings(); });
    all.messages = prompt.messages;
    results << all;
    return results;
}

class SettingsProperties : public ::testing::TestWithParam<Branch> {
protected:
    std::string Firmware() const { return GetParam().firmware; }
};

TEST(SettingsPropertiesCoverage, EveryDeviceTypeAndSeriesHasItsRows)
{
    QSet<int> types;
    QSet<QString> series;
    for (const smoke::TypeRow& row : smoke::Rows) {
        types.insert(row.type);
        series.insert(QLatin1String(row.series));
    }
    for (int type = 0; type < DeviceTypeCount; ++type)
        EXPECT_TRUE(types.contains(type)) << "device type " << type << " is walked by no row";
    for (const QString& name : series)
        EXPECT_TRUE(SeriesExceptions::Series().contains(name)) << name.toStdString() << " has no exceptions table";
    // Each series with firmware gates meets each of them.
    for (const QString& name : series) {
        if (name != QStringLiteral("Dornix") && name != QStringLiteral("DornixZ")) {
            EXPECT_FALSE(GateVersions(name).empty()) << name.toStdString();
        }
    }
}

TEST_P(SettingsProperties, UntouchedGroupsWriteBackWhatTheMeterHeld)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::RoundTrip);
    if (const ExceptionRow* excluded = Excluded(rows))
        GTEST_SKIP() << "excluded: " << excluded->reason;
    PropertyPrompt prompt;
    for (const Image& image : kImages) {
        if (!GetParam().full && &image != &kImages[0])
            break;
        SCOPED_TRACE(std::string(FillName(image.fill)) + " image, seed " + std::to_string(image.seed));
        ImageWindow window(GetParam().row, Firmware().c_str(),
                           RegisterImage(image.fill, image.seed, rows,
                                         GetParam().row.type));
        ASSERT_NE(window.Frame(), nullptr);
        QStringList faults;
        for (const GroupResult& result : UpdateEveryGroup(window, prompt)) {
            CheckQueued(result, rows, faults);
            CheckWords(result, rows, [&](uint16_t a) { return window.Image().Held(a); }, RowKind::Fixed, faults);
        }
        EXPECT_TRUE(faults.isEmpty()) << Report(faults).toStdString();
    }
}

TEST_P(SettingsProperties, ImportAndUpdateWritesWhatTheSourceMeterHeld)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::FileRoundTrip);
    if (const ExceptionRow* excluded = Excluded(rows))
        GTEST_SKIP() << "excluded: " << excluded->reason;
    if (!GetParam().full)
        GTEST_SKIP() << "a firmware gate between the newest and oldest: round trip only";
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int type = GetParam().row.type;
    for (const Image& image : {kImages[0], kImages[2], kImages[3]}) {
        SCOPED_TRACE(std::string(FillName(image.fill)) + " image, seed " + std::to_string(image.seed));
        const QString file = folder.filePath(QStringLiteral("meter%1%2.pmt").arg(int(image.fill)).arg(image.seed));
        const RegisterImage source(image.fill, image.seed, rows, type);
        {
            ImageWindow window(GetParam().row, Firmware().c_str(), source);
            ASSERT_NE(window.Frame(), nullptr);
            for (const QString& path : window.SettingsPaths())
                window.Select(path);
            window.Device()->ExportSettings(file, true);
        }
        ASSERT_TRUE(QFile::exists(file));
        // Another meter: other words everywhere, its ratios included.
        ImageWindow fresh(GetParam().row, Firmware().c_str(), RegisterImage(Fill::Random, image.seed + 7777, rows, type));
        ASSERT_NE(fresh.Frame(), nullptr);
        for (const QString& path : fresh.SettingsPaths())
            fresh.Select(path);
        ASSERT_TRUE(fresh.Device()->ImportSettings(file));
        prompt.messages.clear();
        GroupResult result{QStringLiteral("Import and Update"), {}, {}};
        result.writes = fresh.Run([&] { fresh.Device()->SendAllSettings(); });
        result.messages = prompt.messages;
        QStringList faults;
        CheckQueued(result, rows, faults);
        CheckWords(result, rows, [&](uint16_t a) { return source.Held(a); }, RowKind::NotFiled, faults);
        EXPECT_TRUE(faults.isEmpty()) << Report(faults).toStdString();
    }
}

// The controls of a page a user can change: line edits shown and enabled (not inside a picker or
// a list), and lists of more than one item.
QList<QWidget*> ChangeableControls(const TDevicePage* page)
{
    QList<QWidget*> controls;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page) || !widget->isEnabledTo(page) || !SettingsRecord::Noted(widget))
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (edit->isReadOnly() || qobject_cast<QAbstractSpinBox*>(edit->parentWidget())
                || qobject_cast<QComboBox*>(edit->parentWidget()))
                continue;
            controls << edit;
        } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->count() > 1) {
            controls << combo;
        }
    }
    return controls;
}

// The caption a form row gives a control (or the box holding it), "" in a table.
QString CaptionOf(QWidget* control, const QWidget* page)
{
    // A caption given as the control's accessible name (an entry of a grid of numbered entries).
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    // A label made the control's buddy names it where it stands.
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text().remove(u'&').remove(u':').trimmed();
    // The caption the page noted for a typed field, as its refusals name it (a choice may make
    // another field of its row refuse: its row's caption below).
    if (const QString noted = NotedFieldCaption(control); !noted.isEmpty() && qobject_cast<QLineEdit*>(control))
        return noted;
    for (QWidget* w = control; w && w != page; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (auto* form = parent ? qobject_cast<QFormLayout*>(parent->layout()) : nullptr)
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(w)))
                return label->text().remove(u'&').remove(u':').trimmed();
        // A grid row: the label at its start (a table's row name).
        if (auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr) {
            const int at = grid->indexOf(w);
            int row = 0, column = 0, rows = 0, columns = 0;
            if (at >= 0)
                grid->getItemPosition(at, &row, &column, &rows, &columns);
            QLayoutItem* first = at >= 0 && column > 0 ? grid->itemAtPosition(row, 0) : nullptr;
            if (auto* label = first ? qobject_cast<QLabel*>(first->widget()) : nullptr)
                return label->text().remove(u'&').remove(u':').trimmed();
        }
    }
    return {};
}

// The "Update Device" button that sends a control: on a page of several, the one in the control's
// own panel (the button sharing the deepest parent with it).
QPushButton* ButtonOf(QWidget* control, const QList<QPushButton*>& buttons)
{
    const auto depth = [](const QWidget* w) {
        int d = 0;
        for (; w; w = w->parentWidget())
            ++d;
        return d;
    };
    QPushButton* best = buttons.value(0);
    int bestDepth = -1;
    for (QPushButton* button : buttons) {
        const QWidget* shared = button;
        while (shared && !shared->isAncestorOf(control))
            shared = shared->parentWidget();
        if (const int d = depth(shared); d > bestDepth) {
            best = button;
            bestDepth = d;
        }
    }
    return best;
}

double NumberIn(const QString& text, bool* ok)
{
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
    const QRegularExpressionMatch m = number.match(text);
    *ok = m.hasMatch();
    return m.hasMatch() ? m.captured(0).toDouble() : 0;
}

TEST_P(SettingsProperties, AnEditGoesAsTypedAndMovesNothingElse)
{
    const QList<ExceptionRow> rows = RowsFor(GetParam(), Property::Edits);
    if (const ExceptionRow* excluded = Excluded(rows))
        GTEST_SKIP() << "excluded: " << excluded->reason;
    if (!GetParam().full)
        GTEST_SKIP() << "a firmware gate between the newest and oldest: round trip only";
    PropertyPrompt prompt;
    const int type = GetParam().row.type;
    std::mt19937 random(uint32_t(type * 1009 + std::hash<std::string>()(Firmware())));
    for (uint32_t seed : {3u, 4u}) {
        SCOPED_TRACE("random image, seed " + std::to_string(seed));
        ImageWindow window(GetParam().row, Firmware().c_str(),
                           RegisterImage(Fill::Random, seed, rows, type));
        ASSERT_NE(window.Frame(), nullptr);
        QStringList faults;
        for (const QString& path : window.SettingsPaths()) {
            TDevicePage* page = window.Select(path);
            if (!page || ImageWindow::UpdateButtons(page).isEmpty())
                continue;
            const QList<QWidget*> controls = ChangeableControls(page);
            if (controls.isEmpty())
                continue;
            QWidget* control = controls[qsizetype(random() % controls.size())];
            const QString caption = CaptionOf(control, page);
            QString typed;
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                QList<int> others;
                for (int i = 0; i < combo->count(); ++i)
                    if (i != combo->currentIndex() && !combo->itemText(i).startsWith(QStringLiteral("(as read")))
                        others << i;
                if (others.isEmpty())
                    continue;
                // As a user picks: the page hears the pick as well as the change.
                const int pick = others[qsizetype(random() % others.size())];
                combo->setCurrentIndex(pick);
                emit combo->activated(pick);
                typed = combo->currentText();
            } else {
                typed = QString::number(1 + random() % 200);
                static_cast<QLineEdit*>(control)->setText(typed);
                typed = static_cast<QLineEdit*>(control)->text();
            }
            const QString what = QStringLiteral("%1, %2 (%3) set to '%4'")
                                     .arg(path, control->objectName(), caption, typed);
            window.AnswerPageReadsAgain();
            if (control->property("text").isValid() && qobject_cast<QLineEdit*>(control)
                && static_cast<QLineEdit*>(control)->text() != typed)
                faults << what + QStringLiteral(": the page's replies overwrote it");
            const RegisterImage before = window.Image();
            prompt.messages.clear();
            QPushButton* button = ButtonOf(control, ImageWindow::UpdateButtons(page));
            GroupResult result{path, window.Run([&] { button->click(); }), prompt.messages};
            if (!result.Queued()) {
                const QString message = result.messages.join(QStringLiteral(" | "));
                if (message.isEmpty())
                    faults << what + QStringLiteral(": nothing queued and nothing said");
                else if (!caption.isEmpty() && !message.contains(caption))
                    faults << what + QStringLiteral(": refused without naming its caption: ") + message;
                continue;
            }
            // The registers that moved lie in one run of a few registers: the field's own.
            QList<uint16_t> moved;
            for (const Written& write : result.writes)
                for (qsizetype k = 0; k < write.words.size(); ++k) {
                    const auto address = uint16_t(write.start + k);
                    const uint16_t free = FreeBits(rows, path, address, RowKind::Fixed)
                        | FreeBits(rows, path, address, RowKind::Derived, control->objectName());
                    if (((write.words[k] ^ before.Now(address)) & ~free) != 0 && !moved.contains(address))
                        moved << address;
                }
            std::sort(moved.begin(), moved.end());
            if (!moved.isEmpty() && moved.last() - moved.first() >= 4) {
                QStringList list;
                for (uint16_t a : moved)
                    list << Hex(a);
                faults << what + QStringLiteral(": registers moved beyond the field's: ") + list.join(u',');
            }
            // The read-back shows it as typed (a number within its register's step).
            const QString shown = qobject_cast<QComboBox*>(control) ? static_cast<QComboBox*>(control)->currentText()
                                                                     : static_cast<QLineEdit*>(control)->text();
            bool typedOk = false, shownOk = false;
            const double typedNumber = NumberIn(typed, &typedOk), shownNumber = NumberIn(shown, &shownOk);
            double step = 0;
            for (const ExceptionRow& row : rows)
                if (row.kind == RowKind::Step && GroupMatches(row, path) && row.text
                    && control->objectName().startsWith(QLatin1String(row.text)))
                    step = row.value;
            const bool same = shown == typed
                || (typedOk && shownOk
                    && std::abs(typedNumber - shownNumber) <= std::max(std::abs(typedNumber) * 0.01 + 0.01, step / 2));
            if (!same)
                faults << what + QStringLiteral(": shows '%1' after the read-back").arg(shown);
        }
        EXPECT_TRUE(faults.isEmpty()) << Report(faults).toStdString();
    }
}

std::string BranchName(const ::testing::TestParamInfo<Branch>& info)
{
    std::string firmware = info.param.firmware.empty() ? "any" : info.param.firmware;
    std::replace(firmware.begin(), firmware.end(), '.', '_');
    return std::string(info.param.row.series) + "_" + std::to_string(info.param.row.type) + "_fw" + firmware;
}

INSTANTIATE_TEST_SUITE_P(Branches, SettingsProperties, ::testing::ValuesIn(Branches()), BranchName);

}  // namespace
