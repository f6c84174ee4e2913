/*
 * Retrieves a waveform record, keeps its samples as text in the list row, and draws or exports
 * them from there. A click on Retrieve resets the retrieval state in the form and queues the block
 * reads; TakeRegisters scales each reply and appends it to the form's text until the last block is
 * in. The finished text then goes to the row that was selected at the click, and the graph follows
 * the current selection. Blocks carry no position in that text, so they must be taken in the order
 * they were requested.
 */
#include "series/dornix_z/frmQZ_Wave.h"

#include "foundation/glbMain.h"
#include "device/ZyTrend.h"
#include "series/dornix_z/DornixZPageExport.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"
#include "series/dornix_z/frmQZ_ListPage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cmath>

// The waveform log: five records of six channels of 160 samples around their trigger, each read
// in twelve blocks of 80 registers into the "Data" column of its list row.

namespace {

constexpr int kWavePage = 39;
// The distance between the first samples of two records: 6 * 160 = 960 sample words and 10
// registers more.
constexpr int kRecordStride = 970;
constexpr uint16_t kFirstSamples = 0x168A;
constexpr int kSamples = 160;
constexpr int kChannels = 6;
constexpr int kBlockWords = 80;
// 960 / 80 = 12, so each channel fills two blocks.
constexpr int kBlocks = kChannels * kSamples / kBlockWords;
constexpr int kTriggerSample = 80;
// The list's columns: the record's number, then its sub-items: time stamp, ms, reason, data.
enum Column { ColumnNo, ColumnTime, ColumnMs, ColumnReason, ColumnData };

// Half to even at the given step, as the meter's own tools round.
double RoundToStep(double value, double step) { return std::nearbyint(value / step) * step; }

} // namespace

// Takes over the list page's Save button and adds the retrieve and capture buttons beside it.
TFrameQZ_Wave::TFrameQZ_Wave(TFormDornixZ* frame)
    : TFrameQZ_ListPage(frame, kWavePage, QStringLiteral("ListViewWave"))
{
    // The page's Save writes the selected record's samples, not the list.
    disconnect(ButtonSave, nullptr, this, nullptr);
    ButtonSaveWave = ButtonSave;
    ButtonSaveWave->setObjectName(QStringLiteral("ButtonSaveWave"));
    ButtonSaveWave->setText(tr("Save to File"));
    ButtonSaveWave->setToolTip(QString());
    auto* buttons = static_cast<QHBoxLayout*>(PanelButtom->layout());
    ButtonReadWave = new QPushButton(tr("Retrieve Waveform"), PanelButtom);
    ButtonReadWave->setObjectName(QStringLiteral("ButtonReadWave"));
    buttons->insertWidget(0, ButtonReadWave);
    ButtonRecCurWave = AddCommand(PanelButtom, QStringLiteral("ButtonRecCurWave"), tr("Capture Waveform"));

    ZyAlarmTrend1 = new TZyAlarmTrend(this);
    ZyAlarmTrend1->CenteredZero = true;
    LabelWaveCaption = AddRecordGraph(QStringLiteral("LabelWaveCaption"), ZyAlarmTrend1,
                                      QStringLiteral("ZyAlarmTrend1"), kSamples);

    // Selected before the signal is connected, so the handler does not run here and Save has to be
    // disabled by hand. A row is then ready for Retrieve.
    List->setCurrentItem(List->topLevelItem(0));
    ButtonSaveWave->setEnabled(false);
    connect(List, &QTreeWidget::itemSelectionChanged, this, &TFrameQZ_Wave::ListViewWaveSelectItem);
    connect(ButtonReadWave, &QPushButton::clicked, this, &TFrameQZ_Wave::ButtonReadWaveClick);
    connect(ButtonSaveWave, &QPushButton::clicked, this, &TFrameQZ_Wave::ButtonSaveWaveClick);
    connect(ButtonRecCurWave, &QPushButton::clicked, this, &TFrameQZ_Wave::ButtonRecCurWaveClick);
}

// The base class goes first, then Retrieve is decided here: it stays disabled while blocks of a
// retrieval are outstanding, even when the other commands come back.
void TFrameQZ_Wave::SetCommandsEnabled(bool enabled)
{
    TFrameQZ_ListPage::SetCommandsEnabled(enabled);
    ButtonReadWave->setEnabled(enabled && Form && Form->WaveRetrievalCount == 0);
}

