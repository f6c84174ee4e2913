/*
 * Lists a meter's waveform records, reads the samples of the selected one, draws them and saves
 * them to a file. Replies enter through ShowBlock, which sorts them by start address into two
 * protocols: below firmware "3.01" a batch of register pages queued at once, from "3.01" numbered
 * windows asked for one by one under a RetrievalGuard and started by the polled pointer. Progress
 * is kept in the form's Waveform fields, which list fetch and sample read share, so the two must
 * not overlap. Finished samples live as semicolon-separated text in the row's Data column, from
 * which graph and files are made.
 */
#include "series/dornix_vi/frmQMP_Waveform.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/ListExport.h"
#include "device/RecordGraph.h"
#include "device/RetrievalGuard.h"
#include "device/ValueLabel.h"
#include "device/ZyTrend.h"
#include "series/dornix_vi/frmDornixVI.h"
#include "series/dornix_vi/frmDornixVIForm.h"
#include "series/dornix_vi/frmQMP_EventLog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using F = TFormDornixVIForm;

// The order matches the header labels, and UpdateRow loops from ColumnTime to ColumnReason and on
// to ColumnData, so the columns have to stay in this sequence.
enum Column { ColumnNo, ColumnTime, ColumnMs, ColumnReason, ColumnData };

// Reads 0x44 = 68 words at 0x8E00: four header words, then 64 words holding either four record
// descriptions of 16 words or 64 samples.
const QString kWindowRead = QStringLiteral("01,03,8E,00,00,44");
constexpr uint16_t kWindowReady = 0x000B;
constexpr uint16_t kErasing = 0x00AA;
constexpr int kChannels = 6;

// Writes record and segment to 0x8E00 and then reads the window back. Segment 0 serves the list
// with four descriptions from the record on, segment 1 is the description of one record, and
// segments 2 to 121 are its samples.
QStringList WindowRequests(int record, int segment)
{
    return {QStringLiteral("01,10,8E,00,00,02,04") + WordToQueryBytes(ProgramWord(record)) + WordToQueryBytes(ProgramWord(segment)), kWindowRead};
}

// Rounds half away from zero, as std::round does: 12.345 with one decimal gives 12.3.
double Round(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Samples come in twelve groups, each holding one channel on one side of the trigger: 0 to 2
// voltages and 3 to 5 currents before it, 6 to 8 and 9 to 11 the same after it. A group outside 0
// to 11 fits neither test and its samples become 0.
bool VoltageGroup(int g) { return (g >= 0 && g <= 2) || (g >= 6 && g <= 8); }
bool CurrentGroup(int g) { return (g >= 3 && g <= 5) || (g >= 9 && g <= 11); }

QString Stamp(const QList<uint16_t>& w, int first)
{
    return FormatDateTimeParts(w[first], w[first + 1], w[first + 2], w[first + 3], w[first + 4], w[first + 5]);
}

}  // namespace

