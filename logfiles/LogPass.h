#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <typeinfo>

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
// each template file (a text or CSV log's lines, a workbook) is read once and what was read
// serves every log begun from it; the next pass reads the file anew, so a template edited
// between two passes is the one used. Passes do not nest: an inner one joins the outer. Main
// thread only.
class LogTemplatePass {
public:
    LogTemplatePass();
    ~LogTemplatePass();
    LogTemplatePass(const LogTemplatePass&) = delete;
    LogTemplatePass& operator=(const LogTemplatePass&) = delete;
    // Template files read from the disk since the program began (tests, benchmarks).
    static int FilesRead();

    // What read makes of the template file: in a pass, the first read's for every log begun
    // from the file; outside one, read each time. What is read is shared, never changed: a log
    // copies what it changes. A read that fails (null, or an exception) keeps nothing: the next
    // log reads the file again.
    template <class T>
    static std::shared_ptr<const T> Read(const QString& file, const std::function<std::shared_ptr<const T>()>& read)
    {
        return std::static_pointer_cast<const T>(
            ReadFile(file, typeid(T), [&]() -> std::shared_ptr<const void> { return read(); }));
    }

private:
    static std::shared_ptr<const void> ReadFile(const QString& file, const std::type_info& kind,
                                                const std::function<std::shared_ptr<const void>()>& read);
    bool m_owner = false;
};
