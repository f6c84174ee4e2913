#pragma once

class QFont;
class TZyCustomTrend;

// The graph of a trend or waveform page: room for capacity points with one fewer shown, every
// channel shown with its button pressed, no frame of its own, and the page's font.
void SetUpRecordGraph(TZyCustomTrend* graph, int capacity, const QFont& font);
