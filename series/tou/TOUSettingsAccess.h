#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
#include <utility>

// What the time-of-use editors need of a series' logic form: its time-of-use and holiday fields
// by their device-settings file keys ("TimeZone1", "Year0Hiliday1", "HolidayCode7", ...), its
// firmware gate, the write gate and page queue, its two writers and its date routines. Each
// series gives one small adapter, so the editors are written once.
//
// Besides the file keys, two fields the file does not keep are reached by name:
// "FaultStatusWord" (the TOU fault word as the page shows it) and "HolidaySettingEnabled" (the
// state of the "Make Holiday Settings(10 Year)" button).
class TOUSettingsAccess {
public:
    virtual ~TOUSettingsAccess() = default;

    virtual QString Text(const QString& key) const = 0;
    virtual void SetText(const QString& key, const QString& value) = 0;
    // List positions (-1 for none) and the billing mode.
    virtual int Choice(const QString& key) const = 0;
    virtual void SetChoice(const QString& key, int value) = 0;
    virtual bool Flag(const QString& key) const = 0;
    virtual void SetFlag(const QString& key, bool value) = 0;

    // Whether the logic form's firmware text does not come before version (text comparison).
    virtual bool FirmwareFrom(const char* version) const = 0;
    // The write gate; false when the caller must stop.
    virtual bool ConfirmDevicePassword() = 0;
    // Appends request texts to the page queue.
    virtual void Queue(const QStringList& requests) = 0;
    // Runs send with what it queues named after command (the label of the editor's page), so a
    // refusal names it whatever page is shown when the meter refuses.
    virtual void SendNamed(const QString& /*command*/, const std::function<void()>& send) { send(); }
    // Runs then, with the requests the meter acknowledged, once the write SendNamed ran last ends
    // without the meter acknowledging all of it.
    virtual void WhenSentNotAllAcknowledged(std::function<void(const QStringList& acknowledged)> /*then*/) {}
    // The write requests each changed entry goes in, learnt from send rehearsed with another value
    // in the entry (the model given back after each); none where they cannot be learnt.
    virtual QHash<const QWidget*, QStringList> BlocksOfEntries(const QList<QWidget*>& /*changed*/,
                                                               const std::function<void()>& /*send*/)
    {
        return {};
    }
    // The fields Export files blank now, and the note that the editor's write that went put the
    // user's entries where it names others since (TFormDeviceLogic::NoteFieldsEnteredSince).
    virtual QStringList FieldsNotReported() const { return {}; }
    virtual void NoteFieldsEnteredSince(const QStringList& /*notReported*/) {}
    // The count of requests the series' writers have queued so far (not the queue's length, which
    // polling drains while a box of the write is open); a send that queued nothing leaves it.
    virtual qsizetype QueuedRequests() const = 0;
    // The settings model the editors store into, kept as it is now: the function puts it back (the
    // logic form's KeepSettingsModel). A send that queues nothing gives the model back through it.
    virtual std::function<void()> KeepModel() = 0;
    // Shows a refusal of what the editors send as every settings refusal of the device is shown
    // (the field a key names given its caption).
    virtual void ReportRefusal(const QString& message) = 0;
    // The series' writers, on the model. A text without a number may raise ConversionError;
    // nothing of the failing group is queued then.
    virtual void SendTOUSettings() = 0;
    virtual void SendTOUHolidaySettings() = 0;
    // Restore to Defaults: the write of the parameter block with the data given (the submeter
    // writes its restore register alone and ignores it), then the read-backs.
    virtual QStringList TOURestoreRequests(const QString& parameterData) const = 0;

    // The series' own date routines (the same behaviour in the three series).
    virtual QString NormalizeDateTimeText(const QString& text) const = 0;
    virtual QDate ParseUSDate(const QString& text) const = 0;  // raises ConversionError
    virtual QString FormatUSDate(const QDate& date) const = 0;
};

