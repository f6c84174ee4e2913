#include "app/frmMain.h"

#include "app/ConnectionDialogs.h"
#include "app/DeviceSettingsTools.h"
#include "app/OpenFileLimit.h"
#include "app/TerminationSignals.h"
#include "foundation/DeviceSettingsFile.h"
#include "foundation/DeviceTypes.h"
#include "foundation/IniFile.h"
#include "foundation/UserPrompt.h"
#include "foundation/glbMain.h"
#include "app/frmAbout.h"
#include "app/frmCalcConst.h"
#include "app/frmDevice.h"
#include "app/frmDeviceManager.h"
#include "app/frmOptions.h"
#include "comm/ZyModbus.h"
#include "comm/ZyModbusTcp.h"
#include "comm/ZyPolling.h"
#include "device/EditElision.h"
#include "device/PageTextSize.h"
#include "device/SeriesRegistration.h"
#include "device/frmDeviceLogic.h"
#include "device/frmDeviceUI.h"
#include "device/frmPModbus.h"
#include "logging/frmMonitorPara.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

const QString WindowCaption = QStringLiteral("Norvexa 3.6.1 -- Kestrovane");
const QString HelpFileName = QStringLiteral("Tivora.pdf");
const QString BackgroundFileName = QStringLiteral("Tivora.jpg");

// The MDI area with the window's background picture stretched over it; without the picture
// the area keeps its plain background.
class BackgroundMdiArea : public QMdiArea {
public:
    explicit BackgroundMdiArea(const QString& pictureFile, QWidget* parent)
        : QMdiArea(parent), m_picture(pictureFile)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_picture.isNull()) {
            QMdiArea::paintEvent(event);
            return;
        }
        QPainter painter(viewport());
        painter.drawPixmap(viewport()->rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

// Re-creates device windows through a function; without one no window comes back and the
// sections stay in the file.
class FunctionRestorer final : public DeviceWindowRestorer {
public:
    explicit FunctionRestorer(std::function<DeviceRestoreResult(const DeviceSettings&)> restore)
        : m_restore(std::move(restore))
    {
    }
    DeviceRestoreResult RestoreDevice(const DeviceSettings& device) override { return m_restore(device); }

private:
    std::function<DeviceRestoreResult(const DeviceSettings&)> m_restore;
};

// A small picture for the text-size button: the letter "A".
QIcon TextSizeIcon(const QFont& font)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont big(font);
    big.setPixelSize(18);
    big.setBold(true);
    painter.setFont(big);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("A"));
    return QIcon(pixmap);
}

} // namespace

QString FailureStatusText(int linkFailures, int logFailures)
{
    return QStringLiteral("Com Failure= %1, Log Failure= %2").arg(linkFailures).arg(logFailures);
}

// --- the action table -------------------------------------------------------------------

const QList<TFormTivora::ActionRow>& TFormTivora::ActionTable()
{
    using T = TFormTivora;
    static const QList<ActionRow> rows = {
        {"OperateStartComm", "Connec&t", "Connect", "F9", QStyle::SP_MediaPlay, &T::CanConnect,
         &T::OperateStartCommExecute, 0},
        {"OperateStopComm", "Di&sconnect", "Disconnect", "Ctrl+F2", QStyle::SP_MediaStop, &T::CanDisconnect,
         &T::OperateStopCommExecute, 0},
        {"OperateStartMonitor", "Start Data &Logging", "", "F10", QStyle::SP_DialogSaveButton, &T::CanStartLogging,
         &T::OperateStartMonitorExecute, 0},
        {"OperateStopMonitor", "Stop Data Lo&gging", "", "Ctrl+F3", QStyle::SP_BrowserStop, &T::CanStopLogging,
         &T::OperateStopMonitorExecute, 0},
        {"OperateAddDevice", "&Add Device", "", "", QStyle::SP_FileDialogNewFolder, &T::CanAddDevice,
         &T::OperateAddDeviceExecute, 0},
        {"OperateDeleteDevice", "&Delete Current Device", "", "", QStyle::SP_TrashIcon, &T::CanDeleteDevice,
         &T::OperateDeleteDeviceExecute, 0},
        {"OperateExit", "E&xit", "Quit the application", "", QStyle::SP_DialogCloseButton, nullptr,
         &T::OperateExitExecute, 0},
        {"SetPortManager", "&Connection Manager...", "", "", QStyle::SP_DriveNetIcon, nullptr,
         &T::SetPortManagerExecute, 0},
        {"SetMonitorPara", "Data &Log Settings...", "", "Ctrl+L", QStyle::SP_FileDialogDetailedView,
         &T::HasDeviceWindows, &T::SetMonitorParaExecute, 0},
        {"SetOptions", "&Options...", "", "", QStyle::SP_FileDialogInfoView, nullptr, &T::SetOptionsExecute, 0},
        {"SetDeviceManager", "&Device Manager", "", "Ctrl+D", QStyle::SP_FileDialogContentsView,
         &T::HasDeviceWindows, &T::SetDeviceManagerExecute, 0},
        {"SetMeterPara", "D&evice Properties...", "", "", QStyle::SP_FileIcon, &T::HasDeviceWindows,
         &T::SetMeterParaExecute, 0},
        {"SetConnSettings", "Co&nnection Settings...", "", "", QStyle::SP_DirLinkIcon, &T::HasConnections,
         &T::SetConnSettingsExecute, 0},
        {"SetTextNormal", "Normal", "Set font size to 8", "", -1, nullptr, nullptr, 1},
        {"SetTextLarge1", "Large 1", "Set font size to 10", "", -1, nullptr, nullptr, 2},
        {"SetTextLarge2", "Large 2", "Set font size to 12", "", -1, nullptr, nullptr, 3},
        {"SetTextExtraLarge1", "Extra Large 1", "Set font size to 16", "", -1, nullptr, nullptr, 4},
        {"SetTextExtraLarge2", "Extra Large 2", "Set font size to 20", "", -1, nullptr, nullptr, 5},
        {"SetTextExtraLarge3", "Extra Large 3", "Set font size to 24", "", -1, nullptr, nullptr, 6},
        {"ToolsExportDevicePara", "&Export Device Settings...", "", "", QStyle::SP_ArrowUp, &T::HasDeviceWindows,
         &T::ToolsExportDeviceParaExecute, 0},
        {"ToolsImportDevicePara", "&Import Device Settings...", "", "", QStyle::SP_ArrowDown, &T::HasDeviceWindows,
         &T::ToolsImportDeviceParaExecute, 0},
        {"ToolsDeviceAllPara", "Import and &Update Device", "", "", -1, &T::AnyConnectionActive,
         &T::ToolsDeviceAllParaExecute, 0},
        {"ToolsSearchDevice", "&Find Device...", "", "", QStyle::SP_FileDialogStart, nullptr,
         &T::ToolsSearchDeviceExecute, 0},
        {"ToolsCalcPulseConst", "&Calculate Pulse Constant", "", "", -1, nullptr, &T::ToolsCalcPulseConstExecute, 0},
        {"WindowTileHorizontal", "Tile &Horizontally", "", "", QStyle::SP_ToolBarVerticalExtensionButton,
         &T::HasSubWindows, &T::WindowTileHorizontalExecute, 0},
        {"WindowTileVertical", "&Tile Vertically", "", "", QStyle::SP_ToolBarHorizontalExtensionButton,
         &T::HasSubWindows, &T::WindowTileVerticalExecute, 0},
        {"WindowCascade", "&Cascade", "", "", QStyle::SP_TitleBarNormalButton, &T::HasSubWindows,
         &T::WindowCascadeExecute, 0},
        {"WindowMinimizeAll", "Mi&nimize All", "", "", QStyle::SP_TitleBarMinButton, &T::HasSubWindows,
         &T::WindowMinimizeAllExecute, 0},
        {"WindowExplorerBar", "&Explorer Bar", "Show or hide the explorer bar", "", QStyle::SP_DirOpenIcon,
         &T::HasDeviceWindows, &T::WindowExplorerBarExecute, 0},
        {"HelpContents", "&Help", "", "", QStyle::SP_DialogHelpButton, &T::HelpAvailable, &T::HelpContentsExecute, 0},
        {"HelpAbout", "&About...", "About the product", "", QStyle::SP_MessageBoxInformation, nullptr,
         &T::HelpAboutExecute, 0},
    };
    return rows;
}

