#pragma once

#include "foundation/ErrorDelivery.h"

#include <QApplication>

// The program's application object: every event handler runs under DeliverShowingErrors.
class TTivoraApplication : public QApplication {
    Q_OBJECT
public:
    TTivoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
