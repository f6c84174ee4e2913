// Arbitrary bytes as a holiday rule file: loaded, saved into the same file and loaded again,
// which must give the same definitions.
#include "FuzzSupport.h"

#include "series/tou/HolidayRuleFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Environment& env = fuzz::env();
    const QString file = env.write(QStringLiteral("rules.pmt"), data, size);
    HolidayDefinitions definitions;
    QString error;
    if (!LoadHolidayRules(file, definitions, error))
        return 0;
    if (!SaveHolidayRules(file, definitions, error))
        return 0;
    HolidayDefinitions again;
    if (!LoadHolidayRules(file, again, error) || !(again == definitions))
        std::abort();
    return 0;
}
