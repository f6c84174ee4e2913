// Every page of every device type and the shell's dialogs laid out as on a 1024x720 screen, at the
// largest and at the smallest text size, with values of a usual width shown: no visible caption,
// button, header or edit shows less than its text, no edit is lower than its font, a time-of-use
// entry edit shows the widest entry it takes, no control is cut off by the box it sits in, no
// dialog is larger than the screen, and no dialog hides columns of a list the screen has room
// for. A page's notice of unsent changes stays in view wherever the page is scrolled, the
// explorer shows its captions whole where the window has room (also after the window grew), no
// group box stands empty, an up-down is one control, not two buttons beside its edit, and the
// main window's notice row shows a notice whole. On a 1366x768 screen as well as on the 1024x720
// one, at both text sizes: every scroll bar of a box inside a page lies in view (a page scrolls as
// one area, or its inner boxes fit the window), every up-down's arrows lie against their edit and
// are as high as it, and an edit too narrow for its value elides it and holds it in its tool tip.
// Answered with seeded words and with zeros, no list of a settings page is left blank.

#include "app/InputBox.h"
#include "foundation/ProgramSettings.h"
#include "foundation/glbMain.h"
#include "app/frmAbout.h"
#include "app/frmCalcConst.h"
#include "app/frmCommPara.h"
#include "app/frmDeviceManager.h"
#include "app/frmMain.h"
#include "app/frmOptions.h"
#include "app/frmPassword.h"
#include "app/frmPortManager.h"
#include "app/frmSearchDevice.h"
#include "app/frmTestConnect.h"
#include "device/DevicePage.h"
#include "device/EditElision.h"
#include "device/PageDialog.h"
#include "device/PageTextSize.h"
#include "device/SettingsControls.h"
#include "device/UpDownArrows.h"
#include "device/frmAdvancedOptionsSettings.h"
#include "device/frmDeviceUI.h"
#include "logging/frmMonitorPara.h"
#include "tests/smoke/DeviceWindowWalk.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/TestFont.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPixmap>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTextDocument>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace {

using namespace smoke;

// A 1024x720 screen: the main window maximized on it leaves its window area (below the title,
// menu and tool bars, above the status bar) to the maximized device window; a dialog has the
// screen less its title bar.
constexpr QSize DeviceWindowArea(1024, 590);
constexpr QSize DialogArea(1024, 690);
// The same on a 1366x768 screen.
constexpr QSize WideDeviceWindowArea(1366, 638);
// Less than this below a page is no room a list could use.
constexpr int RoomLeft = 40;

// Lets every layout request a change posted run, and the ones those post in turn.
void Settle()
{
    for (int round = 0; round < 12; ++round)
        QCoreApplication::sendPostedEvents();
}

QString Plain(QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    // A mnemonic's "&" is not drawn; "&&" is one.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// Blanks after the last character show nothing: they may fall outside.
QString Shown(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QSize TextSize(const QFontMetrics& fm, const QString& text)
{
    return fm.size(0, Shown(text));
}

QString Describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QLatin1String(w->metaObject()->className()), text.left(40).replace(QLatin1Char('\n'), QLatin1Char(' ')),
             w->objectName());
}

QString Sizes(const QSize& shown, const QSize& needed)
{
    return QStringLiteral("%1x%2 shown, %3x%4 needed")
        .arg(shown.width())
        .arg(shown.height())
        .arg(needed.width())
        .arg(needed.height());
}

