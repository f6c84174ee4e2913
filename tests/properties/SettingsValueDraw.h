#pragma once

// A meter of drawn values: each settings field holds one of its own values most of the time (a
// code its list names, a check box's 1 or 0, a radio group's code, a date and time that form, the
// ratios meters are set to, printable text) and the seeded raw word the rest of the time.
//
// The values come from the pages themselves: a settings window on the raw image shows every
// page, a user picks each field's value among what its control offers (its list's items, its
// radio buttons, its picker's range, a ratio of the table below for a ratio field), and "Update
// Device" writes them; what the pages wrote is the drawn meter. A page the meter's raw words make
// refuse keeps its raw words.

#include "tests/properties/SettingsImageWalk.h"

#include "device/SettingsControlTable.h"
#include "device/SettingsControls.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QDebug>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace props {

// The seeds of a run: NORVEXA_SETTINGS_SEED the first (default 1), NORVEXA_SETTINGS_SEEDS how
// many (default: what CI runs). A failure names its seed; NORVEXA_SETTINGS_SEED=<it>
// NORVEXA_SETTINGS_SEEDS=1 runs it alone, a larger NORVEXA_SETTINGS_SEEDS runs longer.
inline QList<uint32_t> PropertySeeds(int ciCount)
{
    bool ok = false;
    uint32_t first = qEnvironmentVariable("NORVEXA_SETTINGS_SEED").toUInt(&ok);
    if (!ok)
        first = 1;
    int count = qEnvironmentVariableIntValue("NORVEXA_SETTINGS_SEEDS", &ok);
    if (!ok || count < 1)
        count = ciCount;
    QList<uint32_t> seeds;
    for (int k = 0; k < count; ++k)
        seeds << first + uint32_t(k);
    return seeds;
}

// The seeds of a run one of `shares` tests takes (the CTest tests of a property split by seed):
// the run's seeds share, share + shares, ... (numbered from 0). A run of fewer seeds leaves a later
// share none.
inline QList<uint32_t> ShareOfSeeds(int ciCount, int share, int shares)
{
    const QList<uint32_t> all = PropertySeeds(ciCount);
    QList<uint32_t> seeds;
    for (qsizetype k = share; k < all.size(); k += std::max(shares, 1))
        seeds << all[k];
    return seeds;
}

// The ratios meters are set to: CT primary over a 5 A or 1 A secondary, PT primary over 100,
// 110 or 400 V (a PT of 1 for a meter wired direct).
struct RatioField {
    const char* pattern;  // the control's object name
    QStringList values;
};
inline const RatioField kRatioFields[] = {
    {"CT[0-9]*1$", {"5", "50", "150", "200", "600", "1000", "2000", "5000"}},
    {"CT[0-9]*2$", {"5", "1"}},
    {"PT[0-9]*1$", {"100", "380", "400", "690", "10000", "35000"}},
    {"PT[0-9]*2$", {"100", "110", "400"}},
};

class ValueDraw {
public:
    explicit ValueDraw(uint32_t seed)
        : m_random(seed * 0x9E3779B9u + 17)
    {
    }

