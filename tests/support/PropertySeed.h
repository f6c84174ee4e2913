#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// The seeds of a seeded property: NORVEXA_SEED picks the first (CI runs give each run its own),
// NORVEXA_PROPERTY_RUNS how many follow it (quick by default, longer runs one variable away).
// Without NORVEXA_SEED the seeds are fixed, so a plain run repeats itself.
inline std::vector<unsigned> PropertySeeds(unsigned fixedFirst, int quickRuns)
{
    bool ok = false;
    const unsigned first = qEnvironmentVariable("NORVEXA_SEED").toUInt(&ok);
    const int asked = qEnvironmentVariableIntValue("NORVEXA_PROPERTY_RUNS");
    const int runs = asked > 0 ? asked : quickRuns;
    std::vector<unsigned> seeds;
    for (int i = 0; i < runs; ++i)
        seeds.push_back((ok ? first : fixedFirst) + unsigned(i));
    return seeds;
}
