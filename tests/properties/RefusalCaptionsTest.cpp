// Refusals as the user meets them, over every settings page of every device type (its newest and
// oldest firmware), the meter one register image of seeded words: each field a user types into
// gets a text its register may not take, drawn from the table below by the seed, and its page's
// "Update Device" is pressed. What is refused:
// - names the field as the page shown calls it: its caption where the page gives it one, else
//   a caption the page shows; never a settings-file key ("Log1_Interval"), never no field at all;
// - quotes the text as typed where it quotes one (half of the texts typed are no number at all:
//   their number part is nothing, and quoting that shows '');
// - enters no model, on every page: an Export after it files no field as the refused text (on a
//   time-of-use editor's page also an Export that takes the page shown, as its store checks
//   first), and the page shown again after another shows it no more (checked at a page's first
//   refusal).
// A time-of-use or holiday entry is typed half the time out of its own form (an entry of no date
// or past the schedules or tariffs, a year or count past its range).
// The seed comes from NORVEXA_PROPERTY_SEED (default 1); NORVEXA_PROPERTY_SEEDS runs that many
// seeds from it, NORVEXA_PROPERTY_FIELDS tries that many fields of a page per seed (0: all; a
// page of more takes a seeded share). A failure names its seed.
// The same refused texts reach Send All from every settings page while another page is shown
// (the second property below, seeded from NORVEXA_SETTINGS_SEED / NORVEXA_SETTINGS_SEEDS).

#include "tests/properties/SeriesExceptions.h"
#include "tests/properties/SettingsImageWalk.h"
#include "tests/properties/SettingsValueDraw.h"

#include "app/TivoraApplication.h"
#include "device/EntryCheck.h"
#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace props;

// Texts a field may refuse: no number, below or past a register, no time, a fraction of a whole.
// Below a register by more than half of any field's step: a settings file's "-1" goes as the 0
// of a field of 300 ms steps, its nearest word, where a typed one is refused.
const char* const kRefusedTexts[] = {"x", "-99999999", "99999999", "1e300", "25:0", "1.5.5", "12 x", "70000"};
// Texts of no number, of which half the texts typed are drawn.
const char* const kNoNumbers[] = {"x", ".", "-x", "abc", "x1", "n/a", "1,5"};

// Whether each message that quotes a text quotes the one typed (as the field gives it: an
// address field's input mask leaves out the blanks it lays its numbers out in), blanks at its
// ends aside.
bool QuotesAsTyped(const QStringList& messages, const QString& typed)
{
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    return std::all_of(messages.begin(), messages.end(), [&](const QString& message) {
        const QRegularExpressionMatch m = quoted.match(message);
        return !m.hasMatch() || m.captured(1).trimmed() == typed.trimmed();
    });
}

// Texts the time-of-use and holiday entries refuse, by the form their hint names: a season,
// holiday or ten-year entry of no date (month 0 or 13, day 0 or 32) or past the schedules, a
// schedule segment past the hour, minute or tariffs, a year or count past its range.
QStringList RefusedByHint(const QLineEdit* edit)
{
    const QString hint = edit->toolTip();
    if (hint.contains(QStringLiteral("MM-DD")))
        return {QStringLiteral("13-01 01"), QStringLiteral("00-10 01"), QStringLiteral("12-32 01"),
                QStringLiteral("02-00 01"), QStringLiteral("06-15 99"), QStringLiteral("6-15")};
    if (hint.contains(QStringLiteral("HH:MM")))
        return {QStringLiteral("24:00 01"), QStringLiteral("12:60 01"), QStringLiteral("08:30 09"), QStringLiteral("8:30")};
    static const QRegularExpression range(QStringLiteral("^Range: *([0-9]+)~([0-9]+)$"));
    if (const QRegularExpressionMatch m = range.match(hint); m.hasMatch())
        return {QString::number(m.captured(1).toLongLong() - 1), QString::number(m.captured(2).toLongLong() + 1)};
    return {};
}

uint32_t FirstSeed()
{
    bool ok = false;
    const uint32_t seed = qEnvironmentVariable("NORVEXA_PROPERTY_SEED").toUInt(&ok);
    return ok ? seed : 1u;
}

// The fields of one page tried in a run: NORVEXA_PROPERTY_FIELDS, 0 for all (default 40).
qsizetype FieldsPerPage()
{
    bool ok = false;
    const int fields = qEnvironmentVariable("NORVEXA_PROPERTY_FIELDS").toInt(&ok);
    return !ok ? 40 : fields <= 0 ? std::numeric_limits<qsizetype>::max() : fields;
}

uint32_t SeedCount()
{
    bool ok = false;
    const uint32_t count = qEnvironmentVariable("NORVEXA_PROPERTY_SEEDS").toUInt(&ok);
    return ok && count > 0 ? count : 1u;
}

struct Target {
    smoke::TypeRow row;
    std::string firmware;
    // The share of the run's settings seeds a seeded property takes (see ShareOfSeeds).
    int share = 0;
    int shares = 1;
};

// The seeds CI runs per seeded property and target, each a CTest test of its own.
constexpr int kCiSeeds = 2;

// The targets of the seeded properties: each target a test per share of the seeds.
std::vector<Target> SeededTargets();

std::vector<Target> Targets()
{
    std::vector<Target> targets;
    for (const smoke::TypeRow& row : smoke::Rows)
        for (const char* firmware : row.firmwares)
            if (firmware && (targets.empty() || targets.back().row.type != row.type || targets.back().firmware != firmware))
                targets.push_back({row, firmware});
    return targets;
}

void PrintTo(const Target& target, std::ostream* os)
{
    *os << target.row.series << " type " << target.row.type << " firmware " << target.firmware;
}

QString Plain(QString text) { return text.remove(u'&').remove(u':').trimmed(); }