// A step of the unattended start-up ("/L": restoring the windows, a step of the first-run chain,
// a retry's reports). Nobody may be at the screen, so what the step says itself becomes a notice
// (and the error output) and is answered as closing its box would: Ok, No to a question, an
// input or a chooser cancelled. The step's own code runs at the event-loop level the step began
// at. A box raised deeper came from something handled while the step waited in an event loop
// (a network connect, a dialog): a menu command, a timer, anything the user started. That box is
// not the step's and is shown by the prompt in force before the step, as it would be without it.
// Steps nest: the prompt and step in force before come back after it.
class TFormTivora::UnattendedStep final : public UserPrompt {
public:
    explicit UnattendedStep(TFormTivora& window)
        : m_window(window), m_saved(InstalledPrompt()), m_outer(window.m_unattendedStep),
          m_loopLevel(QThread::currentThread()->loopLevel())
    {
        SetPrompt(this);
        m_window.m_unattendedStep = this;
    }
    ~UnattendedStep() override
    {
        m_window.m_unattendedStep = m_outer;
        SetPrompt(&m_saved);
    }
    UnattendedStep(const UnattendedStep&) = delete;
    UnattendedStep& operator=(const UnattendedStep&) = delete;

    // True while the step's own code runs, not something handled while it waits.
    bool Own() const { return QThread::currentThread()->loopLevel() == m_loopLevel; }

    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override
    {
        if (!Own())
            return m_saved.message(caption, text, icon, buttons);
        m_window.ShowNotice(QStringLiteral("startup/") + text.section(u'\n', 0, 0), QString(text).replace(u'\n', u' '));
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::No;
    }
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 const QFont* font) override
    {
        return Own() ? std::nullopt : m_saved.input(caption, label, initial, font);
    }
    std::optional<QString> password(const QString& caption, const QString& label) override
    {
        return Own() ? std::nullopt : m_saved.password(caption, label);
    }
    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter, const QString& defaultSuffix) override
    {
        return Own() ? std::nullopt : m_saved.openFile(caption, folder, filter, selectedFilter, defaultSuffix);
    }
    std::optional<QString> saveFile(const QString& caption, const QString& proposed, const QString& filter,
                                    QString* selectedFilter, const QString& defaultSuffix) override
    {
        return Own() ? std::nullopt : m_saved.saveFile(caption, proposed, filter, selectedFilter, defaultSuffix);
    }
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override
    {
        return Own() ? std::nullopt : m_saved.chooseFolder(caption, folder);
    }

private:
    TFormTivora& m_window;
    UserPrompt& m_saved;
    UnattendedStep* m_outer;
    int m_loopLevel;
};

bool TFormTivora::ReportsWithoutBoxes() const
{
    return m_unattendedStep && m_unattendedStep->Own();
}

// --- creation -----------------------------------------------------------------------------

TFormTivora::TFormTivora(const QStringList& args, QWidget* parent)
    : QMainWindow(parent), CommandLine(args)
{
    setObjectName(QStringLiteral("FormTivora"));
    // Connections and logs take files; the soft limit a desktop login gives is far below what
    // the system allows the program.
    RaiseOpenFileLimit();
    InstallEditElision();
    ConnectionListBusy = false;
    ShowModal = [](QDialog& dialog) { return dialog.exec(); };
    // The connection manager makes one connection object per settings row and serves the
    // connection dialogs, the connection test and the device search.
    m_connectionDialogs = std::make_unique<ConnectionDialogs>(Hooks, Settings, this);
    Hooks.AddDevice = [this] {
        TFormDevice dialog(this);
        ShowModal(dialog);
    };
    Hooks.DeviceProperties = [this](TFormDeviceLogic* device) {
        TFormDevice dialog(this);
        dialog.EditDevice = device;
        ShowModal(dialog);
    };
    Hooks.DeviceManager = [this] {
        TFormDeviceManager manager(this);
        ShowModal(manager);
    };
    Hooks.RestoreDevice = [](const DeviceSettings& device) { return DeviceFactoryRestorer().RestoreDevice(device); };
    Hooks.DataLogSettings = [this] {
        TFormMonitorPara dialog(MonitorParaRowsOf(DeviceWindows()), MonitorParaLimitsOf(Settings), this);
        ShowModal(dialog);
    };

    MdiArea = new BackgroundMdiArea(ProgramFolder + BackgroundFileName, this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TFormTivora::SubWindowActivated);

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    TimerShowDialog = new QTimer(this);
    TimerShowDialog->setObjectName(QStringLiteral("TimerShowDialog"));
    TimerShowDialog->setSingleShot(true);
    TimerShowDialog->setInterval(100);
    connect(TimerShowDialog, &QTimer::timeout, this, &TFormTivora::TimerShowDialogTimer);
    // At the pace a lost serial port is opened again.
    TimerRetryConnect = new QTimer(this);
    TimerRetryConnect->setObjectName(QStringLiteral("TimerRetryConnect"));
    TimerRetryConnect->setSingleShot(true);
    TimerRetryConnect->setInterval(TZyPolling::ReopenIntervalMs);
    connect(TimerRetryConnect, &QTimer::timeout, this, &TFormTivora::RetryConnectTimer);

    // The enabling rules follow the state of the connections and windows while the program idles.
    TimerUpdateActions = new QTimer(this);
    TimerUpdateActions->setInterval(250);
    connect(TimerUpdateActions, &QTimer::timeout, this, &TFormTivora::UpdateActions);
    TimerUpdateActions->start();

    SetShell(this);
    FormCreate();
}

TFormTivora::~TFormTivora()
{
    m_termination.reset();
    TimerShowDialog->stop();
    TimerRetryConnect->stop();
    TimerUpdateActions->stop();
    disconnect(MdiArea, nullptr, this, nullptr);
    // The device windows go before the connections they are registered with.
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        delete sub;
    for (TFormPModbus* connection : std::as_const(m_ownedConnections)) {
        ConnectionList.removeOne(connection);
        delete connection;
    }
    SetShell(nullptr);
    SettingsFile.reset();
    SettingsTextAtLoad.clear();
}

void TFormTivora::CreateActions()
{
    m_textSizeGroup = new QActionGroup(this);
    m_textSizeGroup->setExclusive(true);
    for (const ActionRow& row : ActionTable()) {
        auto* action = new QAction(QString::fromUtf8(row.Caption), this);
        action->setObjectName(QString::fromLatin1(row.Name));
        QString hint = QString::fromUtf8(row.Hint);
        if (hint.isEmpty())
            hint = action->text().remove(QLatin1Char('&'));
        action->setStatusTip(hint);
        action->setToolTip(hint);
        if (*row.Shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.Shortcut)));
        if (row.Icon >= 0)
            action->setIcon(style()->standardIcon(QStyle::StandardPixmap(row.Icon)));
        if (row.TextSizeStep > 0) {
            action->setCheckable(true);
            m_textSizeGroup->addAction(action);
            const int step = row.TextSizeStep;
            connect(action, &QAction::triggered, this, [this, step] { SetTextSizeIndex(step); });
        } else {
            const auto execute = row.Execute;
            connect(action, &QAction::triggered, this, [this, execute] { (this->*execute)(); });
        }
        m_actions.insert(action->objectName(), action);
    }
    Action(QStringLiteral("WindowExplorerBar"))->setCheckable(true);
    Action(QStringLiteral("WindowExplorerBar"))->setChecked(true);
}