QTreeWidgetItem* TFrameQZ_Wave::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = List->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Save, caption and graph depend on the row having samples. TakeRegisters also calls this
// directly, since filling the row already selected changes no selection.
void TFrameQZ_Wave::ListViewWaveSelectItem()
{
    QTreeWidgetItem* row = SelectedRow();
    const bool shown = row && !row->text(ColumnData).isEmpty();
    ButtonSaveWave->setEnabled(shown);
    LabelWaveCaption->setVisible(shown);
    ZyAlarmTrend1->setVisible(shown);
    if (shown)
        ShowSelectedWaveform();
}

// Block 2 of record 1 starts at 5770 + 970 + 160 = 6900, or 0x1AF4. The closing 00,50 is the 80
// registers of a block in hex.
QStringList TFrameQZ_Wave::WaveSampleRequests(int record)
{
    QStringList requests;
    for (int i = 0; i < kBlocks; ++i)
        requests << QStringLiteral("00,03") + WordToQueryBytes(ProgramWord(kFirstSamples + kRecordStride * record + kBlockWords * i))
                        + QStringLiteral(",00,50");
    return requests;
}

void TFrameQZ_Wave::ButtonReadWaveClick()
{
    QTreeWidgetItem* row = SelectedRow();
    // The samples are scaled by the ratios of the meter they come from: not reported, they are read
    // first; a ratio its secondary of 0 left unusable leaves its channels blank, the rest is shown.
    if (!Form || !row || !Form->RatiosFor(ButtonReadWave->text(), {true, true}, false))
        return;
    ButtonReadWave->setEnabled(false);
    // Sub-items are counted without the number column, so the data column 4 is sub-item 3.
    SetListSubItem(row, ColumnData - 1, QString());
    ButtonSaveWave->setEnabled(false);
    LabelWaveCaption->hide();
    ZyAlarmTrend1->hide();
    // The index is kept because the user may select another row before the last block arrives.
    Form->WaveRecordIndex = List->indexOfTopLevelItem(row);
    Form->WaveText.clear();
    // Text and count are reset before the first request is queued, as the replies append to the
    // one and run against the other.
    Form->WaveRetrievalCount = kBlocks;
    for (const QString& request : WaveSampleRequests(Form->WaveRecordIndex))
        Queue(request);
}

// Even channels are voltages in steps of 0.1, odd ones currents in steps of 0.001. With ratios of
// 1, a raw 100 gives 35.71, rounded to 35.7, as a voltage and 0.4343, rounded to 0.434, as a
// current.
double TFrameQZ_Wave::WaveSampleValue(const TFormDornixZForm& form, int channel, qint16 raw)
{
    if (channel < 0 || channel >= kChannels)
        return 0.0;
    return channel % 2 == 0 ? RoundToStep(raw * form.PTRatio * 0.3571, 0.1)
                            : RoundToStep(raw * form.CTRatio * 0.004343, 0.001);
}

// Static, with its progress held in the form, so blocks are still taken while the page is out of
// view. True means the block was used, not that the record is complete.
bool TFrameQZ_Wave::TakeRegisters(TFormDornixZ& frame, uint16_t start, const QList<uint16_t>& values)
{
    TFormDornixZForm* form = frame.DornixZForm();
    if (!form || start < 0x1681 || start > 0x2970 || values.size() != kBlockWords)
        return false;
    // Position of the block within its record: 0x1AF4 gives 1130 % 970 = 160, the first sample of
    // channel 1. A start below the first samples leaves a negative remainder, which the added
    // stride corrects: 0x1681 gives -9, then 961.
    const int offset = ((start - kFirstSamples) % kRecordStride + kRecordStride) % kRecordStride;
    QString block;
    for (int i = 0; i < values.size(); ++i)
    {
        // The words are signed: 0xFF9C is -100.
        const double value = WaveSampleValue(*form, (offset + i) / kSamples, qint16(values[i]));
        // A value that isn't finite still leaves an empty token, so the samples after it keep
        // their places.
        block += QLatin1Char(';') + (std::isfinite(value) ? LogValueText(value) : QString());
    }
    if (!TakeRetrievalBlock(form->WaveText, form->WaveRetrievalCount, block))
        return true;
    auto* page = frame.ShownPage<TFrameQZ_Wave>(kWavePage);
    // With no page to hold the row, the text is dropped and the record has to be retrieved again.
    if (!page) {
        form->WaveText.clear();
        return true;
    }
    QTreeWidgetItem* row = page->List->topLevelItem(form->WaveRecordIndex);
    SetListSubItem(row, ColumnData - 1, form->WaveText);
    page->ButtonReadWave->setEnabled(frame.IsPolling());
    // If the user has moved to another row, the samples are stored without touching the graph on
    // show.
    if (row && row == page->SelectedRow())
        page->ListViewWaveSelectItem();
    return true;
}