// Every caption the page shows: labels, group titles, check boxes, radio buttons and buttons, the
// captions of fields given as accessible names or noted for refusals.
QStringList CaptionsOn(const QWidget* page)
{
    QSet<QString> captions;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page))
            continue;
        QString text;
        if (auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (auto* box = qobject_cast<const QGroupBox*>(w))
            text = box->title();
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        for (const QString& caption : {Plain(text), Plain(w->accessibleName()), NotedFieldCaption(w)})
            if (caption.size() >= 2)
                captions.insert(caption);
    }
    QStringList list(captions.begin(), captions.end());
    // The longest first, so that a caption within another is taken as part of it.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return list;
}

// The caption the page gives the field: its accessible name, a label made its buddy, the caption
// noted for its refusals, the label of its form or grid row. "" when the page gives none.
QString OwnCaption(const QWidget* control, const QWidget* page)
{
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->buddy() == control)
            return Plain(label->text());
    if (const QString noted = NotedFieldCaption(control); !noted.isEmpty())
        return noted;
    for (const QWidget* w = control; w && w != page; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (auto* form = parent ? qobject_cast<QFormLayout*>(parent->layout()) : nullptr)
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(w))))
                return Plain(label->text());
    }
    return {};
}

// The line edits a user types into: shown, enabled, not read-only, not a picker's or list's own.
QList<QLineEdit*> TypedFields(const QWidget* page)
{
    QList<QLineEdit*> edits;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        if (edit->isVisibleTo(page) && edit->isEnabledTo(page) && !edit->isReadOnly()
            && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) && !qobject_cast<QComboBox*>(edit->parentWidget()))
            edits << edit;
    return edits;
}

// The "Update Device" button that sends a field: the one sharing the nearest parent with it.
QPushButton* ButtonFor(const QWidget* control, const QList<QPushButton*>& buttons)
{
    for (const QWidget* a = control->parentWidget(); a; a = a->parentWidget())
        for (QPushButton* button : buttons)
            if (a->isAncestorOf(button))
                return button;
    return buttons.value(0);
}

// A page of the time-of-use editors the series share.
bool IsTOUEditorPage(const QWidget* page)
{
    if (page->inherits("TOUEditorBase"))
        return true;
    const QList<QWidget*> children = page->findChildren<QWidget*>();
    return std::any_of(children.cbegin(), children.cend(), [](const QWidget* w) { return w->inherits("TOUEditorBase"); });
}

// The key = value lines of an exported settings file.
QHash<QString, QString> FiledValues(const QString& file)
{
    QHash<QString, QString> values;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QString section;
    for (const QString& line : QString::fromUtf8(in.readAll()).split(u'\n')) {
        const QString l = line.trimmed();
        if (l.startsWith(u'['))
            section = l;
        else if (const qsizetype eq = l.indexOf(u'='); eq > 0)
            values.insert(section + l.left(eq), l.mid(eq + 1));
    }
    return values;
}

// The settings-file keys a message names once the page's captions are taken out of it.
QStringList KeysIn(QString message, const QStringList& captions, const QSet<QString>& keys)
{
    for (const QString& caption : captions)
        message.replace(caption, QStringLiteral("\x01"));
    static const QRegularExpression token(QStringLiteral("[A-Za-z][A-Za-z0-9_.]*[A-Za-z0-9_.]"));
    QStringList named;
    for (auto m = token.globalMatch(message); m.hasNext();) {
        QString word = m.next().captured();
        // A key may end with "." ("YearTimeZoneNo."); a sentence's full stop is not part of one.
        if (keys.contains(word) || (word.endsWith(u'.') && keys.contains(word.chopped(1))))
            named << word;
    }
    return named;
}

// The rows of the target's series, firmware and type.
QList<ExceptionRow> RowsOf(const Target& target)
{
    QList<ExceptionRow> rows;
    for (const ExceptionRow& row : SeriesExceptions::Of(QLatin1String(target.row.series), QString::fromStdString(target.firmware)))
        if (row.type < 0 || row.type == target.row.type)
            rows << row;
    return rows;
}

class RefusalCaptions : public ::testing::TestWithParam<Target> {};
// The properties seeded from NORVEXA_SETTINGS_SEED / NORVEXA_SETTINGS_SEEDS: a test per target and
// share of the run's seeds (..._share1of2 the first, third, ...; ..._share2of2 the second, fourth, ...).
class RefusalCaptionsBySeed : public RefusalCaptions {
protected:
    QList<uint32_t> Seeds() const { return ShareOfSeeds(kCiSeeds, GetParam().share, GetParam().shares); }
};

