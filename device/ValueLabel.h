#pragma once

#include <QLabel>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>

class TDevicePage;

// The label of a reading a page shows from the meter's replies (values that change with every
// poll). Every text given is the value's newest: the text it shows is not set again (and drops a
// text that waited); the label keeps a fixed size, as wide as the widest text it has been fitted
// to or shown, so a text of another length repaints the label alone and lays out neither its
// panel nor the window (a text wider than any before widens it once: no text is ever cut); and
// while it is out of view (its page on a hidden tab, its window minimised or covered by other
// windows) the newest text waits, shown as soon as the label is shown or its page is in view
// again (TDevicePage), or given again in view. Pages give it texts through TDevicePage::SetValue
// (or ShowText) only, an empty one included: a text set on it directly is not seen by the
// comparison.
class TValueLabel : public QLabel {
    Q_OBJECT
public:
    // leastWidth: the narrowest the label is, whatever its texts.
    explicit TValueLabel(QWidget* parent = nullptr, int leastWidth = 0);

    // The newest text of the value: set now while the label is in view, else when it comes into view.
    void ShowText(const QString& text);
    // Widens the label to hold text (the widest text its value can take); it never narrows.
    void FitText(const QString& text);
    // The text given last: shown, or waiting while the label is out of view.
    const QString& GivenText() const { return m_given; }
    bool Waiting() const { return m_waiting; }
    // Shows the waiting text once the label is in view; true when it did.
    bool ShowWaitingText();

    // The width a text takes in the label (its contents margins included).
    int WidthFor(const QString& text) const;

protected:
    bool event(QEvent* event) override;

private:
    bool OutOfView() const;
    TDevicePage* Page() const;
    void Refit();
    void Show();

    int m_leastWidth;
    // The width of the margins and indent around a text.
    int m_extraWidth = 0;
    // The most lines a text fitted or shown had.
    int m_lines = 1;
    // The widest text fitted or shown (kept to fit the label again when its font changes).
    QString m_widest;
    QString m_given;
    bool m_waiting = false;
    mutable TDevicePage* m_page = nullptr;
    mutable bool m_pageFound = false;
};

// Fits a value label to the texts its row's formatter gives for the extreme words of a block
// (every word 0x0000, 0x7FFF, 0x8000 or 0xFFFF): the widest a register value shows with the
// source's scaling as it is.
template <class Source, class Formatter>
void FitExtremeTexts(TValueLabel* label, const Source& source, Formatter format, int word, qsizetype blockCount)
{
    if (!label || !format)
        return;
    const qsizetype count = std::max<qsizetype>(blockCount, word + 2);
    for (uint16_t extreme : {uint16_t(0x0000), uint16_t(0x7FFF), uint16_t(0x8000), uint16_t(0xFFFF)})
        label->FitText(format(source, QList<uint16_t>(count, extreme), word));
}
