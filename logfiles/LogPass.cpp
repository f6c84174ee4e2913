/*
 * Template contents live in one map shared by the whole process: the outermost pass creates and
 * deletes it, and ReadFile looks there before it calls read.
 */
#include "logfiles/LogPass.h"

#include <QHash>


namespace {

// What the pass under way read (none outside a pass), by file and by what was made of it.
using PassFiles = QHash<QString, std::shared_ptr<const void>>;
PassFiles* g_passFiles = nullptr;
int g_templateFilesRead = 0;

} // namespace

LogTemplatePass::LogTemplatePass()
{
    if (!g_passFiles) {
        g_passFiles = new PassFiles;
        m_owner = true;
    }
}

LogTemplatePass::~LogTemplatePass()
{
    if (m_owner) {
        // Drops only the map's references; content a caller still holds lives on.
        delete g_passFiles;
        g_passFiles = nullptr;
    }
}

int LogTemplatePass::FilesRead()
{
    return g_templateFilesRead;
}

std::shared_ptr<const void> LogTemplatePass::ReadFile(const QString& file, const std::type_info& kind,
                                                      const std::function<std::shared_ptr<const void>()>& read)
{
    // The type is part of the key, so a file read as two types has two entries and Read's static
    // cast gets back the type stored.
    const QString key = QLatin1String(kind.name()) + u'\n' + file;
    if (g_passFiles) {
        const auto kept = g_passFiles->constFind(key);
        if (kept != g_passFiles->cend())
            return *kept;
    }
    // Counted before the read, so one that fails or throws counts too.
    ++g_templateFilesRead;
    std::shared_ptr<const void> content = read();
    if (content && g_passFiles)
        g_passFiles->insert(key, content);
    return content;
}
