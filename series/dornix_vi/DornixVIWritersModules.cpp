#include "series/dornix_vi/DornixVISettingsFile.h"
#include "series/dornix_vi/frmDornixVIForm.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/EntryCheck.h"
#include "device/SeriesRequests.h"

#include <QList>

namespace {

using F = TFormDornixVIForm;

const QString kRestartNetModule = QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
const QString kRestartBACnetModule = QStringLiteral("Are you sure you want to restart ZRQ-BACnet module?");
// The module commands: 1 restarts the module.
const QString kNetModuleRestart = QStringLiteral("01,10,10,1A,00,01,02,00,01");
const QString kBACnetModuleRestart = QStringLiteral("01,10,04,0F,00,01,02,00,01");

QString Read(uint16_t start, uint16_t count) { return F::ReadRequest(start, count); }

// The ten address words of a module: IP address, subnet mask, gateway, DNS 1 and DNS 2.
QList<WireWord> AddressWords(const DornixVISettings& s, const QString& prefix)
{
    QList<WireWord> words;
    for (const char* name : {"IPAddr", "SubnetMask", "Gateway", "DNS1", "DNS2"}) {
        const QString key = prefix + QLatin1String(name);
        words << s.HeldWords(key, [&] { return EntryCheck::IpTextWords(s.Text(key), key); });
    }
    return words;
}

// The automatic-settings flag, and the addresses when they are set by hand.
QString AddressWrite(const DornixVISettings& s, const QString& prefix, uint16_t start)
{
    const QString automatic = prefix + QLatin1String("AutoIP");
    if (s.Flag(automatic))
        return F::WriteRequest(start, {s.FlagWord(automatic)});
    return F::WriteRequest(start, QList<WireWord>{s.FlagWord(automatic)} + AddressWords(s, prefix));
}

WireWord Unsigned16(const DornixVISettings& s, const char* key) { return s.Unsigned16(QLatin1String(key)); }

// A text in registers as the request carries it: two characters a register, zeros past its end.
QList<WireWord> TextWords(const QString& text, int registers)
{
    const QString bytes = TextToQueryBytes(text, registers);  // ",HH" a byte
    QList<WireWord> words;
    for (int i = 0; i < registers; ++i)
        words << WireWord::Bits(quint16((bytes.mid(6 * i + 1, 2).toUInt(nullptr, 16) << 8)
                                        | bytes.mid(6 * i + 4, 2).toUInt(nullptr, 16)));
    return words;
}

// The mail contents flags of register 0x029F, by bit.
struct MailFlag {
    const char* key;
    int bit;
};
const MailFlag kMailFlags[] = {
    {"MNet2_Mail_RealTimeMetering", 15}, {"MNet2_Mail_Energy", 14},    {"MNet2_Mail_Harmonics", 13},
    {"MNet2_Mail_Sequence", 12},         {"MNet2_Mail_MaxandMin", 11}, {"MNet2_Mail_AlarmRecord", 10},
    {"MNet2_Mail_SOERecord", 9},         {"MNet2_Mail_TOUCurrMonth", 8}, {"MNet2_Mail_AlarmEvent", 2},
    {"MNet2_Mail_SOEEvent", 1},          {"MNet2_Mail_TOUBillEvent", 0},
};

// Writes the group's requests, then asks whether the module is to restart and queues the
// command on Yes; a group that failed to convert asks nothing.
bool QueueWithRestart(F& form, const std::function<QStringList()>& build, const QString& question,
                      const QString& restart)
{
    if (!form.QueueGroupRequests(build))
        return false;
    if (Prompt().confirm(question))
        form.QueueNamed(form.CurrentCommand(), {restart});
    return true;
}

}  // namespace

QString TFormDornixVIForm::DataWriteRequest(uint8_t function, uint16_t start, int registers, const QString& data)
{
    return DataWriteRequestText(function, start, registers, data);
}

// --- ZRQ-Net ---------------------------------------------------------------------------------

QStringList TFormDornixVIForm::NetModuleRequests() const
{
    const DornixVISettings& s = Settings;
    const QString addresses = AddressWrite(s, QStringLiteral("MNet_"), 0x0102);
    // A port is one register: a larger number would be cut to another port.
    const QList<WireWord> ports = {Unsigned16(s, "MNet_ModbusPort"), Unsigned16(s, "MNet_WebPort")};
    return {addresses, WriteRequest(0x010D, ports), Read(0x0102, 13)};
}

bool TFormDornixVIForm::SendNetModuleSettings()
{
    return QueueWithRestart(*this, [this] { return NetModuleRequests(); }, kRestartNetModule, kNetModuleRestart);
}

