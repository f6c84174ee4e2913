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

class TFormDornixVI;
class TFormDornixVIForm;

// What every page of a Dornix VI device window shares. A page is made by the UI frame's page
// factory with the frame as its owner, sits in the frame's PageHost and reaches the device only
// through the frame's logic form. It keeps no device state: readings are written into it by the
// frame, settings live in the logic form's settings model.
//
// A page class derives from this one (with Q_OBJECT, under the class name of the page table), names
// its controls as the frame's tables expect (the frame finds writing controls, state labels and
// module controls by object name), and overrides what it has:
// - settings pages: UpdateFromModel and StoreToModel; "Update Device" calls WriteSettings with the
//   group's write builder;
// - reading pages: ShowBlock, which the frame calls only with a block the page is listed for, of
//   the exact word count.
class TFrameQM_Page : public TDevicePage {
    Q_OBJECT
public:
    // Parented to the owner's PageHost. The frame scales the page by the text size after
    // construction (before PageCreated), together with the width limits set here.
    explicit TFrameQM_Page(TFormDornixVI* owner, int referenceWidth = ReferenceWidth);

    // Settings pages: model to controls (also at the end of the page's constructor) and back
    // (UpdateFromModel, StoreToModel).
    // A block the page is listed for in the frame's block table, after the settings model and
    // the frame's own parts have taken it.
    virtual void ShowBlock(uint16_t start, const QList<uint16_t>& words);

    TFormDornixVI* Frame() const { return m_frame; }
    TFormDornixVIForm* Form() const { return m_form; }

    // The write builder of a settings group: appends the writes and their read-backs to the page
    // queue (&TFormDornixVIForm::SendGeneralSettings, ...); false when it queued nothing.
    using WriteBuilder = std::function<bool(TFormDornixVIForm&)>;
    // "Update Device": the page's checks, the write gate, the question, the page's further
    // questions, StoreToModel and the builder. False when anything stopped it (nothing queued)
    // or the builder queued nothing.
    bool WriteSettings(const WriteBuilder& builder);
    // Appends request texts to the end of the page queue; on a page that reads records they
    // are marked as its reading (ReadingName), so that ending the reading removes only them.
    void Queue(const QStringList& requests);
    // A command of such a page: queued unmarked, it outlives the reading.
    void QueueCommand(const QStringList& requests);

    // A list page's "Save": the one save dialog, the writer picked by the extension or the
    // filter. False when cancelled or failed (the writer reports its failure).
    bool SaveList(const QTreeWidget& list, const QString& proposedName = {});

    // A list cell's colour by its text: "ON"/"OFF" in their state colours, anything else blue.
    static QColor StateColor(const QString& text);
    // A list cell by its text: "ON"/"OFF" in their state colours, anything else blue.
    static void ColorListCell(QTreeWidgetItem* item, int column);
    // A control that cannot be used: disabled and painted in the button-face colour.
    static void PaintUnavailable(QWidget* control);
    // An edit that may or may not be typed in: read-only in the button-face colour, or editable
    // in the window colour.
    static void SetEditable(QLineEdit* edit, bool editable);

protected:
    // The frame hands the page its blocks through ReceiveBlock: the reading pages keep theirs
    // while out of view as the series' table names them, the pages that read records or settings
    // none.
    bool KeepsBlock(uint16_t start, qsizetype count) const override;
    void ShowKeptBlock(uint16_t start, const QList<uint16_t>& words) override { ShowBlock(start, words); }

    // Page-specific checks before the write gate (a full parameter list ...); they tell the user
    // themselves. True to go on.
    virtual bool CheckBeforeWrite() { return true; }
    // Further questions after the general one; true to go on.
    virtual bool ConfirmFurther() { return true; }

    // The content of a main panel never grows wider than the (scaled) reference width.
    void LimitToReferenceWidth(QWidget* panel);
    // For the one page that keeps its own size whatever the text size.
    void KeepTextSize();
    // Convenience for the many pages whose gates read the identity.
    bool FirmwareFrom(const char* version) const;
    int ModelIndex() const;

    QString ReadingName;

private:
    TFormDornixVI* m_frame;
    TFormDornixVIForm* m_form;
    int m_referenceWidth;
};