namespace {
// "-" is a separator; ">TextSize" the text-size menu.
const QStringList OperationMenu = {"OperateStartComm", "OperateStopComm", "-", "OperateStartMonitor",
                                   "OperateStopMonitor", "-", "OperateAddDevice", "OperateDeleteDevice", "-",
                                   "OperateExit"};
const QStringList SettingsMenu = {"SetPortManager", "-", "SetMonitorPara", "SetOptions", "-",
                                  "SetDeviceManager", "SetMeterPara", "SetConnSettings", "-",
                                  "WindowExplorerBar", ">TextSize"};
const QStringList ToolsMenu = {"ToolsExportDevicePara", "ToolsImportDevicePara", "-", "ToolsDeviceAllPara", "-",
                               "ToolsSearchDevice", "ToolsCalcPulseConst"};
const QStringList WindowMenu = {"WindowTileHorizontal", "WindowTileVertical", "WindowCascade",
                                "WindowMinimizeAll"};
const QStringList HelpMenu = {"HelpContents", "-", "HelpAbout"};
const QStringList TextSizeMenu = {"SetTextNormal", "SetTextLarge1", "SetTextLarge2", "SetTextExtraLarge1",
                                  "SetTextExtraLarge2", "SetTextExtraLarge3"};
// "|" is the separator that hides with the logging commands; ">TextSize" the text-size button.
const QStringList ToolBarOrder = {"OperateStartComm", "OperateStopComm", "|", "OperateStartMonitor",
                                  "OperateStopMonitor", "-", "OperateAddDevice", "OperateDeleteDevice", "-",
                                  "SetPortManager", "SetMonitorPara", "SetOptions", "-", "SetDeviceManager",
                                  "SetMeterPara", "SetConnSettings", "-", "WindowTileHorizontal",
                                  "WindowTileVertical", "WindowCascade", "WindowMinimizeAll", "-",
                                  "WindowExplorerBar", ">TextSize", "-", "HelpContents", "HelpAbout"};
} // namespace

void TFormTivora::CreateMenus()
{
    MenuTextSize = new QMenu(QStringLiteral("&Text Size"), this);
    MenuTextSize->setObjectName(QStringLiteral("MenuTextSize"));
    for (const QString& name : TextSizeMenu)
        MenuTextSize->addAction(Action(name));

    const auto fill = [this](QMenu* menu, const QStringList& names) {
        for (const QString& name : names) {
            if (name == QLatin1String("-"))
                menu->addSeparator();
            else if (name == QLatin1String(">TextSize"))
                menu->addMenu(MenuTextSize);
            else
                menu->addAction(Action(name));
        }
    };
    const struct {
        const char* caption;
        const char* name;
        const QStringList& items;
    } menus[] = {
        {"&Operation", "MenuOperation", OperationMenu}, {"&Settings", "MenuSettings", SettingsMenu},
        {"&Tools", "MenuTools", ToolsMenu},             {"&Window", "MenuWindow", WindowMenu},
        {"&Help", "MenuHelp", HelpMenu},
    };
    for (const auto& entry : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(entry.caption));
        menu->setObjectName(QString::fromLatin1(entry.name));
        fill(menu, entry.items);
        if (entry.items == WindowMenu)
            MenuWindow = menu;
    }
    connect(MenuWindow, &QMenu::aboutToShow, this, &TFormTivora::FillWindowMenu);
}

void TFormTivora::FillWindowMenu()
{
    MenuWindow->clear();
    for (const QString& name : WindowMenu)
        MenuWindow->addAction(Action(name));
    const auto subs = MdiArea->subWindowList();
    if (subs.isEmpty())
        return;
    MenuWindow->addSeparator();
    int number = 1;
    for (QMdiSubWindow* sub : subs) {
        QAction* item = MenuWindow->addAction(QStringLiteral("&%1 %2").arg(number++).arg(sub->windowTitle()));
        item->setCheckable(true);
        item->setChecked(sub == MdiArea->currentSubWindow());
        QPointer<QMdiSubWindow> target = sub;
        connect(item, &QAction::triggered, this, [this, target] {
            if (target)
                BringDeviceWindowToFront(target->widget());
        });
    }
}

void TFormTivora::CreateToolBar()
{
    ToolBar2 = addToolBar(QStringLiteral("Tool Bar"));
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setIconSize(QSize(24, 24));

    ToolTextSize1 = new QToolButton(this);
    ToolTextSize1->setObjectName(QStringLiteral("ToolTextSize1"));
    ToolTextSize1->setText(QStringLiteral("&Text Size"));
    ToolTextSize1->setToolTip(QStringLiteral("Text Size"));
    ToolTextSize1->setStatusTip(QStringLiteral("Text Size"));
    ToolTextSize1->setIcon(TextSizeIcon(font()));
    ToolTextSize1->setMenu(MenuTextSize);
    ToolTextSize1->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolTextSize1, &QToolButton::clicked, this, &TFormTivora::ToolTextSize1Click);

    for (const QString& name : ToolBarOrder) {
        if (name == QLatin1String("-"))
            ToolBar2->addSeparator();
        else if (name == QLatin1String("|"))
            ToolSeparatorLogging = ToolBar2->addSeparator();
        else if (name == QLatin1String(">TextSize"))
            ToolBar2->addWidget(ToolTextSize1);
        else
            ToolBar2->addAction(Action(name));
    }
}

void TFormTivora::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    // The four panels lie side by side at a quarter of the bar each; the failure label lies
    // over the last one.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setIndent(3);
        // Each panel paints its own background: a new text (TXD and RXD change at every query of
        // the line shown) then repaints the panel alone, not the bar and the window beneath it.
        panel->setAutoFillBackground(true);
        StatusPanels.append(panel);
    }
    LabelError = new QLabel(bar);
    LabelError->setObjectName(QStringLiteral("LabelError"));
    LabelError->setToolTip(QStringLiteral("Click the Device Manager menu/button to view details"));
    LabelNotice = new QLabel(bar);
    LabelNotice->setObjectName(QStringLiteral("LabelNotice"));
    LabelNotice->setIndent(3);
    LabelNotice->hide();
    bar->setFixedHeight(fontMetrics().height() + 10);
    bar->installEventFilter(this);
}

void TFormTivora::StatusBarResize()
{
    QStatusBar* bar = statusBar();
    const int quarter = bar->width() / 4;
    // One row for the panels; while a notice is in force a row above them, as wide as the bar and
    // as tall as its wrapped lines, carries it, so it is read whole and covers no panel.
    const int height = fontMetrics().height() + 10;
    const bool notice = !m_notices.isEmpty();
    const int noticeWidth = std::max(bar->width() - 2, 0);
    const QStringList lines = notice ? NoticeLines(noticeWidth) : QStringList();
    const int noticeHeight = notice ? int(lines.size()) * LabelNotice->fontMetrics().height() + 10 : 0;
    // A quarter each, but the TXD and RXD panels and the failure label never narrower than their
    // longest texts; the hints take what is left.
    const auto needed = [](const QLabel* label, const QString& text) {
        return label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() + 2 * label->indent() + 6;
    };
    const int bytes = std::max({quarter, needed(StatusPanels[1], TFormPModbus::WidestStatusText(StatusPanels[1]->fontMetrics())),
                                needed(StatusPanels[2], TFormPModbus::WidestStatusText(StatusPanels[2]->fontMetrics()))});
    const int failure = std::max(quarter, needed(LabelError, FailureStatusText(9999, 9999)) + 20);
    // In a bar too narrow for the panels and the failure label side by side (a window narrower
    // than about 1024 pixels), the label takes a row of its own above the panels, so that it
    // covers none of them and shows its text whole.
    const bool failureRow = 2 * bytes + failure > bar->width();
    const int barHeight = height * (failureRow ? 2 : 1) + noticeHeight;
    if (bar->height() != barHeight)
        bar->setFixedHeight(barHeight);
    const int top = noticeHeight + (failureRow ? height : 0);
    const int hints = std::max(bar->width() - 2 * bytes - (failureRow ? 0 : failure), 0);
    const int widths[] = {hints, bytes, bytes, failureRow ? 0 : failure};
    // The labels are placed at a fixed size: a new text (the TXD and RXD panels change at every
    // query of the line shown) then repaints the label alone instead of laying out the window.
    const auto place = [](QLabel* label, int left, int top, int width, int height) {
        label->setFixedSize(std::max(width, 0), std::max(height, 0));
        label->move(left, top);
    };
    int x = 0;
    for (int i = 0; i < StatusPanels.size(); ++i) {
        place(StatusPanels[i], x, top + 1, widths[i] - 2, height - 2);
        x += widths[i];
    }
    place(LabelError, std::max(bar->width() - failure + 4, 0), (failureRow ? noticeHeight : top) + 4, failure - 20,
          height - 8);
    LabelError->raise();
    place(LabelNotice, 0, 1, noticeWidth, noticeHeight - 2);
    LabelNotice->setVisible(notice);
    ShowNewestNotice(lines);
}