TFrameQMP_Waveform::TFrameQMP_Waveform(TFormDornixVI* owner)
    : TFrameQM_Page(owner)
{
    ReadingName = F::WaveformRetrieval;
    // The trend frame keeps its own size whatever the text size.
    KeepTextSize();
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    auto* lines = new QVBoxLayout(top);
    auto* pointer = new QHBoxLayout;
    auto* row = new QHBoxLayout;
    lines->addLayout(pointer);
    lines->addLayout(row);
    Label548 = new QLabel(tr("Newest Waveform Record No."), top);
    Label548->setObjectName(QStringLiteral("Label548"));
    LabelWavePointer = new TValueLabel(top);
    LabelWavePointer->setObjectName(QStringLiteral("LabelWavePointer"));
    SetTextColor(LabelWavePointer, ValueColor());
    auto button = [top](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, top);
        b->setObjectName(name);
        return b;
    };
    ButtonReadWave = button(QStringLiteral("ButtonReadWave"), tr("Retrieve Waveform"));
    ButtonRecCurWave = button(QStringLiteral("ButtonRecCurWave"), tr("Capture Waveform"));
    ButtonSaveWave = button(QStringLiteral("ButtonSaveWave"), tr("Save"));
    ButtonSaveWave->setToolTip(tr("Save to File"));
    ButtonClearLog = button(QStringLiteral("ButtonClearLog"), tr("Clear Log"));
    ButtonStop = button(QStringLiteral("ButtonStop"), tr("Stop"));
    ProgressBar1 = new QProgressBar(top);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    LabelRetrieval = new QLabel(top);
    LabelRetrieval->setObjectName(QStringLiteral("LabelRetrieval"));
    pointer->addWidget(Label548);
    pointer->addWidget(LabelWavePointer);
    pointer->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonReadWave, ButtonRecCurWave, ButtonSaveWave, ButtonClearLog,
                                                      ButtonStop, ProgressBar1, LabelRetrieval})
        row->addWidget(w);
    row->addStretch(1);
    LimitToReferenceWidth(top);

    ListViewWave = new QTreeWidget(this);
    ListViewWave->setObjectName(QStringLiteral("ListViewWave"));
    ListViewWave->setRootIsDecorated(false);
    ListViewWave->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewWave->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewWave->header()->setSectionsClickable(false);
    ListViewWave->setHeaderLabels({tr("No."), tr("Time Stamp"), tr("ms"), tr("Reason"), tr("Data")});
    const int widths[] = {36, 126, 48, 258, 48};
    for (int c = 0; c < 5; ++c)
        ListViewWave->setColumnWidth(c, widths[c]);
    // Eight numbered placeholder rows. Below "3.01" they stay and are filled in place; from "3.01"
    // the first polled pointer clears them and the rows are built from the windows.
    for (int n = 1; n <= 8; ++n)
        new QTreeWidgetItem(ListViewWave, {QString::number(n), QString(), QString(), QString(), QString()});
    LimitToReferenceWidth(ListViewWave);

    LabelWaveCaption = new QLabel(this);
    LabelWaveCaption->setObjectName(QStringLiteral("LabelWaveCaption"));
    ZyAlarmTrend1 = new TZyAlarmTrend(this);
    ZyAlarmTrend1->setObjectName(QStringLiteral("ZyAlarmTrend1"));
    // Stop works through a flag that just the windowed read looks at, so the button is hidden
    // where all pages are queued at once.
    ButtonStop->setVisible(FirmwareFrom("3.01"));
    // Waveforms swing about zero on the fixed full scales.
    ZyAlarmTrend1->CenteredZero = true;
    SetUpRecordGraph(ZyAlarmTrend1, 2 * HalfSamples(), font());

    Content->insertWidget(0, top);
    Content->insertWidget(1, ListViewWave, 1);
    Content->insertWidget(2, LabelWaveCaption);
    Content->insertWidget(3, ZyAlarmTrend1, 2);

    // The first row is selected before the signals are connected, so ListViewWaveSelectItem does
    // not run yet and the lines below set the matching state by hand.
    ListViewWave->setCurrentItem(ListViewWave->topLevelItem(0));
    ButtonSaveWave->setEnabled(false);
    SetGraphShown(false);
    ProgressBar1->hide();
    ButtonStop->setEnabled(false);
    if (F* form = Form()) {
        // -1 means that no pointer has come yet. It differs from any reported number, even 0, so
        // the first poll is handled as a change, and until then ButtonReadWaveClick rejects each
        // row.
        form->Meter.WaveformRecordCount = -1;
        // A retrieval of a page left earlier has ended with it: nothing of it is taken up again.
        form->WaveformReading = false;
        form->WaveformStopRequested = false;
        form->WaveformSamplesText.clear();
        form->WaveformPagesLeft = 0;
        form->WaveformWindowIndex = 0;
    }
    m_retrieval = new RetrievalGuard(Form(), F::WaveformRetrieval, this);
    // Clear empties the sample buffer and Ended runs the page's own clean-up, so a retrieval the
    // guard ends by itself leaves the same state as one ended by Stop.
    m_retrieval->Clear = [this] {
        if (F* form = Form()) {
            form->WaveformSamplesText.clear();
            form->WaveformPagesLeft = 0;
        }
    };
    m_retrieval->Ended = [this](const QString&) { WaveformReadDone(); };

    connect(ListViewWave, &QTreeWidget::itemSelectionChanged, this, &TFrameQMP_Waveform::ListViewWaveSelectItem);
    connect(ButtonReadWave, &QPushButton::clicked, this, &TFrameQMP_Waveform::ButtonReadWaveClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFrameQMP_Waveform::ButtonStopClick);
    connect(ButtonRecCurWave, &QPushButton::clicked, this, &TFrameQMP_Waveform::ButtonRecCurWaveClick);
    connect(ButtonClearLog, &QPushButton::clicked, this, &TFrameQMP_Waveform::ButtonClearLogClick);
    connect(ButtonSaveWave, &QPushButton::clicked, this, &TFrameQMP_Waveform::ButtonSaveWaveClick);
}

// Samples per channel on each side of the trigger. Both values agree with the transfer sizes: 120
// windows of 64 are 12 x 640 samples, 48 pages of 64 are 12 x 256.
int TFrameQMP_Waveform::HalfSamples() const { return FirmwareFrom("3.01") ? 640 : 256; }

