// The DornixN rows of the settings properties.

#include "tests/properties/SeriesExceptions.h"

namespace props {
namespace {


// Builds the row of a register whose filed text cannot tell all its words apart. The predicate
// filed accepts the words the file does carry, and value is what goes in place of the others. For
// the wiring check, OneOf<0, 10> with value 0 means that a held 10 comes back as 10, while a held
// 7 comes back as 0.
ExceptionRow StandIn(const char* reason, uint16_t reg, uint16_t value, FiledWords filed)
{
    // Only first is set, so the row is for a single register. The properties member keeps its
    // default, unlike in MailText, which names one property. Designated initializers must follow
    // the order in which ExceptionRow declares its members.
    return {.kind = RowKind::StandIn, .reason = reason, .first = reg, .value = value, .filed = filed};
}

// Covers the registers first to last, both included, that change when the control named by edit is
// typed into. A short text typed over a longer one also clears the registers behind its last
// character, so a row for the changed characters alone would be too narrow.
ExceptionRow MailText(const char* edit, uint16_t first, uint16_t last)
{
    // The group is fixed, so this helper suits only controls of Net Module 2. The row is meant for
    // the edit property alone.
    return {.kind = RowKind::Derived, .reason = "a text field takes all its registers: the typed text and its zero fill",
            .first = first, .last = last, .group = "Net Module 2", .text = edit, .properties = int(Property::Edits)};
}

// Many settings sit at different registers below and from firmware 3.01, so they take two rows,
// such as 0x0101 and 0x1001 for the device address. Do not derive one from the other by a fixed
// offset: the SMTP password has 16 registers at 0x1D98-0x1DA7 but 6 at 0x2198-0x219D. Masks name
// the excused bits: 0xFFE0 is bits 5-15, so the seal word's bits 0-4 must still survive the file.
// The setpoint row at 0x190C is DO 1's limit, the fourth word of the alarm write that starts at
// 0x1909.
const SeriesExceptions kRows("DornixN", QList<ExceptionRow>{
    // The image: what the meter must hold for a group's write to go at all.
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs, below firmware 3.01",
     .first = 0x0101, .value = 1},
    {.kind = RowKind::ImageWord, .reason = "the device address (1-247) the general write needs, from firmware 3.01",
     .first = 0x1001, .value = 1},
    {.kind = RowKind::ImageWord,
     .reason = "the channel 2 address reads as the device address (from firmware 3.01): another one typed asks before "
               "the general write may cut the channel the program talks through",
     .first = 0x1027, .value = 1, .since = "3.01"},
    {.kind = RowKind::ImageWord,
     .reason = "the time-of-use fault word reads 0 (below firmware 3.01): a set bit is the meter's report of its "
               "schedule, shown after the read-back, no refusal",
     .first = 0x080E, .value = 0},
    {.kind = RowKind::ImageWord, .reason = "the same fault word from firmware 3.01", .first = 0x112E, .value = 0},
    // Command registers and words written 0 on purpose.
    {.kind = RowKind::Fixed, .reason = "registers 0x010D-0x0111 of the 20-register general layout are written 0",
     .first = 0x010D, .last = 0x0111},
    {.kind = RowKind::Fixed, .reason = "register 0x1026 of the general block from firmware 3.01 is written 0",
     .first = 0x1026},
    {.kind = RowKind::Fixed,
     .reason = "the network module's command register: 1 restarts it after its settings are written (the question "
               "answered Yes)",
     .first = 0x1C02},
    {.kind = RowKind::Fixed, .reason = "the same command register below firmware 3.01", .first = 0x0119},
    // Groups the meter's words can make refuse.
    {.kind = RowKind::Refused,
     .reason = "the ten year tables hold ten years: a start and end year further apart, or an end before the start, "
               "is refused before anything of the holiday group is queued (the other groups of a Send All go)",
     .group = "Holiday|Send All|Import and Update", .text = "The scope of Holiday-setting is more than 10!"},
    // File round trip: what the settings file does not carry.
    {.kind = RowKind::NotFiled, .reason = "the device address is written to the file and never read from it",
     .first = 0x0101},
    {.kind = RowKind::NotFiled, .reason = "the same from firmware 3.01", .first = 0x1001},
    {.kind = RowKind::NotFiled, .reason = "the password is filed empty: the fresh window keeps its meter's",
     .first = 0x0100},
    {.kind = RowKind::NotFiled, .reason = "the same from firmware 3.01", .first = 0x1000},
    {.kind = RowKind::NotFiled, .reason = "the network module's web password is filed empty", .first = 0x1D10,
     .last = 0x1D15},
    {.kind = RowKind::NotFiled, .reason = "the same below firmware 3.01", .first = 0x2110, .last = 0x2115},
    {.kind = RowKind::NotFiled, .reason = "the SMTP user password is filed empty", .first = 0x1D98, .last = 0x1DA7},
    {.kind = RowKind::NotFiled, .reason = "the same below firmware 3.01", .first = 0x2198, .last = 0x219D},
    {.kind = RowKind::NotFiled,
     .reason = "bits 5-15 of the seal word, which no seal stands for: they stay as the meter written to holds them",
     .first = 0x100F, .mask = 0xFFE0},
    {.kind = RowKind::NotFiled,
     .reason = "bits 4-15 of the DI type word, which no input takes: they stay as the meter written to holds them",
     .first = 0x1900, .mask = 0xFFF0},
    {.kind = RowKind::NotFiled, .reason = "the same below firmware 3.01", .first = 0x03D0, .mask = 0xFFF0},
    {.kind = RowKind::NotFiled,
     .reason = "bits 3-7 of the mail contents word, which no flag stands for: they stay as the meter written to holds "
               "them",
     .first = 0x1DA9, .mask = 0x00F8},
    {.kind = RowKind::NotFiled, .reason = "the same below firmware 3.01, bits 1-10", .first = 0x219F, .mask = 0x07FE},
    StandIn("the wiring check is filed on or off: a word other than 10 reads off and goes as 0", 0x102A, 0,
            &filed::OneOf<0, 10>),
    StandIn("automatic IP settings are filed on or off: a word other than 1 reads off and goes as 0", 0x1C03, 0,
            &filed::OneOf<0, 1>),
    StandIn("the same below firmware 3.01", 0x2002, 0, &filed::OneOf<0, 1>),
    FlagOne(0x0807), FlagOne(0x0808), FlagOne(0x1127), FlagOne(0x1128),
    FlagAny(0x0700), FlagAny(0x1100), FlagAny(0x0AEA), FlagAny(0x112F),
    // Edits: a text field takes all its registers, the typed text and its zero fill.
    MailText("EditDeviceDescription", 0x1D00, 0x1D0E), MailText("EditMailFrom", 0x1D16, 0x1D24),
    MailText("EditMailTo1", 0x1D25, 0x1D38), MailText("EditMailTo2", 0x1D39, 0x1D4C), MailText("EditMailTo3", 0x1D4D, 0x1D60),
    MailText("EditMailSubject", 0x1D61, 0x1D6F), MailText("EditMailServer", 0x1D70, 0x1D83),
    MailText("EditSMTPUserName", 0x1D84, 0x1D97), MailText("EditSMTPUserPassword", 0x1D98, 0x1DA7),
    MailText("EditPassword", 0x1D10, 0x1D15),
} + ModuleTextRows(0x1D00) + ModuleTextRows(0x2100)
  // An older settings file: a DO alarm limit of no named quantity was filed empty (from firmware
  // 3.01 and below it).
  + OlderEmptySetpoints(0x190C, 2, 3) + OlderEmptySetpoints(0x03C9, 2, 3));

}  // namespace
}  // namespace props
