#pragma once

// The device information of the Dornix-N view: identity, module, run times, clock and, from
// firmware "3.01", the product texts, wiring check, seal and tariff in force. One design in three
// variants. Serves the page units TFrameQN_MeterInfo, TFrameQNT_MeterInfo and TFrameQN9_MeterInfo.

#include "foundation/WidgetsFwd.h"
#include "device/ClockChoice.h"
#include "series/dornix_n/frmQN_ViewPage.h"

class QNMeterInfoPage : public QNViewPage, public TClockChoice {
    Q_OBJECT
public:
    // TFrameQN_MeterInfo (models 0 and 1 below "3.01"), TFrameQNT_MeterInfo (other models below
    // "3.01"), TFrameQN9_MeterInfo (from "3.01").
    enum class Variant { QN, QNT, QN9 };

    void ShowBlock(uint16_t start, const QList<uint16_t>& words) override;

    void ButtonClearRunTimeClick();
    void ButtonResetLoadTimeClick();
    void ButtonClearLoadRunTimeClick() { ButtonResetLoadTimeClick(); }
    void ButtonClearTotalRunTimeClick();
    void ButtonCaliClockClick();

    QPlainTextEdit* MemoWiringCheck = nullptr;

protected:
    QNMeterInfoPage(TFormDornixTN* owner, Variant variant);

private:
    QString Name(const char* qn, const char* other) const;
    void HideGroupValues(const QStringList& names);
    void ApplyVisibilityRules();
    void ShowIdentity(const QList<uint16_t>& w);
    void ShowModule(const QList<uint16_t>& w);
    void ShowSystemStatus(const QList<uint16_t>& w);
    void Reset(const QString& question, const char* oldRequest, const char* newRequest);

    Variant m_variant;
    // The module the meter reported last is a ZRQ-Profi module (it alone has a Profibus address).
    bool m_profiModule = false;
};

class TFrameQN_MeterInfo : public QNMeterInfoPage {
    Q_OBJECT
public:
    explicit TFrameQN_MeterInfo(TFormDornixTN* owner);
};

class TFrameQNT_MeterInfo : public QNMeterInfoPage {
    Q_OBJECT
public:
    explicit TFrameQNT_MeterInfo(TFormDornixTN* owner);
};

class TFrameQN9_MeterInfo : public QNMeterInfoPage {
    Q_OBJECT
public:
    explicit TFrameQN9_MeterInfo(TFormDornixTN* owner);
};
