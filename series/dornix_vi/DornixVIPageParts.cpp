/*
 * Builds the value panels and report lists that pages put into their content column, fills the
 * panels from reply blocks, queues energy presets and saves tables. A page passes a list of rows
 * to AddValuePanel, which names each label after its row, and later passes rows to ShowValueRows,
 * which finds the labels again by those names. The panel therefore has to exist before its values
 * are shown. The formatters receive the form on each call, so a reading mode or energy type
 * reported later takes effect at the next block shown.
 */
#include "series/dornix_vi/DornixVIPageParts.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/EnergyPreset.h"
#include "device/ListExport.h"
#include "device/PageColumn.h"
#include "device/ReportList.h"
#include "series/dornix_vi/DornixVICatalogue.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQM_Page.h"

#include <QFrame>
#include <QGridLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

void ViClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The release counts only while the pointer is still over the label, so pressing and then
    // dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit clicked();
}

namespace ViWords {

namespace {
using F = TFormDornixVIForm;
using D = DornixVIFormat;
using Words = QList<uint16_t>;

// A formatter of the form's format as it is now.
template <auto Formatter>
QString OfFormat(const F& f, const Words& w, int i)
{
    return Formatter(f.Format(), w, i);
}

template <auto Plain, auto Scaled>
QString ByReadingMode(const F& f, const Words& w, int i)
{
    // A mode the meter has not reported shows nothing: whether the ratios scale it is not known.
    if (!f.Meter.RealTimeIsPrimary)
        return {};
    // RealTimeIsPrimary has three states: unset was handled above, true picks the plain formatter
    // and false the ratio-scaled one.
    return (*f.Meter.RealTimeIsPrimary ? RegisterPair<Plain, D> : RegisterPair<Scaled, D>)(f.Format(), w, i);
}

// The order of the two template arguments matters: a count of 12345 reads 1234.5 in tenths but
// 12.345 in thousandths.
template <auto Tenths, auto Thousandths>
QString ByEnergyType(const F& f, const Words& w, int i)
{
    // An energy reading type the meter has not reported shows nothing.
    const std::optional<bool> fine = f.FineEnergy();
    // This tests whether a type was reported, not which one: a reported false passes on and
    // selects tenths.
    if (!fine)
        return {};
    return (*fine ? RegisterPair<Thousandths, D> : RegisterPair<Tenths, D>)(f.Format(), w, i);
}
}  // namespace

// The extern declarations in the header give these constants external linkage; without them
// constexpr would keep each one local to this file and the pages could not link to it. Being
// constant-initialized, they are ready before any table built during program start copies them.
constexpr ViWordFormatter Voltage = ByReadingMode<&D::FormatFloatVoltage, &D::FormatScaledFloatVoltage>;
constexpr ViWordFormatter Current = ByReadingMode<&D::FormatFloatCurrent, &D::FormatScaledFloatCurrent>;
constexpr ViWordFormatter ActivePower = ByReadingMode<&D::FormatFloatActivePower, &D::FormatScaledFloatActivePower>;
constexpr ViWordFormatter ReactivePower =
    ByReadingMode<&D::FormatFloatReactivePower, &D::FormatScaledFloatReactivePower>;
constexpr ViWordFormatter ApparentPower =
    ByReadingMode<&D::FormatFloatApparentPower, &D::FormatScaledFloatApparentPower>;
constexpr ViWordFormatter FloatFrequency = OfFormat<RegisterPair<&D::FormatFloatFrequency, D>>;
constexpr ViWordFormatter FloatPowerFactor = OfFormat<RegisterPair<&D::FormatFloatPowerFactor, D>>;
constexpr ViWordFormatter FloatPercent = OfFormat<RegisterPair<&D::FormatFloatPercent, D>>;
constexpr ViWordFormatter FloatCharCode = OfFormat<RegisterPair<&D::FormatFloatCharCode, D>>;
constexpr ViWordFormatter EnergyKWh = ByEnergyType<&D::FormatEnergyKWh, &D::FormatFineEnergyKWh>;
constexpr ViWordFormatter EnergyKvarh = ByEnergyType<&D::FormatEnergyKvarh, &D::FormatFineEnergyKvarh>;
constexpr ViWordFormatter EnergyKVAh = ByEnergyType<&D::FormatEnergyKVAh, &D::FormatFineEnergyKVAh>;
constexpr ViWordFormatter Percent2 = OfFormat<RegisterWord<&D::FormatPercent2, D>>;
constexpr ViWordFormatter Thousandths = OfFormat<RegisterWord<&D::FormatThousandths, D>>;
constexpr ViWordFormatter Tenths = OfFormat<RegisterWord<&D::FormatTenths, D>>;

}  // namespace ViWords

