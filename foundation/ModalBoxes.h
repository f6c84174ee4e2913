#pragma once

#include <functional>

class QObject;

// Knows whether a modal box is open: a message box, question, input box, password entry or file
// chooser (every one goes through Prompt()) or a dialog a page runs (RunPageDialog). While one
// is open, the handler that opened it is still on the stack below the box's event loop, and
// replies handled meanwhile may rebuild a device window's frame or switch its page. A frame or
// page is then not freed at once: it is taken out of view and freed once every box has closed
// and control is back in the main loop, so that the handler can go on after its box.
namespace ModalBoxes {

bool Open();

// Counts one open box for its lifetime.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Frees object at once when no box is open, otherwise once every box has closed. An object
// freed meanwhile by its parent is simply forgotten.
void DeleteWhenClosed(QObject* object);

} // namespace ModalBoxes