TEST_P(RefusalCaptions, EveryRefusalNamesACaptionOnThePageAndEntersNoModel)
{
    const Target& target = GetParam();
    const QList<ExceptionRow> rows = RowsOf(target);
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const uint32_t first = FirstSeed();
    for (uint32_t seed = first; seed < first + SeedCount(); ++seed) {
        SCOPED_TRACE("NORVEXA_PROPERTY_SEED=" + std::to_string(seed));
        std::mt19937 random(seed * 7919u + uint32_t(target.row.type));
        // A meter of drawn values (a list's named codes, flags, dates that form) over the seed's words:
        // a field that refuses only beside a named code (an analog output point of a named output
        // type) meets one.
        RegisterImage meter(Fill::Random, seed, rows, target.row.type);
        meter.Lay(DrawnWords(target.row, target.firmware.c_str(), meter, seed, prompt));
        ImageWindow window(target.row, target.firmware.c_str(), meter);
        ASSERT_NE(window.Frame(), nullptr);
        const QString file = folder.filePath(QStringLiteral("settings.pmt"));
        const auto exported = [&](bool takeVisiblePage = true) {
            QFile::remove(file);
            window.Device()->ExportSettings(file, takeVisiblePage);
            return FiledValues(file);
        };
        const QStringList paths = window.SettingsPaths();
        for (const QString& path : paths)
            window.Select(path);
        QHash<QString, QString> filed = exported();
        QSet<QString> keys;
        for (auto it = filed.cbegin(); it != filed.cend(); ++it)
            keys.insert(it.key().section(u']', 1));
        QStringList faults;
        int refusals = 0;
        for (const QString& path : paths) {
            TDevicePage* page = window.Select(path);
            if (!page || ImageWindow::UpdateButtons(page).isEmpty())
                continue;
            QStringList names;
            for (const QLineEdit* edit : TypedFields(page))
                names << edit->objectName();
            // A page of many fields (the time-of-use schedules) takes a seeded share of them each run.
            std::shuffle(names.begin(), names.end(), random);
            names = names.mid(0, FieldsPerPage());
            bool stale = true;
            bool revisited = false;
            QPointer<TDevicePage> shown = page;
            for (const QString& name : names) {
                if (!shown)
                    shown = window.Select(path);
                page = shown;
                QLineEdit* edit = page ? page->findChild<QLineEdit*>(name) : nullptr;
                if (!edit || !edit->isEnabledTo(page) || !edit->isVisibleTo(page) || name.isEmpty())
                    continue;
                if (stale)
                    filed = exported();
                stale = false;
                // An entry of a time-of-use or holiday page is typed out of its own range half the
                // time; any other text is of no number half the time.
                const QStringList own = IsTOUEditorPage(page) ? RefusedByHint(edit) : QStringList();
                const QString typed = !own.isEmpty() && random() % 2 ? own[random() % own.size()]
                    : random() % 2 ? QLatin1String(kNoNumbers[random() % std::size(kNoNumbers)])
                                   : QLatin1String(kRefusedTexts[random() % std::size(kRefusedTexts)]);
                const QString before = edit->text();
                if (before == typed)
                    continue;
                edit->setText(typed);
                const QString asTyped = edit->text();
                const QString caption = OwnCaption(edit, page);
                const QStringList captions = CaptionsOn(page);
                prompt.messages.clear();
                const QList<Written> writes = window.Run([&] { ButtonFor(edit, ImageWindow::UpdateButtons(page))->click(); });
                const bool queued = std::any_of(writes.begin(), writes.end(), [](const Written& w) { return !w.words.isEmpty(); });
                const QString what = QStringLiteral("%1, %2 (%3) set to '%4'").arg(path, name, caption, typed);
                if (queued) {
                    stale = true;
                    continue;
                }
                const QString message = prompt.messages.join(QStringLiteral(" | "));
                if (message.isEmpty())
                    continue;  // nothing sent and nothing to say: a page whose write needs more
                ++refusals;
                if (!caption.isEmpty() && !message.contains(caption))
                    faults << what + QStringLiteral(": the refusal does not name its caption: ") + message;
                else if (caption.isEmpty()
                         && std::none_of(captions.begin(), captions.end(),
                                         [&](const QString& c) { return c.size() >= 3 && message.contains(c); }))
                    faults << what + QStringLiteral(": the refusal names no caption of the page: ") + message;
                if (!QuotesAsTyped(prompt.messages, asTyped))
                    faults << what + QStringLiteral(": the refusal quotes other than the text typed ('%1'): ").arg(asTyped)
                                  + message;
                if (const QStringList named = KeysIn(message, captions, keys); !named.isEmpty())
                    faults << what + QStringLiteral(": the refusal names settings-file keys (%1): ").arg(named.join(u',')) + message;
                // A refused text enters no model: the file holds what the field held before, and
                // the page made anew shows it no more. Every write that queues nothing gives the
                // model back; a time-of-use editor checks before every store, an Export's of the
                // page shown too.
                const bool touEditor = IsTOUEditorPage(page);
                for (const bool takePage : touEditor ? QList<bool>{false, true} : QList<bool>{false}) {
                    const QHash<QString, QString> after = exported(takePage);
                    for (auto it = after.cbegin(); it != after.cend(); ++it)
                        if (it.value() == typed && filed.value(it.key()) != typed)
                            faults << what + QStringLiteral(": refused, yet exported%1 as %2=%3")
                                                 .arg(takePage ? QStringLiteral(" with the page shown") : QString(),
                                                      it.key(), it.value());
                    if (takePage)
                        filed = after;
                }
                // Left for another settings page and shown again, the page is made from the model
                // (after its first refusal: a page of many entries is slow to make).
                if (!revisited) {
                    revisited = true;
                    shown = window.Reread(path);
                }
                QLineEdit* again = shown ? shown->findChild<QLineEdit*>(name) : nullptr;
                if (again && again != edit && again->text() == typed)
                    faults << what + QStringLiteral(": refused, yet the page shown again shows it");
                // The user takes the refused text back (a page kept through the visit still holds it).
                if (again)
                    again->setText(before);
            }
        }
        RecordProperty("refusals", refusals);
        QStringList shown = faults.mid(0, 30);
        if (faults.size() > shown.size())
            shown << QStringLiteral("... and %1 more").arg(faults.size() - shown.size());
        EXPECT_TRUE(faults.isEmpty()) << shown.join(u'\n').toStdString();
    }
}

// An address field: a line whose text is four numbers of up to three places with dots between,
// blanks allowed around each (the three places an octet takes in an input mask or the model).
bool IsAddressField(const QLineEdit* edit)
{
    static const QRegularExpression address(QStringLiteral("^ *[0-9]{1,3} *(\\. *[0-9]{1,3} *){3}$"));
    return address.match(edit->text()).hasMatch();
}

// Addresses as users type them: one of a local network, one with an octet past a byte, one with
// an octet left blank between the others, one of fewer than four numbers.
QString TypedAddress(std::mt19937& random)
{
    const auto below = [&](uint32_t n) { return random() % n; };
    switch (below(4)) {
    case 0: return QStringLiteral("192.168.%1.%2").arg(below(256)).arg(1 + below(254));
    case 1: {
        QStringList octets;
        for (int k = 0; k < 4; ++k)
            octets << QString::number(below(256));
        octets[below(4)] = QString::number(256 + below(744));
        return octets.join(u'.');
    }
    case 2: {
        QStringList octets;
        for (int k = 0; k < 4; ++k)
            octets << QString::number(below(256));
        octets[below(4)].clear();
        return octets.join(u'.');
    }
    default: {
        QStringList octets;
        for (uint32_t k = 0, n = 1 + below(3); k < n; ++k)
            octets << QString::number(below(256));
        return octets.join(u'.');
    }
    }
}