// A whole number as the editors convert it: the text trimmed, decimal digits with an optional
// sign. Anything else raises ConversionError "'text' is not a valid integer value".
int TOUWholeNumber(const QString& text);

class TFormDeviceLogic;

// The part every series' adapter shares: the write gate and the page queue of the logic form.
class TOUDeviceAccess : public TOUSettingsAccess {
public:
    explicit TOUDeviceAccess(TFormDeviceLogic& logic) : m_logic(logic) {}
    bool ConfirmDevicePassword() override;
    void Queue(const QStringList& requests) override;
    void SendNamed(const QString& command, const std::function<void()>& send) override;
    void WhenSentNotAllAcknowledged(std::function<void(const QStringList& acknowledged)> then) override;
    QHash<const QWidget*, QStringList> BlocksOfEntries(const QList<QWidget*>& changed,
                                                       const std::function<void()>& send) override;
    QStringList FieldsNotReported() const override;
    void NoteFieldsEnteredSince(const QStringList& notReported) override;
    qsizetype QueuedRequests() const override;
    std::function<void()> KeepModel() override;
    void ReportRefusal(const QString& message) override;

private:
    TFormDeviceLogic& m_logic;
    int m_sentRun = 0;
};

// What the three series' adapters share beyond the device: the logic form's firmware gate and
// writers, and the date routines of the series' formatter Format.
template <class Form, class Format>
class TOUFormAccess : public TOUDeviceAccess {
public:
    explicit TOUFormAccess(Form& form) : TOUDeviceAccess(form), m_form(form) {}

    bool FirmwareFrom(const char* version) const override { return m_form.FirmwareFrom(version); }
    void SendTOUSettings() override { m_form.SendTOUSettings(); }
    void SendTOUHolidaySettings() override { m_form.SendTOUHolidaySettings(); }
    QString NormalizeDateTimeText(const QString& text) const override { return Format::NormalizeDateTimeText(text); }
    QDate ParseUSDate(const QString& text) const override { return Format::ParseUSDate(text); }
    QString FormatUSDate(const QDate& date) const override { return Format::FormatUSDate(date); }

protected:
    Form& m_form;
};

// How a series reaches its time-of-use fields by key, and its Restore to Defaults requests: one
// function each, so an adapter is its constructor with these.
struct TOUKeyAccess {
    std::function<QString(const QString& key)> text;
    std::function<void(const QString& key, const QString& value)> setText;
    std::function<int(const QString& key)> choice;
    std::function<void(const QString& key, int value)> setChoice;
    std::function<bool(const QString& key)> flag;
    std::function<void(const QString& key, bool value)> setFlag;
    std::function<QStringList(const QString& parameterData)> restoreRequests;
};

// A series' adapter: the form's gate, writers and date routines, and the key access it passes.
// The functions may refer to the adapter, so it is not copied.
template <class Form, class Format>
class TOUKeyedFormAccess : public TOUFormAccess<Form, Format> {
public:
    TOUKeyedFormAccess(Form& form, TOUKeyAccess keys) : TOUFormAccess<Form, Format>(form), m_keys(std::move(keys)) {}
    TOUKeyedFormAccess(const TOUKeyedFormAccess&) = delete;
    TOUKeyedFormAccess& operator=(const TOUKeyedFormAccess&) = delete;

    QString Text(const QString& key) const override { return m_keys.text(key); }
    void SetText(const QString& key, const QString& value) override { m_keys.setText(key, value); }
    int Choice(const QString& key) const override { return m_keys.choice(key); }
    void SetChoice(const QString& key, int value) override { m_keys.setChoice(key, value); }
    bool Flag(const QString& key) const override { return m_keys.flag(key); }
    void SetFlag(const QString& key, bool value) override { m_keys.setFlag(key, value); }
    QStringList TOURestoreRequests(const QString& parameterData) const override
    {
        return m_keys.restoreRequests(parameterData);
    }

private:
    TOUKeyAccess m_keys;
};
