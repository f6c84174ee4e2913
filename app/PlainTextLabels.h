#pragma once

#include <QObject>

// Every label of the program shows its text as plain text. Labels carry texts from meters and
// files (user names, serial numbers, identity texts, descriptions, channel names), and a text
// that begins like a tag must show as written, not as markup; the program's own captions use
// none. Installed on the application, it sets each label's format as the label is polished.
class PlainTextLabels : public QObject {
    Q_OBJECT
public:
    explicit PlainTextLabels(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
