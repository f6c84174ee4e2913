#pragma once

// A logging tick's records reach the flushing threads together. Waking a sleeping thread costs
// the waker (on a virtual machine an exit to the host, milliseconds now and then), so the
// writes of one tick's records are gathered and the flushing threads woken once for all of
// them, instead of once for each log written. Nothing else changes: each write is what it would
// be, a log's writes stay in their order (a log's next write waits for its last, which a wait
// hands over at once), and waiting for the flushes (LogFlush::Wait, LogFlushes::WaitForAll)
// hands over what was gathered first. The background saves of the workbook logs asked for
// meanwhile are gathered alike (WorkbookFile::gatherSaves): each saving thread is woken once, at
// the hand-over. Main thread only.
namespace LogFlushes {
// From now on the flushes and workbook saves asked for wait for HandOver (or a wait) before a
// thread is woken.
void Gather();
// Ends the gathering: the threads are woken once for what was gathered.
void HandOver();
bool Gathering();
// Times the flushing threads were woken for work since the program began (tests, benchmarks).
int Wakes();
} // namespace LogFlushes
