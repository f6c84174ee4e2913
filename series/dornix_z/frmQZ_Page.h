#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/DevicePage.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class TFormDornixZ;
class TFormDornixZForm;
class TZyCustomTrend;

// A command button: the write gate, the "Confirm" question, then its requests on the page queue.
struct ZCommandRow {
    const char* name;
    const char* caption;
    const char* question;
    QStringList requests;
    bool broadcast = false;  // its requests go to every meter (slave address 00)
};

// What every Dornix-Z page shares: the content column, value panels built from row tables, the
// controls the frame enables only while polling, and the command gate. A page keeps nothing
// that outlives it; it reaches the logic form through its frame.
class TFrameQZ_Page : public TDevicePage {
    Q_OBJECT
public:
    TFrameQZ_Page(TFormDornixZ* frame, int pageId);

    // A reply block of the exact size, passed on while the page is shown, to ReceiveBlock: a page
    // shows a block in ShowKeptBlock (the default: its value rows of that block), now or, for a
    // block it keeps while out of view (KeepsBlock: the default, the blocks its rows read), once
    // it is in view.
    virtual void ShowRegisters(uint16_t start, const QList<uint16_t>& values);
    virtual void ApplyWiring(bool /*lineToLine*/) {}

    QLabel* Value(const QString& name) const { return m_values.value(name); }

    static void SetColour(QWidget* widget, const char* colour);

    TFormDornixZ* Frame;
    TFormDornixZForm* Form;
    const int PageId;

protected:
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    QFrame* AddPanel(const QString& name, const QString& title = {});
    // A panel of the page rows that name it, pairsPerLine caption/value pairs to a line.
    QFrame* AddValuePanel(const QString& name, int pairsPerLine, const QString& title = {});
    QPushButton* AddCommand(QWidget* parent, const QString& name, const QString& caption);
    QPushButton* AddCommand(QWidget* parent, const ZCommandRow& row);
    // The caption label ("Caption") and the graph of a log page under their names, below the
    // page's groups (the graph, room for capacity points, takes the height left), both hidden
    // until a retrieval is shown.
    QLabel* AddRecordGraph(const QString& captionName, TZyCustomTrend* graph, const QString& graphName, int capacity);
    // The write gate, then the "Confirm" Yes/No question: true when the command may go.
    bool AskCommand(const QString& question) { return ConfirmCommand(question); }
    void Queue(const QString& request);

    QHash<QString, QLabel*> m_values;
};