void TFormTivora::FormCreate()
{
    // The instance slot is claimed by the start-up before this window exists.
    setWindowTitle(WindowCaption);
    m_templatesMissing = !QFileInfo(ProgramFolder + QStringLiteral("TMPL")).isDir();
    setWindowState(windowState() | Qt::WindowMaximized);
    TextSizeIndex = 1;
    NextTextSizeIndex = 2;
    Action(QStringLiteral("SetTextNormal"))->setChecked(true);
    SetPageTextSize(TextSizePoints[0]);

    LoadSettingsFile(ProgramFolder);
    Settings.read(*SettingsFile);
    // Serial devices seen for the first time take the lowest free COM numbers.
    Settings.Ports.addDevices(PortTable::SystemSerialDevices());
    MaxMDIChildCount = Settings.MaxMDIChildCount;

    if (Hooks.CreateConnections)
        Hooks.CreateConnections(Settings.Connections);
    CalcConst = new TFormCalcConst(this);
    CalcConst->setWindowFlag(Qt::Window);
}

void TFormTivora::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormTivora::FormShow()
{
    LabelError->clear();
    StatusBarResize();
    if (m_templatesMissing) {
        for (const char* name : {"OperateStartMonitor", "OperateStopMonitor", "SetPortManager", "SetMonitorPara"})
            Action(QString::fromLatin1(name))->setVisible(false);
        ToolSeparatorLogging->setVisible(false);
    }
    Action(QStringLiteral("WindowExplorerBar"))->setChecked(true);
    HelpFileMissing = !QFileInfo::exists(ProgramFolder + HelpFileName);

    // Sections are restored from the highest index down and each new window comes to the front,
    // so the windows made first are the ones the window limit would minimize: they are made
    // minimized and without a frame, instead of being shown maximized and minimized again.
    qsizetype toRestore = Settings.Devices.size();
    FunctionRestorer restorer([this, &toRestore](const DeviceSettings& section) -> DeviceRestoreResult {
        if (!Hooks.RestoreDevice)
            return {DeviceRestoreResult::Outcome::Failed, QStringLiteral("The device type is not available.")};
        const auto before = DeviceWindowList();
        m_restoreMinimized = toRestore-- > Settings.MaxMDIChildCount;
        std::optional<TFormDeviceLogic::DeferFrames> deferFrames;
        if (m_restoreMinimized)
            deferFrames.emplace();
        const DeviceRestoreResult result = Hooks.RestoreDevice(section);
        m_restoreMinimized = false;
        // What the window does not hold itself goes back into the file from its section.
        for (TFormDeviceLogic* device : DeviceWindowList())
            if (!before.contains(device)) {
                device->SavedDeviceIndex = int(Settings.Devices.indexOf(section));
                m_restoredSections.insert(device, section);
                connect(device, &QObject::destroyed, this, [this, device] { m_restoredSections.remove(device); });
            }
        return result;
    });
    if (!Settings.ClampReport.isEmpty())
        ShowNotice(QStringLiteral("settings-range"), Settings.ClampReport);
    // Started with "/L", the start-up tells what went wrong without waiting for anyone.
    std::optional<UnattendedStep> unattendedStep;
    if (StartedUnattended())
        unattendedStep.emplace(*this);
    Settings.restoreDevices(restorer);
    if (!Settings.RestoreReport.isEmpty())
        ReportError(QStringLiteral("restore"), Settings.RestoreReport);
    // A signal that came while a box was open has closed the program.
    if (m_closingWithoutQuestions)
        return;
    // Windows that came back without their own settings file, told once.
    QStringList refused;
    for (const TFormDeviceLogic* device : DeviceWindowList())
        if (const QString refusal = TFormDevice::SettingsFileRefusal(device); !refusal.isEmpty())
            refused.append(refusal);
    if (!refused.isEmpty())
        ReportError(QStringLiteral("settings-files"),
                    QStringLiteral("These device windows keep their settings from the settings file; their device "
                                   "settings files are left as they are until the settings are saved or imported:\n")
                        + refused.join(QLatin1Char('\n')));
    unattendedStep.reset();
    if (m_closingWithoutQuestions)
        return;
    for (TFormDeviceLogic* device : DeviceWindowList()) {
        device->MonIntervalMin = std::clamp(device->MonIntervalMin, 1, 1440);
        device->MonDays = std::clamp(device->MonDays, 0, 46);
        if (device->LogFileName.isEmpty())
            device->LogFileName = DefaultLogFileName(*device);
        if (device->LogFilePath.isEmpty())
            device->LogFilePath = ProgramFolder + QStringLiteral("MonData");
    }

    UpdateActions();
    TimerShowDialog->setInterval(100);
    TimerShowDialog->start();
}

// --- the first run -------------------------------------------------------------------------

void TFormTivora::TimerShowDialogTimer()
{
    TimerShowDialog->stop();
    if (m_closingWithoutQuestions)
        return;
    const bool unattended = StartedUnattended();
    // The unattended chain never waits for a click: its reports become notices.
    std::optional<UnattendedStep> unattendedStep;
    if (unattended)
        unattendedStep.emplace(*this);
    const int interval = TimerShowDialog->interval();
    if (interval < 1000) {
        if (DeviceWindowCount() == 0 && unattended) {
            // The first-run dialogs would wait for someone; nothing is there to connect.
            ReportError(QStringLiteral("no-devices"),
                        QStringLiteral("Started with /L, but there is no device window to connect and log."));
        } else if (DeviceWindowCount() == 0) {
            const int rows = Hooks.ConnectionRowCount ? Hooks.ConnectionRowCount() : 0;
            if (rows == 0) {
                if (Hooks.NewConnection)
                    Hooks.NewConnection();
            } else if (rows == 1) {
                if (Hooks.EditConnection)
                    Hooks.EditConnection(0);
            }
            if (HasConnections() && !m_closingWithoutQuestions)
                OperateAddDeviceExecute();
            if (AnyConnectionWithDevices() && !AnyConnectionPolling() && !m_closingWithoutQuestions)
                OperateStartCommExecute();
        } else if (unattended && !m_templatesMissing) {
            TimerShowDialog->setInterval(2000);
            TimerShowDialog->start();
        }
    } else if (interval < 5000) {
        if (AnyConnectionWithDevices() && !AnyConnectionPolling()) {
            OperateStartCommExecute();
            TimerShowDialog->setInterval(30000);
            TimerShowDialog->start();
        }
    } else {
        if (AnyLoggingConnection() && !m_loggingActive)
            OperateStartMonitorExecute();
        // A connection still tried again begins the logging when it polls.
        m_loggingAwaitsConnect = !m_loggingActive && !m_connectRetries.isEmpty();
    }
    UpdateActions();
}

