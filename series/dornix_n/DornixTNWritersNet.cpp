#include "device/SettingsWrite.h"
#include "series/dornix_n/DornixTNFormat.h"
#include "series/dornix_n/DornixTNTOU.h"
#include "series/dornix_n/frmDornixTNForm.h"
#include "series/dornix_n/frmQN_SettingsPage.h"

#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "device/EntryCheck.h"

// The ZRQ-Net module's settings groups: the IP group (block 0x2002 below firmware "3.01",
// 0x1C03 from it, and the MAC address at 0xF060) and the description and mail group (four
// blocks from 0x2100 or 0x1D00); their decoders and the writers SendNetModuleSettings and
// SendNetModule2Settings.

namespace {

using F = TFormDornixTNForm;
using Fmt = DornixTNFormat;
using Words = QList<uint16_t>;

const QString kRestart = QStringLiteral("Are you sure you want to restart ZRQ-Net module?");
const char* const kAddresses[] = {"MNet_IPAddr", "MNet_SubnetMask", "MNet_Gateway", "MNet_DNS1", "MNet_DNS2"};

uint16_t IPBlock(bool from301) { return from301 ? 0x1C03 : 0x2002; }
uint16_t RestartRegister(bool from301) { return from301 ? 0x1C02 : 0x0119; }

// One field of the description and mail blocks: a text of its registers, or one word.
struct MailField {
    const char* key;
    int oldRegisters;  // below "3.01"
    int newRegisters;  // from "3.01"
    enum Kind { Text, Word, Number, Contents } kind;
};

// The four blocks in register order; each lists its fields from its first register.
struct MailBlock {
    uint16_t oldStart;
    uint16_t newStart;
    QList<MailField> fields;