// The faults of the widgets of one window, by the rules above.
class GeometryCheck {
public:
    void Window(QWidget* top, const QString& where)
    {
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->isVisible() && !w->window()->isHidden() && w->window() == top->window())
                Widget(w, where);
    }

    void Add(const QString& where, const QString& what)
    {
        if (m_seen.insert(where + what).second)
            m_faults << where + QStringLiteral(": ") + what;
    }

    const QStringList& Faults() const { return m_faults; }

    // The explorer's captions whole, as long as the explorer may still grow (up to a third of the
    // frame); a caption that changes (a heading gaining its date) included.
    void Explorer(TFormDeviceUI* frame, const QString& where)
    {
        if (frame->Splitter1->sizes().value(0) >= frame->Splitter1->width() / 3)
            return;
        for (QTreeWidget* tree : {frame->TreeViewData, frame->TreeViewSettings}) {
            if (!tree->isVisible())
                continue;
            const QFontMetrics fm = tree->fontMetrics();
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QRect cell = tree->visualItemRect(*it);
                if (cell.isEmpty())
                    continue;
                const int right = cell.left() + fm.horizontalAdvance((*it)->text(0));
                if (cell.left() < 0 || right > tree->viewport()->width())
                    Add(where, QStringLiteral("explorer caption \"%1\" reaches %2 px in %3")
                                   .arg((*it)->text(0))
                                   .arg(right)
                                   .arg(tree->viewport()->width()));
            }
        }
    }

    // A list or box that scrolls its rows while the window leaves room below the page: it should
    // take that room.
    void Room(QScrollArea* pageScroll, QWidget* page, const QString& where)
    {
        if (pageScroll->verticalScrollBar()->maximum() > 0)
            return;  // the page is taller than the window: no room left
        int bottom = 0;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->isVisible())
                bottom = std::max(bottom, w->mapTo(pageScroll->viewport(), QPoint(0, w->height())).y());
        const int room = pageScroll->viewport()->height() - bottom;
        if (room < RoomLeft)
            return;
        for (auto* area : page->findChildren<QAbstractScrollArea*>()) {
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 0
                && area->verticalScrollBar()->isVisibleTo(area))
                Add(where, QStringLiteral("%1 (%2) scrolls while %3 px of the window stay empty below the page")
                               .arg(QLatin1String(area->metaObject()->className()), area->objectName())
                               .arg(room));
        }
    }

    // A titled group box with nothing shown in it.
    void EmptyGroups(QWidget* top, const QString& where)
    {
        for (auto* box : top->findChildren<QGroupBox*>()) {
            if (!box->isVisible() || box->title().isEmpty())
                continue;
            const QList<QWidget*> inside = box->findChildren<QWidget*>();
            if (std::none_of(inside.begin(), inside.end(), [](const QWidget* w) { return w->isVisible(); }))
                Add(where, QStringLiteral("group box \"%1\" (%2) stands empty").arg(Plain(box->title()), box->objectName()));
        }
    }

    // An up or down arrow button of its own beside an edit: an up-down is one control.
    void SeparateArrows(QWidget* top, const QString& where)
    {
        const QList<QLineEdit*> edits = top->findChildren<QLineEdit*>();
        for (auto* button : top->findChildren<QToolButton*>()) {
            if (!button->isVisible() || (button->arrowType() != Qt::UpArrow && button->arrowType() != Qt::DownArrow))
                continue;
            const QRect arrow(button->mapTo(top, QPoint(0, 0)), button->size());
            for (QLineEdit* edit : edits) {
                const QRect beside = QRect(edit->mapTo(top, QPoint(0, 0)), edit->size()).adjusted(-8, 0, 8, 0);
                if (edit->isVisible() && beside.intersects(arrow)) {
                    Add(where, QStringLiteral("arrow button %1 of %2x%3 beside edit %4: an up-down of separate buttons")
                                   .arg(button->objectName())
                                   .arg(button->width())
                                   .arg(button->height())
                                   .arg(edit->objectName()));
                    break;
                }
            }
        }
    }

    // A scroll box of the page that scrolls sideways while the window leaves the page room to its
    // right for what it hides.
    void SidewaysRoom(QScrollArea* pageScroll, QWidget* page, const QString& where)
    {
        if (pageScroll->horizontalScrollBar()->maximum() > 0)
            return;
        QWidget* viewport = pageScroll->viewport();
        for (auto* area : page->findChildren<QScrollArea*>()) {
            const int hidden = area->horizontalScrollBar()->maximum();
            if (!area->isVisible() || hidden <= 0 || !area->horizontalScrollBar()->isVisibleTo(area))
                continue;
            const int right = area->mapTo(viewport, QPoint(area->width(), 0)).x();
            if (viewport->width() - right >= hidden)
                Add(where, QStringLiteral("%1 (%2) scrolls %3 px sideways in %4 px while %5 px of the window stay empty "
                                          "to its right")
                               .arg(QLatin1String(area->metaObject()->className()), area->objectName())
                               .arg(hidden)
                               .arg(area->width())
                               .arg(viewport->width() - right));
        }
    }

    // A scroll bar of a box inside the page lies across in the window and in the view of every
    // scroll area the box is in, the page's included, while they are scrolled to their start: the
    // user reaches it without scrolling sideways first. Down the page, the box is no higher than
    // that view: scrolling the page to it brings its scroll bars into view.
    void ScrollBarsInView(QWidget* page, const QString& where)
    {
        QWidget* window = page->window();
        const auto inWindow = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
        for (auto* area : page->findChildren<QAbstractScrollArea*>()) {
            if (!area->isVisible())
                continue;
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                if (!bar->isVisible())
                    continue;
                QRect view = window->rect();
                for (QWidget* w = area->parentWidget(); w; w = w->parentWidget())
                    if (auto* outer = qobject_cast<QAbstractScrollArea*>(w))
                        view = view.intersected(inWindow(outer->viewport()));
                const QRect shown = inWindow(bar);
                if (shown.left() < view.left() || shown.right() > view.right() || area->height() > view.height())
                    Add(where, QStringLiteral("the %1 scroll bar of %2 (%3) lies at %4,%5 (%6x%7), outside the view "
                                              "%8,%9 (%10x%11)")
                                   .arg(bar->orientation() == Qt::Vertical ? QStringLiteral("vertical")
                                                                           : QStringLiteral("sideways"),
                                        QLatin1String(area->metaObject()->className()), area->objectName())
                                   .arg(shown.x())
                                   .arg(shown.y())
                                   .arg(shown.width())
                                   .arg(shown.height())
                                   .arg(view.x())
                                   .arg(view.y())
                                   .arg(view.width())
                                   .arg(view.height()));
            }
        }
    }

    // An up-down's arrows lie against the right edge of the edit they step, as high as it.
    void ArrowsAgainstEdits(QWidget* page, const QString& where)
    {
        for (auto* arrows : page->findChildren<UpDownArrows*>()) {
            if (!arrows->isVisible())
                continue;
            const QLineEdit* edit = arrows->Edit();
            if (!edit || !edit->isVisible()) {
                Add(where, QStringLiteral("arrow control %1 steps no edit in view").arg(arrows->objectName()));
                continue;
            }
            const QRect a(arrows->mapTo(page, QPoint(0, 0)), arrows->size());
            const QRect e(edit->mapTo(page, QPoint(0, 0)), edit->size());
            if (a.left() != e.right() + 1 || a.top() != e.top() || a.height() != e.height())
                Add(where, QStringLiteral("arrow control %1 at %2,%3 (%4x%5) is not against edit %6 at %7,%8 (%9x%10)")
                               .arg(arrows->objectName())
                               .arg(a.x())
                               .arg(a.y())
                               .arg(a.width())
                               .arg(a.height())
                               .arg(edit->objectName())
                               .arg(e.x())
                               .arg(e.y())
                               .arg(e.width())
                               .arg(e.height()));
        }
    }

    // A list that shows no item while it holds some: the word the meter gave it is not shown. A
    // naming list holds the program's names, no word.
    void BlankLists(QWidget* page, const QString& where)
    {
        for (auto* combo : page->findChildren<QComboBox*>())
            if (combo->isVisibleTo(page) && combo->count() > 0 && combo->currentIndex() < 0 && !IsNamingList(combo))
                Add(where, QStringLiteral("list %1 is left blank").arg(combo->objectName()));
    }

    // A list column narrower than its rows while it could grow: a cell's text cut.
    void ListCells(QWidget* page, const QString& where)
    {
        for (auto* view : page->findChildren<QTreeView*>()) {
            if (!view->isVisible() || view->isHeaderHidden())
                continue;
            QHeaderView* header = view->header();
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c) || header->sectionResizeMode(c) != QHeaderView::Interactive)
                    continue;
                const int rows = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c);
                if (header->sectionSize(c) < rows)
                    Add(where, QStringLiteral("column \"%1\" of %2: %3 px shown, its rows need %4")
                                   .arg(view->model()->headerData(c, Qt::Horizontal).toString(), view->objectName())
                                   .arg(header->sectionSize(c))
                                   .arg(rows));
            }
        }
    }

    // The notice of unsent changes: a change typed into the page shows it, and it lies inside every
    // scroll area it is in, at the top, the middle and the end of their scrolling.
    void UnsentNotice(QWidget* page, const QString& where)
    {
        // Which edits say so is the settings-page edits walk's; here the notice's place is checked.
        for (QLineEdit* edit : TypableEdits(page))
            if (SettingsRecord::Noted(edit)) {
                edit->setText(edit->text() + QStringLiteral("1"));
                break;
            }
        Settle();
        QLabel* notice = nullptr;
        for (auto* label : page->findChildren<QLabel*>(QStringLiteral("LabelUnsentChanges")))
            if (label->isVisible())
                notice = label;
        if (!notice)
            return;
        QList<QAbstractScrollArea*> areas;
        for (QWidget* w = notice->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
                areas << area;
        for (int step = 0; step <= 2; ++step) {
            for (QAbstractScrollArea* area : areas)
                for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                    bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * step / 2);
            Settle();
            const QRect shown(notice->mapTo(page->window(), QPoint(0, 0)), notice->size());
            for (QAbstractScrollArea* area : areas) {
                const QRect view(area->viewport()->mapTo(page->window(), QPoint(0, 0)), area->viewport()->size());
                if (!view.contains(shown)) {
                    Add(where, QStringLiteral("the notice of unsent changes lies at %1,%2 (%3x%4), outside the %5 "
                                              "(%6) in view at %7,%8 (%9x%10), scrolled to %11 of its way")
                                   .arg(shown.x())
                                   .arg(shown.y())
                                   .arg(shown.width())
                                   .arg(shown.height())
                                   .arg(QLatin1String(area->metaObject()->className()), area->objectName())
                                   .arg(view.x())
                                   .arg(view.y())
                                   .arg(view.width())
                                   .arg(view.height())
                                   .arg(QStringLiteral("%1/2").arg(step)));
                    break;
                }
            }
            if (notice->wordWrap() && notice->heightForWidth(notice->width()) > notice->height())
                Add(where, QStringLiteral("the notice of unsent changes wraps to %1 px in %2")
                               .arg(notice->heightForWidth(notice->width()))
                               .arg(notice->height()));
        }
        for (QAbstractScrollArea* area : areas)
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                bar->setValue(bar->minimum());
        Settle();
    }

    // A time-of-use entry edit (a season's or holiday's "12-31 08", a schedule's "23:59 08") shows
    // the widest entry it takes whole, not only as far as it scrolls. Returns the holiday edits
    // checked.
    int TimeOfUseEntries(const QWidget* page, const QString& where)
    {
        static const QRegularExpression entryName(
            QStringLiteral("^Edit(TimeZone|OfficialHoliday|DayTime\\d+_|Year\\d+Hiliday)\\d+$"));
        int checked = 0;
        for (const QLineEdit* edit : page->findChildren<QLineEdit*>(entryName)) {
            if (!edit->isVisibleTo(page))
                continue;
            const QFontMetrics fm = edit->fontMetrics();
            QChar widest = QLatin1Char('0');
            for (char digit = '1'; digit <= '9'; ++digit)
                if (fm.horizontalAdvance(QLatin1Char(digit)) > fm.horizontalAdvance(widest))
                    widest = QLatin1Char(digit);
            const bool time = edit->objectName().startsWith(QLatin1String("EditDayTime"));
            const QString entry = QString(2, widest) + QLatin1Char(time ? ':' : '-') + QString(2, widest)
                                  + QLatin1Char(' ') + QString(2, widest);
            const QSize needed(fm.horizontalAdvance(entry), fm.height());
            const QRect room = TextRoom(edit);
            if (room.width() < needed.width() || room.height() < needed.height())
                Add(where, Describe(edit, entry) + QStringLiteral(": ") + Sizes(room.size(), needed));
            checked += edit->objectName().startsWith(QLatin1String("EditOfficialHoliday"));
            m_tenYearEntries += edit->objectName().startsWith(QLatin1String("EditYear"));
        }
        return checked;
    }