void TFormTivora::RetryConnectTimer()
{
    TimerRetryConnect->stop();
    if (m_closingWithoutQuestions || !StartedUnattended() || m_connectRetries.isEmpty())
        return;
    // Someone's box is open, or the list is being changed: the next period.
    if (ConnectionListBusy || QApplication::activeModalWidget()) {
        TimerRetryConnect->start();
        return;
    }
    // A network connection's test waits for its connect (up to its connect time-out) and lets
    // events run meanwhile: a box the user opens then is the user's, so only the retry's own
    // reports become notices. A Connect or Disconnect meanwhile ends this round.
    const quint64 session = m_connectSession;
    bool started = false;
    QStringList notStarted;
    QList<QPointer<TFormPModbus>> stillFailing;
    for (const QPointer<TFormPModbus>& connection : QList<QPointer<TFormPModbus>>(m_connectRetries)) {
        if (!connection || connection->Started || connection->DeviceList.isEmpty())
            continue;
        const QString name = connection->ConnectionName;
        const QString failure = Hooks.TestFailureText ? Hooks.TestFailureText(name) : QString();
        const bool opened = Hooks.TestConnection && Hooks.TestConnection(name);
        if (session != m_connectSession || m_closingWithoutQuestions) {
            // What the user stopped is not started: the connection the test opened is closed,
            // unless the Connect that came meanwhile started it or tries it again itself.
            if (connection && !connection->Started && !m_connectRetries.contains(connection)) {
                connection->ModbusTcp->Close();
                connection->ModbusRtu->Close();
            }
            UpdateActions();
            return;
        }
        // The connection may have gone meanwhile.
        if (!connection || !ConnectionList.contains(connection.data()))
            continue;
        connection->StartPolling();
        if (connection->Started) {
            started = true;
            if (!failure.isEmpty())
                ClearNotice(QStringLiteral("startup/") + failure);
        } else {
            stillFailing.append(connection);
            notStarted.append(QStringLiteral("'%1'").arg(name));
            if (!opened && !failure.isEmpty())
                ShowNotice(QStringLiteral("startup/") + failure, failure);
        }
    }
    m_connectRetries = stillFailing;
    UnattendedStep unattendedStep(*this);
    ReportConnectionsNotStarted(notStarted);
    if (!m_connectRetries.isEmpty())
        TimerRetryConnect->start();
    if (started && m_loggingAwaitsConnect && AnyLoggingConnection() && !m_loggingActive) {
        m_loggingAwaitsConnect = false;
        OperateStartMonitorExecute();
    }
    UpdateActions();
}

// --- connection queries --------------------------------------------------------------------

bool TFormTivora::AnyConnection(const std::function<bool(const TFormPModbus&)>& test) const
{
    if (ConnectionListBusy)
        return false;
    return std::any_of(ConnectionList.cbegin(), ConnectionList.cend(),
                       [&test](const TFormPModbus* connection) { return connection && test(*connection); });
}

bool TFormTivora::AnyConnectionPolling() const
{
    return AnyConnection([](const TFormPModbus& c) { return c.Started; });
}

bool TFormTivora::HasConnections() const
{
    return !ConnectionListBusy && !ConnectionList.isEmpty();
}

bool TFormTivora::AnyConnectionWithDevices() const
{
    return AnyConnection([](const TFormPModbus& c) { return !c.DeviceList.isEmpty(); });
}

bool TFormTivora::AnyConnectionActive() const
{
    return AnyConnection([](const TFormPModbus& c) { return c.IsActive(); });
}

bool TFormTivora::AnyLoggingConnection() const
{
    return AnyConnection([](const TFormPModbus& c) { return c.HasLoggingDevices(); });
}

bool TFormTivora::CanConnect() const { return AnyConnectionWithDevices() && !AnyConnectionPolling(); }
// A connection that lost its last device while polling can still be stopped.
bool TFormTivora::CanDisconnect() const { return AnyConnectionPolling(); }
bool TFormTivora::CanStartLogging() const { return AnyLoggingConnection() && !m_loggingActive; }
bool TFormTivora::CanStopLogging() const { return AnyLoggingConnection() && m_loggingActive; }
bool TFormTivora::CanAddDevice() const
{
    return HasConnections() && !AnyConnectionPolling() && DeviceWindowCount() < MaxDeviceWindows;
}
bool TFormTivora::CanDeleteDevice() const { return HasDeviceWindows() && !AnyConnectionPolling(); }
bool TFormTivora::HasDeviceWindows() const
{
    const auto subs = MdiArea->subWindowList();
    return std::any_of(subs.cbegin(), subs.cend(), [](const QMdiSubWindow* sub) {
        return qobject_cast<const TFormDeviceLogic*>(sub->widget()) != nullptr;
    });
}
bool TFormTivora::HasSubWindows() const { return !MdiArea->subWindowList().isEmpty(); }
bool TFormTivora::HelpAvailable() const { return !HelpFileMissing; }

QAction* TFormTivora::Action(const QString& name) const
{
    return m_actions.value(name, nullptr);
}

void TFormTivora::UpdateActions()
{
    for (const ActionRow& row : ActionTable()) {
        QAction* action = Action(QString::fromLatin1(row.Name));
        action->setEnabled(row.Enabled ? (this->*row.Enabled)() : true);
    }
    const bool windows = HasDeviceWindows();
    MenuTextSize->setEnabled(windows);
    ToolTextSize1->setEnabled(windows);
}

// --- device windows ------------------------------------------------------------------------

QList<TFormDeviceLogic*> TFormTivora::DeviceWindowList() const
{
    QList<TFormDeviceLogic*> devices;
    const auto subs = MdiArea->subWindowList(QMdiArea::StackingOrder);
    // The stacking order lists the back window first; child order starts at the front.
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if (auto* device = qobject_cast<TFormDeviceLogic*>((*it)->widget()))
            devices.append(device);
    return devices;
}

QList<QWidget*> TFormTivora::DeviceWindows() const
{
    QList<QWidget*> windows;
    for (TFormDeviceLogic* device : DeviceWindowList())
        windows.append(device);
    return windows;
}

int TFormTivora::DeviceWindowCount() const
{
    // Counted in the order of creation: the stacking order costs a search per window, and the
    // actions' state asks for the count four times a second.
    const auto subs = MdiArea->subWindowList();
    return int(std::count_if(subs.cbegin(), subs.cend(), [](const QMdiSubWindow* sub) {
        return qobject_cast<const TFormDeviceLogic*>(sub->widget()) != nullptr;
    }));
}

