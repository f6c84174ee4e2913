/*
 * Implements the program's prompts and URL opening with Qt dialogs and QDesktopServices. Callers
 * reach them through Prompt() and Desktop(), which return whatever the two file-wide pointers
 * name; SetPrompt and SetDesktop swap in another implementation. Each dialog blocks until it is
 * closed, and the functions that ask for text, a file or a folder return nullopt when the user
 * cancels.
 */
#include "app/UserPrompt.h"

#include "app/glbMain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// Looked up anew for each dialog, so that it opens over the window in use; null when none of the
// program's windows is active, which leaves the dialog without a parent.
QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

// Rounds to nearest for non-negative input by adding half the divisor first: 38 * 7 / 4 gives (266
// + 2) / 4 = 67, where plain integer division gives 66. The 64-bit product keeps a * b from
// overflowing.
int MulDiv(int a, int b, int c)
{
    return int((qint64(a) * b + c / 2) / c);
}

QMessageBox::Icon ToQt(UserPrompt::Icon icon)
{
    switch (icon) {
    case UserPrompt::Icon::Information: return QMessageBox::Information;
    case UserPrompt::Icon::Warning: return QMessageBox::Warning;
    case UserPrompt::Icon::Error: return QMessageBox::Critical;
    case UserPrompt::Icon::Question: return QMessageBox::Question;
    // None leaves the switch and shares the return below with values outside the enum.
    case UserPrompt::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(UserPrompt::Buttons buttons)
{
    switch (buttons) {
    case UserPrompt::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case UserPrompt::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case UserPrompt::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case UserPrompt::Buttons::Ok: break;
    }
    return QMessageBox::Ok;
}

// The input box keeps the proportions the program's users know: everything is measured in
// the average character size of its font.
std::optional<QString> RunInputBox(const QString& caption, const QString& label, const QString& initial,
                                   const QFont* font)
{
    QDialog dialog(DialogParent());
    dialog.setWindowTitle(caption);
    if (font)
        dialog.setFont(*font);
    // Measured only after the caller's font is set, since all sizes below derive from it.
    const QSize avg = MeasureAverageChar(QFontMetrics(dialog.font()));
    const int cx = avg.width();
    const int cy = avg.height();

    auto* prompt = new QLabel(label, &dialog);
    prompt->setWordWrap(true);
    // Horizontal measures count quarters of the average character width, vertical ones eighths of
    // its height. With cx = 7 this margin is 14 pixels and the full text width of 164 units is
    // 287.
    const int left = MulDiv(8, cx, 4);
    // A short label keeps its natural width; a longer one is capped at the edit's width and wraps,
    // and its height follows from that width.
    const int promptWidth = std::min(prompt->sizeHint().width(), MulDiv(164, cx, 4));
    prompt->setGeometry(left, MulDiv(8, cy, 8), promptWidth, prompt->heightForWidth(promptWidth));

    auto* edit = new QLineEdit(initial, &dialog);
    edit->setMaxLength(255);
    // QRect::bottom() is top + height - 1, so the + 1 gives the first free pixel row; 5 is the
    // gap.
    edit->setGeometry(left, prompt->geometry().bottom() + 1 + 5, MulDiv(164, cx, 4), edit->sizeHint().height());
    edit->selectAll();

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    const QSize buttonSize(MulDiv(50, cx, 4), MulDiv(14, cy, 8));
    auto* ok = new QPushButton(QObject::tr("OK"), &dialog);
    ok->setDefault(true);
    // OK covers units 38 to 88 and Cancel 92 to 142 of the 180 wide dialog, which leaves 38 units
    // free on both sides.
    ok->setGeometry(QRect(QPoint(MulDiv(38, cx, 4), buttonTop), buttonSize));
    auto* cancel = new QPushButton(QObject::tr("Cancel"), &dialog);
    cancel->setGeometry(QRect(QPoint(MulDiv(92, cx, 4), buttonTop), buttonSize));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    dialog.setFixedSize(MulDiv(180, cx, 4), cancel->geometry().bottom() + 1 + 13);
    if (const QScreen* screen = dialog.screen()) {
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    edit->setFocus();
    // Closing the box in another way than by OK counts as cancelling. An accepted empty text is
    // still a value, not nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

class QtPrompt final : public UserPrompt {
public:
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override
    {
        QMessageBox box(ToQt(icon), caption, text, ToQt(buttons), DialogParent());
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        // Takes Cancel and every other result, so a box that ends without Ok, Yes or No never
        // reads as consent.
        default: return Answer::Cancel;
        }
    }

    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 const QFont* font) override
    {
        return RunInputBox(caption, label, initial, font);
    }

    std::optional<QString> password(const QString& caption, const QString& label) override
    {
        // The flag alone tells a cancelled dialog from an empty password, as both give an empty
        // text.
        bool ok = false;
        const QString text = QInputDialog::getText(DialogParent(), caption, label, QLineEdit::Password, {}, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter, const QString& defaultSuffix) override
    {
        QFileDialog dialog(DialogParent(), caption, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return runFileDialog(dialog, selectedFilter, defaultSuffix);
    }

    std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    QString* selectedFilter, const QString& defaultSuffix) override
    {
        QFileDialog dialog(DialogParent(), caption, proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Unlike ExistingFile above, this accepts a name that does not exist yet.
        dialog.setFileMode(QFileDialog::AnyFile);
        return runFileDialog(dialog, selectedFilter, defaultSuffix);
    }

    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override
    {
        const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), caption, folder);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }

private:
    // Shared end of openFile and saveFile. selectedFilter may be null; otherwise a non-empty value
    // preselects that filter, and the user's choice is written back only when a file was accepted,
    // so cancelling leaves the caller's value alone.
    static std::optional<QString> runFileDialog(QFileDialog& dialog, QString* selectedFilter,
                                                const QString& defaultSuffix)
    {
        dialog.setDefaultSuffix(defaultSuffix);
        if (selectedFilter && !selectedFilter->isEmpty())
            dialog.selectNameFilter(*selectedFilter);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        if (selectedFilter)
            *selectedFilter = dialog.selectedNameFilter();
        return dialog.selectedFiles().constFirst();
    }
};

class QtDesktop final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

QtPrompt qtPrompt;
QtDesktop qtDesktop;
UserPrompt* currentPrompt = &qtPrompt;
DesktopServices* currentDesktop = &qtDesktop;

} // namespace

UserPrompt& Prompt()
{
    return *currentPrompt;
}

// The pointer is kept without taking ownership, so the object must outlive its use here; null
// brings back the Qt dialogs.
void SetPrompt(UserPrompt* prompt)
{
    currentPrompt = prompt ? prompt : &qtPrompt;
}

DesktopServices& Desktop()
{
    return *currentDesktop;
}

// Same rules as SetPrompt: not owned, and null restores the default.
void SetDesktop(DesktopServices* desktop)
{
    currentDesktop = desktop ? desktop : &qtDesktop;
}