private:
    // Where an edit draws its text: inside its frame, the 2 px Qt keeps on each side and its margins.
    static QRect TextRoom(const QLineEdit* edit)
    {
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        return edit->contentsRect().adjusted(frame + 2, frame, -frame - 2, -frame).marginsRemoved(edit->textMargins());
    }

    void Widget(QWidget* w, const QString& where)
    {
        const QFontMetrics fm = w->fontMetrics();
        QString text;
        QSize needed;
        QRect room = w->contentsRect();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                return;
            text = Plain(label->text());
            if (label->wordWrap()) {
                const int height = label->heightForWidth(label->width());
                if (height > label->height())
                    Add(where, Describe(w, text) + QStringLiteral(" wraps to %1 px in %2").arg(height).arg(label->height()));
                return;
            }
            const int m = label->margin();
            room = label->contentsRect().adjusted(m, m, -m, -m);
            if (label->indent() > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
                room.setWidth(room.width() - label->indent());
            needed = TextSize(fm, text);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            if (box->title().isEmpty())
                return;
            text = Plain(box->title());
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            if (box->isCheckable())
                option.subControls |= QStyle::SC_GroupBoxCheckBox;
            // The style sizes the title's place for the title; the box must not cut it.
            const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            room = label.intersected(box->rect());
            needed = label.size();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                return;
            text = Plain(button->text());
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            QStyle::SubElement contents = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(button))
                contents = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(button))
                contents = QStyle::SE_RadioButtonContents;
            else if (!qobject_cast<QPushButton*>(button))
                return;  // tool buttons: icons and arrows of the window's bars
            room = button->style()->subElementRect(contents, &option, button);
            needed = TextSize(fm, text);
            if (ShowsAsReadChoice(button))
                needed.setWidth(0);
            if (contents == QStyle::SE_PushButtonContents)
                needed.setHeight(fm.height() - 2);  // a button's frame may touch its text's leading
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            text = edit->displayText();
            room = TextRoom(edit);
            // A plain edit may be narrower than what the replies put in it (a day of 17254): it
            // elides it, its height is checked; a date, a time or a spin box is checked whole.
            const bool typed = !qobject_cast<QAbstractSpinBox*>(edit->parentWidget());
            needed = QSize(typed ? 0 : fm.horizontalAdvance(Shown(text)), fm.height());
            if (typed && !qobject_cast<QComboBox*>(edit->parentWidget()))
                Elided(edit, where);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable())
                return;  // its line edit is checked
            text = combo->currentText();
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            // A value no item names shows as its own item, as long as the steady replies' number
            // makes it (as a plain edit's text): its height is checked.
            needed = QSize(ShowsAsReadChoice(combo) ? 0 : fm.horizontalAdvance(Shown(text)), fm.height());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            Header(header, where);
            return;
        } else {
            return;
        }
        if (room.width() < needed.width() || room.height() < needed.height())
            Add(where, Describe(w, text) + QStringLiteral(": ") + Sizes(room.size(), needed));
        Clipped(w, where, text);
    }

    // An edit narrower than its value, as it draws itself: the value's start and "…", the whole
    // value in its tool tip. One being typed into shows its text as it scrolls.
    void Elided(QLineEdit* edit, const QString& where)
    {
        const QString value = edit->displayText();
        const QFontMetrics fm = edit->fontMetrics();
        const int room = TextRoom(edit).width();
        if (value.isEmpty() || edit->hasFocus() || fm.horizontalAdvance(value) <= room)
            return;
        edit->setProperty(ElidedTextProperty, QVariant());
        edit->grab();
        const QString shown = edit->property(ElidedTextProperty).toString();
        if (!shown.endsWith(QChar(0x2026)) || fm.horizontalAdvance(shown) > room || !value.startsWith(shown.chopped(1)))
            Add(where, Describe(edit, value) + QStringLiteral(": %1 px of the value in %2 px, shown as \"%3\"")
                           .arg(fm.horizontalAdvance(value))
                           .arg(room)
                           .arg(shown));
        else if (!EditToolTipText(edit).contains(edit->echoMode() == QLineEdit::Normal ? edit->text() : value))
            Add(where, Describe(edit, value) + QStringLiteral(": elided, its tool tip \"%1\" lacks the value")
                           .arg(EditToolTipText(edit)));
    }

    // A section caption is shown whole; the cells below it may elide.
    void Header(QHeaderView* header, const QString& where)
    {
        const QAbstractItemModel* model = header->model();
        if (!model)
            return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                continue;
            const QString text = model->headerData(i, header->orientation()).toString();
            if (text.isEmpty())
                continue;
            const QFontMetrics fm(header->font());
            const int needed = fm.horizontalAdvance(text) + 2 * margin;
            if (header->orientation() == Qt::Horizontal && header->sectionSize(i) < needed)
                Add(where, QStringLiteral("header section \"%1\" of %2: %3 px shown, %4 needed")
                               .arg(text, header->parentWidget()->objectName())
                               .arg(header->sectionSize(i))
                               .arg(needed));
        }
    }

    // A control reaching beyond the box that holds it is cut there, unless the box scrolls.
    void Clipped(QWidget* w, const QString& where, const QString& text)
    {
        for (QWidget* parent = w->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget()); area && area->viewport() == parent)
                return;
            const QRect inParent(w->mapTo(parent, QPoint(0, 0)), w->size());
            if (!parent->rect().contains(inParent)) {
                const QRect shown = inParent.intersected(parent->rect());
                Add(where, Describe(w, text) + QStringLiteral(": cut by %1 (%2) to %3x%4 of %5x%6")
                               .arg(QLatin1String(parent->metaObject()->className()), parent->objectName())
                               .arg(shown.width())
                               .arg(shown.height())
                               .arg(w->width())
                               .arg(w->height()));
                return;
            }
            if (parent->isWindow())
                return;
        }
    }