QTreeWidgetItem* TFrameQMP_Waveform::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListViewWave->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TFrameQMP_Waveform::SetGraphShown(bool shown)
{
    LabelWaveCaption->setVisible(shown);
    ZyAlarmTrend1->setVisible(shown);
}

void TFrameQMP_Waveform::ListViewWaveSelectItem()
{
    QTreeWidgetItem* item = SelectedRow();
    // A filled Data cell is the mark that the record's samples have been read completely; without
    // it there is nothing to draw or save.
    const bool samples = item && !item->text(ColumnData).isEmpty();
    ButtonSaveWave->setEnabled(samples);
    SetGraphShown(samples);
    if (samples)
        ShowSelectedWaveform();
}

void TFrameQMP_Waveform::ButtonReadWaveClick()
{
    F* form = Form();
    QTreeWidgetItem* item = SelectedRow();
    const int row = item ? ListViewWave->indexOfTopLevelItem(item) : -1;
    // Rows are counted from 0, so with 3 records the rows 0 to 2 pass. Placeholder rows beyond the
    // count are turned away here.
    if (!form || row < 0 || row >= form->Meter.WaveformRecordCount) {
        Prompt().info(tr("Please select a valid record."));
        return;
    }
    // The samples are scaled by the ratios of the meter the window talks to.
    if (!form->RatiosReportedFor(ButtonReadWave->text()))
        return;
    // Enabled again by SamplesComplete below "3.01", and from "3.01" by the first poll after the
    // read that finds the list up to date.
    ButtonReadWave->setEnabled(false);
    item->setText(ColumnData, QString());
    ButtonSaveWave->setEnabled(false);
    SetGraphShown(false);
    form->WaveformSamplesText.clear();
    if (!FirmwareFrom("3.01")) {
        // Selects the record by its number from 1, reads its 18-word description, then 48 pages of
        // 64 words from 0x8030 to 0x8C2F. The description reply sets WaveformReadIndex, so it has
        // to come before the pages, and the pages must stay in ascending order because their
        // samples are appended as they arrive.
        form->WaveformPagesLeft = 48;
        QStringList requests = {QStringLiteral("01,10,80,1F,00,01,02") + WordToQueryBytes(ProgramWord(row + 1)),
                                F::ReadRequest(0x801E, 18)};
        for (int k = 0; k < 48; ++k)
            requests << F::ReadRequest(uint16_t(0x8030 + 64 * k), 64);
        Queue(requests);
        return;
    }
    // A retrieval still running ends first, and a list fetch gives way (the next poll takes it
    // up again): the windows of this one start from nothing.
    m_retrieval->Start();
    EndListFetch();
    m_samplesComplete = false;
    LabelRetrieval->clear();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ButtonStop->setEnabled(true);
    // Counts sample windows alone; the description window comes on top, which makes the total of
    // 121 in ShowListPointer. Nothing is sent here: WaveformWindowIndex 0 tells the next poll to
    // ask for the first window.
    form->WaveformPagesLeft = 120;
    form->WaveformReadIndex = row;
    form->WaveformReading = true;
    form->WaveformStopRequested = false;
    form->WaveformWindowIndex = 0;
}

void TFrameQMP_Waveform::ButtonStopClick()
{
    // Just raises the flag. The next window or poll reply sees it and ends the read through
    // WaveformReadDone.
    if (F* form = Form())
        form->WaveformStopRequested = true;
}

void TFrameQMP_Waveform::WaveformReadDone()
{
    // The retrieval's end comes back here once its requests are dropped and its buffer emptied.
    if (m_retrieval->Running()) {
        m_retrieval->End();
        return;
    }
    if (F* form = Form()) {
        form->WaveformReading = false;
        form->WaveformStopRequested = false;
        // A record read in part is neither drawn nor offered for Save.
        if (!m_samplesComplete) {
            if (QTreeWidgetItem* item = ListViewWave->topLevelItem(form->WaveformReadIndex))
                item->setText(ColumnData, QString());
            LabelRetrieval->setText(tr("Record %1: retrieval incomplete").arg(form->WaveformReadIndex + 1));
        }
    }
    m_samplesComplete = false;
    ProgressBar1->hide();
    ButtonStop->setEnabled(false);
    // Brings the Save button and the graph in line with the Data cell of the selected row, which
    // may be another record than the one read.
    if (SelectedRow())
        ListViewWaveSelectItem();
}