    int Below(int n) { return n <= 1 ? 0 : int(m_random() % uint32_t(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
    std::mt19937& Random() { return m_random; }

    // Whether the control holds a ratio (a CT or PT primary or secondary).
    static bool IsRatio(const QWidget* control)
    {
        return std::any_of(std::begin(kRatioFields), std::end(kRatioFields), [&](const RatioField& field) {
            return QRegularExpression(QLatin1String(field.pattern)).match(control->objectName()).hasMatch();
        });
    }

    // A value of the ratio table for a ratio field, "" for another field.
    QString Ratio(const QWidget* control)
    {
        for (const RatioField& field : kRatioFields)
            if (QRegularExpression(QLatin1String(field.pattern)).match(control->objectName()).hasMatch())
                return field.values[Below(int(field.values.size()))];
        return {};
    }

    // Printable text bytes, no blank at its ends, at most `most` characters.
    QString Text(int most)
    {
        static const QString letters =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.@#/+ ");
        const int length = 1 + Below(std::max(1, std::min(most, 16)));
        QString text;
        for (int k = 0; k < length; ++k)
            text += letters[Below(int(letters.size()) - (k == 0 || k == length - 1 ? 1 : 0))];
        return text;
    }

    // A date and time of the picker's range that forms (years 2000-2099 where the range holds
    // them), to the sections it shows.
    QDateTime PickerValue(const QDateTimeEdit* picker)
    {
        QDate low = std::max(picker->minimumDate(), QDate(2000, 1, 1));
        QDate high = std::min(picker->maximumDate(), QDate(2099, 12, 31));
        if (high < low)
            std::tie(low, high) = std::pair(picker->minimumDate(), picker->maximumDate());
        const QDate date = low.addDays(Below(int(low.daysTo(high)) + 1));
        const auto sections = picker->displayedSections();
        const QTime time(sections & (QDateTimeEdit::HourSection | QDateTimeEdit::AmPmSection) ? Below(24) : 0,
                         sections & QDateTimeEdit::MinuteSection ? Below(60) : 0,
                         sections & QDateTimeEdit::SecondSection ? Below(60) : 0);
        return QDateTime(date, time);
    }

    // A number a user types for a field: a whole number or one of tenths, within 1-2000.
    QString Number()
    {
        const int whole = 1 + Below(OneIn(3) ? 2000 : 200);
        return OneIn(2) ? QString::number(whole) : QStringLiteral("%1.%2").arg(whole).arg(1 + Below(9));
    }

    // A value of a line's own: a ratio meters use for a ratio field; what its tool tip names (a
    // number of its range, an entry of its format); a later year of ten for the end of a span of
    // years; an address of a local network; a number as users type them for a number of no range;
    // printable text for a text. "" for a field whose values nothing names (the device address).
    QString LineValue(const QLineEdit* edit)
    {
        if (QString ratio = Ratio(edit); !ratio.isEmpty())
            return ratio;
        const QString hint = edit->toolTip();
        const QString name = edit->objectName();
        if (name.contains(QStringLiteral("Address"), Qt::CaseInsensitive) || hint.contains(QStringLiteral("1~247")))
            return {};
        if (name.contains(QStringLiteral("EndYear"))) {
            const QString startName = QString(name).replace(QStringLiteral("EndYear"), QStringLiteral("StartYear"));
            const auto* start = edit->window()->findChild<QLineEdit*>(startName);
            bool ok = false;
            const int from = start ? start->text().toInt(&ok) : 0;
            if (ok && from >= 2000 && from <= 2099)
                return QString::number(std::min(2099, from + Below(10)));
        }
        if (hint.contains(QStringLiteral("HH:MM")))
            return QStringLiteral("%1:%2 %3").arg(Below(24), 2, 10, QLatin1Char('0')).arg(Below(60), 2, 10, QLatin1Char('0')).arg(Below(2));
        if (hint.contains(QStringLiteral("MM-DD")))
            return QStringLiteral("%1-%2 %3").arg(1 + Below(12), 2, 10, QLatin1Char('0')).arg(1 + Below(28), 2, 10, QLatin1Char('0')).arg(Below(2));
        static const QRegularExpression range(QStringLiteral("Range: *([0-9]+)(\\.[0-9]+)?(~| or )([0-9]+)(\\.[0-9]+)?"));
        if (const QRegularExpressionMatch m = range.match(hint); m.hasMatch()) {
            const int low = m.captured(1).toInt(), high = m.captured(4).toInt();
            if (m.captured(3) != QStringLiteral("~"))
                return OneIn(2) ? m.captured(1) + m.captured(2) : m.captured(4) + m.captured(5);
            // Whole numbers of the low bound where it is ten or more (a pulse width of 20 ms steps).
            const int whole = low >= 10 && m.captured(2).isEmpty() ? low * (1 + Below(std::max(1, high / low)))
                                                                   : low + Below(std::max(1, high - low + 1));
            if (!m.captured(2).isEmpty())
                return whole < high ? QStringLiteral("%1.%2").arg(whole).arg(Below(10)) : QStringLiteral("%1.0").arg(whole);
            if (m.captured(1).size() > 1 && m.captured(1).startsWith(u'0'))
                return QStringLiteral("%1").arg(whole, int(m.captured(1).size()), 10, QLatin1Char('0'));
            return QString::number(whole);
        }
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        static const QRegularExpression address(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
        if (address.match(edit->text()).hasMatch())
            return QStringLiteral("192.168.%1.%2").arg(Below(256)).arg(1 + Below(254));
        if (number.match(edit->text()).hasMatch())
            return Number();
        if (!hint.isEmpty() || edit->text().contains(u':'))
            return {};
        return Text(edit->maxLength() > 0 && edit->maxLength() < 32767 ? edit->maxLength() : 16);
    }

    // Changes the control to another of its own values as a user does; false where it offers
    // none (a list of one item, a number field whose values no table gives).
    bool Change(QWidget* control, bool typeNumbers)
    {
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            QList<int> others;
            for (int i = 0; i < combo->count(); ++i)
                if (i != combo->currentIndex() && !combo->itemText(i).startsWith(QStringLiteral("(as read")))
                    others << i;
            if (others.isEmpty())
                return false;
            // As a user picks: the page hears the pick as well as the change.
            const int pick = others[Below(int(others.size()))];
            combo->setCurrentIndex(pick);
            emit combo->activated(pick);
            return true;
        }
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->click();
            return true;
        }
        if (qobject_cast<QRadioButton*>(control) || qobject_cast<QGroupBox*>(control)) {
            QList<QRadioButton*> buttons = RadioButtons(control);
            // A button the page hides (a mode this firmware lacks) is none a user clicks.
            buttons.removeIf([](const QRadioButton* b) {
                return b->isChecked() || !b->isEnabled() || !b->isVisibleTo(b->window())
                    || b->property("settingsAsReadChoice").isValid();
            });
            if (buttons.isEmpty())
                return false;
            buttons[Below(int(buttons.size()))]->click();
            return true;
        }
        if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
            const QDateTime before = picker->dateTime();
            for (int tries = 0; tries < 4 && picker->dateTime() == before; ++tries)
                picker->setDateTime(PickerValue(picker));
            emit picker->editingFinished();
            return picker->dateTime() != before;
        }
        if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
            slider->setValue(slider->minimum() + Below(slider->maximum() - slider->minimum() + 1));
            return true;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            const QString text = typeNumbers && OneIn(4) ? Number() : LineValue(edit);
            if (text.isEmpty() || text == edit->text())
                return false;
            edit->setText(text);
            emit edit->editingFinished();
            return true;
        }
        return false;
    }

