#pragma once

#include "foundation/WidgetsFwd.h"
#include "series/selvar680/frmSv680_Page.h"

#include <QList>

#include <cstdint>

// The "DI and RO" page: relay states with their switches, input states or counters with their
// converted values, and the named pulse inputs.
class TFrameSv680_DIRO : public TFrameSv680_Page {
    Q_OBJECT
public:
    explicit TFrameSv680_DIRO(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    // The relay states (coils) and the input states.
    void ShowCoils(const QList<bool>& states) override;
    void ShowInputs(const QList<bool>& states) override;
    // "Control" of relay 1..4.
    void SwitchRelay(int relay);

    QTreeWidget* ListViewPulseInput = nullptr;

protected:
    // The counters only show values: kept while out of view (the relay and input states are kept
    // as every page's, TDevicePage::ReceiveStates).
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& words) override;

private:
    void ShowCounters(const QList<uint16_t>& words);
    void ShowConfiguration(const QList<uint16_t>& words);
};
