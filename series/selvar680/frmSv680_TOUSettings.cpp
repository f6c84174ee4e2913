#include "series/selvar680/frmSv680_TOUSettings.h"

#include "foundation/UserPrompt.h"
#include "series/selvar680/frmSelvar680.h"

#include <QMetaObject>

TFrameSv680_TOUSettings::TFrameSv680_TOUSettings(TFormSelvar680* owner)
    : TOUEditorPage(owner)
{
}

void TFrameSv680_TOUSettings::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    if (start != 0x1090 || words.size() < 2)
        return;
    const QString text = SubmeterTOUFaultMessage(words[0], words[1]);
    if (text.isEmpty())
        return;
    // Shown once the reply has been handled, so the query loop is not entered again.
    QMetaObject::invokeMethod(
        Frame(), [text] { Prompt().message(QStringLiteral("Prompt"), text, UserPrompt::Icon::Information, UserPrompt::Buttons::Ok); },
        Qt::QueuedConnection);
}
