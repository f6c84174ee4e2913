// The workbook logs and the per-user logs of the device logic base.
#include "device/frmDeviceLogic.h"

#include "foundation/glbMain.h"
#include "logfiles/LogRecordWriter.h"
#include "logfiles/LogSchedule.h"

#include <QSet>

#include <algorithm>

namespace {

// A user's sample as the record rules read it.
struct UserSample {
    TLogValueArrays Values;
    QList<bool> CounterIsCounter;
    QList<bool> CounterState;
};

UserSample UserSampleOf(const TFormDeviceLogic& device, int user)
{
    UserSample sample;
    for (int c = 0; c < LogCategoryCount; ++c)
        sample.Values[c] = device.UserLogValues[c].value(user);
    sample.CounterIsCounter = device.UserLogCounterIsCounter.value(user);
    sample.CounterState = device.UserLogCounterState.value(user);
    return sample;
}

TextLogSpec UserSpec(const TFormDeviceLogic& device)
{
    TextLogSpec spec = device.LogSpec();
    spec.Items = device.UserLogItems;
    return spec;
}

} // namespace

// --- the device's workbook -------------------------------------------------------------------

// A workbook's record reaches the disk with its save in the background, which tells its outcome
// later: a refused save keeps the records for the next one and is shown once, and the notice
// goes when no workbook of the device holds refused records any more.
static void WatchWorkbookSaves(TFormDeviceLogic& device)
{
    const auto ended = [&device](const WorkbookSaveOutcome& outcome) {
        device.UpdateLogWrites(outcome.Saved ? QString() : outcome.Path + QStringLiteral(": ") + outcome.Error);
    };
    device.LogWorkbook.SaveEnded = ended;
    device.UserLogWorkbook.SaveEnded = ended;
}

bool TFormDeviceLogic::OpenLogWorkbook(bool continueToday, QString* error)
{
    if (!MonEnabled || !Connection) {
        CloseLogWorkbook();
        return true;
    }
    // The workbook in use is kept by the log when the disk refused its rows.
    WatchWorkbookSaves(*this);
    const auto rows = LogWorkbook.Open(LogSpec(), continueToday, error);
    // A new workbook the disk refused stays in memory and is saved with the next record.
    UpdateLogWrites(LogWorkbook.SaveFailure());
    if (!rows)
        return false;
    LogRows = *rows;
    return true;
}

bool TFormDeviceLogic::WriteExcelLogRecord(int rows, QString* error)
{
    if (!LogWorkbook.IsOpen() || !TakeLogRecord(rows))
        return true;
    const LogSampleData sample{LogSampleTime, &LogValues, &LogReceived, &LogCounterIsCounter, &LogCounterState};
    bool ok = LogWorkbook.WriteRows(SampleSheetRows(sample, DeviceLogItems, LogOptions()), LogOptions(), error,
                                    LogRecordSerial);
    if (!UserLogWorkbook.IsOpen())
        return ok;
    // The users' rows of the same record.
    const QStringList parts = UserSheetParts(UserNameParts());
    QList<SheetRow> sheetRows;
    for (int u = 0; u < parts.size(); ++u) {
        const UserSample user = UserSampleOf(*this, u);
        const LogSampleData userSample{LogSampleTime, &user.Values, &UserLogReceived, &user.CounterIsCounter,
                                       &user.CounterState};
        sheetRows << SampleSheetRows(userSample, UserLogItems, LogOptions(), parts[u] + u'.');
    }
    QString reason;
    if (!UserLogWorkbook.WriteRows(sheetRows, LogOptions(), &reason, LogRecordSerial) && ok) {
        ok = false;
        if (error)
            *error = reason;
    }
    return ok;
}

void TFormDeviceLogic::CloseLogWorkbook()
{
    LogWorkbook.Close();
}

// --- per-user logs ---------------------------------------------------------------------------

QStringList TFormDeviceLogic::UserNameParts() const
{
    QStringList parts;
    QSet<QString> taken; // sheet names ignore case, so the parts must too
    for (qsizetype i = 0; i < Users.size(); ++i) {
        const QString base = StripFileNameChars(Users[i]);
        QString part = base.isEmpty() ? QStringLiteral("User %1").arg(i + 1) : base;
        // A name that another user already gives gets the user's position appended.
        for (int n = 0; taken.contains(part.toLower()); ++n)
            part = (base.isEmpty() ? QStringLiteral("User") : base) + QStringLiteral(" %1").arg(i + 1)
                   + (n > 0 ? QStringLiteral("-%1").arg(n) : QString());
        taken.insert(part.toLower());
        parts << part;
    }
    return parts;
}