void TFrameQZ_Wave::ShowSelectedWaveform()
{
    QTreeWidgetItem* row = SelectedRow();
    if (!Form || !row)
        return;
    TZyAlarmTrend* trend = ZyAlarmTrend1;
    // The scale leaves a third of headroom above 1.414 times the nominal value: a secondary of 100
    // at a ratio of 1 gives about 188.5.
    trend->VoltageFullScale = 1.414 * Form->PTSecondary * Form->PTRatio * 4 / 3;
    trend->CurrentFullScale = 1.414 * Form->CTSecondary * Form->CTRatio * 4 / 3;
    // The record's channels: voltage A, current A, voltage B, current B, voltage C, current C.
    static constexpr int kRecorderChannel[] = {TZyCustomTrend::VA, TZyCustomTrend::IA, TZyCustomTrend::VB,
                                               TZyCustomTrend::IB, TZyCustomTrend::VC, TZyCustomTrend::IC};
    // A copy, because taking tokens uses the text up while the row must keep its own.
    QString text = row->text(ColumnData);
    for (int c = 0; c < kChannels; ++c) {
        for (int s = 0; s < kSamples; ++s) {
            bool ok = false;
            const double value = QLocale().toDouble(NextSemicolonToken(text), &ok);
            // Blank samples are drawn on the zero line; the export leaves them empty.
            trend->ChannelValues[kRecorderChannel[c]][s] = ok ? value : 0.0;
        }
    }
    const QString time = row->text(ColumnTime);
    const QString ms = row->text(ColumnMs);
    const QString reason = row->text(ColumnReason);
    trend->Description = row->text(ColumnNo);
    trend->Reason = reason;
    trend->TriggerTime = TZyCustomTrend::ToTrendTime(ParseDateTimeText(time)) + TZyCustomTrend::DaysOfMs(ms.toDouble());
    trend->TriggerIndex = kTriggerSample;
    // At 1.25 ms a sample, the 160 samples cover 200 ms and the trigger lies 100 ms after the
    // first.
    trend->SampleSpacing = TZyCustomTrend::DaysOfMs(1.25);
    trend->PixelsPerSample = 15;
    trend->SetupRecordTimes();
    LabelWaveCaption->setText(QStringLiteral("Waveform Graph  [%1]").arg(time + QLatin1Char('.') + ms + QLatin1Char(' ') + reason));
    trend->RefreshTrend();
}

// Once confirmed, writes 1 to register 0x1026.
void TFrameQZ_Wave::ButtonRecCurWaveClick()
{
    if (AskCommand(tr("Are you sure you want to capture waveforms now?")))
        Queue(QStringLiteral("00,10,10,26,00,01,02,00,01"));
}

QList<QStringList> TFrameQZ_Wave::WaveformRows() const
{
    const QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return {};
    QList<QStringList> rows = LogExportHeader(
        QStringLiteral("Time of capturing waveform: ") + row->text(ColumnTime) + QLatin1Char('.') + row->text(ColumnMs),
        QStringLiteral("Reason of capturing waveform: ") + row->text(ColumnReason),
        {"No.", "Volts A", "Volts B", "Volts C", "I A", "I B", "I C"});
    const QStringList tokens = row->text(ColumnData).split(QLatin1Char(';'));
    // Columns in the order voltages then currents; the record holds them phase by phase.
    static constexpr int kChannelOfColumn[] = {0, 2, 4, 1, 3, 5};
    for (int n = 0; n < kSamples; ++n) {
        // Samples are numbered from the trigger: -80 for the first, 0 at the trigger, 79 for the
        // last.
        QStringList line{QString::number(n - kTriggerSample)};
        // Volts B is channel 2, so its sample 80 is token 2 * 160 + 80 = 400. An index past the
        // end gives an empty cell.
        for (int channel : kChannelOfColumn)
            line << tokens.value(channel * kSamples + n);
        rows << line;
    }
    return rows;
}

void TFrameQZ_Wave::ButtonSaveWaveClick()
{
    if (SelectedRow())
        SaveLogExport([this](const QString& fileName, ZExportFormat format) {
            // The rows are built from the selection at the time this is called with a file name
            // and format.
            return SaveLogRows(WaveformRows(), fileName, format);
        });
}
