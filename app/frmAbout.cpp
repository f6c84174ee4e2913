#include "app/frmAbout.h"

#include "foundation/UserPrompt.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

const QString TFormAbout::ProgramVersion = QStringLiteral("V3.6.1");

const QList<TFormAbout::SeriesVersion>& TFormAbout::SeriesVersions()
{
    // Built once, on the first call; the returned reference stays valid for later callers.
    static const QList<SeriesVersion> versions = {
        {QStringLiteral("Dornix-Z"), QStringLiteral("V1.3.0")},  {QStringLiteral("Dornix-N"), QStringLiteral("V2.4.1")},
        {QStringLiteral("Dornix VI"), QStringLiteral("V3.6.1")}, {QStringLiteral("Dornix"), QStringLiteral("V1.8.2")},
        {QStringLiteral("Falko350"), QStringLiteral("V1.2.0")},  {QStringLiteral("Selvar680"), QStringLiteral("V1.5.3")},
    };
    return versions;
}

QString TFormAbout::VersionText()
{
    QStringList lines = {QStringLiteral("Norvexa ") + ProgramVersion, QString(50, QLatin1Char('-'))};
    // One tab each: the memo's tab stop lies beyond the widest name, so the versions line up
    // whatever the font.
    for (const SeriesVersion& series : SeriesVersions())
        lines.append(series.Name + QLatin1Char(':') + QLatin1Char('\t') + series.Version);
    return lines.join(QLatin1Char('\n'));
}

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));

    QPixmap picture(320, 72);
    // A new QPixmap holds undefined pixels until it is filled.
    picture.fill(QColor(18, 40, 72));
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter painter(&picture);
        QFont title = font();
        title.setPointSize(22);
        title.setBold(true);
        painter.setFont(title);
        painter.setPen(Qt::white);
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Norvexa"));
    }
    auto* image = new QLabel;
    image->setPixmap(picture);

    MemoVersions = new QPlainTextEdit(VersionText());
    MemoVersions->setObjectName(QStringLiteral("MemoVersions"));
    MemoVersions->setReadOnly(true);
    // Needs the memo to exist and to hold its text, because both are measured.
    FitVersions();

    LabelLink = new QLabel(QStringLiteral("https://kestrovane.example/"));
    LabelLink->setObjectName(QStringLiteral("LabelLink"));
    LabelLink->setCursor(Qt::PointingHandCursor);
    LabelLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // A plain QLabel has no clicked signal, so the dialog watches its mouse events instead.
    LabelLink->installEventFilter(this);

    auto* notice = new QLabel(QStringLiteral("Copyright (C) Kestrovane. All rights reserved."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormAbout::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(image);
    layout->addWidget(MemoVersions);
    layout->addWidget(LabelLink);
    layout->addWidget(notice);
    layout->addWidget(buttons);
}

void TFormAbout::LabelLinkClick() { Desktop().openUrl(QUrl(LabelLink->text())); }

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabelLink && event->type() == QEvent::MouseButtonRelease) {
        LabelLinkClick();
        // True stops the event here, so the label does not handle the release as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::FitVersions()
{
    const QFontMetricsF metrics(MemoVersions->font());
    qreal widest = 0;
    for (const SeriesVersion& series : SeriesVersions())
        widest = std::max(widest, metrics.horizontalAdvance(series.Name + QLatin1Char(':')));
    // Two extra characters keep a gap after the widest name. If that name measures 80 pixels and
    // "xx" 14, every version starts at 94.
    MemoVersions->setTabStopDistance(widest + metrics.horizontalAdvance(QStringLiteral("xx")));
    // Every line whole without scrolling.
    const QStringList lines = MemoVersions->toPlainText().split(QLatin1Char('\n'));
    qreal text = 0;
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Text after a tab starts at the tab stop, not where the name ends: with the stop at 94
        // and a version 45 wide, the line needs 139 pixels. A line without a tab counts its plain
        // width.
        text = std::max(text, tab < 0 ? metrics.horizontalAdvance(line)
                                      : MemoVersions->tabStopDistance() + metrics.horizontalAdvance(line.mid(tab + 1)));
    }
    // Frame and document margin occur on both sides, hence the doubling; a frame of 1 and a margin
    // of 4 give 2 + 8 + 8 = 18 pixels to add in each direction.
    const int margins = 2 * MemoVersions->frameWidth() + 2 * int(MemoVersions->document()->documentMargin()) + 8;
    // Fractions are rounded up, so that the last character or line is not cut off.
    MemoVersions->setMinimumSize(int(std::ceil(text)) + margins,
                                 int(std::ceil(metrics.lineSpacing() * lines.size())) + margins);
}

void TFormAbout::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitVersions();
}
