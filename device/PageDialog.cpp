/*
 * Runs a dialog inside a ModalBoxes scope, then deletes it through a guard that is null if it
 * already died.
 */
#include "device/PageDialog.h"

#include "foundation/ModalBoxes.h"

#include <QDialog>
#include <QPointer>

int RunPageDialog(QDialog* dialog)
{
    const QPointer<QDialog> guard(dialog);
    int result = QDialog::Rejected;
    {
        ModalBoxes::Scope open;
        result = PageDialogRunner ? PageDialogRunner(*dialog) : dialog->exec();
    }
    delete guard.data();
    return result;
}