QWidget* TFormTivora::ActiveMdiChild() const
{
    QMdiSubWindow* sub = MdiArea->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

TFormDeviceLogic* TFormTivora::ActiveDevice() const
{
    return qobject_cast<TFormDeviceLogic*>(ActiveMdiChild());
}

QMdiSubWindow* TFormTivora::SubWindowOf(const QWidget* device) const
{
    if (!device)
        return nullptr;
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (sub->widget() == device)
            return sub;
    return nullptr;
}

QMdiSubWindow* TFormTivora::AddDeviceWindow(TFormDeviceLogic* device)
{
    QMdiSubWindow* sub = MdiArea->addSubWindow(device);
    // The close box and Ctrl+F4 go through Delete Current Device (eventFilter).
    sub->installEventFilter(this);
    sub->setWindowIcon(windowIcon());
    if (m_restoreMinimized) {
        const bool active = MdiArea->currentSubWindow() != nullptr;
        m_minimizing = true;
        sub->showMinimized();
        m_minimizing = false;
        // The area activates the first window it is given; a minimized one is not in use.
        if (!active)
            MdiArea->setActiveSubWindow(nullptr);
        return sub;
    }
    sub->showMaximized();
    MdiArea->setActiveSubWindow(sub);
    ApplyExplorerBar(device);
    return sub;
}

void TFormTivora::ShowDeviceWindow(QWidget* window)
{
    if (auto* device = qobject_cast<TFormDeviceLogic*>(window))
        AddDeviceWindow(device);
}

void TFormTivora::BringDeviceWindowToFront(QWidget* window)
{
    QMdiSubWindow* sub = SubWindowOf(window);
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    MdiArea->setActiveSubWindow(sub);
}

void TFormTivora::SubWindowActivated(QMdiSubWindow* window)
{
    // Only a move from one child to another is a deactivation; the area reports none when the
    // whole main window loses the focus.
    if (m_minimizing || !window || window == m_activeSubWindow)
        return;
    QPointer<QMdiSubWindow> previous = m_activeSubWindow;
    m_activeSubWindow = window;
    // A window that is closing is not deactivated.
    if (previous && previous->isVisible())
        if (auto* device = qobject_cast<TFormDeviceLogic*>(previous->widget()))
            device->FormDeactivate();
    if (auto* device = qobject_cast<TFormDeviceLogic*>(window->widget())) {
        // A window that was minimized gets its frame back when it is used again.
        if (!window->isMinimized() && !device->UIFrame) {
            device->ShowDeviceUI();
            ApplyExplorerBar(device);
        }
        device->FormActivate();
    }
    UpdateActions();
}

void TFormTivora::EnforceWindowLimit(TFormDeviceLogic* device)
{
    if (QMdiSubWindow* sub = SubWindowOf(device)) {
        const auto subs = MdiArea->subWindowList();
        const auto shown = std::count_if(subs.cbegin(), subs.cend(), [](const QMdiSubWindow* child) {
            return !child->isMinimized() && qobject_cast<TFormDeviceLogic*>(child->widget());
        });
        if (shown > Settings.MaxMDIChildCount)
            MinimizeSubWindows({sub});
    }
    FreeMinimizedFrames();
}

void TFormTivora::EnforceWindowLimitOnAll()
{
    MaxMDIChildCount = Settings.MaxMDIChildCount;
    // From the back to the front, so that the front windows stay open.
    const auto devices = DeviceWindowList();
    for (auto it = devices.crbegin(); it != devices.crend(); ++it)
        EnforceWindowLimit(*it);
}

void TFormTivora::MinimizeSubWindows(const QList<QMdiSubWindow*>& windows)
{
    // The area activates a window it minimizes and maximizes what it activates while the
    // active window is maximized; the window in use stays the active one.
    QPointer<QMdiSubWindow> keep = MdiArea->currentSubWindow();
    const bool maximizeOnActivation = !MdiArea->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    m_minimizing = true;
    MdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    for (QMdiSubWindow* sub : windows)
        sub->showMinimized();
    if (keep && !keep->isMinimized())
        MdiArea->setActiveSubWindow(keep);
    MdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !maximizeOnActivation);
    m_minimizing = false;
    m_activeSubWindow = MdiArea->currentSubWindow();
}

void TFormTivora::FreeMinimizedFrames()
{
    for (TFormDeviceLogic* device : DeviceWindowList()) {
        QMdiSubWindow* sub = SubWindowOf(device);
        if (sub && sub->isMinimized())
            device->FreeDeviceUI();
    }
}

void TFormTivora::RefreshPages()
{
    // Re-selecting the current node makes its page again at the new size.
    for (TFormDeviceLogic* device : DeviceWindowList())
        if (device->UIFrame)
            device->UIFrame->PageControlIndexChange();
}

// --- status bar ----------------------------------------------------------------------------

QString TFormTivora::StatusPanel(int index) const
{
    return StatusPanels.value(index) ? StatusPanels[index]->text() : QString();
}

void TFormTivora::SetStatusPanel(int index, const QString& text)
{
    if (QLabel* panel = StatusPanels.value(index))
        panel->setText(text);
}