    // The radio buttons that show one field with the control: a group box's, or a button's and
    // those beside it.
    static QList<QRadioButton*> RadioButtons(QWidget* control)
    {
        // The first of buttons noted together names the others.
        if (const QVariant partners = control->property("settingsPartners"); partners.isValid()) {
            QList<QRadioButton*> buttons{qobject_cast<QRadioButton*>(control)};
            for (const QVariant& partner : partners.toList())
                buttons << qobject_cast<QRadioButton*>(partner.value<QObject*>());
            buttons.removeAll(nullptr);
            return buttons;
        }
        QWidget* owner = qobject_cast<QGroupBox*>(control) ? control : control->parentWidget();
        return owner ? owner->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly) : QList<QRadioButton*>();
    }

private:
    std::mt19937 m_random;
};

// The controls of a page that show a settings field and a user can change: lines of text shown
// and enabled (not inside a picker or a list), lists of more than one item, check boxes, radio
// groups (their first button or their box), date and time pickers.
inline QList<QWidget*> FieldControls(const QWidget* page)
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
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QDateTimeEdit*>(widget)) {
            controls << widget;
        } else if ((qobject_cast<QRadioButton*>(widget) || qobject_cast<QGroupBox*>(widget))
                   && ValueDraw::RadioButtons(widget).size() > 1) {
            controls << widget;
        }
    }
    return controls;
}

// What a control shows of its field: a line's or list's text, a check box's state, the checked
// radio button's caption, a picker's date and time.
inline QString Shown(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("not checked");
    if (const auto* picker = qobject_cast<const QDateTimeEdit*>(control))
        return picker->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (qobject_cast<const QRadioButton*>(control) || qobject_cast<const QGroupBox*>(control)) {
        for (const QRadioButton* button : ValueDraw::RadioButtons(const_cast<QWidget*>(control)))
            if (button->isChecked())
                return button->text();
        return {};
    }
    return {};
}

// The caption a form row gives a control (or the box holding it), "" in a table.
inline QString CaptionOf(QWidget* control, const QWidget* page)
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
inline QPushButton* ButtonOf(QWidget* control, const QList<QPushButton*>& buttons)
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