// Each row takes two grid columns, caption then value. pairsPerLine must be at least 1, since the
// grid position is found by dividing by it.
QFrame* AddValuePanel(TFrameQM_Page* page, const QString& name, const QString& title, const QList<ViValueRow>& rows,
                      int pairsPerLine, bool clickable)
{
    auto* panel = new QFrame(page);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    int line = 0;
    if (!title.isEmpty())
        grid->addWidget(AddPanelTitle(panel, title), line++, 0, 1, 2 * pairsPerLine);
    for (int i = 0; i < rows.size(); ++i) {
        const ViValueRow& row = rows[i];
        const int r = line + i / pairsPerLine;
        const int c = 2 * (i % pairsPerLine);
        if (!row.name)
            continue;
        auto* caption = new QLabel(TFrameQM_Page::tr(row.caption), panel);
        // CaptionOf looks the caption up by this prefix; the two must change together.
        caption->setObjectName(QStringLiteral("Caption_") + QLatin1String(row.name));
        TValueLabel* value = clickable ? new ViClickLabel(panel, 80) : new TValueLabel(panel, 80);
        value->setObjectName(QLatin1String(row.name));
        TFrameQM_Page::SetTextColor(value, TFrameQM_Page::ValueColor());
        if (clickable) {
            QFont underlined = value->font();
            underlined.setUnderline(true);
            value->setFont(underlined);
            value->setCursor(Qt::PointingHandCursor);
            value->setToolTip(TFrameQM_Page::tr("Click and modify it!"));
        }
        grid->addWidget(caption, r, c);
        grid->addWidget(value, r, c + 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The column must already hold two items, which stay last: with just those two the panel goes
    // in at index 0, and the next one at index 1, so panels appear in the order they are added.
    page->Content->insertWidget(page->Content->count() - 2, panel);
    return panel;
}

QLabel* AddPanelTitle(QWidget* panel, const QString& title)
{
    // The title doubles as the translation key, so callers pass the untranslated source text; one
    // without a translation is shown as it stands.
    auto* heading = new QLabel(TFrameQM_Page::tr(title.toUtf8().constData()), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    return heading;
}

// Called with one block at a time: rows belonging to other blocks keep the text they have.
// row.word is an index into words, not a register address.
void ShowValueRows(TFrameQM_Page* page, const QList<ViValueRow>& rows, uint16_t start, const QList<uint16_t>& words)
{
    const TFormDornixVIForm* form = page->Form();
    if (!form)
        return;
    for (const ViValueRow& row : rows) {
        if (!row.name || !row.format || row.block != start)
            continue;
        SetValue(page->Child<QLabel>(QLatin1String(row.name)), row.format(*form, words, row.word));
    }
}

void SetValue(QLabel* label, const QString& text) { TDevicePage::SetValue(label, text); }

void SetCellText(QTreeWidgetItem* item, int column, const QString& text)
{
    // A null item is passed over.
    if (item && item->text(column) != text)
        item->setText(column, text);
}

QTreeWidget* AddReportList(TFrameQM_Page* page, const QString& name, const QStringList& columns,
                           const QList<int>& widths, const QStringList& rowCaptions)
{
    QTreeWidget* list = NewReportList(page, name);
    // The view measures one row and uses its height for the whole list, so cell texts must stay on
    // one line.
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false);
    list->setAllColumnsShowFocus(true);
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"));
    QStringList headers;
    for (const QString& column : columns)
        headers << TFrameQM_Page::tr(column.toUtf8().constData());
    list->setHeaderLabels(headers);
    // This has to follow the header labels, which create the columns. A list of widths shorter
    // than the columns leaves the rest at their default width.
    for (int c = 0; c < widths.size(); ++c)
        list->setColumnWidth(c, widths[c]);
    // Unlike the headers, row captions are not translated here; they appear exactly as passed.
    for (const QString& caption : rowCaptions) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, caption);
    }
    page->Content->insertWidget(page->Content->count() - 2, list);
    FillColumnWith(page->Content, list);
    return list;
}

