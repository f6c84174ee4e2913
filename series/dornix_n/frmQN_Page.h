#pragma once

#include "foundation/WidgetsFwd.h"
#include "device/DevicePage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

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
class TFrameQN_Page : public TDevicePage {
    Q_OBJECT
public:
    explicit TFrameQN_Page(TFormDornixTN* owner);

    virtual void ShowBlock(uint16_t start, const QList<uint16_t>& words);
    // A block of readings is kept while the page is out of view; true then. The frame shows it
    // once the page is in view.
    bool KeepReply(uint16_t start, const QList<uint16_t>& words) { return KeepWhileOutOfView(start, words); }

    TFormDornixTN* Frame() const { return m_frame; }
    TFormDornixTNForm* Form() const { return m_form; }

    // "Update Device": the write gate, the question, StoreToModel and the group's writer, whose
    // conversion error is shown. False when the gate or the answer stopped it (nothing stored,
    // nothing queued).
    bool WriteSettings(const std::function<void(TFormDornixTNForm&)>& writer);
    void Queue(const QStringList& requests);

    // An edit's background in the button-face or the window colour.
    static void PaintButtonFace(QWidget* control);
    static void PaintWindow(QWidget* control);
    static bool PaintedButtonFace(const QWidget* control);

protected:
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& words) override;

    // A group of caption/value pairs, pairsPerLine to a line, added to the content column.
    QFrame* AddValuePanel(const QString& name, const QList<QNValueRow>& rows, int pairsPerLine,
                          const QString& heading = {});
    // Hides a value row's caption and value label.
    void HideValue(const char* name);

    bool FirmwareFrom(const char* version) const;
    int ModelIndex() const;
    bool NetworkConnection() const;

private:
    TFormDornixTN* m_frame;
    TFormDornixTNForm* m_form;
};
