/*
 * Installs a PlainTextLabels filter on the application and wraps Qt's own event delivery in
 * DeliverShowingErrors.
 */
#include "app/TivoraApplication.h"

#include "app/PlainTextLabels.h"

TTivoraApplication::TTivoraApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    installEventFilter(new PlainTextLabels(this));
}

bool TTivoraApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}
