#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>
#include <QList>
#include <QString>

// "About": the program's version and one version line per meter series.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    struct SeriesVersion {
        QString Name;
        QString Version; // "V" followed by dotted numbers
    };
    static const QString ProgramVersion;
    // In the order the box lists them.
    static const QList<SeriesVersion>& SeriesVersions();
    // The memo's text: the program line, 50 "-", then "name:" + one or two tabs + version.
    static QString VersionText();

    explicit TFormAbout(QWidget* parent = nullptr);

    QPlainTextEdit* MemoVersions;
    QLabel* LabelLink;
    // Opens the link label's text through the desktop services.
    void LabelLinkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The tab stop beyond the widest name and the memo as large as its lines.
    void FitVersions();
};