void TFrameQMP_Waveform::ButtonRecCurWaveClick()
{
    // Nothing is queued unless the user confirms; the command writes the one word 0x00AA to
    // 0x8000.
    if (ConfirmCommand(tr("Are you sure you want to capture waveforms now?")))
        QueueCommand({QStringLiteral("01,10,80,00,00,01,02,00,AA")});
}

void TFrameQMP_Waveform::ButtonClearLogClick()
{
    // Needs confirmation as well, then writes 0x0055 to 0x800E. The list is not touched here; it
    // follows the pointer the meter reports afterwards.
    if (ConfirmCommand(tr("Are you sure you want to clear all of the waveform record?")))
        QueueCommand({QStringLiteral("01,10,80,0E,00,01,02,00,55")});
}

void TFrameQMP_Waveform::ShowSelectedWaveform()
{
    const F* form = Form();
    QTreeWidgetItem* item = SelectedRow();
    if (!form || !item)
        return;
    const int n = HalfSamples();
    TZyAlarmTrend* trend = ZyAlarmTrend1;
    // Ratios the meter has not reported scale to no number: the trend draws nothing of them.
    trend->VoltageFullScale = form->Meter.PtSecondary * 1.414 * form->Format().PtRatio * 4 / 3;
    trend->CurrentFullScale = form->Meter.CtSecondary * 1.414 * form->Format().CtRatio * 4 / 3;
    QString data = item->text(ColumnData);
    // The text holds the twelve groups one after another, and NextSemicolonToken takes them off
    // the front of this local copy. Group b belongs to channel b % 6 and half b / 6: with n = 640,
    // group 8 fills the third channel from index 640. The resize in the second half changes
    // nothing, so the first half is kept.
    for (int b = 0; b < 2 * kChannels; ++b) {
        QVector<double>& channel = trend->ChannelValues[b % kChannels];
        channel.resize(2 * n);
        for (int j = 0; j < n; ++j)
            channel[(b / kChannels) * n + j] = NextSemicolonToken(data).toDouble();  // 0 for no number
    }
    const bool from301 = FirmwareFrom("3.01");
    // Index n is the first sample after the trigger, the one numbered 0 in the saved files.
    trend->TriggerIndex = quint16(n);
    trend->SampleSpacing = TZyCustomTrend::DaysOfMs(from301 ? 0.3125 : 0.625);
    // Twice the spacing gets twice the pixels, so both firmware ranges are drawn at the same time
    // scale: 0.3125 ms over 4 pixels equals 0.625 ms over 8.
    trend->PixelsPerSample = from301 ? 4 : 8;
    trend->Description = item->text(ColumnNo);
    trend->Reason = item->text(ColumnReason);
    // The time text ends at whole seconds, so the milliseconds from their own column are added.
    trend->TriggerTime = TZyCustomTrend::ToTrendTime(ParseDateTimeText(item->text(ColumnTime)))
                         + TZyCustomTrend::DaysOfMs(item->text(ColumnMs).toDouble());
    trend->SetupRecordTimes();
    LabelWaveCaption->setText(tr("Waveform Graph  [%1]")
                                  .arg(item->text(ColumnTime) + u'.' + item->text(ColumnMs) + u' '
                                       + item->text(ColumnReason)));
    trend->RefreshTrend();
}

// --- files --------------------------------------------------------------------------------------------

QList<QStringList> TFrameQMP_Waveform::WaveformRows() const
{
    // Without a selection the result is empty, which the writers have to cope with. Otherwise
    // there are four heading rows and then 2n sample rows; SaveWaveformAsExcel relies on the
    // hyphens being row 2.
    QTreeWidgetItem* item = SelectedRow();
    if (!item)
        return {};
    const int n = HalfSamples();
    QList<QStringList> rows = {{tr("Time of capturing waveform: ") + item->text(ColumnTime) + u'.' + item->text(ColumnMs)},
                               {tr("Reason of capturing waveform: ") + item->text(ColumnReason)},
                               {u'\'' + QString(72, u'-')},
                               {tr("No."), tr("Volts A"), tr("Volts B"), tr("Volts C"), tr("I A"), tr("I B"), tr("I C")}};
    QString data = item->text(ColumnData);
    std::array<QStringList, 2 * kChannels> blocks;
    for (QStringList& block : blocks)
        for (int j = 0; j < n; ++j)
            block << NextSemicolonToken(data);
    for (int i = 0; i < 2 * n; ++i) {
        QStringList line = {QString::number(i - n)};
        for (int c = 0; c < kChannels; ++c)
            line << blocks[(i / n) * kChannels + c][i % n];
        rows << line;
    }
    return rows;
}

bool TFrameQMP_Waveform::SaveWaveformAsText(const QString& fileName) const
{
    return SaveRowsAsText(WaveformRows(), fileName, QLatin1Char('\t'));
}

