#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/ValueLabel.h"
#include "device/ValueRows.h"

#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class TFormDornixVIForm;
class TFrameQM_Page;

// The text of one value of a reply block: the words of the block and the value's first word.
using ViWordFormatter = WordFormatter<TFormDornixVIForm>;

// One labelled value of a reading page: the value label's name and caption, and the block
// and word it is shown from (block 0 for a value a page fills by hand). A row without a name
// keeps its place in the grid empty.
using ViValueRow = BlockValueRow<TFormDornixVIForm>;

// A value label the user can click (energy presets); a disabled one ignores clicks.
class ViClickLabel : public TValueLabel {
    Q_OBJECT
public:
    using TValueLabel::TValueLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The shared formatters of block words, each reading the form as it is now.
namespace ViWords {
// Readings in the meter's reading mode: the plain float formatter while the meter reports
// primary readings, else the one scaled by the PT and CT ratios.
extern const ViWordFormatter Voltage;
extern const ViWordFormatter Current;
extern const ViWordFormatter ActivePower;
extern const ViWordFormatter ReactivePower;
extern const ViWordFormatter ApparentPower;
// Always the plain float formatters.
extern const ViWordFormatter FloatFrequency;
extern const ViWordFormatter FloatPowerFactor;
extern const ViWordFormatter FloatPercent;
extern const ViWordFormatter FloatCharCode;
// 32-bit energies in tenths, or in thousandths when the meter reads energies that way.
extern const ViWordFormatter EnergyKWh;
extern const ViWordFormatter EnergyKvarh;
extern const ViWordFormatter EnergyKVAh;
// One register.
extern const ViWordFormatter Percent2;
extern const ViWordFormatter Thousandths;
extern const ViWordFormatter Tenths;
}  // namespace ViWords

// Builds a titled panel of caption/value pairs, pairsPerLine to a line, into the page's content
// column; the value labels are named by the rows (clickable ones are ViClickLabels).
QFrame* AddValuePanel(TFrameQM_Page* page, const QString& name, const QString& title, const QList<ViValueRow>& rows,
                      int pairsPerLine, bool clickable = false);
// A panel's title: a bold caption.
QLabel* AddPanelTitle(QWidget* panel, const QString& title);
// Shows the rows of a block on the page.
void ShowValueRows(TFrameQM_Page* page, const QList<ViValueRow>& rows, uint16_t start, const QList<uint16_t>& words);
// Assigns a text only when it differs, so unchanged values do not flicker.
void SetValue(QLabel* label, const QString& text);
void SetCellText(QTreeWidgetItem* item, int column, const QString& text);
// A report list of the record pages: grid lines, whole-row selection, read-only, no sorting,
// the columns given with their widths, rows stored with their captions and empty cells.
QTreeWidget* AddReportList(TFrameQM_Page* page, const QString& name, const QStringList& columns,
                           const QList<int>& widths, const QStringList& rowCaptions);
// The label of a caption that stands beside a value; hidden and shown with it.
QLabel* CaptionOf(const TFrameQM_Page* page, const QString& valueName);

// A ratio or offset of the input naming pages as a number; nullopt when it holds none.
std::optional<double> ReadDecimalText(const QString& text);

// An energy preset: the write gate, the value offered without its unit, the meter's energy
// scale, then the two-register write to reg, refused when the counter there cannot hold it (its
// sign by the counter the register begins, DornixVICatalogue::EnergyCounterAt). False when nothing
// was queued (a text that is no number or out of range has been reported).
bool PresetEnergy(TFrameQM_Page* page, const QLabel* label, uint16_t reg);

// Rows of cells (an empty row is an empty line) saved through the list pages' dialog: the
// extension of the chosen name picks the writer, else the chosen filter, whose extension is
// appended first. False when cancelled or failed (the writer reports its failure).
bool SaveTableToFile(const QList<QStringList>& rows, const QString& fileName, const QString& selectedFilter);
bool SaveTable(const QList<QStringList>& rows, const QString& proposedName = {});
bool SaveTableAsText(const QList<QStringList>& rows, const QString& fileName);
bool SaveTableAsCsv(const QList<QStringList>& rows, const QString& fileName);
bool SaveTableAsExcel(const QList<QStringList>& rows, const QString& fileName);
