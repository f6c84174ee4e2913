/*
 * Runs Python as a child process and hands back what it prints. read builds on run and parses the
 * printed JSON, while unavailableReason is a separate probe for tests to ask first. Failures come
 * back as values: a text starting with FAILED from run, an "error" key from read.
 */
#include "tests/support/kit/OpenpyxlReader.h"

#include "foundation/WorkbookFile.h"

#include <QJsonDocument>
#include <QProcess>

namespace Openpyxl {

namespace {
const QString Python = QStringLiteral("/usr/bin/python3");
}

QString unavailableReason()
{
    // Probed at the first call only; the answer, good or bad, holds for the rest of the process.
    static const QString reason = [] {
        QProcess p;
        p.start(Python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        // An interpreter that cannot start also ends here, as waitForFinished then returns false.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("python3-openpyxl is not installed for /usr/bin/python3 "
                                  "(scripts/norvexa.sh installs it)");
        return QString();
    }();
    return reason;
}

QString run(const QString& script, const QStringList& arguments)
{
    // A workbook the program is still saving is read once its saves have ended, as a user
    // opening it sees the file.
    for (const QString& argument : arguments)
        WorkbookFile::waitForSavesOf(argument);
    QProcess p;
    // After -c, Python puts the first argument in sys.argv[1].
    p.start(Python, QStringList{QStringLiteral("-c"), script} + arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QJsonObject read(const QString& path)
{
    static const QString script = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "template": wb.template, "cells": {}}
for ws in wb.worksheets:
    out["cells"][ws.title] = {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None}
print(json.dumps(out, default=str))
)");
    const QString output = run(script, {path});
    QJsonObject result = QJsonDocument::fromJson(output.toUtf8()).object();
    // A FAILED text is not JSON and parses to an empty object, whereas a workbook that was read
    // has at least its "sheets" key.
    if (result.isEmpty())
        result.insert(QStringLiteral("error"), output);
    return result;
}

} // namespace Openpyxl
