#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/DevicePage.h"
#include "device/ValueRows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

class TFormFalko350;
class TFormFalko350Form;

// A value shown from the words of a reply block.
using FalkoFormatter = WordFormatter<TFormFalko350Form>;

// One labelled value of a page: the panel it sits in, its label name and caption, the block and
// word it comes from. A row without a formatter is a state or a value the page sets itself.
// minCount: the block size from which the row is in the block (0: any accepted size).
struct FalkoValueRow : PanelValueRow<TFormFalko350Form> {
    int minCount = 0;
};

// A command button: the write gate, the "Confirm" question, then its request on the page queue.
struct FalkoCommandRow {
    const char* name;
    const char* caption;
    const char* question;
    const char* request;
};

// What every DC meter page shares: the content column, value panels built from row tables,
// the controls the frame enables only while polling, and the command gate.
class TFrameFK3_Page : public TDevicePage {
    Q_OBJECT
public:
    explicit TFrameFK3_Page(TFormFalko350* frame);

    // Replies, passed on by the frame while the page is shown. The default hands a block the page
    // accepts to ReceiveBlock: ShowKeptBlock shows its value rows now or, while the page is out
    // of view, once it is in view (a page that reads records takes its blocks itself).
    virtual void ShowRegisters(uint16_t start, const QList<uint16_t>& values);

    QLabel* Value(const QString& name) const { return m_values.value(name); }

    TFormFalko350* Frame;
    TFormFalko350Form* Form;

protected:
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    // The blocks the page's value rows read, the identity too: an identity of another firmware
    // formats the kept blocks before it is decoded.
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    QFrame* AddPanel(const QString& name);
    // A panel of the rows of the table that name it, one value per line.
    QFrame* AddValuePanel(const QString& name, const QList<FalkoValueRow>& rows);
    using TDevicePage::AddCommand;
    QPushButton* AddCommand(QWidget* parent, const FalkoCommandRow& row);
    // Places a control on the line of a value label, right of it.
    void PlaceBeside(const QString& valueName, QWidget* control);
    // The write gate, then the "Confirm" Yes/No question: true when the command may go.
    bool AskCommand(const QString& question)
    {
        return ConfirmCommand(question, QStringLiteral("Confirm"), UserPrompt::Icon::Question);
    }
    void Queue(const QString& request);

    QList<FalkoValueRow> m_rows;
    QHash<QString, QLabel*> m_values;
    QHash<QString, QLabel*> m_captions;
};
