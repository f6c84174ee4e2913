#include "series/dornix_z/frmQZ_Trend.h"

#include "foundation/glbMain.h"
#include "device/ZyTrend.h"
#include "series/dornix_z/DornixZPageExport.h"
#include "series/dornix_z/frmDornixZ.h"
#include "series/dornix_z/frmDornixZForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

// The trend log: the meter's ring of 336 records of seven words (frequency, then voltage and
// current of each phase), read oldest first into one text that runs newest first.

namespace {

constexpr int kTrendPage = 40;
constexpr int kRecords = 336;
constexpr int kRecordWords = 7;
constexpr int kRecordsPerRead = 17;
constexpr uint16_t kPointerRegister = 0x107B;
constexpr uint16_t kNewestTimeRegister = 0x2972;
constexpr uint16_t kFirstRecordRegister = 0x2978;
constexpr uint16_t kLastRecordStart = 0x32A6;

QString IntervalText(int minutes) { return QStringLiteral("Logging data interval is %1 minutes").arg(minutes); }

// A record word as the trend keeps it: frequency in Hz, voltages and currents primary; no text
// where the ratio that scales it is not known.
QString TrendValueText(const TFormDornixZForm& form, int word, uint16_t raw)
{
    if (word == 0)
        return LogValueText(raw / 100.0);
    const double ratio = word % 2 == 1 ? form.PTRatio : form.CTRatio;
    if (!RatioKnown(ratio))
        return QString();
    return LogValueText(word % 2 == 1 ? raw * ratio / 10.0 : raw * ratio / 1000.0);
}

void AppendBlocks(QStringList& requests, int first, int last)
{
    for (int r = first; r <= last; r += kRecordsPerRead) {
        const int records = std::min(kRecordsPerRead, last - r + 1);
        requests << QStringLiteral("00,03") + WordToQueryBytes(ProgramWord(kFirstRecordRegister + kRecordWords * r))
                        + WordToQueryBytes(ProgramWord(kRecordWords * records));
    }
}

} // namespace


TFrameQZ_Trend::TFrameQZ_Trend(TFormDornixZ* frame)
    : TFrameQZ_Page(frame, kTrendPage)
{
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel49"));
    auto* buttons = new QHBoxLayout(top);
    buttons->setAlignment(Qt::AlignLeft);
    ButtonReadTrend = new QPushButton(tr("Retrieve Trending"), top);
    ButtonReadTrend->setObjectName(QStringLiteral("ButtonReadTrend"));
    ButtonSaveTrend = new QPushButton(tr("Save to File"), top);
    ButtonSaveTrend->setObjectName(QStringLiteral("ButtonSaveTrend"));
    buttons->addWidget(ButtonReadTrend);
    buttons->addWidget(ButtonSaveTrend);
    Content->insertWidget(0, top);

    ZyTrend1 = new TZyTrend(this);
    LabelTrendCaption = AddRecordGraph(QStringLiteral("LabelTrendCaption"), ZyTrend1, QStringLiteral("ZyTrend1"),
                                       kRecords + 1);

    // A new page starts without a graph, even when an earlier retrieval left values.
    ButtonSaveTrend->setEnabled(false);
    connect(ButtonReadTrend, &QPushButton::clicked, this, &TFrameQZ_Trend::ButtonReadTrendClick);
    connect(ButtonSaveTrend, &QPushButton::clicked, this, &TFrameQZ_Trend::ButtonSaveTrendClick);
}

void TFrameQZ_Trend::SetCommandsEnabled(bool enabled)
{
    TFrameQZ_Page::SetCommandsEnabled(enabled);
    ButtonReadTrend->setEnabled(enabled && Form && Form->TrendRetrievalCount == 0);
}

void TFrameQZ_Trend::ButtonReadTrendClick()
{
    // The records are scaled by the ratios of the meter they come from: not reported, they are read
    // first; a ratio its secondary of 0 left unusable leaves its words blank, the rest is shown.
    if (!Form || !Form->RatiosFor(ButtonReadTrend->text(), {true, true}, false))
        return;
    ButtonReadTrend->setEnabled(false);
    ButtonSaveTrend->setEnabled(false);
    LabelTrendCaption->hide();
    ZyTrend1->hide();
    Form->TrendText.clear();
    Queue(QStringLiteral("00,03,10,7B,00,01"));
}

QStringList TFrameQZ_Trend::TrendBlockRequests(int pointer)
{
    // A pointer beyond the ring names no record after the newest: the ring is read from 0.
    const int p = pointer <= 0 || pointer > kRecords ? kRecords : pointer;
    QStringList requests;
    AppendBlocks(requests, p, kRecords - 1);
    AppendBlocks(requests, 0, p - 1);
    return requests;
}

