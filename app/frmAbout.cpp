#include "app/frmAbout.h"

#include "app/UserPrompt.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

const QString TFormAbout::ProgramVersion = QStringLiteral("V3.6.1");

const QList<TFormAbout::SeriesVersion>& TFormAbout::SeriesVersions()
{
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
    for (const SeriesVersion& series : SeriesVersions()) {
        // Names shorter than a tab stop take a second tab so the versions line up.
        const QString name = series.Name + QLatin1Char(':');
        lines.append(name + (name.size() < 8 ? QStringLiteral("\t\t") : QStringLiteral("\t")) + series.Version);
    }
    return lines.join(QLatin1Char('\n'));
}

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));

    QPixmap picture(320, 72);
    picture.fill(QColor(18, 40, 72));
    {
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
    MemoVersions->setTabStopDistance(QFontMetricsF(MemoVersions->font()).horizontalAdvance(QLatin1Char('x')) * 8);

    LabelLink = new QLabel(QStringLiteral("https://kestrovane.example/"));
    LabelLink->setObjectName(QStringLiteral("LabelLink"));
    LabelLink->setCursor(Qt::PointingHandCursor);
    LabelLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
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
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
