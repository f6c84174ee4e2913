#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by the workbook layer: a damaged or missing package, a missing sheet, a cell address
// beyond the sheet, a file that cannot be written. what() holds the same text in UTF-8.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// How a text put into a cell is stored.
enum class CellEntry {
    Literal, // a text stays a text
    Typed,   // a text that reads as a number in the user's format becomes a number, as typed entries do
};

// How a save ended.
struct WorkbookSaveOutcome {
    bool Saved = false;
    QString Path;           // the file saved
    QString Error;          // why not, when not saved
    int Requests = 0;       // the background save requests the save covered
    qint64 Nanoseconds = 0; // time the save took on the saving thread
};

class WorkbookFile;
class WorkbookImage;
struct WorkbookSaveJob;
struct WorkbookSheetImage;
namespace pugi {
class xml_node;
}

// One worksheet of an open workbook. A reference stays valid until the sheet is deleted or the
// workbook is closed. Rows and columns count from 1 (cell (1, 1) is A1).
class WorkbookSheet {
public:
    ~WorkbookSheet();
    WorkbookSheet(const WorkbookSheet&) = delete;
    WorkbookSheet& operator=(const WorkbookSheet&) = delete;

    QString name() const;
    void rename(const QString& name);

    // Rows of the used range: from the first to the last row holding a cell (1 for an empty
    // sheet, as the spreadsheet counts).
    int usedRowCount() const;

    // A number as double, a text as QString, a Boolean as bool; an empty cell gives a null QVariant.
    QVariant cell(int row, int column) const;
    // A null QVariant or an empty text empties the cell; its format stays.
    void setCell(int row, int column, const QVariant& value, CellEntry entry = CellEntry::Literal);
    // Puts values into the one-row range first..last ("A5", "AG5"): value i into the range's
    // cell i; range cells beyond the values are emptied, values beyond the range are ignored.
    void setRange(const QString& first, const QString& last, const QVariantList& values,
                  CellEntry entry = CellEntry::Literal);

private:
    friend class WorkbookFile;
    struct Data;
    WorkbookSheet(WorkbookFile* book, std::unique_ptr<Data> data);
    WorkbookFile* m_book;
    std::unique_ptr<Data> m_data;
};

// A workbook held in memory over its Office Open XML package (".xlsx"; a template ".xltx" opens
// as a new unsaved workbook). Parts the layer does not write (styles, column widths, the cells
// of a template, drawings) are saved as they were read.
class WorkbookFile {
public:
    WorkbookFile();
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    // Opens a workbook or a template; a template has no file name until saveAs.
    void open(const QString& path);
    // Reads a workbook or template whole into memory once, for any number of workbooks to open
    // from it (openImage). Raises what open raises for the file.
    static std::shared_ptr<const WorkbookImage> readImage(const QString& path);
    // Opens a workbook as open(path) would have opened the file of the image: saved, it writes
    // the same bytes. What it changes is its own; the image is never changed, so workbooks
    // opened from one image, on any thread, share nothing they change.
    void openImage(const WorkbookImage& image);
    // Reads what the workbook still takes from the file it was opened from (parts not yet read,
    // the stored bytes saves copy) and closes that file: a log's workbook, open for the day, holds
    // no file meanwhile. Raises nothing: a part that cannot be read fails what needs it, as the
    // file's would.
    void letGoOfFile();
    // A new workbook with one empty sheet "Sheet1", not yet saved.
    void createNew();
    void close();
    bool isOpen() const;
    // The name the workbook was opened or last saved under; empty for a new one.
    QString fileName() const;

    int sheetCount() const;
    WorkbookSheet& sheet(int index); // 1 = the first sheet
    WorkbookSheet& sheet(const QString& name);
    WorkbookSheet* findSheet(const QString& name); // nullptr when missing
    // A new empty sheet after the last one, named "SheetN".
    WorkbookSheet& addSheet();
    // A copy of the sheet, inserted before the first sheet, named "<name> (2)" until renamed.
    WorkbookSheet& copySheetToFront(const WorkbookSheet& source);
    void deleteSheet(WorkbookSheet& sheet);

