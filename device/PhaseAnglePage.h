#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

#include <cstdint>

// The phase-angle page of a series whose page base (PageBase, derived from TDevicePage) hands
// reply blocks to ReceiveBlock and takes the wiring in ApplyWiring: the angles line to neutral and
// line to line in two panels, of which the wiring shows one, and the phasor diagram. The page
// builds the panels and the diagram's paint box, lists the angle block (m_blocks), takes the
// angles of a reply of it at once in TakeAngles (where the diagram draws from) and shows them in
// ShowAngles, while the page is out of view once it is in view; the diagram is drawn again after
// each reply shown and each change of wiring.
template <class PageBase>
class TPhaseAnglePage : public PageBase {
public:
    using PageBase::PageBase;


    void ApplyWiring(bool lineToLine) override
    {
        PanelPhaseAngleLN->setVisible(!lineToLine);
        PanelPhaseAngleLL->setVisible(lineToLine);
        PaintBoxPA->update();
    }

    QFrame* PanelPhaseAngleLN = nullptr;
    QFrame* PanelPhaseAngleLL = nullptr;
    QWidget* PaintBoxPA = nullptr;

protected:
    // The angles of a reply of the angle block, beyond the value rows the page base shows: taken
    // at once, shown now or once the page is in view.
    virtual void TakeAngles(const QList<uint16_t>& /*values*/) {}
    virtual void ShowAngles(const QList<uint16_t>& /*values*/) {}

    void TakeBlock(uint16_t start, const QList<uint16_t>& values) override
    {
        PageBase::TakeBlock(start, values);
        if (this->Accepts(start, values.size()))
            TakeAngles(values);
    }
    bool KeepsBlock(uint16_t start, qsizetype count) const override
    {
        return this->Accepts(start, count) || PageBase::KeepsBlock(start, count);
    }
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override
    {
        PageBase::ShowKeptBlock(start, values);
        if (!this->Accepts(start, values.size()))
            return;
        ShowAngles(values);
        PaintBoxPA->update();
    }
};