QLabel* CaptionOf(const TFrameQM_Page* page, const QString& valueName)
{
    // Gives null when no caption has that name.
    return page->findChild<QLabel*>(QStringLiteral("Caption_") + valueName);
}

std::optional<double> ReadDecimalText(const QString& text)
{
    bool ok = false;
    // The form with a decimal point is tried first, whatever the locale: under a German one
    // "1.234" gives 1.234, not 1234, while "1,5" fails here and is read as 1.5 by the locale
    // below.
    const double value = text.trimmed().toDouble(&ok);
    if (ok)
        return value;
    const double local = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(local) : std::nullopt;
}

bool PresetEnergy(TFrameQM_Page* page, const QLabel* label, uint16_t reg)
{
    TFormDornixVIForm* form = page->Form();
    // reg has to be a register at which a counter begins; any other ends the preset before
    // anything is read or asked.
    const std::optional<MeterEnergy> energy = DornixVICatalogue::EnergyCounterAt(reg);
    if (!energy)
        return false;
    if (!form)
        return false;
    // The counter at reg as the meter it talks to keeps it, read as the page reads it (apparent
    // energy unsigned on every firmware, the others until "3.01"), whatever its label shows yet;
    // a reading type not reported is read first.
    const std::optional<int> type = form->ReportedEnergyReadingTypeFor(EnergyPresetCaption());
    if (!type)
        return false;
    // Type 0 means tenths, any other type thousandths: "12.5" stands for 125 counts or 12500.
    const bool fine = *type != 0;
    // The scale is fixed beforehand, while the sign is asked of the form's format each time a text
    // is parsed.
    const auto parse = [form, energy, fine](const QString& text) {
        const bool isSigned = form->Format().CounterIsSigned(*energy, fine);
        return EnergyPresetWords(text, fine ? 1000 : 10, isSigned ? EnergyCounter::Signed : EnergyCounter::Unsigned);
    };
    const QString request = EnergyPresetRequest(form, label, reg, form->font(), parse);
    if (request.isEmpty())
        return false;
    // True means the write was queued, not that the meter has taken it.
    page->Queue({request});
    return true;
}

// --- tables ---------------------------------------------------------------------------------------

bool SaveTableAsText(const QList<QStringList>& rows, const QString& fileName)
{
    return SaveRowsAsText(rows, fileName, QLatin1Char('\t'));
}

bool SaveTableAsCsv(const QList<QStringList>& rows, const QString& fileName)
{
    return SaveRowsAsText(rows, fileName, QLatin1Char(','));
}

bool SaveTableAsExcel(const QList<QStringList>& rows, const QString& fileName)
{
    return SaveRowsAsWorkbook(rows, fileName);
}

namespace {

// The writers in the order of the save dialog's formats.
using TableWriter = bool (*)(const QList<QStringList>&, const QString&);
const TableWriter kTableWriters[] = {SaveTableAsText, SaveTableAsCsv, SaveTableAsExcel};

}  // namespace

bool SaveTableToFile(const QList<QStringList>& rows, const QString& fileName, const QString& selectedFilter)
{
    const std::optional<SaveTarget> target = SaveTargetOf(fileName, selectedFilter, true);
    // The format's number is the index into kTableWriters, so a new format needs its writer at the
    // matching place. Without a target the && stops before the table is read. The name written is
    // the target's, which may have gained an extension.
    return target && kTableWriters[int(target->Format)](rows, target->FileName);
}

bool SaveTable(const QList<QStringList>& rows, const QString& proposedName)
{
    QString selectedFilter;
    // The dialog also sets selectedFilter, which decides the format when the chosen name has no
    // extension to go by. A cancelled dialog gives no name, and nothing is written.
    const auto fileName = ChooseSaveFile(proposedName, selectedFilter);
    return fileName && SaveTableToFile(rows, *fileName, selectedFilter);
}
