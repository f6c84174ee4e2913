#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QVBoxLayout;
class TFormDornixTN;
class TFormDornixTNForm;

// A caption and the value label beside it ("Volts AN", LabelVa).
struct QNValueRow {
    const char* caption;
    const char* name;
};

// What every page of a Dornix-N device window shares. The frame's page factory makes a page
// with the frame as owner; the page sits in the frame's PageHost and reaches the device only
// through the frame's logic form. It keeps no device state: the frame writes the readings into
// its named controls, and settings live in the logic form's settings model.
//
// A page class derives from this one (with Q_OBJECT, under the class name of the page table) and
// names its controls as the frame's tables expect. Settings pages override UpdateFromModel and
// StoreToModel; a page that shows a block itself overrides ShowBlock, which the frame calls only
// with a block the page is listed for, of the exact word count.
class TFrameQN_Page : public QWidget {
    Q_OBJECT
public:
    // The design width of the page's groups at the normal text size (its PanelButtom).
    static constexpr int ReferenceWidth = 765;

    explicit TFrameQN_Page(TFormDornixTN* owner);

    // The class the frame dispatches by: the exact class name.
    virtual QString PageClass() const;
    virtual void UpdateFromModel() {}
    virtual void StoreToModel() {}
    virtual void ShowBlock(uint16_t start, const QList<uint16_t>& words);

    TFormDornixTN* Frame() const { return m_frame; }
    TFormDornixTNForm* Form() const { return m_form; }

    // The column the page's groups go into, above the bottom panel.
    QVBoxLayout* Content = nullptr;
    QWidget* PanelButtom = nullptr;

    // "Update Device": the write gate, the question, StoreToModel and the group's writer, whose
    // conversion error is shown. False when the gate or the answer stopped it (nothing stored,
    // nothing queued).
    bool WriteSettings(const std::function<void(TFormDornixTNForm&)>& writer);
    // A command: the write gate, then a Yes/No question; true when it may go.
    bool ConfirmCommand(const QString& question, const QString& caption = QStringLiteral("Confirm"));
    void Queue(const QStringList& requests);

    static QString SendQuestion();
    static QColor StateOnColor() { return QColor(255, 0, 0); }
    static QColor StateOffColor() { return QColor(0, 255, 0); }
    static QColor ValueColor() { return QColor(0, 0, 255); }
    // "ON" in red or "OFF" in lime green.
    static void ShowState(QLabel* label, bool on);
    static void SetTextColor(QWidget* control, const QColor& color);
    static QColor TextColor(const QWidget* control);
    // An edit's background in the button-face or the window colour.
    static void PaintButtonFace(QWidget* control);
    static void PaintWindow(QWidget* control);
    static bool PaintedButtonFace(const QWidget* control);

protected:
    // A group of caption/value pairs, pairsPerLine to a line, added to the content column.
    QFrame* AddValuePanel(const QString& name, const QList<QNValueRow>& rows, int pairsPerLine,
                          const QString& heading = {});
    // Hides a value row's caption and value label.
    void HideValue(const char* name);
    void AddToContent(QWidget* widget);

    bool FirmwareFrom(const char* version) const;
    int ModelIndex() const;
    bool NetworkConnection() const;

private:
    TFormDornixTN* m_frame;
    TFormDornixTNForm* m_form;
};
