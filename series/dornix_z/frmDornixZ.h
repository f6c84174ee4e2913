#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/PhasorDrawing.h"
#include "device/SeriesFrame.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;
class TFormDornixZForm;
class TFrameQZ_Page;

// The UI frame of a Dornix-Z device window: the Readings and Settings trees pruned by model
// number, the mapping of their nodes to page ids 0..50, the page switch (which tells the logic
// form the page shown so that it polls it), the writing controls enabled while polling, and the
// display of every reply on the page it belongs to.
class TFormDornixZ : public TSeriesFrame<TFrameQZ_Page> {
    Q_OBJECT
public:
    explicit TFormDornixZ(TFormDeviceLogic* owner);

    void BuildTrees() override;
    void SelectFirstPages() override;
    QWidget* CreatePage(int pageId) override;
    void PageCreated() override;
    void UpdateCommState() override;
    void RegistersResponse(uint16_t startAddress, const QList<uint16_t>& values) override;
    // Shows the settings page of a group caption without reading it (the group that failed).
    void SelectSettingsPath(const QString& caption) override;
    QString SettingsPageLabel(const QString& caption) const override;
    // The last settings node, in tree order, whose caption begins with the text; none if no node does.
    QTreeWidgetItem* FindSettingsNode(const QString& caption) const;

    // The page id of a tree node, -1 for a heading or a node of no page.
    int PageOfNode(QTreeWidgetItem* node) const override;
    // The node path of a page id ("Energy > Current Month TOU > A"); empty outside 0..50.
    static QString PagePath(int pageId);
    // The frame class of a page id ("TFrameQZ_Base"); empty outside 0..50.
    static QString PageClassName(int pageId);

    TFormDornixZForm* DornixZForm() const;

    // The per-phase layout of the page shown by the logic form's voltage wiring.
    void ApplyLineToLineWiring();
    // After every query: a trend or waveform retrieval whose requests all went without every
    // block coming back is reported and may be started again.
    void ReportRetrievalFailure();

    // Record lists, filled from the block RegistersResponse is handling.
    void FillMaxMinList(QTreeWidget* list, int firstRow, bool minimum, const QList<uint16_t>& values);
    void FillSOEList(int firstRecord, const QList<uint16_t>& values);
    void FillAlarmList(int firstRecord, const QList<uint16_t>& values);
    void FillWaveformList(int record, const QList<uint16_t>& values);
    // The blocks of the maxima and minima, SOE and alarm lists: which page's list a block fills,
    // and the filling, handed on by that page (now, or once it is in view).
    static bool ListBlock(int pageId, uint16_t start);
    void ShowListBlock(int pageId, uint16_t start, const QList<uint16_t>& values);

    // Two radio buttons for one settings field: 0 first, 1 second, -1 neither.
    static int GetRadioPair(const QRadioButton* first, const QRadioButton* second);
    static void SetRadioPair(int value, QRadioButton* first, QRadioButton* second);

    // Phasor drawing of the diagram pages. Angles in degrees counter-clockwise from the x axis.
    static double VectorLength(double x, double y);
    static void DrawPhasors(QPainter& canvas, int centre, const QList<Phasors::PhasorLine>& phasors);
    // Where a phasor is drawn: the tip, the point of the arrow head and the label's box.
    struct PhasorGeometry {
        double angle;      // brought into 0..360
        QPoint tip;
        QPoint head;       // where the arrow head sits
        int headLength;
        QRect labelBox;
    };
    static PhasorGeometry PhasorLayout(int x0, int y0, double angle, double length, bool atCentre, QSize labelSize);

private:
    void ShowPeriodHeading(const QString& heading, const QString& parent, const QList<uint16_t>& values);
};

// The register count of a block the display shows, -1 for a start it does not know.
int DornixZBlockCount(uint16_t start);
