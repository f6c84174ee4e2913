#pragma once

#include "series/selvar680/frmSv680_Page.h"

#include <QList>
#include <QString>

#include <cstdint>

class QPushButton;
class QTreeWidget;

// The "Real-Time Metering" page of both models: the incoming circuit and the chosen user. Model
// 0 (TFrameSv680_Base) shows active powers only, model 1 (TFrameSv687_Base) every quantity.
class TFrameSv680_RealTime : public TFrameSv680_UserPage {
    Q_OBJECT
public:
    explicit TFrameSv680_RealTime(TFormSelvar680* owner);
    QString PageClass() const override;
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void EnableUserLabels() override;

private:
    bool m_full;  // model 1: every quantity
};

// The "DI and RO" page: relay states with their switches, input states or counters with their
// converted values, and the named pulse inputs.
class TFrameSv680_DIRO : public TFrameSv680_Page {
    Q_OBJECT
public:
    explicit TFrameSv680_DIRO(TFormSelvar680* owner);
    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;
    void ShowRelayStates(const QList<bool>& states);
    void ShowInputStates(const QList<bool>& states);
    // "Control" of relay 1..4.
    void SwitchRelay(int relay);

    QTreeWidget* ListViewPulseInput = nullptr;

private:
    void ShowCounters(const QList<uint16_t>& words);
    void ShowConfiguration(const QList<uint16_t>& words);
};