// The numbers of an address as the kit reads what was typed (EntryCheck::TypedIpText): four of
// 0..255, or none.
QList<int> AddressOctets(const QString& typed)
{
    const QStringList parts = typed.split(u'.');
    QList<int> octets;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || part.size() > 3 || value < 0 || value > 255)
            return {};
        octets << value;
    }
    return parts.size() == 4 ? octets : QList<int>();
}

// Every address field of every settings page (the pages' manual IP settings chosen) takes an
// address as users type it, drawn by the seed: one of four numbers of 0..255 goes and shows so
// after the read-back; any other is refused naming the field and quoting the address as typed,
// as the kit gives it (EntryCheck::TypedIpText: the blanks an input mask lays around the numbers
// left out), with nothing queued.
TEST_P(RefusalCaptions, AnAddressTypedGoesOrIsRefusedQuotingItAsTyped)
{
    const Target& target = GetParam();
    const QList<ExceptionRow> rows = RowsOf(target);
    PropertyPrompt prompt;
    const uint32_t first = FirstSeed();
    int typedAddresses = 0;
    for (uint32_t seed = first; seed < first + SeedCount(); ++seed) {
        SCOPED_TRACE("NORVEXA_PROPERTY_SEED=" + std::to_string(seed));
        std::mt19937 random(seed * 7919u + uint32_t(target.row.type));
        ImageWindow window(target.row, target.firmware.c_str(), RegisterImage(Fill::Zeros, seed, rows, target.row.type));
        ASSERT_NE(window.Frame(), nullptr);
        QStringList faults;
        for (const QString& path : window.SettingsPaths()) {
            TDevicePage* page = window.Select(path);
            if (!page || ImageWindow::UpdateButtons(page).isEmpty())
                continue;
            QStringList names;
            for (const QLineEdit* edit : page->findChildren<QLineEdit*>())
                if (IsAddressField(edit) && !edit->isReadOnly())
                    names << edit->objectName();
            for (const QString& name : names) {
                page = window.Select(path);
                if (!page)
                    break;
                if (auto* manual = page->findChild<QAbstractButton*>(QStringLiteral("RadioManualIP")))
                    manual->click();
                QLineEdit* edit = page->findChild<QLineEdit*>(name);
                if (!edit || !edit->isEnabledTo(page) || !edit->isVisibleTo(page))
                    continue;
                const QString before = edit->text();
                const QString typed = TypedAddress(random);
                edit->setText(typed);
                const QString asTyped = EntryCheck::TypedIpText(edit->text());
                const QString caption = OwnCaption(edit, page);
                const QString what = QStringLiteral("%1, %2 (%3) typed '%4'").arg(path, name, caption, typed);
                ++typedAddresses;
                prompt.messages.clear();
                const QList<Written> writes = window.Run([&] { ButtonFor(edit, ImageWindow::UpdateButtons(page))->click(); });
                const bool queued = std::any_of(writes.begin(), writes.end(), [](const Written& w) { return !w.words.isEmpty(); });
                const QString message = prompt.messages.join(QStringLiteral(" | "));
                const QList<int> octets = AddressOctets(asTyped);
                if (!octets.isEmpty()) {
                    if (!queued) {
                        faults << what + QStringLiteral(": an address of four bytes is not sent: ") + message;
                        continue;
                    }
                    window.AnswerPageReadsAgain();
                    QLineEdit* shown = page->findChild<QLineEdit*>(name);
                    if (shown && AddressOctets(EntryCheck::TypedIpText(shown->text())) != octets)
                        faults << what + QStringLiteral(": shows '%1' after the read-back").arg(shown->text());
                    continue;
                }
                if (queued)
                    faults << what + QStringLiteral(": an address of no four bytes is sent");
                else if (!message.contains(u'\'' + asTyped + u'\''))
                    faults << what + QStringLiteral(": the refusal does not quote '%1' as typed: ").arg(asTyped) + message;
                else if (!caption.isEmpty() && !message.contains(caption))
                    faults << what + QStringLiteral(": the refusal does not name its caption: ") + message;
                if (QLineEdit* again = page->findChild<QLineEdit*>(name))
                    again->setText(before);
            }
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 30).join(u'\n').toStdString();
    }
    RecordProperty("addresses", typedAddresses);
}

// The settings file of clean with the line of key ("[Section]Key") holding text instead.
bool FileWithValue(const QString& clean, const QString& key, const QString& text, const QString& out)
{
    QFile in(clean);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    QString section;
    bool replaced = false;
    for (QString& line : lines) {
        const QString l = line.trimmed();
        if (l.startsWith(u'['))
            section = l;
        else if (const qsizetype eq = l.indexOf(u'='); eq > 0 && section + l.left(eq) == key) {
            line = l.left(eq + 1) + text;
            replaced = true;
        }
    }
    QFile file(out);
    return replaced && file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        && file.write(lines.join(u'\n').toUtf8()) > 0;
}

// The settings-file key of a field: the one line an Export of its page changed to the typed text,
// else the line of the key its refusals name ("[Section]Key"); "" for none.
QString FiledKeyOf(const QLineEdit* edit, const QString& typed, const QHash<QString, QString>& clean,
                   const QHash<QString, QString>& taken)
{
    QStringList changed;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        if (it.value() == typed && clean.value(it.key()) != typed)
            changed << it.key();
    if (changed.size() == 1)
        return changed.first();
    const QString noted = edit->property("settingsFieldKey").toString();
    QStringList named;
    for (auto it = clean.cbegin(); !noted.isEmpty() && it != clean.cend(); ++it)
        if (it.key().section(u']', 1) == noted)
            named << it.key();
    return named.size() == 1 ? named.first() : QString();
}

