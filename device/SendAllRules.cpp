/*
 * Puts the questions and notices of a send-all to the user through Prompt(): one question whose
 * answer is returned, and two warnings naming the groups left out. Nothing is stored or sent here;
 * the caller picks the groups and acts on the answer.
 */
#include "device/SendAllRules.h"

#include "foundation/UserPrompt.h"

#include <QCoreApplication>

bool ConfirmDataLogErase()
{
    // Anything but an explicit Yes counts as a refusal, and No is the default button.
    return Prompt().message(QStringLiteral("Confirm"),
                            QCoreApplication::translate("SendAllRules", "Notice: Data Log 1, 2 and 3 will be erased!"),
                            UserPrompt::Icon::Warning, UserPrompt::Buttons::YesNoDefaultNo)
        == UserPrompt::Answer::Yes;
}

void ReportGroupsLeftOut(const QStringList& groups)
{
    // An empty list shows no prompt, so callers can pass theirs unchecked; groups "A" and "B"
    // appear as "A, B".
    if (groups.isEmpty())
        return;
    Prompt().warning(QStringLiteral("These settings were not sent to the device: %1.\n"
                                    "They hold passwords that are not known: settings files do not keep passwords, "
                                    "and the pages were not read from the device or typed in since the program "
                                    "started. Read or type them on their pages and send them from there.")
                         .arg(groups.join(QStringLiteral(", "))));
}

void ReportGroupsOfUnknownFirmware(const QStringList& groups)
{
    if (groups.isEmpty())
        return;
    Prompt().warning(QStringLiteral("These settings were not sent to the device: %1.\n"
                                    "The device has not reported its firmware yet, and only some firmware versions "
                                    "have them. Send them again once the device is read, or from their pages.")
                         .arg(groups.join(QStringLiteral(", "))));
}