QStringList TFormDornixVIForm::NetModule2Requests() const
{
    const DornixVISettings& s = Settings;
    // Two characters a register: a longer text (from a settings file) is refused, not cut.
    auto text = [&s](const char* key, int registers) {
        const QString field = QLatin1String(key);
        return WordsToQueryBytes(s.HeldWords(field, [&] {
            return TextWords(EntryCheck::Text(s.Text(field), 2 * registers, field), registers);
        }));
    };
    qint64 flags = 0;
    for (const MailFlag& flag : kMailFlags)
        if (s.Flag(QLatin1String(flag.key)))
            flags |= qint64(1) << flag.bit;

    // Old firmware takes the group with a function of its own.
    const uint8_t function = OldFirmwareLayout ? 0xB0 : 0x10;
    const bool longForm = SmtpPasswordCapacity() == 32;
    const int lastCount = longForm ? 0x49 : 0x3F;

    // The meter keeps the passwords as it is sent them: they go out as their characters.
    const QString smtpKey = QStringLiteral("MNet2_SMTPUserPassword");
    const QString smtpPassword = EntryCheck::Text(s.Text(smtpKey), SmtpPasswordCapacity(), smtpKey);
    // The password's 6 registers, and the 10 more of the long layout, as the meter held them.
    const QList<WireWord> smtpWords = s.HeldWords(smtpKey, [&] {
        return TextWords(smtpPassword, 6) + TextWords(smtpPassword.mid(12), 10);
    });
    const QString d1 = text("MNet2_DeviceDescription", 15);
    const QString d2 = WordToQueryBytes(s.ChoiceWord(QStringLiteral("MNet2_Language"))) + text("MNet2_Password", 6);
    const QString d3 = text("MNet2_MailFrom", 15) + text("MNet2_MailTo1", 20) + text("MNet2_MailTo2", 20)
        + text("MNet2_MailTo3", 20);
    const QString d4 = text("MNet2_MailSubject", 15) + text("MNet2_MailServer", 20) + text("MNet2_SMTPUserName", 20)
        + WordsToQueryBytes(smtpWords.mid(0, 6)) + WordToQueryBytes(Unsigned16(s, "MNet2_MailInterval"))
        + WordToQueryBytes(ProgramWord(flags));
    const QString d5 = d4 + WordsToQueryBytes(smtpWords.mid(6, 10) + QList<WireWord>(10 - smtpWords.mid(6, 10).size(), ProgramWord(0)));
    return {DataWriteRequest(function, 0x0200, 0x0F, d1),
            DataWriteRequest(function, 0x020F, 0x07, d2),
            DataWriteRequest(function, 0x0216, 0x4B, d3),
            DataWriteRequest(function, 0x0261, lastCount, longForm ? d5 : d4),
            Read(0x0200, 0x0F),
            Read(0x020F, 0x07),
            Read(0x0216, 0x4B),
            Read(0x0261, lastCount)};
}

int TFormDornixVIForm::SmtpPasswordCapacity() const
{
    // Twelve characters in the short block; the long one holds twenty more past the interval. It
    // came with "3.15", was dropped again for "3.20" .. "3.30" and is back from "3.31".
    const bool longForm = !OldFirmwareLayout
        && ((FirmwareFrom("3.15") && FirmwareBelow("3.20")) || FirmwareFrom("3.31"));
    return longForm ? 32 : 12;
}

bool TFormDornixVIForm::SendNetModule2Settings()
{
    return QueueWithRestart(*this, [this] { return NetModule2Requests(); }, kRestartNetModule, kNetModuleRestart);
}

// --- ZRQ-BACnet ------------------------------------------------------------------------------

QStringList TFormDornixVIForm::BACnetModuleRequests() const
{
    const DornixVISettings& s = Settings;
    const QString addresses = AddressWrite(s, QStringLiteral("MBACnet_"), 0x0400);
    // A rate the module does not know goes out as 255, which it refuses; the code the meter
    // reported (or a file brought as the meter's) goes back as it was.
    const QString rate = QStringLiteral("MBACnet_Baudrate");
    const WireWord baudrate = s.HeldWord(rate, [&] {
        const qsizetype code = kDornixVIBACnetBaudrates.indexOf(s.Text(rate));
        return ProgramWord(code < 0 ? 255 : qint64(code));
    });
    const QList<WireWord> mstp = {Unsigned16(s, "MBACnet_BACnetPort"), Unsigned16(s, "MBACnet_NodeAddr"), baudrate,
                                  Unsigned16(s, "MBACnet_MaxInfoFrames")};
    return {addresses, WriteRequest(0x040B, mstp), Read(0x0400, 20)};
}

bool TFormDornixVIForm::SendBACnetModuleSettings()
{
    return QueueWithRestart(*this, [this] { return BACnetModuleRequests(); }, kRestartBACnetModule,
                            kBACnetModuleRestart);
}

// --- waveform --------------------------------------------------------------------------------

QStringList TFormDornixVIForm::WaveformRequests() const
{
    const DornixVISettings& s = Settings;
    // Two bits per input, the first input in bits 0-1; an input without a trigger is refused.
    auto triggers = [&s](int module, int inputs) {
        qint64 word = 0;
        for (int n = 1; n <= inputs; ++n) {
            const QString key = QStringLiteral("DI%1%2Wave").arg(module).arg(n);
            word |= EntryCheck::Choice(s.Choice(key), key, 3) << (2 * (n - 1));
        }
        return ProgramWord(word);
    };
    auto integer = [&s](const char* key) { return Unsigned16(s, key); };
    auto flag = [&s](const char* key) { return s.FlagWord(QLatin1String(key)); };
    const QList<WireWord> words = {
        triggers(11, 6),
        triggers(21, 4),
        triggers(31, 4),
        integer("RatedUWave"),
        flag("VSagEnabled"),
        integer("VSagLevel"),
        integer("VSagHalfcycle"),
        flag("VSwellEnabled"),
        integer("VSwellValue"),
        ProgramWord(0),
        s.ScaledUnsigned16(QStringLiteral("RatedIWave"), 1000),
        flag("OverCurrentEnabled"),
        integer("OverCurrentValue"),
    };
    return {WriteRequest(0x8001, words), Read(0x8001, 13)};
}

bool TFormDornixVIForm::SendWaveformSettings()
{
    return QueueGroupRequests([this] { return WaveformRequests(); });
}
