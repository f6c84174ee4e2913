#include "tests/support/kit/KitTestSetUp.h"

#include "foundation/DeviceTypes.h"
#include "foundation/ShellHooks.h"
#include "device/SeriesRegistration.h"
#include "tests/support/kit/FirstShowTimers.h"

#include <QApplication>
#include <QList>

#include <gtest/gtest.h>

namespace {

// Every test leaves the device-type registrations as it found them; a test that withdraws or
// adds a series without putting it back fails here, not the unrelated test that runs after it.
class RegistryGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { m_atStart = Available(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const QList<bool> now = Available();
        for (int type = 0; type < DeviceTypeCount; ++type)
            if (now[type] != m_atStart[type])
                ADD_FAILURE() << "the test left device type " << type << (now[type] ? " registered" : " unregistered");
    }
    static QList<bool> Available()
    {
        QList<bool> available;
        for (int type = 0; type < DeviceTypeCount; ++type)
            available.append(DeviceTypeAvailable(type));
        return available;
    }
    QList<bool> m_atStart;
};

// The shell's answers a window gets without a main window: a reported model of its series is
// adopted as the device factory does.
class KitShell : public ShellHooks {
public:
    void AdoptReportedModel(TFormDeviceLogic* device, int modelIndex) override { AdoptModelOfSeries(device, modelIndex); }
};

} // namespace

void KitTestSetUp(QApplication& app)
{
    static KitShell shell;
    SetProgramShell(&shell);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryGuard);
    FirstShowTimers::Watch(app);
}
