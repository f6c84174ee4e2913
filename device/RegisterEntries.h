#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// The entries of a register list a meter keeps (a data log's registers, the Dornix VI custom-read
// map): "HHHH: name", the register in four hexadecimal digits and its name in the catalogue. A
// register the catalogue does not name, and a word of a two-register value listed without its
// other word, is an entry of no name ("HHHH: ") that stands for that one register. So a list the
// meter holds shows, goes back and passes through a settings file word for word.

using RegisterNameOf = std::function<QString(uint16_t)>;
using RegisterSizeOf = std::function<int(uint16_t)>;

QString RegisterListEntry(uint16_t address, const QString& name);
// The register of an entry (its hexadecimal text before the first ":"); none for other text.
std::optional<uint16_t> RegisterOfEntry(const QString& entry);
// An entry of no name: nothing but blanks after its ":".
bool IsUnnamedEntry(const QString& entry);
// The registers an entry stands for: one for an entry of no name, else the size of its register.
int EntryRegisterCount(const QString& entry, const RegisterSizeOf& size);
// The entries of a list of registers as the meter holds it, one register a word: a named
// register whose other words follow it in order is an entry of its name taking them all; every
// other word an entry of no name.
QStringList RegisterListEntries(const QList<uint16_t>& registers, const RegisterNameOf& name,
                                const RegisterSizeOf& size);
// The registers a list read from a settings file stands for, where the count the file gave it
// disagrees. Files written before lists went back word for word hold only the entries the
// catalogue names, with the count of every register the meter listed: the registers left out are
// in no file, so the list is taken as filed and its count as what its entries stand for
// (`registersOf` each), so the page shows a count that agrees with its list and "Update Device"
// sends the list the file holds. None where the filed count (in registers, or bytes with `unit` 2)
// agrees, or is no number (filed empty by a model without the list; any other such text is
// refused naming its field when written).
std::optional<int> FiledListRegisters(const QString& filedCount, int unit, const QStringList& entries,
                                      const std::function<int(const QString&)>& registersOf);
// The named entries of a list that the catalogue of this meter cannot log (`logs` says which it
// can), in list order: a list filed by another model names quantities this one lacks. Entries of
// no name stand for a register the meter itself listed and go back as it.
QStringList UnloggableEntries(const QStringList& entries, const std::function<bool(const QString&)>& logs);
// The refusal of the list `list` ("Data Log 1") that holds such entries, each named, so that the
// user removes them instead of a write that leaves them out without a word.
QString UnloggableEntriesMessage(const QString& list, const QStringList& unloggable);

// What a meter's register list holds at most, and how an entry counts against it.
struct RegisterListLimits {
    // Which named entries the meter's catalogue can log (UnloggableEntries).
    std::function<bool(const QString&)> logs;
    // The registers an entry takes in the list.
    std::function<int(const QString&)> registersOf;
    // The most registers the list holds.
    int mostRegisters = 0;
};
// Why the meter cannot take the list `list` ("Data Log 1") whole, as the refusal that names each
// fault, one paragraph each: entries it cannot log (UnloggableEntriesMessage), more registers
// than it holds. Empty when it takes the list whole. A list it cannot take whole is refused so,
// never written with entries left out or cut off without a word. An entry listed again is no
// fault: a meter takes and holds such a list (only its pages add no name twice), so it goes as
// listed, its registers counted each time.
QString RegisterListRefusal(const QString& list, const QStringList& entries, const RegisterListLimits& limits);
