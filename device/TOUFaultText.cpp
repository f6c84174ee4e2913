/*
 * Turns a fault word into the text of one fault. The table is searched from top to bottom, so its
 * order decides which of several set bits is named, and bits without an entry are passed over.
 */
#include "device/TOUFaultText.h"

namespace {

struct TOUFault {
    int bit;
    const char* text;
};

constexpr TOUFault kTOUFaults[] = {
    {0, "Tariff Number is error."},
    {1, "Setting status of Segment Number is error."},
    {2, "Setting status of Schedule Number is error."},
    {3, "Setting status of Season Number is error."},
    {4, "Setting status of month,day and TOU Seasons is error."},
    {5, "Setting status of Holiday Number is error."},
    {6, "Setting format of Holidays is error."},
    {8, "Tariff status of TOU Schedules is error."},
    {9, "Time status of schedule table is error."},
    {10, "Time quantum of schedule table is error."},
    {11, "Setting status of Weekend Schedule is error."},
    {12, "Weekend Setting Number is error."},
};

}  // namespace

const char* FirstTOUFaultText(uint16_t faultWord)
{
    // 0x0180 has bits 7 and 8 set; bit 7 has no entry, so the text of bit 8 is returned.
    for (const TOUFault& fault : kTOUFaults)
        if ((faultWord >> fault.bit) & 1)
            return fault.text;
    return nullptr;
}