// Send All as the user's menu runs it, under the application's handler of failures. A refusal is
// the writer's own box; one that leaves Send All as an exception (which the application shows as
// the failure of any handler, past the refusal's own path) is kept in escaped.
QList<Written> SendAll(ImageWindow& window, QString& escaped)
{
    escaped.clear();
    return window.Run([&] {
        DeliverShowingErrors([&] {
            try {
                window.Device()->SendAllSettings();
            } catch (...) {
                escaped = ExceptionMessage(std::current_exception());
                throw;
            }
            return true;
        });
    });
}

// The settings page shown: its path in the settings tree, "" while the readings tab is shown.
QString SettingsPageShown(const ImageWindow& window)
{
    const TFormDeviceUI* frame = window.Frame();
    if (!frame || frame->PageControlIndex->currentWidget() != frame->TabSheetParaSet || !frame->CurrentPage)
        return {};
    QTreeWidgetItem* node = frame->TreeViewSettings->currentItem();
    return node ? TFormDeviceUI::NodePath(node) : QString();
}

// Refusals of Send All, which writes every settings group from the model whatever page is shown:
// on every settings page of each type and firmware a field the user types into takes a text its
// own "Update Device" refuses (field and text drawn by the seed), and that text reaches the model
//  - typed on its page and taken in by an Export of the page shown ("Send All"),
//  - filed in a settings file that is imported ("Import and Update"),
// while another settings page is shown (drawn by the seed). Send All's refusal names the field by
// the caption its own page gives it and no settings-file key, comes as the refusal of every
// series does (its own box, not an exception that leaves Send All for the application to show),
// leaves the page of the refused field shown, and an Export after it files the refused text under
// no key the model did not hold it in before. A Send All that quotes no refusal of the text must
// have left the field's group out: the model holds the text still (a group written is read back,
// its reply taking the text's place). A text a read replaced before Send All (the page shown reads
// the field's block) is not the model's any more, and not tried. A text its page refuses only for
// its precision (naming the nearest value held) is refused so as typed; filed, it is the user's
// untouched and goes as its nearest word without a refusal. Seeds from NORVEXA_SETTINGS_SEED /
// NORVEXA_SETTINGS_SEEDS (CI runs 2, a test each).
TEST_P(RefusalCaptionsBySeed, ASendAllRefusalOnAPageNotShownNamesTheFieldsCaption)
{
    const Target& target = GetParam();
    const QList<ExceptionRow> rows = RowsOf(target);
    PropertyPrompt prompt;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (uint32_t seed : Seeds()) {
        SCOPED_TRACE("NORVEXA_SETTINGS_SEED=" + std::to_string(seed) + " NORVEXA_SETTINGS_SEEDS=1");
        std::mt19937 random(seed * 104729u + uint32_t(target.row.type));
        RegisterImage meter(Fill::Random, seed, rows, target.row.type);
        meter.Lay(DrawnWords(target.row, target.firmware.c_str(), meter, seed, prompt));
        ImageWindow window(target.row, target.firmware.c_str(), meter);
        ASSERT_NE(window.Frame(), nullptr);
        const QString clean = folder.filePath(QStringLiteral("clean.pmt"));
        const QString taken = folder.filePath(QStringLiteral("taken.pmt"));
        const QString edited = folder.filePath(QStringLiteral("edited.pmt"));
        const auto exported = [&](const QString& file, bool takeVisiblePage) {
            QFile::remove(file);
            window.Device()->ExportSettings(file, takeVisiblePage);
            return FiledValues(file);
        };
        const QStringList paths = window.SettingsPaths();
        // The pages shown while Send All runs: the other settings pages and the readings pages.
        QStringList readings;
        for (QTreeWidgetItemIterator it(window.Frame()->TreeViewData); *it; ++it)
            if ((*it)->childCount() == 0)
                readings << TFormDeviceUI::NodePath(*it);
        const auto show = [&](const QString& path) {
            if (paths.contains(path)) {
                window.Select(path);
                return;
            }
            QTreeWidgetItem* node = TFormDeviceUI::FindNodeByPath(window.Frame()->TreeViewData, path);
            window.Run([&] {
                window.Frame()->PageControlIndex->setCurrentWidget(window.Frame()->TabSheetDataView);
                window.Frame()->TreeViewData->setCurrentItem(node);
            });
        };
        // Every page read once: the model holds the meter's settings.
        for (const QString& path : paths)
            window.Select(path);
        QStringList faults;
        int refusals = 0;
        for (const QString& path : paths) {
            QHash<QString, QString> filed = exported(clean, false);
            // A field of the page that its own Update refuses: tried in a seeded order.
            TDevicePage* page = window.Select(path);
            if (!page || ImageWindow::UpdateButtons(page).isEmpty())
                continue;
            QStringList names;
            for (const QLineEdit* edit : TypedFields(page))
                names << edit->objectName();
            std::shuffle(names.begin(), names.end(), random);
            QString name, typed, caption, before, pageRefusal;
            QStringList captions;
            for (const QString& candidate : names.mid(0, 8)) {
                page = window.Select(path);
                QLineEdit* edit = page ? page->findChild<QLineEdit*>(candidate) : nullptr;
                if (!edit || candidate.isEmpty() || !edit->isEnabledTo(page) || !edit->isVisibleTo(page))
                    continue;
                const QString text = QLatin1String(kRefusedTexts[random() % std::size(kRefusedTexts)]);
                if (edit->text() == text)
                    continue;
                const QString held = edit->text();
                edit->setText(text);
                prompt.messages.clear();
                const QList<Written> writes = window.Run([&] { ButtonFor(edit, ImageWindow::UpdateButtons(page))->click(); });
                if (std::any_of(writes.begin(), writes.end(), [](const Written& w) { return !w.words.isEmpty(); })) {
                    // Taken (or a part of the page sent): the meter's value goes back.
                    edit->setText(held);
                    window.Run([&] { ButtonFor(edit, ImageWindow::UpdateButtons(page))->click(); });
                    filed = exported(clean, false);
                    continue;
                }
                if (prompt.messages.isEmpty()) {
                    edit->setText(held);  // nothing sent and nothing said: a page whose write needs more
                    continue;
                }
                name = candidate;
                typed = text;
                pageRefusal = prompt.messages.join(QStringLiteral(" | "));
                before = held;
                caption = OwnCaption(edit, page);
                captions = CaptionsOn(page);
                break;
            }
            if (name.isEmpty())
                continue;
            QSet<QString> keys;
            for (auto it = filed.cbegin(); it != filed.cend(); ++it)
                keys.insert(it.key().section(u']', 1));
            QStringList others = paths + readings;
            others.removeAll(path);
            const QString shown = others[random() % others.size()];
            const QString what = QStringLiteral("%1, %2 (%3) holding '%4' while %5 is shown").arg(path, name, caption, typed, shown);
            // Whether the model holds the text in the field's line of the file (key: found below).
            QString key;
            const auto held = [&] { return exported(taken, false).value(key) == typed; };
            // The groups before the field's own go out; its refusal quotes the text.
            QString escaped;
            const auto check = [&](const QString& route, const QHash<QString, QString>& before) {
                // The box that quotes the text (a box of another group, "Invalid device address",
                // may come before it).
                const QString quoted = QStringLiteral("'%1'").arg(typed);
                const QString message = prompt.messages.filter(quoted).join(QStringLiteral(" | "));
                const QString where = route + QStringLiteral(": ") + what;
                if (!escaped.isEmpty())
                    faults << where + QStringLiteral(": Send All ended in an exception the application showed: ") + escaped;
                if (message.isEmpty()) {
                    // Not refused: Send All left the field's group out (or stopped before it), so
                    // the model holds the text still. A group that went out was read back, and
                    // the meter's word took the text's place: a text its page refuses was sent
                    // as some word without a box.
                    if (!held())
                        faults << where + QStringLiteral(": went out without a refusal: ")
                                      + prompt.messages.join(QStringLiteral(" | "));
                    return;
                }
                ++refusals;
                if (const QString page = SettingsPageShown(window); page != path)
                    faults << where + QStringLiteral(": refused, yet the page shown is '%1'").arg(page);
                if (!caption.isEmpty() && !message.contains(caption))
                    faults << where + QStringLiteral(": the refusal does not name its caption: ") + message;
                else if (caption.isEmpty()
                         && std::none_of(captions.begin(), captions.end(),
                                         [&](const QString& c) { return c.size() >= 3 && message.contains(c); }))
                    faults << where + QStringLiteral(": the refusal names no caption of the field's page: ") + message;
                if (const QStringList named = KeysIn(message, captions, keys); !named.isEmpty())
                    faults << where + QStringLiteral(": the refusal names settings-file keys (%1): ").arg(named.join(u',')) + message;
                const QHash<QString, QString> after = exported(taken, true);
                for (auto it = after.cbegin(); it != after.cend(); ++it)
                    if (it.value() == typed && before.value(it.key()) != typed)
                        faults << where + QStringLiteral(": refused, yet exported as %1=%2").arg(it.key(), it.value());
            };
            // Send All: the page's unsent text taken in by an Export.
            page = window.Select(path);
            QLineEdit* edit = page ? page->findChild<QLineEdit*>(name) : nullptr;
            if (!edit)
                continue;
            prompt.messages.clear();
            const QHash<QString, QString> takenIn = exported(taken, true);
            key = FiledKeyOf(edit, typed, filed, takenIn);
            if (takenIn.value(key) == typed) {
                show(shown);
                // The page shown may read the field's block (Dornix VI reads both I/O module
                // slots with every I/O page): the reply puts the meter's value in the model in
                // place of the text not sent, as every reply does, and Send All has no text to
                // refuse.
                if (held()) {
                    prompt.messages.clear();
                    SendAll(window, escaped);
                    check(QStringLiteral("Send All"), takenIn);
                }
            }
            // Import and Update: the text filed.
            ASSERT_TRUE(window.Device()->ImportSettings(clean));
            if (!key.isEmpty() && FileWithValue(clean, key, typed, edited)) {
                show(shown);
                prompt.messages.clear();
                if (window.Device()->ImportSettings(edited) && held()) {
                    prompt.messages.clear();
                    SendAll(window, escaped);
                    // A text its page refused for its precision alone ("12 x" ms of 10 ms steps) is
                    // judged so only as typed: filed, it goes as its nearest word, unrefused.
                    if (pageRefusal.contains(QStringLiteral("is not a value the meter holds"))) {
                        if (const QStringList quoted = prompt.messages.filter(QStringLiteral("'%1'").arg(typed));
                            !quoted.isEmpty())
                            faults << QStringLiteral("Import and Update: %1: refused, though a filed text goes as its "
                                                     "nearest word: %2")
                                          .arg(what, quoted.join(QStringLiteral(" | ")));
                    } else {
                        check(QStringLiteral("Import and Update"), FiledValues(edited));
                    }
                }
            }
            // The user goes on with the meter's settings: the field as it was taken in again (a
            // password too, which no file keeps), then the file of the meter's.
            if (QLineEdit* again = (page = window.Select(path)) ? page->findChild<QLineEdit*>(name) : nullptr) {
                again->setText(before);
                exported(taken, true);
            }
            ASSERT_TRUE(window.Device()->ImportSettings(clean));
        }
        RecordProperty("refusals", refusals);
        QStringList listed = faults.mid(0, 30);
        if (faults.size() > listed.size())
            listed << QStringLiteral("... and %1 more").arg(faults.size() - listed.size());
        EXPECT_TRUE(faults.isEmpty()) << listed.join(u'\n').toStdString();
    }
}

