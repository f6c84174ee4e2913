#pragma once

// What the series' logic-form tests share: a frame that records the replies reaching it, the
// device factory's model correction recorded, the identity block a meter answers and a short
// form of the request log.

#include "foundation/ShellHooks.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "tests/support/RegisterWords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// A frame that shows whichever page index the test sets and records the replies that reach it.
class ReplyRecordingFrame : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;
    void InputsResponse(uint16_t startAddr, const QList<bool>& states) override
    {
        calls << QStringLiteral("Inputs %1 %2").arg(startAddr).arg(states.size());
    }
    void RegistersResponse(uint16_t startAddr, const QList<uint16_t>& values) override
    {
        calls << QStringLiteral("Registers %1 %2").arg(startAddr, 4, 16, QLatin1Char('0')).arg(values.size());
        blocks[startAddr] = values;
        if (onRegisters)
            onRegisters(startAddr, values);
    }
    QStringList calls;
    QHash<int, QList<uint16_t>> blocks;  // the last block shown, by start address
    std::function<void(uint16_t, const QList<uint16_t>&)> onRegisters;
};

// The recording frame that records write acknowledgements too.
class WriteRecordingFrame : public ReplyRecordingFrame {
public:
    using ReplyRecordingFrame::ReplyRecordingFrame;
    void WriteResponse(uint16_t startAddr, uint16_t count) override
    {
        calls << QStringLiteral("Write %1 %2").arg(startAddr, 4, 16, QLatin1Char('0')).arg(count);
    }
};

// The recording frame that records the settings calls too: the model shown on the page, the page
// stored into the model and the settings path selected.
class SettingsRecordingFrame : public ReplyRecordingFrame {
public:
    using ReplyRecordingFrame::ReplyRecordingFrame;
    void ModelToPage() override { calls << QStringLiteral("ModelToPage"); }
    void PageToModel() override { calls << QStringLiteral("PageToModel"); }
    void SelectSettingsPath(const QString& path) override { calls << QStringLiteral("Select ") + path; }
};

template <class Frame>
TFormDeviceLogic::UIFrameFactory RecordingFrameFactory()
{
    return [](TFormDeviceLogic* owner) { return new Frame(owner); };
}

// The device factory's model correction for the series whose logic form is Form, recorded.
template <class Form>
class ModelAdoptingShell : public ShellHooks {
public:
    ModelAdoptingShell() { SetShell(this); }
    ~ModelAdoptingShell() override { SetShell(nullptr); }

    void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex) override
    {
        adopted << modelIndex;
        device->FreeDeviceUI();
        device->RebuildUIPending = false;
        if (modelIndex < 0 || modelIndex >= Form::ModelCount)
            return;
        device->ModelIndex = modelIndex;
        device->DeviceTypeIndex = Form::SeriesBase + modelIndex;
        device->ShowDeviceUI();
    }

    // Started unattended: meter reports become notices, recorded by key.
    bool Unattended() const override { return unattended; }
    void ShowNotice(const QString& key, const QString& text) override { notices.insert(key, text); }
    void ClearNotice(const QString& key) override
    {
        notices.removeIf([&key](auto it) { return it.key() == key || it.key().startsWith(key + u'/'); });
    }

    QList<int> adopted;
    bool unattended = false;
    QMap<QString, QString> notices;
};

// The identity block of a meter: model code, one character (separator), variant, four
// characters, firmware version, six characters; two characters per register, high byte first.
inline QList<uint16_t> MeterIdentityBlock(const char* code, char separator, char variant, const char* firmware)
{
    return TextWords(QByteArray(code, 2) + separator + variant + "ABCD" + QByteArray(firmware, 4) + "EFGHIJ", 9);
}

// Requests as "start x count" for reads of slave 01 with function 03 ("0130x37"), else as they are.
inline QString Brief(const QStringList& requests)
{
    QStringList parts;
    for (const QString& r : requests) {
        if (r.startsWith(QLatin1String("01,03,")) && r.size() == 17)
            parts << r.mid(6, 2) + r.mid(9, 2) + u'x'
                         + QString::number(r.mid(12, 2).toInt(nullptr, 16) * 256 + r.mid(15, 2).toInt(nullptr, 16));
        else
            parts << r;
    }
    return parts.join(u' ');
}