bool TFrameQMP_Waveform::SaveWaveformAsCsv(const QString& fileName) const
{
    return SaveRowsAsText(WaveformRows(), fileName, QLatin1Char(','));
}

bool TFrameQMP_Waveform::SaveWaveformAsExcel(const QString& fileName) const
{
    QList<QStringList> rows = WaveformRows();
    // The apostrophe only keeps a spreadsheet from reading the hyphens as a formula.
    if (rows.size() > 2)
        rows[2] = QStringList{QString(72, u'-')};
    return EnsureExcel() && SaveRowsAsWorkbook(rows, fileName);
}

void TFrameQMP_Waveform::ButtonSaveWaveClick()
{
    // The writers in the order of the save dialog's formats.
    static bool (TFrameQMP_Waveform::*const writers[])(const QString&) const = {
        &TFrameQMP_Waveform::SaveWaveformAsText, &TFrameQMP_Waveform::SaveWaveformAsCsv,
        &TFrameQMP_Waveform::SaveWaveformAsExcel};
    QString selected;
    const auto chosen = ChooseSaveFile(QStringLiteral("./"), selected, SaveFormat::Workbook, QStringLiteral("xlsx"));
    if (!chosen)
        return;
    if (const std::optional<SaveTarget> target = SaveTargetOf(*chosen, selected, true))
        (this->*writers[int(target->Format)])(target->FileName);
}

// --- replies ------------------------------------------------------------------------------------------

QString TFrameQMP_Waveform::RecordReason(const QList<uint16_t>& w, int manual, bool phases) const
{
    // Reads seven words from manual on: the manual flag, one word for each of three input modules,
    // then sag, swell and over-current. Causes can coincide, so all that apply are joined; with
    // none the text is empty.
    QStringList parts;
    if (w[manual] == 1)
        parts << tr("Manual trigger");
    struct Module {
        int first;
        int inputs;
    };
    const Module modules[] = {{111, 6}, {211, 4}, {311, 4}};
    for (int m = 0; m < 3; ++m) {
        for (int c = 0; c < modules[m].inputs; ++c) {
            // Each input has two bits. A second word of 0x0018 in the first module gives 0 for DI
            // 111, 2 for DI 112 (ON to OFF) and 1 for DI 113 (OFF to ON); values 0 and 3 add no
            // text.
            const int field = (w[manual + 1 + m] >> (2 * c)) & 3;
            if (field == 1)
                parts << tr("Trigger by DI %1 from OFF to ON").arg(modules[m].first + c);
            else if (field == 2)
                parts << tr("Trigger by DI %1 from ON to OFF").arg(modules[m].first + c);
        }
    }
    const char* const causes[] = {"Trigger by Voltage Sag", "Trigger by Voltage Swell", "Trigger by Over-Current"};
    for (int k = 0; k < 3; ++k) {
        // With phases the low three bits name the phases, so 5 reads "(A/C)"; without them the
        // word is a plain flag and counts just when it is 1.
        const uint16_t word = w[manual + 4 + k];
        if (phases && (word & 7))
            parts << tr(causes[k]) + QStringLiteral(" (") + TFrameQMP_EventLog::PhaseList(word) + u')';
        else if (!phases && word == 1)
            parts << tr(causes[k]);
    }
    return parts.join(tr("; "));
}

void TFrameQMP_Waveform::ShowBlock(uint16_t start, const QList<uint16_t>& words)
{
    // The start address decides what a reply is. 0x801E and the sample pages belong to firmware
    // below "3.01", 0x8E02 is the polled pair of state and newest number, and 0x8E00 is a window.
    if (start == 0x801E)
        ShowRecordPointer(words);
    else if (start == 0x8E02) {
        ShowPointer(words[1], words[0] == kErasing);
        ShowListPointer(words[1]);
    }
    else if (start == 0x8E00)
        ShowWindow(words);
    else if (start >= 0x8021 && start <= 0x8C2E && words.size() == 64)
        ShowSamplePage(start, words);
}

void TFrameQMP_Waveform::ShowPointer(uint16_t pointer, bool erasing)
{
    QString text = QString::number(pointer);
    if (erasing)
        text += QStringLiteral(" (") + tr("Memory is being erased") + u')';
    SetValue(LabelWavePointer, text);
}