// The fields of fixed steps each series' pages show, by the control's object name: a number the
// register holds in steps of `step` (a delay in tens of milliseconds, a ratio in tenths, a power
// factor in thousandths), from firmware `since` and below `before` where given.
struct FixedStepField {
    const char* series;
    const char* name;  // a pattern of the object names
    double step;
    const char* since = nullptr;
    const char* before = nullptr;
};
const FixedStepField kFixedStepFields[] = {
    {"Dornix", "^EditPT[12]$", 1},
    {"Dornix", "^EditDOPulseWidth$", 20},
    {"DornixVI", "^EditPT[12]$", 0.1},
    {"DornixVI", "^EditRatedI$", 0.001},
    {"DornixVI", "^EditAlarmDelay[0-9]+$", 10},
    {"DornixN", "^EditPT[12]$", 0.1},
    {"DornixN", "^EditWiringPF$", 0.001},
    {"DornixN", "^EditRatedI$", 0.001},
    {"DornixN", "^EditDOPulseWidth$", 20, nullptr, "3.12"},
    {"DornixN", "^EditDOPulseWidth$", 1, "3.12"},
    {"DornixN", "^EditDOAlarmDelay", 300},
    {"DornixZ", "^EditPT[12]$", 0.1},
    {"DornixZ", "^EditDOPulseWidth$", 20},
    {"DornixZ", "^EditAlarmDelay", 10},
    {"Selvar680", "^EditDI[0-9]+dimension$", 0.01},
};

