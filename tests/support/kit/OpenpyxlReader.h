#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Reads workbooks back with Debian's python3-openpyxl, the independent judge of what the
// workbook layer writes. Tests skip when it is missing.
namespace Openpyxl {

// Empty when /usr/bin/python3 can import openpyxl; otherwise why not.
QString unavailableReason();

// Runs a Python script with the arguments, once no workbook save of the program writes a file
// they name; the script's standard output, or a failure message starting with "FAILED" holding
// its error output.
QString run(const QString& script, const QStringList& arguments);

// The workbook as openpyxl reads it: {"sheets": [names], "template": bool,
// "cells": {sheet: {"A1": value, ...}}} with empty cells left out.
QJsonObject read(const QString& path);

} // namespace Openpyxl
