// Every device type of every series, identified as a meter of each firmware branch its code
// knows, logs every item its series offers: for the identity its sample was built for, each log
// opens with a header (its template's, or the input logs' generated one) naming exactly as many
// cells as a line of that sample holds.

#include "tests/properties/FirmwareGates.h"
#include "tests/smoke/DeviceWindowWalk.h"

#include "logfiles/LogFiles.h"
#include "logfiles/LogRecordWriter.h"
#include "tests/support/kit/LogTemplateChecks.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace smoke;

struct LayoutCase {
    TypeRow row;
    std::string firmware;
};

std::vector<LayoutCase> LayoutCases()
{
    std::vector<LayoutCase> cases;
    for (const TypeRow& row : Rows) {
        std::set<std::string> firmwares;
        for (const char* firmware : row.firmwares)
            if (firmware)
                firmwares.insert(firmware);
        if (row.firmwares[1])
            for (const std::string& version : props::GateVersions(QLatin1String(row.series)))
                firmwares.insert(version);
        for (const std::string& firmware : firmwares)
            cases.push_back({row, firmware});
    }
    return cases;
}

std::string LayoutCaseName(const ::testing::TestParamInfo<LayoutCase>& info)
{
    std::string firmware = info.param.firmware.empty() ? "none" : info.param.firmware;
    for (char& c : firmware)
        if (c == '.')
            c = '_';
    return std::string(info.param.row.series) + "_" + std::to_string(info.param.row.type) + "_" + firmware;
}

class LogLayoutProperty : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LogLayoutProperty, EveryLogOpensWithTheCellsOfTheSamplesOfItsIdentity)
{
    InstallFatalSignalReport();
    const LayoutCase& layout = GetParam();
    ASSERT_TRUE(DeviceTypeAvailable(layout.row.type));
    DeclinePrompt prompt;
    SmokeWalk walk(layout.row, Fill::Pattern, layout.firmware.c_str());
    ASSERT_TRUE(walk.Ready());
    walk.FirstPages(MaxQueriesPerNode);
    walk.LogSample();
    TFormDeviceLogic* device = walk.Device();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Identified());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    device->UpdateLogLayout();
    TextLogSpec spec = device->LogLayout();
    spec.ProgramFolder = ShippedProgramFolder();
    spec.Folder = dir.path();
    spec.Stem = QStringLiteral("Layout");
    spec.DateStamp = QStringLiteral("20240305");
    // An item the series ships no template for (a series offering the choice without the log) is
    // no log kind of its own: left out here, it is not this property's to judge.
    for (bool TLogItems::*item : {&TLogItems::RealTime, &TLogItems::Demand, &TLogItems::Energy, &TLogItems::EnergyTOU,
                                  &TLogItems::PulseInput, &TLogItems::Counter, &TLogItems::AnalogInput, &TLogItems::THD,
                                  &TLogItems::Harmonics, &TLogItems::Harmonics32, &TLogItems::PhaseAngle}) {
        TLogItems one;
        one.*item = true;
        for (int c = 0; c < LogCategoryCount; ++c)
            if (spec.Items.*item && LogCategoryEnabled(one, TLogCategory(c))
                && !QFile::exists(TextTemplateName(spec.ProgramFolder, spec.TemplateBase, TLogCategory(c), spec.Format)))
                spec.Items.*item = false;
    }
    TextLogSet set;
    QString error;
    ASSERT_TRUE(OpenTextLogSet(set, spec, false, &error)) << error.toStdString();

    // Every value of the sample as arrived, so each line holds its cells (a value "no value" is an
    // empty cell all the same).
    TLogReceivedFlags received;
    received.fill(true);
    const LogSampleData sample{QDateTime(QDate(2024, 3, 5), QTime(10, 0)), &device->LogValues, &received,
                               &device->LogCounterIsCounter, &device->LogCounterState};
    int logs = 0;
    for (int c = 0; c < LogCategoryCount; ++c) {
        const auto category = TLogCategory(c);
        if (!set.Files[c])
            continue;
        SCOPED_TRACE(LogCategoryName(category).toStdString());
        ++logs;
        const QString header = set.Files[c]->HeaderLines().value(0);
        const QString line = BuildLogRecordLine(sample, category, u'\t', true);
        EXPECT_EQ(line.count(u'\t'), header.count(u'\t')) << header.toStdString() << "\n" << line.toStdString();
    }
    EXPECT_GT(logs, 0) << "the series logs something";
}

INSTANTIATE_TEST_SUITE_P(Branches, LogLayoutProperty, ::testing::ValuesIn(LayoutCases()), LayoutCaseName);

}  // namespace
