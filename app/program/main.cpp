#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvexa"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Norvexa"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
