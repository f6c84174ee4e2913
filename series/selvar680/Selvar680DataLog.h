#pragma once

#include "device/FieldWords.h"
#include "device/ParameterPickPage.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <QtGlobal>

#include <utility>

// The settings of one on-board data log as its settings page and the device-settings file
// hold them; numbers are kept as typed or decoded and converted when written.
struct TDataLogSettings : DataLogSettingsValues {
    int SectorEnd = 0;           // the sector bar: end of this log's sectors from the start of memory
    QString RegisterListText;    // the list entries, each followed by ";"
    // The header, register list and schedule words as read: each block goes back as read while
    // its fields are as decoded (a list of registers no entry names, a count past the list, a
    // stamp of no date included).
    FieldWords Record;
};

// The parts of a data log's schedule block a settings file keeps as the meter's words beside their
// texts, under `prefix` and the suffix of their keys ("Log1_" "ModeWords", "StartWords", "StopWords"):
// each part as decoded gets its words ("0002"), so a second, a date never set or bytes of no time of
// day go back through the file as the meter held them; a part changed since gets none.
void WriteDataLogScheduleWords(IniFile& file, const QString& section, const QString& prefix, const TDataLogSettings& s);
// A file gave the log's field of key suffix `field` ("Registers", "StartDate"): the words the meter
// sent for the blocks that field is decoded from are no longer what the log holds, so they go; the
// words of the log's other blocks stay.
void ForgetFiledDataLogWords(TDataLogSettings& s, const QString& field);
// A part's words read from a file (its suffix), recorded where the texts read with them are still
// what they decode to; other suffixes are no part.
void RecordDataLogScheduleWords(TDataLogSettings& s, const QString& suffix, const QString& filed);

// What the reader of a log works with beside the meter's record: the bytes per record of the read
// that runs, as the meter's information block reported it at Read (0: none reported; the log's
// header in the record gives it then). The header's counts are read from the record
// (DataLogReports), never kept here.
struct TDataLogStatus {
    qint32 RecordSize = 0;
};

// The window reader of one log.
struct TDataLogReader {
    bool WindowDone = false;
    qint32 WindowIndex = 0;
    qint32 RequestedFirstRecord = -1;
    bool Reading = false;
    bool Stopped = true;
    qint32 WindowStatus = 0;
};