bool TFrameQZ_Trend::TakeRegisters(TFormDornixZ& frame, uint16_t start, const QList<uint16_t>& values)
{
    TFormDornixZForm* form = frame.DornixZForm();
    if (!form)
        return false;
    if (start == kPointerRegister && values.size() == 1) {
        form->TrendPointer = values[0] == 0 ? kRecords : values[0];
        form->PageQueue << QStringLiteral("00,03,29,72,00,06");
        const QStringList blocks = TrendBlockRequests(form->TrendPointer);
        form->PageQueue += blocks;
        form->TrendRetrievalCount = int(blocks.size());
        return true;
    }
    if (start == kNewestTimeRegister && values.size() == 6) {
        form->TrendNewestTime =
            ParseDateTimeText(FormatDateTimeParts(values[0], values[1], values[2], values[3], values[4], values[5]));
        return true;
    }
    if (start <= kNewestTimeRegister || start > kLastRecordStart)
        return false;
    QString block;
    for (int i = 0; i < values.size(); ++i)
        block.prepend(QLatin1Char(';') + TrendValueText(*form, i % kRecordWords, values[i]));
    if (!TakeRetrievalBlock(form->TrendText, form->TrendRetrievalCount, block, true))
        return true;
    if (auto* page = frame.ShownPage<TFrameQZ_Trend>(kTrendPage)) {
        page->ButtonReadTrend->setEnabled(frame.IsPolling());
        page->ButtonSaveTrend->setEnabled(true);
        page->LabelTrendCaption->show();
        page->ZyTrend1->show();
        page->ShowTrend();
    } else {
        form->TrendText.clear();
    }
    return true;
}

void TFrameQZ_Trend::ShowTrend()
{
    if (!Form)
        return;
    TZyTrend* trend = ZyTrend1;
    trend->VoltageFullScale = Form->PTSecondary * Form->PTRatio * 4 / 3;
    trend->CurrentFullScale = Form->CTSecondary * Form->CTRatio * 4 / 3;

    // Newest record first, each from word 6 down to word 0; the frequency is not drawn.
    static constexpr int kChannelOfWord[] = {-1, TZyCustomTrend::VA, TZyCustomTrend::IA, TZyCustomTrend::VB,
                                             TZyCustomTrend::IB, TZyCustomTrend::VC, TZyCustomTrend::IC};
    QString text = Form->TrendText;
    for (int s = kRecords - 1; s >= 0; --s) {
        for (int word = kRecordWords - 1; word >= 0; --word) {
            const QString token = NextSemicolonToken(text);
            if (kChannelOfWord[word] < 0)
                continue;
            bool ok = false;
            const double value = QLocale().toDouble(token, &ok);
            trend->ChannelValues[kChannelOfWord[word]][s] = ok ? value : -1;
        }
    }

    // An interval of 0 would put every record at one instant: the axis keeps one minute each.
    const int interval = Form->TrendRecordInterval;
    const double step = TZyCustomTrend::DaysOfSeconds(std::max(interval, 1) * 60);
    trend->Description.clear();
    trend->Span = step * (kRecords - 1);
    trend->PixelTime = step / 15;
    trend->NewestTime = TZyCustomTrend::ToTrendTime(Form->TrendNewestTime);
    for (int s = 0; s < kRecords; ++s)
        trend->TimeStamps[s] = trend->NewestTime - (kRecords - 1 - s) * step;
    LabelTrendCaption->setText(QStringLiteral("Trending Graph  [%1]").arg(IntervalText(interval)));
    trend->RefreshTrend();
}

QList<QStringList> TFrameQZ_Trend::TrendRows() const
{
    QList<QStringList> rows =
        LogExportHeader(QStringLiteral("Time of the newest trending record: ") + FormatDateTimeText(Form->TrendNewestTime),
                        IntervalText(Form->TrendRecordInterval),
                        {"No.", "Freq", "Volts A", "Volts B", "Volts C", "I A", "I B", "I C"});
    const QStringList tokens = Form->TrendText.split(QLatin1Char(';'));
    // Record n counted from the oldest; its words stand in reverse, word 0 last.
    for (int n = 0; n < kRecords; ++n) {
        const int first = kRecordWords * (kRecords - 1 - n);
        auto word = [&](int w) { return tokens.value(first + kRecordWords - 1 - w); };
        rows << QStringList{QString::number(n), word(0), word(1), word(3), word(5), word(2), word(4), word(6)};
    }
    return rows;
}

void TFrameQZ_Trend::ButtonSaveTrendClick()
{
    if (Form)
        SaveLogExport([this](const QString& fileName, ZExportFormat format) {
            return SaveLogRows(TrendRows(), fileName, format);
        });
}
