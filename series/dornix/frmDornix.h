#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/PhasorDrawing.h"
#include "device/SeriesFrame.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>

class QPainter;
class TFormDornixForm;
class TFrameQB_Page;

// The UI frame of a classic device window: the two explorer trees pruned by model, the page
// table, and each reply shown on the page in view when that page shows its block.
class TFormDornix : public TSeriesFrame<TFrameQB_Page, TFormDornix> {
    Q_OBJECT
public:
    static const PageTable Pages;

    explicit TFormDornix(TFormDeviceLogic* owner);

    // The nodes a standard model lacks are deleted.
    void BuildTrees() override;
    void PageCreated() override;
    void UpdateCommState() override;
    void ExceptionResponse(uint8_t functionCode, int exceptionCode) override;
    void RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values) override;
    void WriteResponse(uint16_t startAddress, uint16_t registerCount) override;

    void ApplyLineToLineWiring();
    static int GetRadioPair(const QRadioButton* first, const QRadioButton* second);
    static void SetRadioPair(int value, QRadioButton* first, QRadioButton* second);

    TFormDornixForm* DornixForm() const;
    bool PlusModel() const;

    // Queues the whole general block with the new password in word 0 and the other words as
    // last read, then its read-back. False (after telling the user) when nothing was queued.
    bool ChangePassword(const QString& newPassword);

    // Block 0100 as last read from the meter (empty before the first read).
    QList<uint16_t> LastGeneralBlock;

private:
    void ReportPasswordFailure(const QString& text);

    // The password write in flight: its value, and whether the meter acknowledged it.
    int m_passwordPending = -1;
    bool m_passwordAcked = false;
    QString m_passwordRequest;
};

// Phasor drawing of the phase-angle page: positions rounded half away from zero, thin heads.
using Phasors::NormalizeAngle;
using Phasors::PhasorLabelPosition;
inline constexpr Phasors::PhasorStyle kDornixPhasors{true, true};
