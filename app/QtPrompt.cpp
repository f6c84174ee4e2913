/*
 * Answers the program's prompts with modal Qt dialogs. Each call blocks in exec() until the user
 * closes the dialog, then turns the result into an Answer or an optional, where nullopt means
 * cancelled. The dialogs live on the stack of the call, so no state is kept between prompts.
 */
#include "app/QtPrompt.h"

#include "app/InputBox.h"
#include "app/frmPassword.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

QMessageBox::Icon ToQt(UserPrompt::Icon icon)
{
    switch (icon) {
    case UserPrompt::Icon::Information: return QMessageBox::Information;
    case UserPrompt::Icon::Warning: return QMessageBox::Warning;
    case UserPrompt::Icon::Error: return QMessageBox::Critical;
    case UserPrompt::Icon::Question: return QMessageBox::Question;
    case UserPrompt::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// YesNoDefaultNo has the same buttons as YesNo; message() sets its default button afterwards.
QMessageBox::StandardButtons ToQt(UserPrompt::Buttons buttons)
{
    switch (buttons) {
    case UserPrompt::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case UserPrompt::Buttons::YesNo:
    case UserPrompt::Buttons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
    case UserPrompt::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case UserPrompt::Buttons::Ok: break;
    }
    return QMessageBox::Ok;
}

class QtPrompt final : public UserPrompt {
public:
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override
    {
        QMessageBox box(ToQt(icon), caption, text, ToQt(buttons), DialogParent());
        if (buttons == Buttons::YesNoDefaultNo)
            box.setDefaultButton(QMessageBox::No);
        // Escape follows Qt's choice of escape button: a box with only Ok answers Ok, Yes/No
        // answers No, and a box with a Cancel button answers Cancel.
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
        }
    }

    // An accepted text comes back as a value even when it is empty, so callers can tell it from a
    // cancelled box.
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 const QFont* font) override
    {
        InputBox box(caption, label, initial, font, DialogParent());
        if (box.exec() != QDialog::Accepted)
            return std::nullopt;
        return box.text();
    }

    std::optional<QString> password(const QString& caption, const QString& label) override
    {
        TFormPassword dialog(caption, label, DialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Entered();
    }

    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter, const QString& defaultSuffix) override
    {
        return runFileDialog(caption, folder, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                             selectedFilter, defaultSuffix);
    }

    std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    QString* selectedFilter, const QString& defaultSuffix) override
    {
        return runFileDialog(caption, proposed, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                             selectedFilter, defaultSuffix);
    }

    // Qt reports a cancelled folder dialog as an empty string, which becomes nullopt here.
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override
    {
        const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), caption, folder);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }

private:
    // Shared by openFile() and saveFile(), which differ in mode: ExistingFile demands a file that
    // is there, AnyFile also takes a new name. selectedFilter may be null; otherwise it is read
    // before the dialog and written after it, only on acceptance, so cancelling leaves the
    // caller's filter as it was.
    static std::optional<QString> runFileDialog(const QString& caption, const QString& start, const QString& filter,
                                                QFileDialog::AcceptMode acceptMode, QFileDialog::FileMode fileMode,
                                                QString* selectedFilter, const QString& defaultSuffix)
    {
        QFileDialog dialog(DialogParent(), caption, start, filter);
        dialog.setAcceptMode(acceptMode);
        dialog.setFileMode(fileMode);
        // Qt appends this to a name typed without a suffix: with "csv", "report" comes back as
        // "report.csv".
        dialog.setDefaultSuffix(defaultSuffix);
        // The text must equal one whole entry of filter, such as "Text (*.txt)"; an empty one
        // leaves Qt's own first choice.
        if (selectedFilter && !selectedFilter->isEmpty())
            dialog.selectNameFilter(*selectedFilter);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        if (selectedFilter)
            *selectedFilter = dialog.selectedNameFilter();
        // Both file modes allow a single selection, so the first entry is the whole choice.
        return dialog.selectedFiles().constFirst();
    }
};

class QtDesktop final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

UserPrompt& QtBoxes()
{
    // Built at the first call and kept until the program ends, so the address handed to
    // SetProgramPrompt stays valid.
    static QtPrompt prompt;
    return prompt;
}

DesktopServices& QtDesktopServices()
{
    static QtDesktop desktop;
    return desktop;
}