public:
    // The ten-year holiday table entries checked.
    int m_tenYearEntries = 0;

private:
    QStringList m_faults;
    std::set<QString> m_seen;
};

// A dialog as shown on the screen: at the size its layout asks, no larger than the screen unless
// its layout refuses to shrink.
void CheckDialog(GeometryCheck& check, QDialog& dialog, const QString& where)
{
    dialog.ensurePolished();
    const QSize wanted = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    dialog.resize(wanted.boundedTo(DialogArea));
    dialog.show();
    Settle();
    if (dialog.width() > DialogArea.width() || dialog.height() > DialogArea.height())
        check.Add(where, QStringLiteral("dialog of %1x%2 on a screen of %3x%4 without scrolling")
                             .arg(dialog.width())
                             .arg(dialog.height())
                             .arg(DialogArea.width())
                             .arg(DialogArea.height()));
    check.Window(&dialog, where);
    // A list whose columns run past its right edge while the screen has room for them all.
    for (auto* list : dialog.findChildren<QAbstractItemView*>()) {
        const int hidden = list->horizontalScrollBar()->maximum();
        if (list->isVisible() && hidden > 0 && dialog.width() + hidden <= DialogArea.width())
            check.Add(where, QStringLiteral("%1 (%2) hides %3 px of its columns in a dialog of %4 px")
                                 .arg(QLatin1String(list->metaObject()->className()), list->objectName())
                                 .arg(hidden)
                                 .arg(dialog.width()));
    }
    dialog.hide();
}

