#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

#include <cstdint>

// The phase-angle page of a series whose page base (PageBase, derived from TDevicePage) takes
// reply blocks in ShowRegisters and the wiring in ApplyWiring: the angles line to neutral and
// line to line in two panels, of which the wiring shows one, and the phasor diagram. The page
// builds the panels and the diagram's paint box, lists the angle block (m_blocks) and shows the
// angles of a reply of it in ShowAngles; the diagram is drawn again after each reply of the
// block and each change of wiring.
template <class PageBase>
class TPhaseAnglePage : public PageBase {
public:
    using PageBase::PageBase;

    void ShowRegisters(uint16_t start, const QList<uint16_t>& values) override
    {
        PageBase::ShowRegisters(start, values);
        if (!this->Accepts(start, values.size()))
            return;
        ShowAngles(values);
        PaintBoxPA->update();
    }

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
    // The angles of a reply of the angle block, beyond the value rows the page base shows.
    virtual void ShowAngles(const QList<uint16_t>& values) = 0;
};
