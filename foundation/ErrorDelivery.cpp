#include "foundation/ErrorDelivery.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QtGlobal>

namespace {
// Failures that come while an error box is open go to the error output instead of a new box.
Q_LOGGING_CATEGORY(ErrorsWhileShowing, "norvexa.errors")
} // namespace

QString ExceptionMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ConversionError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool DeliverShowingErrors(const std::function<bool()>& deliver)
{
    // A handler that fails again while its error is on screen (a paint, a timer) would stack
    // boxes without end.
    static bool showing = false;
    try {
        return deliver();
    } catch (...) {
        const QString message = ExceptionMessage(std::current_exception());
        if (showing) {
            qCWarning(ErrorsWhileShowing, "%s", qUtf8Printable(message));
            return false;
        }
        showing = true;
        try {
            Prompt().error(message);
        } catch (...) {
            showing = false;
            throw;
        }
        showing = false;
        return false;
    }
}

void ShowExceptionLater(std::exception_ptr error)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [error] { DeliverShowingErrors([&]() -> bool { std::rethrow_exception(error); }); }, Qt::QueuedConnection);
}