// The unit of the last digit of the number in a text (0.1 for "57.5", 1 for "100").
inline double DigitUnit(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.([0-9]+))?"));
    const QRegularExpressionMatch m = number.match(text);
    return std::pow(10.0, -double(m.captured(2).size()));
}

// A refusal of a typed number naming the nearest value the register holds, where that value lies
// within half a unit of the typed text's last digit: the text as typed names that value ("100" A
// at CT 150/5 for 99.99), so it goes instead. The nearest is named to its own digits: one that
// shows just half a unit off ("87.50" for "87") may lie past it.
inline bool RefusedThoughNear(const QString& message)
{
    static const QRegularExpression refusal(
        QStringLiteral("'([-0-9.]+)' is not a value the meter holds for .*: the nearest is ([-0-9.]+)"));
    const QRegularExpressionMatch m = refusal.match(message);
    return m.hasMatch()
        && std::abs(m.captured(1).toDouble() - m.captured(2).toDouble())
        < 0.5 * (DigitUnit(m.captured(1)) - DigitUnit(m.captured(2))) - 1e-9;
}

// The words a drawn meter holds over the raw image: every settings page shown, four fields in
// five changed to one of their own values (a number without a range typed as a user types one),
// each "Update Device" pressed. A page whose write is refused goes again with small whole numbers
// where numbers were typed, then with its lines as they showed, then its lists too, then stays raw.
// Each field drawn on a page that went is noted in `readBack` with what it showed when "Update
// Device" was pressed and what it shows once the page is read again from what the page wrote.
// With `roundTexts`, the meter then takes the round texts of TypeRoundTexts, noted there too, at the
// ratios of SetRatios' set `ratioSet` (-1: drawn by the seed).
struct DrawnField {
    QString path{};
    QString control{};
    QString was{};
    QString drawn{};
    QString shown{};
    bool line = false;
    // A refusal of the drawn text that names a nearest value the text as typed stands for.
    QString refusal{};
    // A round text typed into a field the ratios scale (drawn), at the ratios `ratios` names: what
    // it shows after the read-back where it went (shown), else the refusal (refused); the caption
    // of the field, and whether a refused text was filed or shown again all the same.
    bool round = false;
    QString ratios{};
    QString caption{};
    QString refused{};
    bool kept = false;
    // Where the round text went: what became of the text the field showed for the meter's word at
    // these ratios, typed back over it ("" where it went as the meter's word and shows as typed).
    QString typedBack{};
};

// Texts users type for a setpoint or limit: round ones, and a few of one decimal.
inline const char* const kRoundTexts[] = {"100", "50", "10", "1000", "107", "5", "20", "200", "380",
                                          "1500", "10000", "2.5", "57.5", "0.5"};

// The texts of the lines of every settings page that a user can type into, by page and name, but
// the ratios' (whether there are any: `ratios`).
inline QHash<QString, QString> LineTexts(ImageWindow& window, const QStringList& paths, bool* ratios = nullptr)
{
    QHash<QString, QString> texts;
    for (const QString& path : paths) {
        TDevicePage* page = window.Select(path);
        if (!page)
            continue;
        for (QWidget* control : FieldControls(page)) {
            if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !ValueDraw::IsRatio(edit))
                texts.insert(path + u'\n' + edit->objectName(), edit->text());
            else if (edit && ratios)
                *ratios = true;
        }
    }
    return texts;
}