    int registers(bool from301) const
    {
        int n = 0;
        for (const MailField& f : fields)
            n += from301 ? f.newRegisters : f.oldRegisters;
        return n;
    }
};

const QList<MailBlock>& MailBlocks()
{
    static const QList<MailBlock> blocks = {
        {0x2100, 0x1D00, {{"MNet_DeviceDescription", 15, 15, MailField::Text}}},
        {0x210F, 0x1D0F, {{"MNet_Language", 1, 1, MailField::Word}, {"MNet_Password", 6, 6, MailField::Text}}},
        {0x2116,
         0x1D16,
         {{"MNet_MailFrom", 15, 15, MailField::Text},
          {"MNet_MailTo1", 20, 20, MailField::Text},
          {"MNet_MailTo2", 20, 20, MailField::Text},
          {"MNet_MailTo3", 20, 20, MailField::Text}}},
        {0x2161,
         0x1D61,
         {{"MNet_MailSubject", 15, 15, MailField::Text},
          {"MNet_MailServer", 20, 20, MailField::Text},
          {"MNet_SMTPUserName", 20, 20, MailField::Text},
          {"MNet_SMTPUserPassword", 6, 16, MailField::Text},
          {"MNet_MailInterval", 1, 1, MailField::Number},
          {nullptr, 1, 1, MailField::Contents}}},
    };
    return blocks;
}

// The mail contents word by bit: below "3.01" six flags, from "3.01" eleven.
struct MailBit {
    const char* key;
    int oldBit;  // -1: not in the word below "3.01"
    int newBit;
};
const MailBit kMailBits[] = {
    {"MNet_Mail_RealTimeMetering", 15, 15}, {"MNet_Mail_Energy", 14, 14},  {"MNet_Mail_Harmonics", 13, 13},
    {"MNet_Mail_Sequence", -1, 12},         {"MNet_Mail_MaxandMin", 12, 11}, {"MNet_Mail_AlarmRecord", -1, 10},
    {"MNet_Mail_SOERecord", 11, 9},         {"MNet_Mail_PQRecord", -1, 8},   {"MNet_Mail_AlarmEvent", -1, 2},
    {"MNet_Mail_SOEEvent", 0, 1},           {"MNet_Mail_PQEvent", -1, 0},
};

QString TextOf(const Words& w, int first, int registers)
{
    QString text;
    for (int i = first; i < first + registers; ++i)
        for (int byte : {w[i] >> 8, w[i] & 0xFF}) {
            if (byte == 0)
                return text;
            text += QChar(char16_t(byte));
        }
    return text;
}

// The flags the contents word of the map holds, in bit order of kMailBits.
QStringList ContentKeys(bool from301)
{
    QStringList keys;
    for (const MailBit& bit : kMailBits)
        if ((from301 ? bit.newBit : bit.oldBit) >= 0)
            keys << QLatin1String(bit.key);
    return keys;
}

int ContentBit(const QString& key, bool from301)
{
    for (const MailBit& bit : kMailBits)
        if (key == QLatin1String(bit.key))
            return from301 ? bit.newBit : bit.oldBit;
    return -1;
}

// A field's words: those it was read from while its value is unchanged, else its value encoded
// (a text is the meter's own bytes past its first zero byte only while untouched).
QList<WireWord> MailFieldWords(const MailField& f, const TDornixTNSettings& s, bool from301)
{
    const QString key = f.key ? QLatin1String(f.key) : QString();
    const QString caption = f.key ? DornixTNFieldCaption(key, false) : QString();
    switch (f.kind) {
    case MailField::Text: {
        // Two characters a register: a longer text, or one outside Latin-1, is refused, not cut.
        const int registers = from301 ? f.newRegisters : f.oldRegisters;
        return WordsOf(s.Words, key, s.Value(key), [&] {
            QList<WireWord> words;
            const QString bytes = EntryCheck::TextBytes(s.Text(key), registers, caption);
            for (int r = 0; r < registers; ++r)
                words << WireWord::Bits(quint16(bytes.mid(6 * r + 1, 2).toUInt(nullptr, 16) << 8
                                                | bytes.mid(6 * r + 4, 2).toUInt(nullptr, 16)));
            return words;
        });
    }
    case MailField::Word:
        return WordsOf(s.Words, key, s.Value(key), [&] { return EntryCheck::ChoiceWord(s.Integer(key), caption); });
    case MailField::Number:
        return WordsOf(s.Words, key, s.Value(key), [&] { return EntryCheck::Unsigned16(s.Text(key), caption); });
    case MailField::Contents: {
        int bits = 0;
        for (const QString& flag : ContentKeys(from301))
            bits |= s.Flag(flag) ? 1 << ContentBit(flag, from301) : 0;
        return {WireWord::Bits(BitFieldsWord(s.Words, ContentKeys(from301), quint16(bits)))};
    }
    }
    return {};
}

QString MailBlockData(const MailBlock& block, const TDornixTNSettings& s, bool from301)
{
    QString data;
    for (const MailField& f : block.fields)
        data += WordsToQueryBytes(MailFieldWords(f, s, from301));
    return data;
}

void DecodeMailBlock(const MailBlock& block, TDornixTNSettings& s, const Words& w, bool from301)
{
    int i = 0;
    for (const MailField& f : block.fields) {
        const QString key = f.key ? QLatin1String(f.key) : QString();
        const int registers = from301 ? f.newRegisters : f.oldRegisters;
        switch (f.kind) {
        case MailField::Text: s.SetText(key, TextOf(w, i, registers)); break;
        case MailField::Word: s.SetInteger(key, w[i]); break;
        case MailField::Number: s.SetText(key, QString::number(w[i])); break;
        case MailField::Contents:
            // Below "3.01" the flags the word does not hold keep their values.
            for (const QString& flag : ContentKeys(from301)) {
                const int b = ContentBit(flag, from301);
                s.SetFlag(flag, (w[i] >> b) & 1);
                s.Words.Record(flag, {w[i]}, s.Value(flag), {}, quint16(1u << b));
            }
            break;
        }
        if (f.kind != MailField::Contents)
            s.Words.Record(key, w.mid(i, registers), s.Value(key));
        i += registers;
    }
}

// A block's decoder for each map: the map is the address's, whatever the firmware says.
template <int index, bool from301>
void DecodeMail(F& form, const Words& w)
{
    const MailBlock& block = MailBlocks()[index];
    if (w.size() != block.registers(from301))
        return;
    DecodeMailBlock(block, form.Settings, w, from301);
    for (const MailField& field : block.fields)
        if (field.key && QLatin1String(field.key).contains(QLatin1String("Password")))
            form.Secrets.MarkRead(QLatin1String(field.key));
}

QString AddressText(uint16_t high, uint16_t low)
{
    return QString::asprintf("%3d.%3d.%3d.%3d", high >> 8, high & 0xFF, low >> 8, low & 0xFF);
}

void DecodeIPBlock(F& form, const Words& w)
{
    if (w.size() != 13)
        return;
    TDornixTNSettings& s = form.Settings;
    const auto set = [&](const QString& key, const QVariant& value, int at, int registers) {
        if (value.typeId() == QMetaType::Bool)
            s.SetFlag(key, value.toBool());
        else
            s.SetText(key, value.toString());
        s.Words.Record(key, w.mid(at, registers), s.Value(key));
    };
    set(QStringLiteral("MNet_AutoIP"), w[0] == 1, 0, 1);
    for (int i = 0; i < 5; ++i)
        set(QLatin1String(kAddresses[i]), AddressText(w[1 + 2 * i], w[2 + 2 * i]), 1 + 2 * i, 2);
    set(QStringLiteral("MNet_ModbusPort"), QString::number(w[11]), 11, 1);
    set(QStringLiteral("MNet_WebPort"), QString::number(w[12]), 12, 1);
}

void DecodeMAC(F& form, const Words& w)
{
    if (w.size() != 3)
        return;
    QString digits;
    for (uint16_t word : w)
        digits += QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    QStringList groups;
    for (int i = 0; i < 12; i += 2)
        groups << digits.mid(i, 2);
    TDornixTNSettings& s = form.Settings;
    form.ModuleMac = groups.join(u'-');
    s.SetFlag(QStringLiteral("MNetMACCaptionShown"), true);
    s.SetFlag(QStringLiteral("MNetMACValueShown"), true);
}

// Restart on Yes; the settings are written either way.
void AskRestart(F& form, bool from301)
{
    if (Prompt().confirm(kRestart))
        form.QueueNamed(form.CurrentCommand(),
                        {DornixTNWriteRequest(0x10, RestartRegister(from301), 1, WordToQueryBytes(ProgramWord(1)))});
}

}  // namespace

