/*
 * Brings a graph to its starting state through its setters and the members it exposes.
 */
#include "device/RecordGraph.h"

#include "device/ZyTrend.h"

#include <QFrame>
#include <QToolButton>

void SetUpRecordGraph(TZyCustomTrend* graph, int capacity, const QFont& font)
{
    graph->SetCapacity(capacity);
    graph->SetVisibleCount(capacity - 1);
    // A channel is marked as shown even where it has no button to press.
    for (int c = 0; c < TZyCustomTrend::ChannelCount; ++c) {
        graph->ChannelShown[c] = true;
        if (QToolButton* b = graph->ChannelButton(c))
            b->setChecked(true);
    }
    if (graph->PanelBack)
        graph->PanelBack->setFrameShape(QFrame::NoFrame);
    graph->setFont(font);
}