// With NORVEXA_PAGE_SHOTS set to a folder, the window of every page whose place matches
// NORVEXA_PAGE_SHOT_MATCH (a regular expression) is saved there as a picture, to be looked at.
void SavePageShot(QWidget* window, const QString& where)
{
    static const QString folder = qEnvironmentVariable("NORVEXA_PAGE_SHOTS");
    static const QRegularExpression match(qEnvironmentVariable("NORVEXA_PAGE_SHOT_MATCH"));
    if (folder.isEmpty() || !match.match(where).hasMatch())
        return;
    QString name = where;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"));
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The buttons on a page that open the page's own dialogs.
const char* const DialogButtons[] = {"ButtonHolidaySetting", "ButtonChangePassword", "ButtonAdvanced"};

// Opens each of the page's own dialogs in turn and hands it to check, then closes it.
void CheckPageDialogs(QWidget* page, const std::function<void(QDialog&)>& check)
{
    for (const char* name : DialogButtons) {
        auto* button = page->findChild<QPushButton*>(QLatin1String(name));
        if (!button || !button->isVisible())
            continue;
        button->setEnabled(true);  // enabled by what the meter answered; the dialog is the same
        PageDialogRunner = [&](QDialog& dialog) {
            check(dialog);
            return int(QDialog::Rejected);
        };
        button->click();
        PageDialogRunner = nullptr;
    }
}

// The pages walked and the titles of the page dialogs checked.
int WalkDeviceWindows(GeometryCheck& check, const QByteArray& series, int points, QSet<QString>& dialogs,
                      int& holidayEdits)
{
    int pages = 0;
    SetPageTextSize(points);
    for (const TypeRow& row : Rows) {
        if (row.series != series || !DeviceTypeAvailable(row.type))
            continue;
        for (const char* firmware : row.firmwares) {
            if (!firmware)
                continue;
            // A tree a window of its own: a reply that makes the window follow another model
            // cannot cut the other tree short.
            for (bool settings : {false, true}) {
                SmokeWalk walk(row, Fill::Value, firmware);
                if (!walk.Ready())
                    continue;
                walk.Device()->resize(DeviceWindowArea);
                walk.Device()->show();
                walk.FirstPages(MaxQueriesPerNode);
                const QString prefix = QStringLiteral("%1 pt, %2 %3 %4, ")
                                           .arg(points)
                                           .arg(row.series, QLatin1String(row.code), QLatin1String(firmware));
                QStringList unseen;
                if (QTreeWidget* tree = settings ? walk.Frame()->TreeViewSettings : walk.Frame()->TreeViewData)
                    for (QTreeWidgetItemIterator it(tree); *it; ++it)
                        unseen << (settings ? QStringLiteral("Settings > ") : QStringLiteral("Readings > "))
                                      + TFormDeviceUI::NodePath(*it);
                SmokeWalk* walkOne = nullptr;
                const auto shown = [&](const QString& where) {
                    unseen.removeAll(where);
                    SmokeWalk& current = walkOne ? *walkOne : walk;
                    QWidget* page = current.Frame()->CurrentPage;
                    if (!page)
                        return;
                    ++pages;
                    Settle();
                    // A page in view counts as in view: what covers it is other windows, never
                    // what the page itself holds.
                    if (const auto* devicePage = qobject_cast<const TDevicePage*>(page)) {
                        const int coverCheck = std::exchange(TDevicePage::CoverCheckMs, 0);
                        if (devicePage->OutOfView())
                            check.Add(prefix + where, QStringLiteral("the page in view counts as out of view"));
                        TDevicePage::CoverCheckMs = coverCheck;
                    }
                    check.Window(current.Frame(), prefix + where);
                    check.Explorer(current.Frame(), prefix + where);
                    check.EmptyGroups(page, prefix + where);
                    check.SeparateArrows(page, prefix + where);
                    check.ListCells(page, prefix + where);
                    holidayEdits += check.TimeOfUseEntries(page, prefix + where);
                    if (auto* pageScroll = current.Frame()->findChild<QScrollArea*>(QStringLiteral("PageScroll"))) {
                        check.Room(pageScroll, page, prefix + where);
                        check.SidewaysRoom(pageScroll, page, prefix + where);
                    }
                    CheckPageDialogs(page, [&](QDialog& dialog) {
                        dialogs.insert(dialog.windowTitle());
                        CheckDialog(check, dialog, prefix + where + QStringLiteral(" > ") + dialog.windowTitle());
                    });
                    check.ScrollBarsInView(page, prefix + where);
                    check.ArrowsAgainstEdits(page, prefix + where);
                    SavePageShot(current.Device(), prefix + where);
                    // The window maximized on the wider screen: the same page there.
                    current.Device()->resize(WideDeviceWindowArea);
                    Settle();
                    const QString wide = prefix + QStringLiteral("at 1366x768, ") + where;
                    check.Window(current.Frame(), wide);
                    check.ScrollBarsInView(page, wide);
                    check.ArrowsAgainstEdits(page, wide);
                    // At the Normal size a settings page fits the wider screen across, whatever its
                    // lists show: neither the window's page area nor a box of the page scrolls sideways.
                    if (settings && points == 8) {
                        QList<QScrollArea*> areas = page->findChildren<QScrollArea*>();
                        areas << current.Frame()->findChild<QScrollArea*>(QStringLiteral("PageScroll"));
                        for (QScrollArea* area : areas)
                            if (area && area->isVisible() && area->horizontalScrollBar()->isVisible()
                                && area->horizontalScrollBar()->maximum() > 0)
                                check.Add(wide, QStringLiteral("%1 scrolls %2 px sideways")
                                                    .arg(area->objectName().isEmpty() ? QStringLiteral("the page's box")
                                                                                      : area->objectName())
                                                    .arg(area->horizontalScrollBar()->maximum()));
                    }
                    SavePageShot(current.Device(), wide);
                    current.Device()->resize(DeviceWindowArea);
                    Settle();
                    // Last: the page then holds a change of the walk's.
                    if (settings)
                        check.UnsentNotice(page, prefix + where);
                };
                walk.WalkTree(settings, shown);
                // The window maximized on a wider screen: the explorer takes the room it now has.
                if (walk.Device() && walk.Frame()) {
                    walk.Device()->resize(WideDeviceWindowArea);
                    Settle();
                    check.Explorer(walk.Frame(), prefix + QStringLiteral("at 1366x768"));
                }
                if (walk.Device())
                    walk.Device()->hide();
                // A node a reply pruned or moved on the way is visited in a window of its own.
                for (const QString& where : QStringList(unseen)) {
                    SmokeWalk alone(row, Fill::Value, firmware);
                    if (!alone.Ready())
                        continue;
                    alone.Device()->resize(DeviceWindowArea);
                    alone.Device()->show();
                    alone.FirstPages(MaxQueriesPerNode);
                    walkOne = &alone;
                    alone.WalkTree(settings, shown, where.section(QStringLiteral(" > "), 1));
                    walkOne = nullptr;
                    if (alone.Device())
                        alone.Device()->hide();
                }
                for (const QString& where : std::as_const(unseen))
                    check.Add(prefix + where, QStringLiteral("not reached by the walk"));
            }
        }
    }
    SetPageTextSize(8);
    return pages;
}

void CheckShellDialogs(GeometryCheck& check)
{
    ProgramSettings settings;
    auto run = [&](QDialog& dialog) { CheckDialog(check, dialog, QStringLiteral("dialog ") + dialog.windowTitle()); };
    {
        TFormPortManager manager;
        run(manager);
        TFormCommPara commPara(&manager, false);
        run(commPara);
        TFormTestConnnetion test(&manager);
        run(test);
    }
    {
        TFormSearchDevice search;
        run(search);
    }
    {
        TFormDeviceManager devices;
        run(devices);
    }
    {
        TFormOptions options(settings, false, false);
        run(options);
    }
    {
        TFormAbout about;
        run(about);
    }
    {
        TFormCalcConst calc;
        run(calc);
    }
    {
        TFormPassword password(QStringLiteral("Password"), QStringLiteral("Please input the password:"));
        run(password);
    }
    {
        InputBox box(QStringLiteral("Device Address"), QStringLiteral("Please input the new device address:"),
                     QStringLiteral("1"), nullptr);
        run(box);
    }
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TFormAdvancedOptionsSettings> advanced(
            TFormAdvancedOptionsSettings::CreateWithKind(nullptr, settings, kind));
        run(*advanced);
    }
    {
        MonitorParaRow row;
        row.DeviceTypeName = QStringLiteral("Dornix VI");
        row.ConnectionName = QStringLiteral("COM1");
        row.HasConnection = true;
        row.DeviceAddress = 1;
        row.Description = QStringLiteral("Feeder 1");
        TFormMonitorPara logging({row});
        run(logging);
    }
}