    void save();
    // Writes the workbook under path and keeps that name. Any file of that name is replaced only
    // when the new one is complete.
    void saveAs(const QString& path);

    // Saves under fileName() on a saving thread of the workbook, from a copy taken now whose cost
    // does not grow with the sheets. One save of a workbook runs at a time: requests made while
    // it runs are saved together by the next one. Open, save, saveAs, close and the destructor
    // wait for the saves asked for; a workbook whose last save failed is saved once more before
    // it closes.
    void saveInBackground();
    // Waits until the saves asked for have ended, then reports them.
    void waitForSaves();
    // Told of every background save that ended (and of the last try at closing), on the
    // workbook's own thread: from its event loop, or at the next request or wait.
    void setSaveReport(std::function<void(const WorkbookSaveOutcome&)> report);
    // Requests whose saves failed since the last save that succeeded.
    int unsavedRequests() const;
    // The caller has kept (or counted as lost) what the failed saves could not write: closing
    // no longer saves once more for them.
    void dropFailedSaves();
    // Waits until no save of any workbook is writing or due to write the file path.
    static void waitForSavesOf(const QString& path);
    // From now on the background saves asked for on this thread wake their saving threads at
    // handOverSaves, each thread once, instead of at each request (a logging tick's saves:
    // waking a sleeping thread costs the waker). What is saved and reported does not change, and
    // a wait for saves (save, saveAs, waitForSaves, close, open, the destructor, waitForSavesOf)
    // hands over what it waits for first. Requests made on other threads wake at once.
    static void gatherSaves();
    static void handOverSaves();
    // Times a saving thread was woken for a save since the program began (tests).
    static int saverWakes();

    // Column letters of a column number (1 "A", 27 "AA"); empty below 1.
    static QString columnName(int column);

private:
    friend class WorkbookSheet;
    friend class WorkbookImage;
    struct Package;
    struct Saver;
    std::unique_ptr<Package> m_package;
    std::unique_ptr<Saver> m_saver;
    std::vector<std::unique_ptr<WorkbookSheet>> m_sheets;

    Package& package() const;
    void readStructure();
    // The worksheets of the package's workbook part, in its order.
    void bindSheets();
    void loadSheet(WorkbookSheet& sheet);
    static void putCells(WorkbookSheet::Data& sheet, int row, int firstColumn, const QVariantList& values,
                         int width, CellEntry entry);
    int indexOf(const WorkbookSheet& sheet) const;
    QString uniqueSheetName(const QString& pattern, int first) const;
    void checkSheetName(const QString& name, const WorkbookSheet* except) const;
    std::string newSheetPartName() const;
    std::string addSheetPart(const std::string& part);
    // The id of a new sheet: one above the highest; refused past the format's range.
    unsigned long long nextSheetId() const;
    pugi::xml_node newSheetEntry(const QString& name, const std::string& relId, bool atFront);
    void shiftLocalNames(int position, int delta);
    void write(const QString& path);
    WorkbookSaveJob snapshot(const QString& path);
    void reportSaves();
};

// A workbook or template as read from its file, held whole in memory and never changed: the
// parts as stored in the file and inflated, the workbook's structure, its worksheets' rows.
class WorkbookImage {
public:
    ~WorkbookImage();
    WorkbookImage(const WorkbookImage&) = delete;
    WorkbookImage& operator=(const WorkbookImage&) = delete;

private:
    friend class WorkbookFile;
    WorkbookImage();
    std::unique_ptr<WorkbookFile::Package> m_package;
    // By part name; a sheet that could not be read is missing (its workbooks fail where the
    // file's would).
    std::vector<std::pair<std::string, std::shared_ptr<const WorkbookSheetImage>>> m_sheets;
};