QList<DornixTNBlock> DornixTNNetModuleBlocks()
{
    return {
        {0x2002, DecodeIPBlock},           {0x1C03, DecodeIPBlock},           {0xF060, DecodeMAC},
        {0x2100, DecodeMail<0, false>},    {0x1D00, DecodeMail<0, true>},     {0x210F, DecodeMail<1, false>},
        {0x1D0F, DecodeMail<1, true>},     {0x2116, DecodeMail<2, false>},    {0x1D16, DecodeMail<2, true>},
        {0x2161, DecodeMail<3, false>},    {0x1D61, DecodeMail<3, true>},
    };
}

void TFormDornixTNForm::SendNetModuleSettings()
{
    const bool from301 = FirmwareFrom("3.01");
    const uint16_t block = IPBlock(from301);
    const TDornixTNSettings& s = Settings;
    // Each field goes back as the words it was read from while it is unchanged.
    const bool automatic = s.Flag(QStringLiteral("MNet_AutoIP"));
    QString addresses = WordToQueryBytes(WordOf(s.Words, QStringLiteral("MNet_AutoIP"), automatic,
                                                [&] { return ProgramWord(automatic ? 1 : 0); }));
    int registers = 1;
    if (!automatic) {
        for (const char* name : kAddresses) {
            const QString key = QLatin1String(name);
            const QString ip = s.Text(key);
            addresses += WordsToQueryBytes(WordsOf(s.Words, key, ip, [&] {
                return EntryCheck::ForField(DornixTNFieldCaption(key, from301), [&] {
                    return QList<quint16>{EntryCheck::IpTextHighWord(ip), EntryCheck::IpTextLowWord(ip)};
                });
            }));
        }
        registers = 11;
    }
    // A port is one register: a larger number would be cut to another port.
    QString ports;
    for (const QString& key : {QStringLiteral("MNet_ModbusPort"), QStringLiteral("MNet_WebPort")})
        ports += WordsToQueryBytes(WordsOf(s.Words, key, s.Text(key), [&] {
            return EntryCheck::Unsigned16(s.Text(key), DornixTNFieldCaption(key, false));
        }));
    QueueWrites(*this, QStringList{DornixTNWriteRequest(0x10, block, registers, addresses),
                                   DornixTNWriteRequest(0x10, block + 11, 2, ports), DornixTNReadRequest(block, 13)});
    AskRestart(*this, from301);
}

void TFormDornixTNForm::SendNetModule2Settings()
{
    const bool from301 = FirmwareFrom("3.01");
    QStringList writes, reads;
    for (const MailBlock& block : MailBlocks()) {
        const uint16_t start = from301 ? block.newStart : block.oldStart;
        const int registers = block.registers(from301);
        writes << DornixTNWriteRequest(0x10, start, registers, MailBlockData(block, Settings, from301));
        reads << DornixTNReadRequest(start, registers);
    }
    QueueWrites(*this, writes + reads);
    AskRestart(*this, from301);
}