// The main window's notice row at 1024x720: a damaged device-settings file's notice, and one
// naming a connection, whole in the lines of the row, the panels below it.
void CheckNoticeRow(GeometryCheck& check, int points)
{
    QTemporaryDir folder;
    const QString savedFolder = ProgramFolder;
    ProgramFolder = folder.path() + QLatin1Char('/');
    {
        TFormTivora window;
        window.setWindowState(Qt::WindowNoState);
        window.resize(1024, 720);
        window.show();
        window.TimerShowDialog->stop();
        window.Action(points > 8 ? QStringLiteral("SetTextExtraLarge3") : QStringLiteral("SetTextNormal"))->trigger();
        const QString texts[] = {
            QStringLiteral("These device windows keep their settings from the settings file; their device settings "
                           "files are left as they are until the settings are saved or imported: the device "
                           "settings file 'Dornix VIT Feeder 12 (COM7,1).pmt' could not be read: the file cannot "
                           "be read"),
            QStringLiteral("Connection 'Line 1': the serial port is gone; it is opened again as soon as it is back."),
        };
        for (const QString& text : texts) {
            window.ShowNotice(QStringLiteral("walk"), text);
            Settle();
            const QString where = QStringLiteral("%1 pt, notice row \"%2\"").arg(points).arg(text.left(30));
            QLabel* row = window.LabelNotice;
            QString shown = row->text();
            if (shown.remove(QRegularExpression(QStringLiteral("\\s"))) != QString(text).remove(QRegularExpression(QStringLiteral("\\s"))))
                check.Add(where, QStringLiteral("shows \"%1\"").arg(row->text()));
            check.Window(window.statusBar(), where);
            for (QLabel* panel : window.StatusPanels)
                if (row->geometry().intersects(panel->geometry()))
                    check.Add(where, QStringLiteral("covers the status panel %1").arg(panel->objectName()));
            window.ClearNotice(QStringLiteral("walk"));
        }
        window.Action(QStringLiteral("SetTextNormal"))->trigger();
    }
    ProgramFolder = savedFolder;
}