void TFrameQMP_Waveform::UpdateRow(QTreeWidgetItem* item, int number, const QString& stamp, const QString& ms,
                                   const QString& reason)
{
    // Number 0 leaves the first column as it is, for the fixed rows that already carry their
    // number.
    if (number > 0 && item->text(ColumnNo) != QString::number(number))
        item->setText(ColumnNo, QString::number(number));
    // Another time means the row now describes another record, so samples read for the old one are
    // dropped. The test has to precede the loop below, which overwrites the texts it compares.
    if (item->text(ColumnTime) != stamp || item->text(ColumnMs) != ms)
        item->setText(ColumnData, QString());
    const QString texts[] = {stamp, ms, reason};
    for (int c = ColumnTime; c <= ColumnReason; ++c)
        if (item->text(c) != texts[c - ColumnTime])
            item->setText(c, texts[c - ColumnTime]);
    for (int c = ColumnTime; c <= ColumnData; ++c)
        item->setForeground(c, ValueColor());
}

// Below "3.01": the pointer alone, or a record's description after its selection.
void TFrameQMP_Waveform::ShowRecordPointer(const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    // Both replies start with the pointer: records it has not described yet are asked for.
    ShowPointer(w[0], false);
    // An unknown count of -1 is taken as 0. With 3 known and a pointer of 5, descriptions 4 and 5
    // are asked for; with a pointer smaller than before, none are, and the rows from the pointer
    // on are emptied.
    const int known = std::max(form->Meter.WaveformRecordCount, 0);
    if (w[0] != known) {
        // The list has a row for each record the meter keeps: a pointer beyond them asks for no more.
        const int last = std::min<int>(w[0], ListViewWave->topLevelItemCount());
        for (int n = known + 1; n <= last; ++n)
            Queue({QStringLiteral("01,10,80,1F,00,01,02") + WordToQueryBytes(ProgramWord(n)), F::ReadRequest(0x801E, 18)});
        form->Meter.WaveformRecordCount = w[0];
        for (int row = w[0]; row < ListViewWave->topLevelItemCount(); ++row)
            for (int c = ColumnTime; c <= ColumnData; ++c)
                ListViewWave->topLevelItem(row)->setText(c, QString());
    }
    // The 18-word reply carries a description; a shorter one is the pointer alone and ends here.
    if (w.size() != 18)
        return;
    // The record number counts from 1. The index kept here is also the row in which
    // SamplesComplete stores the pages that follow.
    form->WaveformReadIndex = w[1] - 1;
    if (QTreeWidgetItem* item = ListViewWave->topLevelItem(form->WaveformReadIndex))
        UpdateRow(item, 0, Stamp(w, 2), QString::number(w[8]), RecordReason(w, 9, false));
}

void TFrameQMP_Waveform::AppendSamples(const QList<uint16_t>& w, int first, const std::function<double(int, int)>& value)
{
    F* form = Form();
    // A sample a ratio scales that the meter's secondary of 0 left unusable has no text, never "nan".
    for (int j = first; j < w.size(); ++j) {
        const double sample = value(j - first, int16_t(w[j]));
        form->WaveformSamplesText +=
            u';' + (std::isfinite(sample) ? QString::number(sample, 'g', QLocale::FloatingPointShortest) : QString());
    }
    // Each page or window counts once whatever it held, and the last one expected closes the
    // record.
    if (--form->WaveformPagesLeft <= 0)
        SamplesComplete();
}

void TFrameQMP_Waveform::SamplesComplete()
{
    F* form = Form();
    // AppendSamples puts a semicolon before each sample, so one too many stands at the front; left
    // there, it would shift all samples by one place.
    if (form->WaveformSamplesText.startsWith(u';'))
        form->WaveformSamplesText.remove(0, 1);
    QTreeWidgetItem* item = ListViewWave->topLevelItem(form->WaveformReadIndex);
    if (item)
        item->setText(ColumnData, form->WaveformSamplesText);
    // A windowed read is not finished here: the stop flag lets ShowWindow end it through
    // WaveformReadDone, and m_samplesComplete tells that method to keep the Data text.
    if (form->WaveformReading) {
        m_samplesComplete = item != nullptr;
        form->WaveformStopRequested = true;
        return;
    }
    ButtonReadWave->setEnabled(true);
    // The user may have selected another row during the read; the samples are stored then, but the
    // graph is left alone.
    if (item && item == SelectedRow()) {
        ButtonSaveWave->setEnabled(true);
        SetGraphShown(true);
        ShowSelectedWaveform();
    }
}

void TFrameQMP_Waveform::ShowSamplePage(uint16_t start, const QList<uint16_t>& w)
{
    const F* form = Form();
    // With no pages expected, a late reply must not add to the buffer.
    if (!form || form->WaveformPagesLeft <= 0)
        return;
    AppendSamples(w, 0, [form, start](int j, int sample) {
        // A group is 256 words or four pages: a page at 0x8330 lies 768 words in, which is group
        // 3, the first current before the trigger.
        const int group = (start - 0x8030 + j) / 256;
        if (VoltageGroup(group))
            return Round(sample * form->Format().PtRatio * 0.420675, 1);
        if (CurrentGroup(group))
            return Round(sample * form->Format().CtRatio * 0.01463866, 3);
        return 0.0;
    });
}

