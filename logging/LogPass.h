#pragma once

// What Start Data Logging prepares for the run, so that a tick or a record finds it ready
// instead of looking it up or setting it up on the query loop's thread.

// "ExcelSheetMaxRow" as the settings file held it at the last Start (64800 before any): the rows
// a one-second log takes past the global limit.
int LogExcelSheetMaxRow();
void SetLogExcelSheetMaxRow(int rows);

// Starts the threads that flush the text and CSV logs, so that the first records do not wait
// for them.
void StartLogFlushThreads();

// One pass of opening logs (Start Data Logging, the file changes of one tick): while it lasts,
// each text or CSV template file is read once and its lines serve every log begun from it; the
// next pass reads the file anew, so a template edited between two passes is the one used.
// Passes do not nest: an inner one joins the outer. Main thread only.
class LogTemplatePass {
public:
    LogTemplatePass();
    ~LogTemplatePass();
    LogTemplatePass(const LogTemplatePass&) = delete;
    LogTemplatePass& operator=(const LogTemplatePass&) = delete;
    // Template files read from the disk since the program began (tests, benchmarks).
    static int FilesRead();

private:
    bool m_owner = false;
};
