#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "device/DataLogPage.h"
#include "device/StringGrid.h"
#include "device/frmPModbus.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

// The data-log window reader of the logic form: window requests, the window status every 0x6000
// reply carries, the values of a record by their registers, and the reader grid's files.

namespace {

using F = TFormDornixVIForm;

constexpr int kWindowBytes = 240;
// The setting-error bits of each log in the window status.
constexpr int kSettingError[3] = {0xC1, 0xC2, 0xC4};

int Lo(uint16_t word) { return word & 0xFF; }

// Every 0x6000 reply: the status goes to all three logs, and a log whose settings were just
// written checks its setting-error bits once, on the reader page or its own settings page.
void DecodeWindowStatus(F& form, const QList<uint16_t>& w)
{
    const int status = Lo(w[1]);
    form.DataLogWindowStatus.fill(status);
    const int page = form.CurrentPageIndex();
    for (int log = 0; log < 3; ++log) {
        if (!form.DataLogSettingsWritten[log])
            continue;
        form.DataLogSettingsWritten[log] = false;
        const bool shown = page == F::PageDataLog || page == F::PageDataLog1Settings + log;
        if (!shown || (status & kSettingError[log]) != kSettingError[log])
            continue;
        const QString text =
            QStringLiteral("The value of Record Size is wrong. Please set Data Log %1 Settings again.").arg(log + 1);
        // Shown after the reply handler has returned, so the query loop is never re-entered.
        QMetaObject::invokeMethod(
            &form, [text] { Prompt().message(QStringLiteral("Prompt"), text, UserPrompt::Icon::None, UserPrompt::Buttons::Ok); },
            Qt::QueuedConnection);
    }
}

bool In(int reg, int first, int last) { return reg >= first && reg <= last; }

}  // namespace

QList<DornixVIBlock> DornixVIDataLogBlocks()
{
    return {{0x6000, 4, &DecodeWindowStatus}, {0x6000, 124, &DecodeWindowStatus}};
}

bool TFormDornixVIForm::StartDataLogRead(int log, qint64 usedRecords, int recordSize)
{
    DataLogRequestedFirst.fill(-1);
    ReadRegisterList = &DataLogRegisterLists[log];
    ReadUsedRecords = BoundedDataLogRecords(usedRecords);
    // A size of 0 would leave no records per window; such a read has nothing to fetch.
    if (ReadUsedRecords <= 0 || recordSize <= 0)
        return false;
    DataLogInfoPending[log] = false;
    DataLogReadStarted[log] = true;
    DataLogReaderStopped[log] = false;
    DataLogWindowIndex[log] = 0;
    DataLogRecordSize[log] = recordSize;
    DataLogWindowRecords[log] = std::clamp<qint64>(kWindowBytes / recordSize, 1, ReadUsedRecords);
    WindowRecordCount = DataLogWindowRecords[log];
    return true;
}

void TFormDornixVIForm::SetDataLogRecordWindow(int kind, qint64 startRecord)
{
    // A start after the last record would give the first window a negative count: it reads from
    // the last record.
    const DataLogRecordWindow window = DataLogRecordWindowOf(kind, ReadUsedRecords, startRecord);
    ReadStartRecord = window.first;
    ReadLastRecord = window.last;
    WindowFirstRecord = ReadStartRecord;
}

void TFormDornixVIForm::RequestDataLogWindow(int log, int advance)
{
    DataLogWindowFirst[log] = WindowFirstRecord;
    if (DataLogReaderStopped[log]) {
        WindowRecordCount = DataLogWindowRecords[log];
        return;
    }
    if (advance > 0) {
        DataLogWindowFirst[log] += TDataLogPage::WindowAdvance(DataLogWindowRecords[log]);
        if (DataLogWindowFirst[log] > ReadLastRecord)
            return;
    }
    const qint64 first = DataLogWindowFirst[log];
    DataLogRequestedFirst[log] = qint32(first);
    const int size = std::max(DataLogRecordSize[log], 1);
    const qint64 m = ::DataLogWindowRecords(first, ReadLastRecord, size);
    DataLogWindowRecords[log] = m;
    // The first record may be one a settings write reset (-1) or a meter's reply set.
    QueueRetrieval(DataLogRetrieval, [&] {
        return QStringList{QStringLiteral("01,10,60,00,00,04,08") + ByteToQueryByte(ProgramByte(log)) + QStringLiteral(",00")
                               + ByteToQueryByte(ProgramByte(m)) + QStringLiteral(",00") + PairToQueryBytes(ProgramPair(first)),
                           QStringLiteral("01,03,60,00,00,7C")};
    });
    WindowFirstRecord = first;
    WindowRecordCount = m;
}

void TFormDornixVIForm::ContinueDataLogReading(int log, int windowIndex)
{
    if (DataLogReaderStopped[log])
        return;
    DataLogWindowIndex[log] = windowIndex + 1;
    if (DataLogReadStarted[log])
        RequestDataLogWindow(log, windowIndex + 1);
}

QList<DataLogColumn> TFormDornixVIForm::DataLogColumnsOf(int log) const
{
    return DataLogColumns(DataLogMeterRegisters(log), &DornixVICatalogue::DataLogRegisterName, &DornixVICatalogue::DataLogRegisterSize);
}