// From "3.01": the polled newest record number.
void TFrameQMP_Waveform::ShowListPointer(uint16_t newest)
{
    F* form = Form();
    if (!form)
        return;
    if (form->WaveformReading) {
        // Covers a Stop pressed while no window was on its way, and a guard that has ended
        // already.
        if (form->WaveformStopRequested || !m_retrieval->Running()) {
            WaveformReadDone();
            return;
        }
        if (form->WaveformWindowIndex == 0) {
            // The sample read starts once, with the first poll after Retrieve.
            form->WaveformWindowIndex = 1;
            form->WaveformWindowStep = 1;
            // One description window and 120 sample windows.
            form->WaveformWindowTotal = 121;
            form->WaveformWindowDone = 0;
            m_retrieval->Queue([form] { return WindowRequests(form->WaveformReadIndex + 1, 1); });
            return;
        }
        // A poll between two windows: the window asked for did not come. It is asked for again,
        // never the read begun anew on the samples already read.
        m_retrieval->Take(false, [this, form] {
            m_retrieval->Queue([form] { return WindowRequests(form->WaveformReadIndex + 1, form->WaveformWindowIndex); });
        });
        return;
    }
    // A poll comes only when no list window is on its way: a fetch still waiting has stalled.
    EndListFetch();
    // The list is up to date, so no fetch is needed and Retrieve becomes available.
    if (newest == form->Meter.WaveformRecordCount) {
        ButtonReadWave->setEnabled(true);
        return;
    }
    if (form->Meter.WaveformRecordCount < 0) {
        form->Meter.WaveformRecordCount = 0;
        ListViewWave->clear();
    }
    form->Meter.WaveformRecordCount = newest;
    // The fetch goes on after the last row listed. With 5 rows and a newest number of 7 it starts
    // at record 6 with k = 2; the total is rounded up to whole windows of four, here 4, while k =
    // 5 would give 8.
    form->WaveformWindowIndex = ListViewWave->topLevelItemCount() + 1;
    const int k = form->Meter.WaveformRecordCount - form->WaveformWindowIndex + 1;
    if (k <= 0)
        return;
    form->WaveformWindowStep = 4;
    form->WaveformWindowTotal = (k + 3) / 4 * 4;
    form->WaveformWindowDone = 0;
    m_listFetching = true;
    m_listAskedAgain = 0;
    Queue(WindowRequests(form->WaveformWindowIndex, 0));
}

void TFrameQMP_Waveform::EndListFetch()
{
    if (!m_listFetching)
        return;
    m_listFetching = false;
    // The records not listed yet are asked for again by the next poll.
    if (F* form = Form())
        form->Meter.WaveformRecordCount = std::min(form->Meter.WaveformRecordCount, int(ListViewWave->topLevelItemCount()));
}

// The current scale of the samples by the meter's current input and firmware.
static double CurrentDivisor(const F& form)
{
    // The result divides the raw sample, so a larger one means fewer amperes per count. The first
    // input type that matches decides, and "3.21" is tested before "3.20" because later firmware
    // passes both tests.
    if (form.Meter.CurrentInput333)
        return form.FirmwareFrom("3.21") ? 14427.15 : 15869.87;
    if (form.Meter.CurrentInput100)
        return form.FirmwareFrom("3.21") ? 20291.1 : form.FirmwareFrom("3.20") ? 22068.6 : 15869.87;
    if (form.Meter.CurrentInputCode == 200) {
        const int ct2 = form.Meter.CT2Word;
        return ct2 == 100 ? 9267.44 : ct2 == 80 ? 7414.289 : 18514.68;
    }
    return 1683.153;
}

