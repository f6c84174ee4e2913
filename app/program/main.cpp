#include "app/InstanceSlots.h"
#include "app/ProgramShell.h"
#include "app/TivoraApplication.h"
#include "foundation/glbMain.h"
#include "app/frmLogo.h"
#include "app/frmMain.h"
#include "logging/LoggingControl.h"

#include <memory>

int main(int argc, char* argv[])
{
    TTivoraApplication app(argc, argv);
    InstallProgramShell();
    QApplication::setApplicationName(QStringLiteral("Norvexa"));

    auto logo = std::make_unique<TFormLogo>();
    logo->showFor(TFormLogo::SplashMilliseconds);

    ProgramFolder = QApplication::applicationDirPath() + QLatin1Char('/');
    // Every refusal ends silently: this folder already runs, eight copies run, or the slots
    // cannot be reached. The claim is released after the main window is gone.
    SettingsInstanceSlotStore slotStore;
    InstanceClaim instance(slotStore, ProgramFolder, DefaultInstanceLockFolder());
    const InstanceStart start = instance.checkAndClaim();
    for (qsizetype i = 0; i < instance.slotTexts().size() && i < qsizetype(InstanceSlots.size()); ++i)
        InstanceSlots[size_t(i)] = instance.slotTexts()[i];
    if (start != InstanceStart::Run)
        return 0;

    // The splash stays while the main window is built and shown, unless a box comes first.
    auto guard = std::make_unique<SplashPromptGuard>(logo);
    TFormTivora window(QApplication::arguments().mid(1));
    LoggingControl logging(window);
    // A logout or a service stop closes as a confirmed quit would: logs, settings, then the end,
    // also while a box of the start-up is open.
    window.InstallTerminationSignals();
    window.resize(1024, 720);
    window.showMaximized();
    guard.reset();
    logo.reset();
    if (window.Terminated())
        return 0;
    return app.exec();
}
