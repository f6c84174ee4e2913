#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/DevicePage.h"
#include "device/ValueRows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

class DornixFormat;
class TValueLabel;
class TFormDornix;
class TFormDornixForm;

// A value shown from the words of a reply block.
using DornixFormatter = WordFormatter<DornixFormat>;

// One labelled value of a page: its label name, caption, the block and word it comes from.
// A row without a name leaves its place in the grid empty.
using DornixValueRow = BlockValueRow<DornixFormat>;

// The register count of each reading block a page shows (0 for a block no page shows).
int DornixBlockCount(uint16_t block);

// What every classic page shares: the content column, value grids built from row tables,
// the command controls the frame enables while polling, and the command gate.
class TFrameQB_Page : public TDevicePage {
    Q_OBJECT
public:
    explicit TFrameQB_Page(TFormDornix* frame);

    // Replies, passed on by the frame while the page is shown, to ReceiveBlock: a page shows a
    // block in ShowKeptBlock (the default: its value rows of a block of the exact size), now or,
    // for a block it keeps while out of view (KeepsBlock: the default, the reading blocks of
    // their size), once it is in view.
    virtual void ShowRegisters(uint16_t start, const QList<uint16_t>& values);
    virtual void ApplyWiring(bool /*lineToLine*/) {}
    // Fits each value label to the widest text its row shows at the meter's ratios as they are
    // (called when the meter's settings block arrives).
    void FitValueRows();

    QLabel* Value(const QString& name) const { return m_values.value(name); }

    TFormDornix* Frame;
    TFormDornixForm* Form;

protected:
    bool PlusModel() const;
    QFrame* AddValuePanel(const QString& name, const QString& title, const QList<DornixValueRow>& rows,
                          int pairsPerLine);
    // The write gate, then a Yes/No question: true when the command may go.
    bool AskCommand(const QString& question, const QString& caption)
    {
        return ConfirmCommand(question, caption, UserPrompt::Icon::Question);
    }
    void Queue(const QString& request);
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& values) override;
    bool KeepsBlock(uint16_t start, qsizetype count) const override;

    QList<DornixValueRow> m_rows;
    // The value label of each row, found once when the page is built (replies come often).
    QList<TValueLabel*> m_rowLabels;
    // The PT and CT ratios the value labels were last fitted at.
    std::optional<std::pair<double, double>> m_fittedRatios;
    QHash<QString, QLabel*> m_values;
};