void TFrameQMP_Waveform::ShowWindow(const QList<uint16_t>& w)
{
    F* form = Form();
    if (!form)
        return;
    // The header is record, segment, state and newest number. The pointer is shown from each
    // window, even from one that is refused below.
    ShowPointer(w[3], w[2] == kErasing);
    const int rows = ListViewWave->topLevelItemCount();
    if (!form->WaveformReading) {
        // A window nobody asked for (a late one of a retrieval that ended) is not listed.
        if (!m_listFetching)
            return;
        // A list window counts when it starts at the record asked for, is segment 0 and is ready.
        const bool accepted = w[0] == form->WaveformWindowIndex && w[1] == 0 && w[2] == kWindowReady;
        if (!accepted) {
            // One not ready is passed over; another is asked for again, a few times.
            if (w[2] != kWindowReady)
                return;
            if (++m_listAskedAgain <= RetrievalGuard::WindowRetries)
                Queue(WindowRequests(form->WaveformWindowIndex, 0));
            else
                EndListFetch();
            return;
        }
        m_listAskedAgain = 0;
        for (int k = 0; k < 4; ++k) {
            const int number = w[0] + k;
            // The last window can reach past the newest record: from record 5 with 7 kept, slots 5
            // to 7 are used and the fourth is ignored.
            if (number > form->Meter.WaveformRecordCount)
                break;
            // Descriptions start at words 4, 20, 36 and 52: six words of time, one of
            // milliseconds, then the seven that RecordReason reads.
            const int at = 4 + 16 * k;
            const QString stamp = Stamp(w, at);
            const QString ms = QString::number(w[at + 6]);
            const QString reason = RecordReason(w, at + 7, true);
            if (QTreeWidgetItem* item = ListViewWave->topLevelItem(number - 1))
                UpdateRow(item, number, stamp, ms, reason);
            else
                UpdateRow(new QTreeWidgetItem(ListViewWave, {QString::number(number)}), number, stamp, ms, reason);
        }
        form->WaveformWindowDone += 4;
        if (form->WaveformWindowDone < form->WaveformWindowTotal) {
            form->WaveformWindowIndex += 4;
            // Just the read is sent, as the code counts on the meter moving to the next window by
            // itself. If it has not, the check above refuses the reply and the request with the
            // record number is sent again.
            Queue({kWindowRead});
        } else {
            m_listFetching = false;
        }
        return;
    }

    // Before its first window the sample read takes nothing (a list window still on its way).
    if (form->WaveformWindowIndex == 0 && m_retrieval->Running() && !form->WaveformStopRequested)
        return;
    // A row beyond the list, Stop, or a window state other than ready ends the read.
    if (form->WaveformReadIndex < 0 || form->WaveformReadIndex >= rows || w[2] != kWindowReady)
        form->WaveformStopRequested = true;
    const bool accepted = !form->WaveformStopRequested
                          && m_retrieval->Take(w[0] == form->WaveformReadIndex + 1 && w[1] == form->WaveformWindowIndex,
                                               [this, form] {
                                                   m_retrieval->Queue([form] { return WindowRequests(form->WaveformReadIndex + 1,
                                                                                     form->WaveformWindowIndex); });
                                               });
    if (!m_retrieval->Running()) {
        // Ended by the mismatches (or before this reply): nothing more of it.
        if (form->WaveformReading)
            WaveformReadDone();
        return;
    }
    if (accepted) {
        // Segment 1 describes the record: time from word 4, milliseconds in word 10, reasons from
        // word 11. The row exists, since an index beyond the list has raised the stop flag above
        // and nothing is accepted then.
        if (w[1] == 1) {
            UpdateRow(ListViewWave->topLevelItem(form->WaveformReadIndex), w[0], Stamp(w, 4), QString::number(w[10]),
                      RecordReason(w, 11, true));
        } else {
            // Ten windows of 64 samples make a group of 640: segments 2 to 11 are group 0, 12 to
            // 21 group 1, and 112 to 121 group 11.
            const int group = (w[1] - 2) / 10;
            const double voltage = form->Format().PtRatio / (form->FirmwareFrom("3.20") ? 36.2511 : 37.59105);
            const double current = form->Format().CtRatio / CurrentDivisor(*form);
            AppendSamples(w, 4, [group, voltage, current](int, int sample) {
                if (VoltageGroup(group))
                    return Round(sample * voltage, 1);
                if (CurrentGroup(group))
                    return Round(sample * current, 3);
                return 0.0;
            });
        }
        form->WaveformWindowDone += 1;
        // The first of 121 windows shows 1 percent, the 60th 50; the lower bound of 1 keeps the
        // division from meeting a total of 0.
        ProgressBar1->setValue(int(std::lround(100.0 * form->WaveformWindowDone / std::max(form->WaveformWindowTotal, 1))));
        if (form->WaveformWindowDone >= form->WaveformWindowTotal)
            form->WaveformStopRequested = true;
        if (!form->WaveformStopRequested) {
            form->WaveformWindowIndex += 1;
            m_retrieval->Queue({kWindowRead});
        }
    }
    // Completion, Stop and a failed window meet here, after the last samples have been stored,
    // because ending the read empties the buffer.
    if (form->WaveformStopRequested)
        WaveformReadDone();
}