// Sets the meter's ratios as a user does: each ratio page's ratio lines typed (set 0: CT 150/5;
// set 1: CT 1000/5 with PT 10000/100; set 2: ratios drawn from the table; set 3: CT 150/5 with PT
// 100/100, the finest of the table) and its "Update Device" pressed. What was typed, "name=value, ...".
inline QString SetRatios(ImageWindow& window, const QStringList& paths, int set, ValueDraw& draw, PropertyPrompt& prompt,
                         bool log)
{
    QStringList ratios;
    for (const QString& path : paths) {
        TDevicePage* page = window.Select(path);
        QPushButton* button = nullptr;
        for (QWidget* control : page ? FieldControls(page) : QList<QWidget*>()) {
            auto* edit = qobject_cast<QLineEdit*>(control);
            if (!edit || !ValueDraw::IsRatio(edit))
                continue;
            const QString name = edit->objectName();
            const bool ct = name.contains(QStringLiteral("CT")), primary = name.endsWith(u'1');
            const QString ratio = set == 2 ? draw.Ratio(edit)
                : ct ? (primary ? (set == 1 ? QStringLiteral("1000") : QStringLiteral("150")) : QStringLiteral("5"))
                : set == 1 ? (primary ? QStringLiteral("10000") : QStringLiteral("100"))
                : set == 3 ? QStringLiteral("100")
                           : QString();
            if (ratio.isEmpty())
                continue;
            edit->setText(ratio);
            emit edit->editingFinished();
            ratios << name + u'=' + ratio;
            button = ButtonOf(edit, ImageWindow::UpdateButtons(page));
        }
        if (!button)
            continue;
        prompt.messages.clear();
        const QList<Written> writes = window.Run([&] { button->click(); });
        if (log)
            qInfo().noquote() << path << "ratios" << ratios.join(u',') << (writes.isEmpty() ? "refused:" : "went")
                              << prompt.messages.join(u'|');
    }
    return ratios.join(QStringLiteral(", "));
}

// The meter is set to ratios meters use (set as SetRatios names them). The fields whose text the
// new ratios show anew are the ones they scale: each gets a round text a user types, its page's
// "Update Device" pressed. Each is noted in `out` with what it shows after the read-back where it
// went, or the refusal, and whether a refused text was filed by an Export or shown by the page
// again. A meter of no ratio lines is left as it is.
inline void TypeRoundTexts(ImageWindow& window, ValueDraw& draw, PropertyPrompt& prompt, QList<DrawnField>& out, bool log,
                           int set)
{
    const QStringList paths = window.SettingsPaths();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("round.pmt"));
    const auto exported = [&] {
        QFile::remove(file);
        window.Device()->ExportSettings(file, false);
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    QStringList scaled;
    bool ratioLines = false;
    const QHash<QString, QString> before = LineTexts(window, paths, &ratioLines);
    if (ratioLines) {
        const QString ratios = SetRatios(window, paths, set, draw, prompt, log);
        // A line shown anew at the new ratios is one they scale (a word of 0 shows alike at any ratio).
        const QHash<QString, QString> after = LineTexts(window, paths);
        for (auto it = after.constBegin(); it != after.constEnd(); ++it)
            if (before.contains(it.key()) && before.value(it.key()) != it.value() && !scaled.contains(it.key()))
                scaled << it.key();
        std::sort(scaled.begin(), scaled.end());
        if (log)
            qInfo().noquote() << "scaled at" << ratios << ":" << scaled.join(u',').replace(u'\n', u'/');
        for (const QString& key : scaled) {
            const QString path = key.section(u'\n', 0, 0), name = key.section(u'\n', 1);
            TDevicePage* page = window.Select(path);
            auto* edit = page ? page->findChild<QLineEdit*>(name) : nullptr;
            if (!edit || !edit->isVisibleTo(page) || !edit->isEnabledTo(page))
                continue;
            const QString typed = QLatin1String(kRoundTexts[draw.Below(int(std::size(kRoundTexts)))]);
            const QString was = edit->text();
            if (typed == was)
                continue;
            DrawnField field{.path = path, .control = name, .was = was, .drawn = typed, .line = true};
            field.round = true;
            field.ratios = ratios;
            field.caption = CaptionOf(edit, page);
            const QByteArray filed = exported();
            edit->setText(typed);
            emit edit->editingFinished();
            QPushButton* button = ButtonOf(edit, ImageWindow::UpdateButtons(page));
            if (!button)
                continue;
            prompt.messages.clear();
            // The words the meter held before the round text went: the field's among them.
            const RegisterImage held = window.Image();
            const QList<Written> writes = window.Run([&] { button->click(); });
            if (writes.isEmpty()) {
                field.refused = prompt.messages.join(u'|');
                if (field.refused.isEmpty())
                    field.refused = QStringLiteral("(nothing queued, nothing said)");
                // The refused text enters no model and does not show when the page is shown again.
                field.kept = exported() != filed;
                page = window.Reread(path);
                const QLineEdit* again = page ? page->findChild<QLineEdit*>(name) : nullptr;
                field.kept = field.kept || (again && again->text() == typed);
            } else {
                window.AnswerPageReadsAgain();
                field.shown = edit->text();
                // A text the page shows for a word brings a word showing that text back. The
                // record now holds the round text's word, so the text is parsed at these ratios.
                if (field.shown != was && !was.isEmpty()) {
                    edit->setText(was);
                    emit edit->editingFinished();
                    prompt.messages.clear();
                    const QList<Written> back = window.Run([&] { button->click(); });
                    if (back.isEmpty()) {
                        field.typedBack = QStringLiteral("refused: ") + prompt.messages.join(u'|');
                    } else {
                        // It sends the meter's own word: every word the send queues is the one the
                        // meter held before the round text went (a text of too few decimals for
                        // the ratios goes as another word, though it shows as typed).
                        QStringList moved;
                        for (const Written& write : back)
                            for (int k = 0; k < write.words.size(); ++k)
                                if (const uint16_t address = uint16_t(write.start + k); write.words[k] != held.Now(address))
                                    moved << QStringLiteral("0x%1 as 0x%2 where the meter held 0x%3")
                                                 .arg(address, 4, 16, QLatin1Char('0'))
                                                 .arg(write.words[k], 4, 16, QLatin1Char('0'))
                                                 .arg(held.Now(address), 4, 16, QLatin1Char('0'));
                        window.AnswerPageReadsAgain();
                        if (edit->text() != was)
                            field.typedBack = QStringLiteral("went, shows '%1' after the read-back").arg(edit->text());
                        if (!moved.isEmpty())
                            field.typedBack += (field.typedBack.isEmpty() ? QString() : QStringLiteral("; "))
                                + QStringLiteral("sent ") + moved.join(QStringLiteral(", "));
                    }
                    if (log)
                        qInfo().noquote() << "typed back" << path << name << was << "->"
                                          << (field.typedBack.isEmpty() ? edit->text() : field.typedBack);
                }
            }
            if (log)
                qInfo().noquote() << "typed" << path << name << typed << "was" << was << "->"
                                  << (field.refused.isEmpty() ? field.shown : field.refused);
            out << field;
        }
    }
}