bool TFormDeviceLogic::OpenUserTextLogFiles(bool continueToday, QString* error)
{
    UserLogBuffers.clear();
    if (!MonEnabled || !Connection)
        return true;
    const QStringList parts = UserNameParts();
    // The users' logs carry the device's set in their names: it is chosen past theirs too.
    TextLogSpec deviceSpec = LogSpec();
    deviceSpec.UserParts = parts;
    deviceSpec.UserItems = UserLogItems;
    const auto rows = OpenTextLogSet(LogBuffers, deviceSpec, continueToday, error, &KeptLogBuffers);
    if (!rows)
        return false;
    int used = *rows;
    for (const QString& part : parts) {
        const TextLogSpec spec = UserLogSpec(deviceSpec, LogBuffers.Suffix, part);
        TextLogSet set;
        const auto userRows = OpenTextLogSet(set, spec, continueToday, error, &KeptLogBuffers);
        if (!userRows) {
            UserLogBuffers.clear();
            LogBuffers.Clear();
            return false;
        }
        used = std::max(used, *userRows);
        UserLogBuffers.append(std::move(set));
    }
    LogRows = used;
    return true;
}

void TFormDeviceLogic::AddUserTextLogRecords()
{
    for (int u = 0; u < UserLogBuffers.size(); ++u) {
        const UserSample user = UserSampleOf(*this, u);
        const LogSampleData userSample{LogSampleTime, &user.Values, &UserLogReceived, &user.CounterIsCounter,
                                       &user.CounterState};
        AddTextLogRecord(UserLogBuffers[u], userSample, LogOptions(), LogRecordSerial);
    }
}

bool TFormDeviceLogic::WriteUserTextLogRecord(int rows, QString* error)
{
    // The device's and the users' lines go through the one writer of text logs.
    return WriteTextLogRecord(rows, error);
}

bool TFormDeviceLogic::OpenUserLogWorkbooks(bool continueToday, QString* error)
{
    if (!MonEnabled || !Connection) {
        CloseLogWorkbook();
        CloseUserLogWorkbook();
        return true;
    }
    WatchWorkbookSaves(*this);
    auto rows = LogWorkbook.Open(LogSpec(), continueToday, error);
    UpdateLogWrites(LogWorkbook.SaveFailure());
    if (!rows)
        return false;
    // Without a per-user category there is no users' sheet to keep: the device logs alone
    // (a workbook cannot lose its last sheet).
    if (CategorySheets(UserLogItems).isEmpty()) {
        LogRows = *rows;
        return true;
    }

    const QStringList parts = UserSheetParts(UserNameParts());
    const TextLogSpec spec = UserSpec(*this);
    UserLogWorkbook.NamePart = QStringLiteral("Users");
    UserLogWorkbook.SheetPrefixes.clear();
    for (const QString& part : parts)
        UserLogWorkbook.SheetPrefixes << part + u'.';
    // The users' sheets are copies of the template's category sheets, ordered by user and then
    // by category; the template's category sheets go.
    UserLogWorkbook.PrepareNew = [parts, spec](WorkbookFile& book) {
        for (qsizetype u = parts.size() - 1; u >= 0; --u) {
            for (int c = LogCategoryCount - 1; c >= 0; --c) {
                const auto category = TLogCategory(c);
                if (!LogCategoryEnabled(spec.Items, category))
                    continue;
                WorkbookSheet& copy = book.copySheetToFront(book.sheet(LogCategoryName(category)));
                copy.rename(parts[u] + u'.' + LogCategoryName(category));
            }
        }
        for (int c = 0; c < LogCategoryCount; ++c)
            if (WorkbookSheet* sheet = book.findSheet(LogCategoryName(TLogCategory(c))))
                book.deleteSheet(*sheet);
    };
    auto userRows = UserLogWorkbook.Open(spec, continueToday, error);
    UpdateLogWrites(UserLogWorkbook.SaveFailure());
    if (!userRows) {
        CloseLogWorkbook();
        return false;
    }
    // Today's workbook of one left as it is (another layout) moves the other on too: the device's
    // and its users' records of a day go on in new workbooks together.
    if (continueToday && LogWorkbook.LeftTodaysWorkbook() != UserLogWorkbook.LeftTodaysWorkbook()) {
        const bool device = !LogWorkbook.LeftTodaysWorkbook();
        WorkbookLog& continued = device ? LogWorkbook : UserLogWorkbook;
        auto& continuedRows = device ? rows : userRows;
        continuedRows = continued.Open(device ? LogSpec() : spec, false, error);
        UpdateLogWrites(continued.SaveFailure());
        if (!continuedRows) {
            CloseLogWorkbook();
            CloseUserLogWorkbook();
            return false;
        }
    }
    LogRows = std::max(*rows, *userRows);
    return true;
}

bool TFormDeviceLogic::WriteUserExcelLogRecord(int rows, QString* error)
{
    // The device's and the users' rows go through the one writer of workbook logs.
    return WriteExcelLogRecord(rows, error);
}

void TFormDeviceLogic::CloseUserLogWorkbook()
{
    UserLogWorkbook.Close();
}