// The step of a control of the target's pages, 0 for a control of no fixed steps.
double FixedStepOf(const Target& target, const QString& name)
{
    const QVersionNumber firmware = QVersionNumber::fromString(QString::fromStdString(target.firmware));
    for (const FixedStepField& field : kFixedStepFields)
        if (QLatin1String(field.series) == QLatin1String(target.row.series)
            && QRegularExpression(QLatin1String(field.name)).match(name).hasMatch()
            && (!field.since || firmware >= QVersionNumber::fromString(QLatin1String(field.since)))
            && (!field.before || firmware < QVersionNumber::fromString(QLatin1String(field.before))))
            return field.step;
    return 0;
}

// The decimals of a step's text and a number of steps as the test writes it.
int StepDecimals(double step) { return step >= 1 ? 0 : int(std::lround(-std::log10(step))); }
QString StepNumber(double steps, double step, int extra = 0) { return QString::number(steps * step, 'f', StepDecimals(step) + extra); }

// A plain number as a page shows it ("230.0", "-0.955"), else nothing.
std::optional<double> PlainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// Every register of fixed steps, of every series, takes only its steps, through the one rule of
// the kit: on every settings page of each type (newest and oldest firmware) of a drawn meter,
//  - a field of fixed steps (the table above) typed a number of its steps goes as exactly that
//    word (the page shows it so after the read-back);
//  - typed a number off its steps by less than half a step (either side of the meter's word) it is
//    refused naming the nearest step, its caption and the text as typed, and nothing of its group
//    is queued;
//  - the text the page showed for the meter's word, typed back, goes as that word;
//  - any other field showing a number, typed that number with a digit more that lies less than half
//    its last digit off ("230.0" as "230.04", "40" as "40.4"), is refused or goes as another word:
//    one that goes as the meter's word without a word is a register of steps the table lacks, or a
//    whole-number field whose writer rounds or cuts what was typed.
// Seeds from NORVEXA_SETTINGS_SEED / NORVEXA_SETTINGS_SEEDS (CI runs 2, a test each).
TEST_P(RefusalCaptionsBySeed, AFixedStepFieldTakesOnlyItsStepsAndRefusesAnotherNamingTheNearest)
{
    const Target& target = GetParam();
    const QList<ExceptionRow> rows = RowsOf(target);
    PropertyPrompt prompt;
    for (uint32_t seed : Seeds()) {
        SCOPED_TRACE("NORVEXA_SETTINGS_SEED=" + std::to_string(seed) + " NORVEXA_SETTINGS_SEEDS=1");
        std::mt19937 random(seed * 15485863u + uint32_t(target.row.type));
        RegisterImage meter(Fill::Random, seed, rows, target.row.type);
        meter.Lay(DrawnWords(target.row, target.firmware.c_str(), meter, seed, prompt));
        ImageWindow window(target.row, target.firmware.c_str(), meter);
        ASSERT_NE(window.Frame(), nullptr);
        QStringList faults;
        int stepFields = 0;
        const QStringList paths = window.SettingsPaths();
        for (const QString& path : paths) {
            TDevicePage* page = window.Select(path);
            if (!page || ImageWindow::UpdateButtons(page).isEmpty())
                continue;
            QStringList names;
            for (const QLineEdit* edit : TypedFields(page))
                names << edit->objectName();
            for (const QString& name : names) {
                page = window.Select(path);
                QLineEdit* edit = page ? page->findChild<QLineEdit*>(name) : nullptr;
                if (!edit || name.isEmpty() || !edit->isEnabledTo(page) || !edit->isVisibleTo(page))
                    continue;
                const QString held = edit->text();
                const std::optional<double> number = PlainNumber(held);
                if (!number)
                    continue;
                const QString caption = OwnCaption(edit, page);
                const QString what = QStringLiteral("%1, %2 (%3) showing '%4'").arg(path, name, caption, held);
                // Types text and presses the field's Update: what it queued (words) and said.
                const auto type = [&](const QString& text) {
                    edit->setText(text);
                    prompt.messages.clear();
                    QList<Written> writes = window.Run([&] { ButtonFor(edit, ImageWindow::UpdateButtons(page))->click(); });
                    writes.removeIf([](const Written& w) { return w.words.isEmpty(); });
                    return writes;
                };
                // What the page shows once read again from what the meter now holds.
                const auto shownAfter = [&] {
                    window.AnswerPageReadsAgain();
                    page = window.Select(path);
                    edit = page ? page->findChild<QLineEdit*>(name) : nullptr;
                    return edit ? edit->text() : QString();
                };
                const double step = FixedStepOf(target, name);
                if (step == 0) {
                    // A field of no fixed steps the table names: a digit more, less than half the
                    // last digit off, never goes as the meter's word without a word. (0 and very
                    // large numbers aside: a plain register takes a fraction as 0, a single holds
                    // no more digits.)
                    if (*number == 0 || std::abs(*number) >= 1e5)
                        continue;
                    const QString typed = held + (held.contains(u'.') ? QStringLiteral("4") : QStringLiteral(".4"));
                    const QHash<uint16_t, uint16_t> before = window.Image().WrittenWords();
                    const QList<Written> writes = type(typed);
                    // A field whose control takes no such text (a port's digits alone) is not typed it.
                    const bool takesIt = edit->text() == typed;
                    const bool asHeld = takesIt && !writes.isEmpty() && std::all_of(writes.begin(), writes.end(), [&](const Written& w) {
                        for (int k = 0; k < w.words.size(); ++k) {
                            const uint16_t address = uint16_t(w.start + k);
                            if (w.words[k] != before.value(address, window.Image().Held(address)))
                                return false;
                        }
                        return true;
                    });
                    if (asHeld)
                        faults << what + QStringLiteral(": typed '%1', went as the meter's word without a word "
                                                        "(a register of steps the table of fixed steps lacks, or a whole number rounded?)")
                                             .arg(typed);
                    if ((page = window.Select(path)) && (edit = page->findChild<QLineEdit*>(name)))
                        type(held);
                    continue;
                }
                ++stepFields;
                const double steps = std::nearbyint(*number / step);
                if (std::abs(steps * step - *number) > 1e-9 * std::max(1.0, std::abs(*number))) {
                    faults << what + QStringLiteral(": the page shows a number off its steps of %1").arg(step);
                    continue;
                }
                // Off the steps by less than half a step, either side: refused naming the nearest.
                const double off = (0.05 + 0.4 * std::uniform_real_distribution<double>()(random)) * (random() % 2 ? 1 : -1);
                const QString offText = StepNumber(steps + off, step, 2);
                const QString nearest = StepNumber(steps, step);
                QList<Written> writes = type(offText);
                const QString message = prompt.messages.join(QStringLiteral(" | "));
                if (!writes.isEmpty())
                    faults << what + QStringLiteral(": typed '%1' off its steps of %2, queued %3 without a word")
                                         .arg(offText).arg(step).arg(writes.first().request);
                else if (!message.contains(QStringLiteral("'%1'").arg(offText)) || !message.contains(caption)
                         || !message.contains(QStringLiteral("the nearest is %1").arg(nearest)))
                    faults << what + QStringLiteral(": typed '%1' off its steps of %2, refused without naming its caption, "
                                                    "the text and the nearest %3: %4")
                                         .arg(offText).arg(step).arg(nearest, message);
                // A number of its steps goes as that word: shown so after the read-back.
                const double moved = steps + (steps > 100 ? -1.0 : 1.0) * double(1 + random() % 3);
                const QString onText = StepNumber(moved, step);
                if ((page = window.Select(path)) && (edit = page->findChild<QLineEdit*>(name))) {
                    writes = type(onText);
                    const std::optional<double> shown = PlainNumber(shownAfter());
                    if (writes.isEmpty() || !shown || std::abs(*shown - moved * step) > 1e-9 * std::max(1.0, std::abs(*shown)))
                        faults << what + QStringLiteral(": typed '%1', a number of its steps, %2, then shows '%3'")
                                             .arg(onText, writes.isEmpty() ? QStringLiteral("queued nothing: ") + prompt.messages.join(u'|')
                                                                           : QStringLiteral("went"),
                                                  edit ? edit->text() : QString());
                }
                // The text the page showed for the meter's word, typed back: that word again.
                if ((page = window.Select(path)) && (edit = page->findChild<QLineEdit*>(name))) {
                    writes = type(held);
                    const QString shown = shownAfter();
                    if (writes.isEmpty() || shown != held)
                        faults << what + QStringLiteral(": its text typed back %1, then shows '%2'")
                                             .arg(writes.isEmpty() ? QStringLiteral("queued nothing: ") + prompt.messages.join(u'|')
                                                                   : QStringLiteral("went"),
                                                  shown);
                }
            }
        }
        RecordProperty("stepFields", stepFields);
        QStringList listed = faults.mid(0, 30);
        if (faults.size() > listed.size())
            listed << QStringLiteral("... and %1 more").arg(faults.size() - listed.size());
        EXPECT_TRUE(faults.isEmpty()) << listed.join(u'\n').toStdString();
    }
}

std::string TargetName(const ::testing::TestParamInfo<Target>& info)
{
    std::string firmware = info.param.firmware.empty() ? "any" : info.param.firmware;
    std::replace(firmware.begin(), firmware.end(), '.', '_');
    return std::string(info.param.row.series) + "_" + std::to_string(info.param.row.type) + "_fw" + firmware
        + (info.param.shares > 1 ? "_share" + std::to_string(info.param.share + 1) + "of" + std::to_string(info.param.shares) : "");
}

std::vector<Target> SeededTargets()
{
    std::vector<Target> seeded;
    for (Target target : Targets()) {
        target.shares = kCiSeeds;
        for (target.share = 0; target.share < target.shares; ++target.share)
            seeded.push_back(target);
    }
    return seeded;
}

INSTANTIATE_TEST_SUITE_P(Types, RefusalCaptions, ::testing::ValuesIn(Targets()), TargetName);
INSTANTIATE_TEST_SUITE_P(Types, RefusalCaptionsBySeed, ::testing::ValuesIn(SeededTargets()), TargetName);

}  // namespace
