#pragma once

#include "foundation/WireWord.h"
#include "foundation/glbMain.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

// What every series' writers check before a settings group is queued. Each check returns the
// register value or throws ConversionError with a message naming the field; the writers build a
// whole group before queuing it, so a refused entry queues nothing of its group.
namespace EntryCheck {

QString NoChoiceMessage(const QString& field);
QString OutOfRangeMessage(const QString& text, const QString& field);
QString NotANumberMessage(const QString& text, const QString& field);
QString TooLongMessage(const QString& field, int capacity);
QString NotAnItemMessage(const QString& text, const QString& field);
QString NotLatin1Message(const QString& text, const QString& field);
QString NotWholeMessage(const QString& text, const QString& field);
// A typed number its register holds only in steps (20 ms, tenths, a ratio's): the nearest it holds.
QString NotHeldMessage(const QString& text, const QString& field, const QString& nearest);

// Where the text of a settings field came from, which decides whether its precision is judged.
// Edit: the user typed it (or it is no longer what the meter or a file gave the field): a number
// off its register's steps is refused naming the nearest, never sent as another value. Held: the
// text the meter's words decoded to, or the one a settings file gave the field, untouched: it goes
// as the nearest word its register holds at the ratios it is sent with, whatever precision it was
// shown or filed to. Every text is read in its field's form and judged by its range alike.
enum class Origin { Edit, Held };
// The origin the checks below judge by when none is given: the one of the innermost OriginScope
// (the kit's WordsOf encodes each field within the scope of its origin), else Edit.
Origin CurrentOrigin();
class OriginScope {
public:
    explicit OriginScope(Origin origin);
    ~OriginScope();
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    Origin m_outer;
};

// The unit of a typed number's last digit, the precision it was typed to: "100" 1, "99.99" 0.01.
// A number in exponent form is judged as the number written out: "1e4" is "10000" (1), "1.5e3"
// "1500" (1), "6.5535e3" "6553.5" (0.1), "1.5e-3" "0.0015" (0.0001), so "1e4" V is no nearer the
// 6553.5 V a register ends at than "10000" is. The number is read as the loose parsers read it
// (blanks and a unit after it cut), in the user's decimal separator.
double TypedDigitUnit(const QString& text);
// A typed number whose register holds values in the steps of a ratio (a setpoint or limit scaled
// by PT and CT): held is the nearest value the register holds, nearest its text as the page shows
// it. It goes when it lies within half a unit of the typed text's last digit, as typed: "100" at
// a CT of 150/5 goes as 99.99, and every text the program shows or files goes back. Further off,
// the entry is refused naming the nearest, instead of being sent as another value. A held text
// (origin) is not judged so: it goes as the nearest.
void CheckNearHeld(const QString& text, double held, const QString& nearest, const QString& field,
                   Origin origin = CurrentOrigin());
// The same judged against the nearest as the page shows it: heldText is the text of the nearest
// word that goes back as that word (TextOfWord's). A word of a drawn ratio stands for 76.95003 V
// and shows as "76.95": "76.9" typed goes as it, as it would for 76.95 V.
void CheckNearHeldText(const QString& text, const QString& heldText, const QString& field,
                       Origin origin = CurrentOrigin());
// A register of one word that holds a number in steps (a ratio's, or a quantity's own): whether
// it is read signed, the text a register value goes back as (TextOfWord's: its nearest word is that
// value), and the number a register value stands for where that text rounds it (none: the text's
// number, for a text that shows its word exactly).
struct StepRegister {
    bool isSigned = false;
    std::function<QString(qint64)> heldText;
    std::function<double(qint64)> value = {};
};
// The word of a number its register holds in steps, found by the field's own parser: rounded is the
// register value the number rounds to, in no range yet. Within the register's values it is the
// nearest word: a held text goes as it, an edit is judged by CheckNearHeldText. An end of the range
// is the word of a number past it by no more than half a step (the parser rounds it there) or by no
// more than the precision it is written to: a meter's 65535 of a voltage in tenths at PT 1 (6553.5 V)
// shown and filed as "6554" goes as 65535. A number further past is out of range, never cut to the
// end; so is an edit past an end by more than its precision, whose nearest word is not what was typed.
WireWord NearestWord(const QString& text, qint64 rounded, const StepRegister& steps, const QString& field,
                     Origin origin = CurrentOrigin());
// Whether held lies within half a unit of the typed text's last digit (a text of no number: no).
bool NearHeld(const QString& text, double held);
// The same against the text of the nearest word (CheckNearHeldText's heldText; a text of no number: no).
bool NearHeldText(const QString& text, const QString& heldText);
// The text a word of a register scaled by the ratios is filed as, so that it goes back as that word:
// the text shown where it does (goesBack: the nearest word to the text is the word), else the
// value with the fewest decimals past those that does (withDecimals: the value's text to so many
// decimals, up to six). A limit of 1000.2 V at a PT ratio of 3 shows as "1000", whose nearest word
// stands for 999.9 V: it is filed as "1000.2".
QString TextOfWord(const QString& shown, const std::function<QString(int)>& withDecimals,
                   const std::function<bool(const QString&)>& goesBack);
// A typed number of a register of fixed steps (20 ms, 10 ms, 300 ms, tenths, thousandths): the one
// rule every series' such field goes through. The text is read as its field reads it (Typed), the
// nearest step is found here, and its register value (the number / step) is returned when the
// number is that step exactly; a number between two steps is refused naming the nearest as the
// page shows it (1.55 typed for tenths: "the nearest is 1.6"; "15" ms for 10 ms steps: 20), never sent
// as another value. Every text of a step (StepText, the page's text of a held word) goes back as
// that step. A held text (origin) goes as its nearest step ("50.01" Hz filed from a meter of finer
// steps, 50.0 in tenths). The ends of [min, max] (register values) take a number past them as
// NearestWord's ends do: "6554" of tenths of 16 bits goes as 65535, "6555" is out of range.
enum class Typed {
    WithUnit,  // as the loose parsers read it: blanks and what follows the last digit cut ("230.0 V")
    Plain,     // a number alone, blanks around it allowed
};
qint64 StepValue(const QString& text, double step, qint64 min, qint64 max, const QString& field,
                 Typed typed = Typed::WithUnit, Origin origin = CurrentOrigin());
// The text of a register value of steps of step: the number with the step's decimals ("1.6", "20",
// "0.955"), in the user's number format, no group separator (it is typed back as it stands).
QString StepText(qint64 value, double step);

// A name that must be one of items: anything else is refused, not sent as the first item.
void Item(const QString& text, const QStringList& items, const QString& field);

// A list or radio group without a selection (-1) is refused, not written as 0xFFFF or 0.
qint64 Choice(int value, const QString& field, qint64 max = 0xFFFF);

// value within [min, max]; text is what was typed, for the message.
qint64 Range(qint64 value, qint64 min, qint64 max, const QString& text, const QString& field);
qint64 Range(qint64 value, qint64 min, qint64 max, const QString& field);

// Register widths: a value outside would be cut to other bits and sent.
qint64 Byte(qint64 value, const QString& field);    // 0..0xFF, never more than two hex digits
qint64 Word(qint64 value, const QString& field);    // 0..0xFFFF
qint64 Int16(qint64 value, const QString& field);   // -32768..32767
qint64 DWord(qint64 value, const QString& field);   // 0..0xFFFFFFFF
qint64 Int32(qint64 value, const QString& field);   // signed 32 bits

// A typed integer (blanks around it allowed, nothing else).
qint64 Integer(const QString& text, const QString& field);
// A typed integer that may carry its unit after a blank ("250 ms"); letters stuck to the number
// ("12x") are no unit, and such an entry is refused as no number.
qint64 IntegerBeforeUnit(const QString& text, const QString& field);
// A typed integer within [min, max].
qint64 Integer(const QString& text, qint64 min, qint64 max, const QString& field);

// A text the meter stores in capacity characters, one byte each: a longer one is refused, not
// cut, and so is a character outside Latin-1, which has no byte of its own.
QString Text(const QString& text, int capacity, const QString& field);
// The text's bytes over registers registers (",00" past its end), checked as Text.
QString TextBytes(const QString& text, int registers, const QString& field);

// The encoders of the register types: the only way an entry becomes request bits. Each refuses a
// value outside its type with a ConversionError naming the field (text, when given, is what was
// typed, for the message).
WireByte UnsignedByte(qint64 value, const QString& field);
WireByte UnsignedByte(qint64 value, const QString& text, const QString& field);
WireWord Unsigned16(qint64 value, const QString& field);
WireWord Unsigned16(qint64 value, const QString& text, const QString& field);
WireWord Signed16(qint64 value, const QString& field);
WireWord Signed16(qint64 value, const QString& text, const QString& field);
WirePair Unsigned32(qint64 value, const QString& field);
WirePair Unsigned32(qint64 value, const QString& text, const QString& field);
WirePair Signed32(qint64 value, const QString& field);
WirePair Signed32(qint64 value, const QString& text, const QString& field);
// A single-precision register pair (high word first): a value no float holds ("1e300") is refused.
WirePair Single(double value, const QString& text, const QString& field);
// A value within [min, max] (the meter's own range, inside the register type), as one word.
WireWord RangeWord(qint64 value, qint64 min, qint64 max, const QString& text, const QString& field);
// The typed text as a strict integer ("12x" is no number), then its register type.
WireByte UnsignedByte(const QString& text, const QString& field);
WireWord Unsigned16(const QString& text, const QString& field);
WireWord Signed16(const QString& text, const QString& field);
WirePair Unsigned32(const QString& text, const QString& field);
WirePair Signed32(const QString& text, const QString& field);
// A password word. A new one must be what the write gate's four-digit entry can type (0..9999),
// or no write over the network could pass the gate afterwards; the password the meter holds
// (meterPassword, as read) goes back as it is, whatever it is.
WireWord PasswordWord(const QString& text, const QString& meterPassword, const QString& field);

// A conversion whose refusal does not name the field yet ("'1e300' is out of range"): its
// message then ends "for <field>", as the encoders' messages do.
template <class Convert>
auto ForField(const QString& field, Convert&& convert) -> decltype(convert())
{
    try {
        return convert();
    } catch (const ConversionError& error) {
        throw ConversionError(error.message() + QStringLiteral(" for ") + field);
    }
}

// A register type of a writer table's row, and the words of a value of that type (one word, or two
// high word first), refused as the type's encoder refuses.
enum class RegisterType { UnsignedByte, Unsigned16, Signed16, Unsigned32, Signed32 };
int RegisterCount(RegisterType type);
QList<WireWord> Words(RegisterType type, qint64 value, const QString& text, const QString& field);
// The words of a typed number of a register of fixed steps of that type (StepValue within the type).
QList<WireWord> StepWords(RegisterType type, const QString& text, double step, const QString& field,
                          Typed typed = Typed::WithUnit, Origin origin = CurrentOrigin());

// The setpoint of a parameter code no quantity names ("None", a code the table lacks): shown as
// the register's number, an integer text goes back as typed (its word type still judges it); a
// text that is no integer, an empty one too, as older settings files hold it, goes as 0. One
// beyond 32 bits stays beyond every word (saturated), so its word type refuses it.
qint32 UnnamedSetpoint(const QString& text);
WireWord UnnamedSetpointWord(const QString& text, const QString& field);

// A list whose item n is the register value n + offset. With offset 1 the meter's register 0 has
// no item and the model holds it as -1, which goes back as 0; below that no item is chosen.
WireWord OffsetChoiceWord(int value, int offset, const QString& field);

// A list's or radio group's item index (refused when none is chosen) as a word.
WireWord ChoiceWord(int value, const QString& field, qint64 max = 0xFFFF);

// The scaled forms: the typed decimal number times factor, rounded as the writer rounds. A text
// that is no number ("12x") or a value no register holds ("1e300") is refused before any type.
enum class Rounding { Nearest, TowardZero };
double Decimal(const QString& text, const QString& field);
// The same where the entry may carry its unit after the number ("230.0 V"): what follows is cut.
double DecimalWithUnit(const QString& text, const QString& field);
qint64 IntegerWithUnit(const QString& text, const QString& field);
// A factor of 1 is a field of whole units, read as WholeNumber.
qint64 Scaled(const QString& text, double factor, Rounding rounding, const QString& field);
// The typed decimal number of a field of whole units ("12", "12.0"): a fraction ("12.5") is
// refused naming the field (NotWholeMessage), not rounded or cut to another number.
qint64 WholeNumber(const QString& text, const QString& field);
qint64 ScaledWithUnit(const QString& text, double factor, Rounding rounding, const QString& field);
qint64 ScaledValue(double value, Rounding rounding, const QString& text, const QString& field);

// Dates and times the user typed, checked as such before they become words.
QDate Date(int year, int month, int day, const QString& text, const QString& field);
QTime Time(int hour, int minute, int second, const QString& text, const QString& field);

// An IP address as the address fields hold it, four octets of three characters at 0, 4, 8 and
// 12 ("192.168.  1.100", blanks allowed), as the two registers the meters take: octets 1 and 2,
// then 3 and 4, high byte first. An octet that is no number is refused as such; one outside
// 0..255 would go out wrapped into its neighbour's byte, so the address is refused. A refusal
// quotes the address as typed (TypedIpText).
quint16 IpTextHighWord(const QString& ip);
quint16 IpTextLowWord(const QString& ip);
// Both registers of an address the user typed in the field named field: a refusal names it and
// the text entered.
QList<WireWord> IpTextWords(const QString& ip, const QString& field);
// An address as the user typed it, for a refusal to quote: without the blanks an address field's
// input mask, or the three characters an octet takes in the model, lay around each number
// ("  1.  5.  5.   " was typed "1.5.5."); blanks within an octet stay.
QString TypedIpText(const QString& ip);

}  // namespace EntryCheck
