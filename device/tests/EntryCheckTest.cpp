#include "device/EntryCheck.h"

#include "app/glbMain.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The message of a refused entry, "" when it passes.
QString Refusal(const std::function<void()>& check)
{
    try {
        check();
    } catch (const ConversionError& error) {
        return error.message();
    }
    return {};
}

TEST(EntryCheck, RefusesWhatTheRegisterOrTheMeterCannotHold)
{
    const struct {
        const char* what;
        std::function<void()> check;
        const char* message;  // "" passes
    } rows[] = {
        {"empty choice", [] { EntryCheck::Choice(-1, "Parity"); }, "No value is chosen for Parity"},
        {"first item", [] { EntryCheck::Choice(0, "Parity"); }, ""},
        {"choice beyond its list", [] { EntryCheck::Choice(4, "Relay", 3); }, "'4' is out of range for Relay"},
        {"byte 255", [] { EntryCheck::Byte(255, "Sectors"); }, ""},
        {"byte 300", [] { EntryCheck::Byte(300, "Sectors"); }, "'300' is out of range for Sectors"},
        {"negative byte", [] { EntryCheck::Byte(-1, "Sectors"); }, "'-1' is out of range for Sectors"},
        {"word 65535", [] { EntryCheck::Word(65535, "Port"); }, ""},
        {"word 70000", [] { EntryCheck::Word(70000, "Delay"); }, "'70000' is out of range for Delay"},
        {"int16 -32768", [] { EntryCheck::Int16(-32768, "Setpoint"); }, ""},
        {"int16 32768", [] { EntryCheck::Int16(32768, "Setpoint"); }, "'32768' is out of range for Setpoint"},
        {"dword 2^32", [] { EntryCheck::DWord(0x100000000LL, "Energy"); }, "'4294967296' is out of range for Energy"},
        {"typed text kept", [] { EntryCheck::Integer(" 12a ", "CT1"); }, "' 12a ' is not a valid number for CT1"},
        {"typed range", [] { EntryCheck::Integer("248", 1, 247, "Address"); }, "'248' is out of range for Address"},
        {"text at capacity", [] { EntryCheck::Text(QString(30, 'x'), 30, "MailFrom"); }, ""},
        {"text beyond capacity", [] { EntryCheck::Text(QString(31, 'x'), 30, "MailFrom"); },
         "MailFrom takes at most 30 characters"},
        {"name in the list", [] { EntryCheck::Item("Volts AN", {"Frequency", "Volts AN"}, "AlarmVar1DataType"); }, ""},
        {"name not in the list", [] { EntryCheck::Item("Watt  A", {"Frequency", "Watt A"}, "AlarmVar1DataType"); },
         "'Watt  A' is not an item of AlarmVar1DataType"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Refusal(row.check), QLatin1String(row.message)) << row.what;
}

// The address fields hold four octets of three characters each, blanks allowed.
TEST(EntryCheck, IPTextsGiveTwoRegistersOfTwoOctetsEach)
{
    const struct {
        const char* ip;
        int high;
        int low;
    } cases[] = {
        {"192.168.  1.100", 0xC0A8, 0x0164},
        {"  0.  0.  0.  0", 0, 0},
        {"255.255.255.255", 0xFFFF, 0xFFFF},
        {"10 .0  .  7. 1 ", 0x0A00, 0x0701},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        EXPECT_EQ(EntryCheck::IpTextHighWord(QLatin1String(c.ip)), c.high);
        EXPECT_EQ(EntryCheck::IpTextLowWord(QLatin1String(c.ip)), c.low);
    }
}

TEST(EntryCheck, AnOctetThatIsNoNumberOrNoByteIsRefused)
{
    // 256 would go out as 0 with one added to the octet before it.
    const struct {
        const char* ip;
        const char* message;
    } rows[] = {
        {"256.  0.  0.  1", "'256.  0.  0.  1' is not a valid IP address"},
        {"  0.  0.  0.300", "'  0.  0.  0.300' is not a valid IP address"},
        {" -1.  0.  0.  0", "' -1.  0.  0.  0' is not a valid IP address"},
        {"   .  0.  0.  1", "'   ' is not a valid integer value"},
        {"abc.  0.  0.  1", "'abc' is not a valid integer value"},
        {"192.168.1.100", "'1.1' is not a valid integer value"},  // not the fields' fixed width
        {"", "'' is not a valid integer value"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ip);
        const QString ip = QLatin1String(row.ip);
        EXPECT_EQ(Refusal([&] {
                      EntryCheck::IpTextHighWord(ip);
                      EntryCheck::IpTextLowWord(ip);
                  }),
                  QLatin1String(row.message));
    }
}

}  // namespace
