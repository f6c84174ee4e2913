#pragma once

#include <QString>

#include <exception>
#include <functional>

// The text an error box shows for an exception: a conversion error's message, another
// exception's description, "unknown error" for anything else.
QString ExceptionMessage(const std::exception_ptr& error);

// Delivers one event or call. An exception that leaves it ends that piece of work only: it is
// shown in an "Error" box and false is returned, so the program goes on (a text that holds no
// number stops the writer that met it, not the program). An exception raised while such a box
// is open is not shown again.
bool DeliverShowingErrors(const std::function<bool()>& deliver);

// Shows the error in an "Error" box from the event loop, once the caller has finished its own
// work (a query must still go out when a device failed to build its request).
void ShowExceptionLater(std::exception_ptr error);
