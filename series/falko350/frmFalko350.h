#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/SeriesFrame.h"

#include <QList>
#include <QString>

#include <cstdint>

class TFormFalko350Form;
class TFrameFK3_Page;

// The UI frame of a DC meter's window: the two explorer trees (the data-log nodes only for a
// 380-group meter that reports a data log, from firmware 2.01), the node-to-page table with the
// page class of each model group, and each reply shown on the page in view when that page shows
// its block. While the data log is being read the frame keeps its page.
class TFormFalko350 : public TSeriesFrame<TFrameFK3_Page, TFormFalko350> {
    Q_OBJECT
public:
    static const PageTable Pages;

    explicit TFormFalko350(TFormDeviceLogic* owner);

    // The data-log nodes stay for a 380-group meter that reports a data log, from firmware 2.01.
    void BuildTrees() override;
    void PageCreated() override;
    void UpdateCommState() override;
    // The data log's page while its records are being read.
    bool DataLogReading() const override;

    TFormFalko350Form* FalkoForm() const;

    // The relay output-mode radio buttons: the index of the first selected button, -1 for none;
    // setting selects the button of the value (the last for any larger value), none below 0.
    static int GetRadioTriple(const QRadioButton* b1, const QRadioButton* b2, const QRadioButton* b3);
    static void SetRadioTriple(int value, QRadioButton* b1, QRadioButton* b2, QRadioButton* b3);
    static int GetRadioQuad(const QRadioButton* b1, const QRadioButton* b2, const QRadioButton* b3,
                            const QRadioButton* b4);
    static void SetRadioQuad(int value, QRadioButton* b1, QRadioButton* b2, QRadioButton* b3, QRadioButton* b4);
    static int GetRadioIndex(const QList<QRadioButton*>& buttons);
    static void SetRadioIndex(int value, const QList<QRadioButton*>& buttons);
};
