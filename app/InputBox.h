#pragma once

#include "foundation/WidgetsFwd.h"

#include <QDialog>

class QFont;

// The program's input box: a word-wrapped prompt, an edit of at most 255 characters holding
// the initial text (all of it selected), "OK" and "Cancel", every distance measured in the
// average character size of its font, centred on the screen.
class InputBox : public QDialog {
public:
    InputBox(const QString& caption, const QString& prompt, const QString& initial, const QFont* font,
             QWidget* parent = nullptr);

    QString text() const;
    QLabel* promptLabel() const { return m_prompt; }
    QLineEdit* edit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