void TFormTivora::ShowNotice(const QString& key, const QString& text)
{
    const auto it = std::find_if(m_notices.begin(), m_notices.end(), [&key](const auto& n) { return n.first == key; });
    if (it != m_notices.end() && it->second == text)
        return;
    // Nobody may be at the screen: every notice goes to the error output as well, once.
    std::fprintf(stderr, "Norvexa: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (it != m_notices.end())
        it->second = text;
    else
        m_notices.append({key, text});
    // A longer or shorter text may take another number of lines.
    StatusBarResize();
}

void TFormTivora::ClearNotice(const QString& key)
{
    const qsizetype removed = m_notices.removeIf([&key](const auto& n) {
        return n.first == key || n.first.startsWith(key + u'/');
    });
    if (removed > 0)
        StatusBarResize();
}

QStringList TFormTivora::Notices() const
{
    QStringList texts;
    for (const auto& notice : m_notices)
        texts.append(notice.second);
    return texts;
}

QString TFormTivora::NoticeText() const
{
    return m_notices.isEmpty() ? QString() : m_notices.last().second;
}

QStringList TFormTivora::NoticeLines(int width) const
{
    QString shown = NoticeText();
    if (m_notices.size() > 1)
        shown += QStringLiteral("  (+%1 more)").arg(m_notices.size() - 1);
    // Wrapped at blanks (a word longer than the row where it must), never cut short: a notice says
    // what is wrong, where and what to do. Past the last line the row allows, the rest is in the hint.
    const QFontMetrics fm = LabelNotice->fontMetrics();
    const int room = std::max(width - 2 * LabelNotice->indent() - 4, fm.averageCharWidth());
    QTextLayout layout(shown, LabelNotice->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        lines << shown.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() > MaxNoticeLines) {
        const QString last = QStringList(lines.mid(MaxNoticeLines - 1)).join(u' ');
        lines = lines.mid(0, MaxNoticeLines - 1);
        lines << fm.elidedText(last, Qt::ElideRight, room);
    }
    return lines;
}

void TFormTivora::ShowNewestNotice(const QStringList& lines)
{
    LabelNotice->setText(lines.join(u'\n'));
    LabelNotice->setToolTip(Notices().join(u'\n'));
    QPalette palette = statusBar()->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    LabelNotice->setPalette(palette);
}

namespace {
// A sample lost data when requests of it failed or when its record could not be written.
bool LogFailing(const TFormDeviceLogic& device)
{
    return device.LastSampleFailedRequests > 0 || device.LogRecordsNotWritten() > 0;
}
} // namespace

void TFormTivora::UpdateLogFailureStatus(const TFormDeviceLogic* device)
{
    if (device && LogFailing(*device) != LogFailuresCounted.contains(device))
        UpdateFailureStatus();
}

void TFormTivora::UpdateFailureStatus()
{
    LinkOkCount = LinkFailureCount = LoggingDeviceCount = LogFailureCount = 0;
    LogFailuresCounted.clear();
    for (const TFormDeviceLogic* device : DeviceWindowList()) {
        if (device->LinkState == lsNormal)
            ++LinkOkCount;
        else if (device->LinkState == lsFailure)
            ++LinkFailureCount;
        if (device->MonEnabled && device->Connection)
            ++LoggingDeviceCount;
        if (LogFailing(*device)) {
            ++LogFailureCount;
            LogFailuresCounted.insert(device);
        }
    }
    if (AnyConnectionPolling()) {
        const QString text = FailureStatusText(LinkFailureCount, LogFailureCount);
        if (text != LabelError->text()) {
            LabelError->setText(text);
            QPalette palette = statusBar()->palette();
            if (LinkFailureCount > 0 || LogFailureCount > 0)
                palette.setColor(QPalette::WindowText, Qt::red);
            LabelError->setPalette(palette);
        }
    } else {
        LabelError->clear();
    }
    if (TFormDeviceManager* manager = TFormDeviceManager::OpenManager())
        manager->UpdateTotals();
}

bool TFormTivora::event(QEvent* event)
{
    // Hints go to the first panel; the other panels keep their texts.
    if (event->type() == QEvent::StatusTip) {
        SetStatusPanel(0, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TFormTivora::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == statusBar() && event->type() == QEvent::Resize)
        StatusBarResize();
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        if (auto* device = sub ? qobject_cast<TFormDeviceLogic*>(sub->widget()) : nullptr) {
            // The window never closes by itself: it is deleted after the close event has
            // returned, when the rules and the question allow it.
            event->ignore();
            QTimer::singleShot(0, this, [this, window = QPointer<TFormDeviceLogic>(device)] {
                if (window)
                    DeleteDeviceWindow(window);
            });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- commands ------------------------------------------------------------------------------

void TFormTivora::OperateStartCommExecute()
{
    for (const TFormPModbus* connection : std::as_const(ConnectionList)) {
        if (!connection->AddressesUnique()) {
            ReportError(QStringLiteral("connect"),
                        QStringLiteral("Device address in '%1' does not allow duplicates").arg(connection->ConnectionName));
            return;
        }
    }
    // A device whose address lies outside 1..247 is never polled; say which ones.
    QStringList invalid;
    for (const TFormPModbus* connection : std::as_const(ConnectionList))
        for (const TFormDeviceLogic* device : connection->DeviceList)
            if (!TFormDeviceLogic::IsValidAddress(device->DeviceAddress))
                invalid.append(QStringLiteral("'%1'").arg(device->windowTitle()));
    if (!invalid.isEmpty())
        ReportError(QStringLiteral("addresses"), QStringLiteral("Invalid device address") + u'\n' + invalid.join(u'\n'));
    // A failed test is Connect's own report. The test runs in a dialog of its own, where a box
    // of anything else may come up as well, so the start-up's notice is said here, not left to
    // the step's prompt.
    const bool notices = ReportsWithoutBoxes();
    const auto reportFailure = [this, notices](const QString& failure) {
        if (notices)
            ShowNotice(QStringLiteral("startup/") + failure, failure);
        else
            Prompt().error(failure);
    };
    if (Hooks.TestConnections && !Hooks.TestConnections(reportFailure))
        return;
    QStringList notStarted;
    ++m_connectSession;
    m_connectRetries.clear();
    for (TFormPModbus* connection : std::as_const(ConnectionList)) {
        connection->StartPolling();
        // A connection that polls now no longer fails its test: an earlier start-up's notice of it ends.
        if (connection->Started && Hooks.TestFailureText)
            ClearNotice(QStringLiteral("startup/") + Hooks.TestFailureText(connection->ConnectionName));
        // A connection with devices that does not poll now would otherwise stay silent.
        if (!connection->DeviceList.isEmpty() && !connection->Started) {
            notStarted.append(QStringLiteral("'%1'").arg(connection->ConnectionName));
            // Unattended, nobody comes to click Connect again: it is repeated for these.
            if (StartedUnattended())
                m_connectRetries.append(connection);
        }
    }
    ReportConnectionsNotStarted(notStarted);
    if (m_connectRetries.isEmpty())
        TimerRetryConnect->stop();
    else
        TimerRetryConnect->start();
    UpdateActions();
}

void TFormTivora::ReportConnectionsNotStarted(const QStringList& names)
{
    if (names.isEmpty()) {
        ClearNotice(QStringLiteral("startup/connect"));
        return;
    }
    const QString head = m_connectRetries.isEmpty()
                             ? QStringLiteral("These connections could not be started:\n")
                             : QStringLiteral("These connections could not be started; they are tried again every %1 "
                                              "seconds:\n")
                                   .arg(TZyPolling::ReopenIntervalMs / 1000);
    const QString text = head + names.join(u'\n');
    // A Connect of the user's says it in a box; the start-up's notice, when there is one, now
    // names the same connections.
    const bool notice = std::any_of(m_notices.cbegin(), m_notices.cend(),
                                    [](const auto& n) { return n.first == QStringLiteral("startup/connect"); });
    if (notice && !ReportsWithoutBoxes())
        ShowNotice(QStringLiteral("startup/connect"), QString(text).replace(u'\n', u' '));
    ReportError(QStringLiteral("connect"), text);
}

void TFormTivora::OperateStopCommExecute()
{
    if (m_loggingActive) {
        Prompt().info(QStringLiteral("Please stop data logging before disconnecting."));
        return;
    }
    // Disconnected on purpose: nothing is started again, and nothing says it is tried (the
    // connections' notices, and the failed tests' that made them tried, end with the tries).
    ++m_connectSession;
    if (!m_connectRetries.isEmpty()) {
        ClearNotice(QStringLiteral("startup/connect"));
        for (const QPointer<TFormPModbus>& connection : std::as_const(m_connectRetries))
            if (connection && Hooks.TestFailureText)
                ClearNotice(QStringLiteral("startup/") + Hooks.TestFailureText(connection->ConnectionName));
    }
    m_connectRetries.clear();
    m_loggingAwaitsConnect = false;
    TimerRetryConnect->stop();
    for (TFormPModbus* connection : std::as_const(ConnectionList))
        connection->StopPolling();
    UpdateActions();
}

void TFormTivora::OperateStartMonitorExecute()
{
    if (Hooks.StartDataLogging)
        Hooks.StartDataLogging();
}

void TFormTivora::OperateStopMonitorExecute()
{
    if (Hooks.StopDataLogging)
        Hooks.StopDataLogging();
}

void TFormTivora::OperateAddDeviceExecute()
{
    if (Hooks.AddDevice)
        Hooks.AddDevice();
    UpdateActions();
}

void TFormTivora::OperateDeleteDeviceExecute()
{
    DeleteDeviceWindow(ActiveDevice());
}

bool TFormTivora::DeleteDeviceWindow(TFormDeviceLogic* device)
{
    if (!device)
        return false;
    if (!CanDeleteDevice()) {
        Prompt().info(QStringLiteral("Please disconnect before deleting a device window."));
        return false;
    }
    if (!Prompt().confirm(
            QStringLiteral("Are you sure you want to delete the device window '%1'?").arg(device->windowTitle())))
        return false;
    if (device->Connection)
        device->Connection->RemoveDevice(device);
    m_restoredSections.remove(device);
    QMdiSubWindow* sub = SubWindowOf(device);
    if (sub == m_activeSubWindow)
        m_activeSubWindow = nullptr;
    delete sub;
    UpdateActions();
    return true;
}

void TFormTivora::OperateExitExecute()
{
    close();
}

void TFormTivora::SetPortManagerExecute()
{
    if (Hooks.ShowConnectionManager)
        Hooks.ShowConnectionManager();
}

void TFormTivora::SetMonitorParaExecute()
{
    if (Hooks.DataLogSettings)
        Hooks.DataLogSettings();
}

void TFormTivora::SetOptionsExecute()
{
    TFormOptions options(Settings, m_loggingActive, m_templatesMissing, [this] { EnforceWindowLimitOnAll(); }, this);
    ShowModal(options);
    MaxMDIChildCount = Settings.MaxMDIChildCount;
}

void TFormTivora::SetDeviceManagerExecute()
{
    if (Hooks.DeviceManager)
        Hooks.DeviceManager();
}

void TFormTivora::SetMeterParaExecute()
{
    if (TFormDeviceLogic* device = ActiveDevice(); device && Hooks.DeviceProperties)
        Hooks.DeviceProperties(device);
}

void TFormTivora::SetConnSettingsExecute()
{
    const TFormDeviceLogic* device = ActiveDevice();
    const QString name = device && device->Connection ? device->Connection->ConnectionName : QString();
    if (Hooks.EditConnectionSettings)
        Hooks.EditConnectionSettings(name);
}

void TFormTivora::ToolsExportDeviceParaExecute()
{
    if (TFormDeviceLogic* device = ActiveDevice()) {
        DeviceLogicSettingsHost host(*device);
        ToolsExportDevicePara(&host);
    }
}

void TFormTivora::ToolsImportDeviceParaExecute()
{
    if (TFormDeviceLogic* device = ActiveDevice()) {
        DeviceLogicSettingsHost host(*device);
        ToolsImportDevicePara(&host);
    }
}

void TFormTivora::ToolsDeviceAllParaExecute()
{
    if (TFormDeviceLogic* device = ActiveDevice()) {
        DeviceLogicSettingsHost host(*device);
        ToolsDeviceAllPara(&host);
    }
}

void TFormTivora::ToolsSearchDeviceExecute()
{
    if (Hooks.SearchDevice)
        Hooks.SearchDevice();
}

void TFormTivora::ToolsCalcPulseConstExecute()
{
    CalcConst->show();
    CalcConst->raise();
    CalcConst->activateWindow();
}

void TFormTivora::WindowTileHorizontalExecute()
{
    // Stacked one above the other, each as wide as the area.
    const auto subs = MdiArea->subWindowList();
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : subs)
        if (!sub->isMinimized())
            shown.append(sub);
    if (shown.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int height = area.height() / int(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->showNormal();
        shown[i]->setGeometry(0, i * height, area.width(), height);
    }
}

void TFormTivora::WindowTileVerticalExecute()
{
    MdiArea->tileSubWindows();
}

void TFormTivora::WindowCascadeExecute()
{
    const auto subs = MdiArea->subWindowList(QMdiArea::StackingOrder);
    QList<QMdiSubWindow*> children(subs.crbegin(), subs.crend());
    int shown = int(std::count_if(children.cbegin(), children.cend(),
                                  [](const QMdiSubWindow* sub) { return !sub->isMinimized(); }));
    const int limit = std::min(Settings.MaxMDIChildCount, int(children.size()));
    for (int i = 0; i < limit; ++i) {
        if (children[i]->isMinimized() && shown < limit) {
            children[i]->showNormal();
            if (auto* device = qobject_cast<TFormDeviceLogic*>(children[i]->widget())) {
                device->ShowDeviceUI();
                ApplyExplorerBar(device);
            }
            ++shown;
        }
    }
    MdiArea->cascadeSubWindows();
}

void TFormTivora::WindowMinimizeAllExecute()
{
    // From the last child (the back) to the first.
    MinimizeSubWindows(MdiArea->subWindowList(QMdiArea::StackingOrder));
    FreeMinimizedFrames();
}

void TFormTivora::WindowExplorerBarExecute()
{
    for (TFormDeviceLogic* device : DeviceWindowList())
        ApplyExplorerBar(device);
}

void TFormTivora::ApplyExplorerBar(TFormDeviceLogic* device)
{
    if (device && device->UIFrame)
        device->UIFrame->SetExplorerBarVisible(Action(QStringLiteral("WindowExplorerBar"))->isChecked());
}

void TFormTivora::HelpContentsExecute()
{
    Desktop().openUrl(QUrl::fromLocalFile(ProgramFolder + HelpFileName));
}

void TFormTivora::HelpAboutExecute()
{
    TFormAbout about(this);
    ShowModal(about);
}

void TFormTivora::ToolTextSize1Click()
{
    SetTextSizeIndex(NextTextSizeIndex);
}

void TFormTivora::SetTextSizeIndex(int step)
{
    if (step < 1 || step > 6)
        return;
    Action(TextSizeMenu[step - 1])->setChecked(true);
    TextSizeIndex = step;
    NextTextSizeIndex = step % 6 + 1;
    SetPageTextSize(TextSizePoints[step - 1]);
    RefreshPages();
}

// --- shut-down -----------------------------------------------------------------------------

QList<DeviceSettings> TFormTivora::DeviceWindowSettings() const
{
    QList<DeviceSettings> windows;
    for (const TFormDeviceLogic* device : DeviceWindowList()) {
        DeviceSettings section = m_restoredSections.value(device);
        section.PortID = device->Connection ? device->Connection->ConnectionName : QString();
        section.DevTypeIndex = device->DeviceTypeIndex;
        section.DevTypeName = device->DeviceTypeName;
        section.DevAddr = device->DeviceAddress;
        section.DevMemo = device->Description;
        section.MonEnabled = device->MonEnabled;
        // The flags as the window logs now; a series without an order keeps what it was restored with.
        if (const QString items = MonItemsText(*device); !items.isEmpty())
            section.MonItems = items;
        section.MonIntervalMin = device->MonIntervalMin;
        section.MonUnitIsSec = device->MonUnitIsSec;
        section.LogFileDurationFlag = device->LogFileDurationFlag;
        section.MonDays = device->MonDays;
        section.LogFileFormat = device->LogFileFormat;
        section.LogColumnName = device->LogColumnName;
        section.LogFileName = device->LogFileName;
        section.LogFilePath = device->LogFilePath;
        section.DefaultLogFileName = DefaultLogFileName(*device);
        windows.append(section);
    }
    return windows;
}

void TFormTivora::SaveAtClose()
{
    if (SettingsFile) {
        if (Hooks.ConnectionRows)
            Settings.Connections = Hooks.ConnectionRows();
        const QList<DeviceSettings> windows = DeviceWindowSettings();
        Settings.write(*SettingsFile, windows);
        // Closed from outside or unattended, nobody is there to click a box away.
        std::function<void(const QString&)> report;
        if (m_closingWithoutQuestions || StartedUnattended())
            report = [this](const QString& text) { ShowNotice(QStringLiteral("settings-file"), text); };
        SaveSettingsFileIfChanged(report);
        std::vector<std::unique_ptr<DeviceLogicSettingsHost>> hosts;
        QList<DeviceSettingsHost*> saved;
        const auto devices = DeviceWindowList();
        for (int i = 0; i < devices.size(); ++i) {
            if (!Settings.isSaved(windows[i]) || !TFormDevice::SettingsFileRefusal(devices[i]).isEmpty())
                continue;
            hosts.push_back(std::make_unique<DeviceLogicSettingsHost>(*devices[i]));
            saved.append(hosts.back().get());
        }
        SaveDeviceSettingsFiles(saved, ProgramFolder, report);
    }
}

bool TFormTivora::FormCloseQuery()
{
    if (m_closingWithoutQuestions)
        return true;
    SaveAtClose();
    if (m_loggingActive) {
        Prompt().info(QStringLiteral("Please stop data logging before quitting the application."));
        return false;
    }
    if (!Prompt().confirm(QStringLiteral("Are you sure you want to quit the application?")))
        return false;
    OperateStopCommExecute();
    ConnectionListBusy = true;
    return true;
}

void TFormTivora::CloseWithoutQuestions()
{
    if (m_closingWithoutQuestions)
        return;
    m_closingWithoutQuestions = true;
    TimerShowDialog->stop();
    if (m_loggingActive && Hooks.EndDataLogging)
        Hooks.EndDataLogging();
    SaveAtClose();
    m_loggingActive = false;
    for (TFormPModbus* connection : std::as_const(ConnectionList))
        connection->StopPolling();
    ConnectionListBusy = true;
    close();
}

void TFormTivora::InstallTerminationSignals()
{
    m_termination = std::make_unique<TerminationSignals>([this](int) { Terminate(); });
}

void TFormTivora::Terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    CloseWithoutQuestions();
    // A box or dialog that is open (a start-up report before the program's loop runs) ends
    // too, so the code that opened it goes on to its end; the program body then does not begin
    // its loop.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void TFormTivora::ReportError(const QString& key, const QString& text)
{
    if (ReportsWithoutBoxes())
        ShowNotice(QStringLiteral("startup/") + key, QString(text).replace(u'\n', u' '));
    else
        Prompt().error(text);
}

void TFormTivora::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
