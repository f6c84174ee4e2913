/*
 * Builds the value grids of the classic pages from row tables and fills them from reply blocks.
 * AddValuePanel creates the labels and records each named row and its label at the same index of
 * m_rows and m_rowLabels, and the loops that fit and show values rely on that pairing. A reply
 * enters through ShowRegisters, goes on to ReceiveBlock and is shown by ShowKeptBlock, where each
 * row of that block formats its word into its label. DornixBlockCount gives the size a block must
 * have to be shown.
 */
#include "series/dornix/frmQB_Page.h"

#include "series/dornix/DornixBlocks.h"

#include "series/dornix/frmDornix.h"
#include "series/dornix/frmDornixForm.h"

#include "device/ValueLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

int DornixBlockCount(uint16_t block)
{
    namespace B = DornixBlocks;
    // A block has to be listed here to be kept and shown: KeepsBlock and ShowKeptBlock both
    // compare a reply's size with this count.
    for (const DornixBlock& shown : {B::RealTime, B::Energy, B::Thd, B::VoltageHarmonics, B::CurrentHarmonics})
        if (shown.start == block)
            return shown.count;
    return 0;
}

// --- the shared page ------------------------------------------------------------------------------

TFrameQB_Page::TFrameQB_Page(TFormDornix* frame)
    : TDevicePage(frame ? frame->PageHost : nullptr, frame ? frame->DornixForm() : nullptr,
                  {.ColumnName = {}, .ContentMargins = 0, .ColumnStretch = 0, .TrailingStretch = 1})
    , Frame(frame)
    , Form(frame ? frame->DornixForm() : nullptr)
{
}

bool TFrameQB_Page::PlusModel() const { return Frame && Frame->PlusModel(); }

QFrame* TFrameQB_Page::AddValuePanel(const QString& name, const QString& title, const QList<DornixValueRow>& rows,
                                     int pairsPerLine)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    int line = 0;
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, panel);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, line++, 0, 1, pairsPerLine * 2);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const DornixValueRow& row = rows[i];
        // The index still advances past a nameless row, so the rows after it keep their places.
        if (!row.name)
            continue;
        const int r = line + i / pairsPerLine;
        const int c = (i % pairsPerLine) * 2;
        grid->addWidget(new QLabel(tr(row.caption), panel), r, c);
        auto* value = new TValueLabel(panel, 90);
        value->setObjectName(QString::fromLatin1(row.name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setStyleSheet(QStringLiteral("QLabel { color: blue; } QLabel:disabled { color: gray; }"));
        if (Form)
            FitExtremeTexts(value, *Form, row.format, row.word, DornixBlockCount(row.block));
        grid->addWidget(value, r, c + 1, Qt::AlignRight | Qt::AlignVCenter);
        m_values.insert(value->objectName(), value);
        m_rows << row;
        m_rowLabels << value;
    }
    AddToContent(panel);
    return panel;
}

void TFrameQB_Page::Queue(const QString& request)
{
    if (Form)
        QueueCommand({request});
}

void TFrameQB_Page::FitValueRows()
{
    // The widest texts change with the ratios alone (a ratio not known is the same as another).
    const auto same = [](double a, double b) { return a == b || (!RatioKnown(a) && !RatioKnown(b)); };
    // The first call finds no fitted ratios and so fits the labels whatever the ratios are.
    if (!Form
        || (m_fittedRatios && same(Form->PtRatio, m_fittedRatios->first) && same(Form->CtRatio, m_fittedRatios->second)))
        return;
    m_fittedRatios = std::pair(Form->PtRatio, Form->CtRatio);
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        FitExtremeTexts(m_rowLabels[i], *Form, m_rows[i].format, m_rows[i].word, DornixBlockCount(m_rows[i].block));
}

void TFrameQB_Page::ShowRegisters(uint16_t start, const QList<uint16_t>& values)
{
    if (Form)
        ReceiveBlock(start, values);
}

bool TFrameQB_Page::KeepsBlock(uint16_t start, qsizetype count) const { return DornixBlockCount(start) == count; }

void TFrameQB_Page::ShowKeptBlock(uint16_t start, const QList<uint16_t>& values)
{
    // row.word counts from the start of the block, so it could point past the end of a shorter
    // reply.
    if (DornixBlockCount(start) != values.size())
        return;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const DornixValueRow& row = m_rows[i];
        // Rows without a formatter, such as those of the angle page, get their texts elsewhere.
        if (row.block == start && row.format)
            m_rowLabels[i]->ShowText(row.format(*Form, values, row.word));
    }
}