QString TFormDornixVIForm::FormatDataLogValue(uint16_t reg, const QList<uint16_t>& words, int first) const
{
    const DornixVIFormat& f = Format();
    const quint16 hi = words.value(first);
    const quint16 lo = words.value(first + 1);
    if (const std::optional<MeterEnergy> energy = DornixVICatalogue::RealTimeEnergyAt(reg)) {
        // An energy reading type the meter has not reported gives no number.
        const std::optional<bool> reported = FineEnergy();
        if (!reported)
            return {};
        const bool fine = *reported;
        switch (*energy) {
        case MeterEnergy::KWh: return fine ? f.FormatFineEnergyKWh(hi, lo) : f.FormatEnergyKWh(hi, lo);
        case MeterEnergy::Kvarh: return fine ? f.FormatFineEnergyKvarh(hi, lo) : f.FormatEnergyKvarh(hi, lo);
        case MeterEnergy::KVAh: return fine ? f.FormatFineEnergyKVAh(hi, lo) : f.FormatEnergyKVAh(hi, lo);
        }
    }
    if (reg == 0x4000)
        return f.FormatFloatFrequency(hi, lo);
    if (In(reg, 0x4002, 0x4010))
        return f.FormatFloatVoltage(hi, lo);
    if (In(reg, 0x4012, 0x401A) || In(reg, 0x4600, 0x4604))
        return f.FormatFloatCurrent(hi, lo);
    if (In(reg, 0x401C, 0x4022) || reg == 0x4042)
        return f.FormatFloatActivePower(hi, lo);
    if (In(reg, 0x4024, 0x402A) || reg == 0x4044)
        return f.FormatFloatReactivePower(hi, lo);
    if (In(reg, 0x402C, 0x4032) || reg == 0x4046)
        return f.FormatFloatApparentPower(hi, lo);
    if (In(reg, 0x4034, 0x403A))
        return f.FormatFloatPowerFactor(hi, lo);
    if (reg == 0x403C || reg == 0x403E)
        return f.FormatFloatPercent(hi, lo);
    if (reg == 0x4040)
        return f.FormatFloatCharCode(hi, lo);
    if (reg == 0x4082 || reg == 0x40A4 || reg == 0x40C6)
        return f.FormatThousandths(hi);
    if (reg == 0x40E8 || reg == 0x4109 || reg == 0x412A)
        return f.FormatTenths(hi);
    if (In(reg, 0x405A, 0x412A) || In(reg, 0x4500, 0x45BF))
        return f.FormatPercent2(hi);
    if (In(reg, 0x4294, 0x429F))
        return QString::asprintf("%.1f", qint16(hi) / 1000.0);
    if (In(reg, 0x42A0, 0x42A8))
        return f.FormatAngle(qint16(hi));
    if (In(reg, 0x4349, 0x4380))
        return f.FormatInt32(hi, lo);
    if (In(reg, 0x4381, 0x4388))
        return QString::number(hi);
    if (In(reg, 0x4389, 0x4397)) {
        const int type = IOModuleWords().AOType[0];
        return f.FormatFloatAnalogValue(hi, lo, type == 0 || type == 1);
    }
    return {};
}

int TFormDornixVIForm::DataLogWindowMs() const
{
    if (!Connection)
        return 0;
    if (Connection->IsNetwork)
        return int(std::lround(std::max(Connection->ModbusTcp->QueryInterval(), 425) * 2.4));
    return int(std::lround(std::max(Connection->ModbusRtu->QueryInterval(), 300) * 2.5));
}

// --- grid files -----------------------------------------------------------------------------------

QString TFormDornixVIForm::StripTrailingUnit(const QString& text)
{
    QString s = text.trimmed();
    while (!s.isEmpty() && s.front().unicode() < 0x20)
        s.remove(0, 1);
    while (!s.isEmpty() && s.back().unicode() < 0x20)
        s.chop(1);
    if (s.size() > 1)
        while (!s.isEmpty() && !(s.back() >= u'0' && s.back() <= u'9'))
            s.chop(1);
    return s;
}

namespace {

// The number and time stamp columns go out as shown, the values without their units.
QString DataLogCell(int column, const QString& text)
{
    return column >= 2 ? TFormDornixVIForm::StripTrailingUnit(text) : text;
}

}  // namespace

bool TFormDornixVIForm::SaveGridAsText(const TStringGrid& grid, const QString& fileName)
{
    return ::SaveGridAsText(grid, fileName, DataLogCell);
}

bool TFormDornixVIForm::SaveGridAsCsv(const TStringGrid& grid, const QString& fileName)
{
    return ::SaveGridAsCsv(grid, fileName, DataLogCell);
}

bool TFormDornixVIForm::SaveGridAsExcel(const TStringGrid& grid, const QString& fileName)
{
    return ::SaveGridAsExcel(grid, fileName, DataLogCell);
}

bool TFormDornixVIForm::SaveGridToFile(const TStringGrid& grid, const QString& fileName, const QString& selectedFilter)
{
    return ::SaveGridToFile(grid, fileName, selectedFilter, DataLogCell);
}