// The seed of the walk's words: NORVEXA_SEED where it is set, so that CI can run several.
uint32_t WalkSeed()
{
    bool ok = false;
    const uint32_t seed = qEnvironmentVariable("NORVEXA_SEED").toUInt(&ok);
    return ok ? seed : 1;
}

// The walks take a series each, so that CTest runs them beside each other and beside the other
// tests; the walk of the texts a series and text size each; the shell's own dialogs and rows are a
// test of their own.
class PageGeometryWalk : public ::testing::TestWithParam<const char*> {};
class PageGeometryTextSize : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

// The series whose pages hold time-of-use entries and a holiday definition dialog, and those with
// a ten-year holiday page.
bool HasTimeOfUse(const QByteArray& series)
{
    return series == "DornixVI" || series == "DornixN" || series == "Selvar680";
}
bool HasTenYearHolidays(const QByteArray& series) { return series == "DornixVI" || series == "Selvar680"; }

TEST_P(PageGeometryWalk, NoSettingsListIsLeftBlankWhateverWordTheMeterHolds)
{
    InstallFatalSignalReport();
    PinnedLocale locale;
    DeclinePrompt prompt;
    const QByteArray series(GetParam());
    const uint32_t seed = WalkSeed();
    GeometryCheck check;
    SetPageTextSize(8);
    int pages = 0;
    for (Fill fill : {Fill::Seeded, Fill::Zeros}) {
        for (const TypeRow& row : Rows) {
            if (row.series != series || !DeviceTypeAvailable(row.type))
                continue;
            for (const char* firmware : row.firmwares) {
                if (!firmware)
                    continue;
                SmokeWalk walk(row, fill, firmware, seed);
                if (!walk.Ready())
                    continue;
                walk.Device()->resize(DeviceWindowArea);
                walk.Device()->show();
                walk.FirstPages(MaxQueriesPerNode);
                const QString prefix = QStringLiteral("%1, %2 %3 %4, ")
                                           .arg(QLatin1String(FillName(fill)), QLatin1String(row.series),
                                                QLatin1String(row.code), QLatin1String(firmware));
                walk.WalkTree(true, [&](const QString& where) {
                    QWidget* page = walk.Frame()->CurrentPage;
                    if (!page)
                        return;
                    ++pages;
                    check.BlankLists(page, prefix + where);
                    // The page's own dialogs show the meter's words too.
                    CheckPageDialogs(page, [&](QDialog& dialog) {
                        dialog.show();
                        Settle();
                        check.BlankLists(&dialog, prefix + where + QStringLiteral(" > ") + dialog.windowTitle());
                        dialog.hide();
                    });
                });
                if (walk.Device())
                    walk.Device()->hide();
            }
        }
    }
    EXPECT_GT(pages, 0);
    const QStringList& faults = check.Faults();
    EXPECT_TRUE(faults.isEmpty()) << "seed " << seed << ", " << faults.size() << " faults:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

// At the largest (24 pt) and the smallest (8 pt) text size, a test each.
TEST_P(PageGeometryTextSize, EveryPageAndDialogShowsItsTextsWholeAtTheSmallestAndLargestTextSize)
{
    InstallFatalSignalReport();
    PinnedLocale locale;
    DeclinePrompt prompt;
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QLatin1String(TestFontFamily));
    const QByteArray series(std::get<0>(GetParam()));
    const int points = std::get<1>(GetParam());
    QElapsedTimer clock;
    clock.start();
    GeometryCheck check;
    int pages = 0;
    QSet<QString> dialogs;
    int holidayEdits = 0;
    pages += WalkDeviceWindows(check, series, points, dialogs, holidayEdits);
    if (HasTimeOfUse(series)) {
        EXPECT_GT(holidayEdits, 0) << points << " pt";
    }
    EXPECT_GT(pages, 0);
    if (HasTenYearHolidays(series)) {
        EXPECT_GT(check.m_tenYearEntries, 0);
    }
    if (HasTimeOfUse(series)) {
        EXPECT_TRUE(dialogs.contains(QStringLiteral("TOU Holiday Code Defination")))
            << QStringList(dialogs.values()).join(u',').toStdString();
    }
    const QStringList& faults = check.Faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
    std::printf("%d pages walked in %lld ms\n", pages, static_cast<long long>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(Series, PageGeometryWalk,
                         ::testing::Values("Dornix", "DornixVI", "DornixN", "DornixZ", "Falko350", "Selvar680"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Series, PageGeometryTextSize,
                         ::testing::Combine(::testing::Values("Dornix", "DornixVI", "DornixN", "DornixZ", "Falko350", "Selvar680"),
                                            ::testing::Values(24, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, int>>& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param)) + "pt";
                         });

TEST(PageGeometryTest, TheShellsDialogsAndNoticeRowShowTheirTextsWholeAtTheSmallestAndLargestTextSize)
{
    InstallFatalSignalReport();
    PinnedLocale locale;
    DeclinePrompt prompt;
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QLatin1String(TestFontFamily));
    GeometryCheck check;
    for (int points : {24, 8})
        CheckNoticeRow(check, points);
    CheckShellDialogs(check);
    const QStringList& faults = check.Faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

// At 1024x720 and the largest text size the Ten Years Holiday page shows its Start Year, End Year
// and each slot's Settings Year whole, "2099" the widest they hold, on every model with the page.
TEST(PageGeometryTest, TenYearsHolidayShowsItsYearsWholeAtTheLargestTextSize)
{
    InstallFatalSignalReport();
    PinnedLocale locale;
    DeclinePrompt prompt;
    SetPageTextSize(24);
    QStringList faults, checked;
    for (const TypeRow& row : Rows) {
        if (!DeviceTypeAvailable(row.type))
            continue;
        for (const char* firmware : row.firmwares) {
            if (!firmware)
                continue;
            SmokeWalk walk(row, Fill::Value, firmware);
            if (!walk.Ready())
                continue;
            walk.Device()->resize(DeviceWindowArea);
            walk.Device()->show();
            walk.FirstPages(MaxQueriesPerNode);
            const QString model = QStringLiteral("%1 %2 %3").arg(QLatin1String(row.series), QLatin1String(row.code),
                                                                 QLatin1String(firmware));
            walk.WalkTree(true, [&](const QString&) {
                QWidget* page = walk.Frame()->CurrentPage;
                QStringList names = {QStringLiteral("EditHolidayStartYear"), QStringLiteral("EditHolidayEndYear")};
                for (int k = 1; k <= 10; ++k)
                    names << QStringLiteral("EditYearSettings%1").arg(k);
                for (const QString& name : names) {
                    auto* edit = page ? page->findChild<QLineEdit*>(name) : nullptr;
                    if (!edit || !edit->isVisibleTo(page)) {
                        faults << model + QStringLiteral(": no %1 shown").arg(name);
                        continue;
                    }
                    edit->setText(QStringLiteral("2099"));
                    Settle();
                    if (EditElides(edit))
                        faults << model + QStringLiteral(": %1 %2 px wide shows \"%3\"")
                                              .arg(name)
                                              .arg(edit->width())
                                              .arg(ElidedEditText(edit));
                }
                checked << QLatin1String(row.series);
            }, QStringLiteral("Power Meter > Ten Years Holiday"));
            if (walk.Device())
                walk.Device()->hide();
        }
    }
    SetPageTextSize(8);
    EXPECT_TRUE(checked.contains(QStringLiteral("DornixVI")) && checked.contains(QStringLiteral("Selvar680")))
        << checked.join(u',').toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
