#include "app/InstanceSlots.h"
#include "app/frmLogo.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvexa"));

    auto logo = std::make_unique<TFormLogo>();
    logo->showFor(TFormLogo::SplashMilliseconds);

    const QString programFolder = QApplication::applicationDirPath() + QLatin1Char('/');
    // Every refusal ends silently: this folder already runs, or eight copies run.
    SettingsInstanceSlotStore slotStore;
    InstanceClaim instance(slotStore, programFolder, DefaultInstanceLockFolder());
    if (instance.checkAndClaim() != InstanceStart::Run)
        return 0;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Norvexa"));
    window.resize(1024, 720);
    window.show();
    logo.reset();
    return app.exec();
}