inline QHash<uint16_t, uint16_t> DrawnWords(const smoke::TypeRow& row, const char* firmware, const RegisterImage& raw,
                                            uint32_t seed, PropertyPrompt& prompt, QList<DrawnField>* readBack = nullptr,
                                            bool roundTexts = true, int ratioSet = -1)
{
    ImageWindow window(row, firmware, raw);
    ValueDraw draw(seed);
    const bool log = qEnvironmentVariableIsSet("NORVEXA_SETTINGS_DRAW_LOG");
    for (const QString& path : window.SettingsPaths()) {
        // What the lines and lists drawn showed, by object name (the page may be made anew).
        QHash<QString, QString> lines;
        QHash<QString, int> lists;
        for (int attempt = 0; attempt < 4; ++attempt) {
            TDevicePage* page = window.Select(path);
            if (!page || ImageWindow::UpdateButtons(page).isEmpty()) {
                if (log)
                    qInfo().noquote() << path << "has no Update Device";
                break;
            }
            QStringList changed;
            QHash<QString, QString> before;
            for (QWidget* control : FieldControls(page)) {
                auto* edit = qobject_cast<QLineEdit*>(control);
                auto* combo = qobject_cast<QComboBox*>(control);
                // Drawn again: the lines typed before (then the lists picked) as they showed.
                const QString name = control->objectName();
                if (edit && attempt > 0) {
                    // First a small whole number where a number was typed, then the line as it showed.
                    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
                    if (lines.contains(name))
                        edit->setText(attempt == 1 && number.match(lines.value(name)).hasMatch()
                                          ? QString::number(1 + draw.Below(100))
                                          : lines.value(name));
                    continue;
                }
                if (combo && attempt > 2) {
                    if (lists.contains(name) && combo->currentIndex() != lists.value(name)) {
                        combo->setCurrentIndex(lists.value(name));
                        emit combo->activated(combo->currentIndex());
                    }
                    continue;
                }
                if (attempt > 0 || draw.OneIn(5))
                    continue;
                if (edit && !lines.contains(name))
                    lines.insert(name, edit->text());
                if (combo && !lists.contains(name))
                    lists.insert(name, combo->currentIndex());
                // A control the page disabled or hid after an earlier pick is left.
                const QString was = Shown(control);
                if (control->isVisibleTo(page) && control->isEnabledTo(page) && draw.Change(control, false)) {
                    changed << control->objectName();
                    before.insert(control->objectName(), was);
                }
            }
            // What each field drawn shows as Update is pressed (a later pick may have shown it anew, or
            // disabled it: an address of automatic IP settings).
            QHash<QString, QString> drawnShows;
            const auto press = [&] {
                drawnShows.clear();
                if (attempt == 0)
                    for (const QString& name : changed)
                        if (const QWidget* control = page->findChild<QWidget*>(name);
                            control && control->isVisibleTo(page) && control->isEnabledTo(page))
                            drawnShows.insert(name, Shown(control));
                bool refused = false;
                const int buttons = int(ImageWindow::UpdateButtons(page).size());
                for (int b = 0; b < buttons; ++b) {
                    const QList<QPushButton*> now = ImageWindow::UpdateButtons(page);
                    if (b >= now.size())
                        break;
                    prompt.messages.clear();
                    const QList<Written> writes = window.Run([&] { now[b]->click(); });
                    refused = refused || (writes.isEmpty() && !prompt.messages.isEmpty());
                }
                return refused;
            };
            bool refused = press();
            // A refusal quoting a line drawn ("'45908' is not a value the meter holds for ... Delay"): that
            // line goes back to what it showed and the rest of the draw goes again, so one value the
            // drawing does not know the rule of leaves the page's other values drawn.
            // A refusal quoting a line left as the meter held it, which a pick made another field's
            // ("'59210' is out of range for Alarm rule #6, Setpoint": the register's number of a
            // quantity no list names, once a named quantity is picked): a user types a value of the
            // field for it, a small whole number, else 0.
            QSet<QString> typedOver;
            for (int fix = 0; attempt == 0 && refused && fix < 48; ++fix) {
                const QString message = prompt.messages.join(u'|');
                QLineEdit* culprit = nullptr;
                for (QLineEdit* edit : page->findChildren<QLineEdit*>())
                    if (edit->isVisibleTo(page) && !edit->text().trimmed().isEmpty()
                        && message.contains(u'\'' + edit->text().trimmed() + u'\'')
                        && (!culprit || changed.contains(edit->objectName())))
                        culprit = edit;
                if (!culprit)
                    break;
                const QString name = culprit->objectName();
                if (changed.contains(name) && lines.contains(name)) {
                    if (readBack && RefusedThoughNear(message))
                        readBack->append(DrawnField{.path = path, .control = name, .drawn = culprit->text(), .line = true,
                                                     .refusal = message});
                    culprit->setText(lines.value(name));
                    changed.removeAll(name);
                } else {
                    // The nearest value the refusal names, as a user takes it.
                    static const QRegularExpression nearest(QStringLiteral("the nearest is ([-0-9.]+)"));
                    const QRegularExpressionMatch named = nearest.match(message);
                    culprit->setText(typedOver.contains(name) ? QStringLiteral("0")
                                     : named.hasMatch()     ? named.captured(1)
                                                            : QString::number(1 + draw.Below(100)));
                    typedOver.insert(name);
                }
                emit culprit->editingFinished();
                refused = press();
            }
            // NORVEXA_SETTINGS_DRAW_LOG=1: what each page drew and whether it went.
            if (log)
                qInfo().noquote() << path << (refused ? "refused:" : "went:") << prompt.messages.join(u'|')
                                  << "drawn:" << changed.join(u',');
            if (!refused) {
                // Read again from what the page wrote: what each field drawn shows now.
                if (readBack && attempt == 0 && !drawnShows.isEmpty() && (page = window.Reread(path)))
                    for (auto it = drawnShows.constBegin(); it != drawnShows.constEnd(); ++it)
                        if (const QWidget* control = page->findChild<QWidget*>(it.key()))
                            readBack->append(DrawnField{.path = path, .control = it.key(), .was = before.value(it.key()),
                                                        .drawn = it.value(), .shown = Shown(control),
                                                        .line = qobject_cast<const QLineEdit*>(control) != nullptr});
                break;
            }
        }
    }
    if (readBack && roundTexts)
        TypeRoundTexts(window, draw, prompt, *readBack, log,
                       ratioSet >= 0 ? ratioSet : seed % 2 == 1 ? 0 : 1 + draw.Below(2));
    return window.Image().WrittenWords();
}

}  // namespace props
