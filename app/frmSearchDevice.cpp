/*
 * Broadcasts one UDP query and lists the devices that answer, so that an IP address can be copied.
 * Showing the dialog arms TimerSearch, whose tick calls Find; Find sends the query, and
 * TimerSearchTest then counts the time. Arriving datagrams go from ReadReplies through
 * ParseSearchReply to AddReply, which drops repeats and appends a row. searching_ ties these
 * together: Find sets it, EndSearch clears it, and datagrams read while it is false are discarded.
 * Stop only moves the counter, so a search ends on a tick through EndSearch.
 */
#include "app/frmSearchDevice.h"

#include "foundation/TextFiles.h"
#include "device/ColumnWidths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUdpSocket>
#include <QVBoxLayout>

namespace {

// In the order of the header labels and of widths[] in the constructor; a column added here has to
// be added in both.
enum Column { ColNo, ColDevice, ColIp, ColMac, ColParameters };

// The field before the next comma; a field without its comma is empty and ends the text.
QString NextField(QStringView& text)
{
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) {
        text = {};
        return {};
    }
    const QString field = text.left(comma).toString();
    text = text.mid(comma + 1);
    return field;
}

} // namespace

std::optional<SearchReply> ParseSearchReply(const QByteArray& datagram)
{
    const QString text = DecodeText(datagram);
    const qsizetype headerEnd = text.indexOf(u';');
    if (headerEnd < 0 || QStringView(text).left(headerEnd) != QLatin1String("Kestrovane,Resp,1"))
        return std::nullopt;
    // rest and identity are views into text, which must live until toString has copied the fields
    // out.
    const QStringView rest = QStringView(text).mid(headerEnd + 1);
    const qsizetype identityEnd = rest.indexOf(u';');
    QStringView identity = identityEnd < 0 ? rest : rest.left(identityEnd);
    SearchReply reply;
    reply.DeviceName = NextField(identity);
    reply.IpAddress = NextField(identity);
    reply.MacAddress = NextField(identity);
    if (identityEnd >= 0)
        reply.Parameters = rest.mid(identityEnd + 1).toString().replace(u'|', QStringLiteral(", "));
    // Without an address there is nothing to copy, and every such reply would look the same.
    if (reply.IpAddress.isEmpty())
        return std::nullopt;
    return reply;
}

TFormSearchDevice::TFormSearchDevice(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find Device(s) (in LAN)"));

    ListViewDevice = new QTreeWidget(this);
    ListViewDevice->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Device"), QStringLiteral("IP Address"),
                                     QStringLiteral("MAC Address"), QStringLiteral("All Parameters")});
    ListViewDevice->setRootIsDecorated(false);
    ListViewDevice->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewDevice->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewDevice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewDevice->setSortingEnabled(false);
    const int widths[] = {36, 126, 126, 126, 126};
    for (int column = 0; column < 5; ++column)
        ListViewDevice->setColumnWidth(column, widths[column]);
    WidenColumnsToTexts(ListViewDevice);
    KeepShownColumnsInView(ListViewDevice);

    ButtonFind = new QPushButton(QStringLiteral("Find"), this);
    ButtonStop = new QPushButton(QStringLiteral("Stop"), this);
    ButtonCopy = new QPushButton(QStringLiteral("Copy IP Address"), this);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonFind);
    buttons->addWidget(ButtonStop);
    buttons->addWidget(ButtonCopy);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    LabelDropped = new QLabel(this);
    LabelDropped->setTextFormat(Qt::PlainText);
    LabelDropped->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListViewDevice, 1);
    layout->addWidget(LabelDropped);
    layout->addLayout(buttons);

    UDPClient = new QUdpSocket(this);
    TimerSearch = new QTimer(this);
    TimerSearch->setSingleShot(true);
    TimerSearch->setInterval(100);
    TimerSearchTest = new QTimer(this);
    TimerSearchTest->setInterval(100);

    connect(UDPClient, &QUdpSocket::readyRead, this, &TFormSearchDevice::ReadReplies);
    connect(TimerSearch, &QTimer::timeout, this, &TFormSearchDevice::Find);
    connect(TimerSearchTest, &QTimer::timeout, this, &TFormSearchDevice::TimerSearchTestTimer);
    connect(ButtonFind, &QPushButton::clicked, this, &TFormSearchDevice::Find);
    connect(ButtonStop, &QPushButton::clicked, this, &TFormSearchDevice::Stop);
    connect(ButtonCopy, &QPushButton::clicked, this, &TFormSearchDevice::CopyIpAddress);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListViewDevice, &QTreeWidget::itemSelectionChanged, this,
            [this] { ButtonCopy->setEnabled(!ListViewDevice->selectedItems().isEmpty()); });
    ButtonStop->setEnabled(false);
    ButtonCopy->setEnabled(false);
}

void TFormSearchDevice::showEvent(QShowEvent* event)
{
    ButtonStop->setEnabled(false);
    ButtonCopy->setEnabled(!ListViewDevice->selectedItems().isEmpty());
    TimerSearch->start();
    QDialog::showEvent(event);
}

void TFormSearchDevice::done(int result)
{
    // The Close button, Escape and closing the window all come through here. Stop leaves
    // TimerSearchTest running, so the search ends on its next tick, with the dialog already
    // hidden.
    TimerSearch->stop();
    Stop();
    QDialog::done(result);
}

void TFormSearchDevice::Find()
{
    // A click on Find before the delayed start has fired would otherwise be followed by a second
    // query that resets PollCount.
    TimerSearch->stop();
    // Port 0 lets the system pick a free local port, where the answers arrive. A later search goes
    // on with the socket once it is bound.
    if (UDPClient->state() != QAbstractSocket::BoundState)
        UDPClient->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    // No network, no route: the list simply stays empty.
    UDPClient->writeDatagram(QueryDatagram(), DestinationAddress, DestinationPort);
    ButtonFind->setEnabled(false);
    ButtonStop->setEnabled(true);
    PollCount = 0;
    searching_ = true;
    TimerSearchTest->start();
}

void TFormSearchDevice::Stop()
{
    // Puts the counter past PollLimit instead of ending here: the next tick makes it 1000, which
    // exceeds 100, and calls EndSearch. Until then replies are still listed. With no search
    // running, nothing changes.
    if (searching_)
        PollCount = StopPollCount;
}

void TFormSearchDevice::TimerSearchTestTimer()
{
    // Ticks 1 to 100 pass; tick 101, about 10.1 s after Find, ends the search.
    ++PollCount;
    if (PollCount > PollLimit)
        EndSearch();
}

void TFormSearchDevice::EndSearch()
{
    TimerSearchTest->stop();
    searching_ = false;
    ButtonFind->setEnabled(true);
    ButtonStop->setEnabled(false);
}

void TFormSearchDevice::ReadReplies()
{
    // Reads until nothing is pending, also when no search runs: readyRead is not emitted again
    // while a datagram is left unread.
    while (UDPClient->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = UDPClient->receiveDatagram();
        if (!searching_)
            continue;
        if (const std::optional<SearchReply> reply = ParseSearchReply(datagram.data()))
            AddReply(*reply, datagram.senderAddress());
    }
}

bool TFormSearchDevice::ReplyListed(const SearchReply& reply) const
{
    // An empty MAC address says nothing about which meter answered.
    return listedIps_.contains(reply.IpAddress)
           || (!reply.MacAddress.isEmpty() && listedMacs_.contains(reply.MacAddress));
}

bool TFormSearchDevice::AddReply(const SearchReply& reply, const QHostAddress& sender)
{
    // Tested before the limit, so a repeat of a listed device is not counted as dropped.
    if (ReplyListed(reply))
        return false;
    if (ListViewDevice->topLevelItemCount() >= MaxListedReplies) {
        ++dropped_;
        LabelDropped->setText(QStringLiteral("%1 more replies were not listed: at most %2 devices are shown.")
                                  .arg(dropped_)
                                  .arg(MaxListedReplies));
        LabelDropped->show();
        return false;
    }
    listedIps_.insert(reply.IpAddress);
    if (!reply.MacAddress.isEmpty())
        listedMacs_.insert(reply.MacAddress);
    // Any host can name any address: a reply from elsewhere is shown, but not as that meter's.
    const bool foreign = !sender.isNull() && !sender.isEqual(QHostAddress(reply.IpAddress), QHostAddress::TolerantConversion);
    // Constructing the item with the tree as its parent appends it, so the count below already
    // includes it: the first row is number 1.
    auto* item = new QTreeWidgetItem(ListViewDevice);
    item->setText(ColNo, QString::number(ListViewDevice->topLevelItemCount()));
    // A null sender, the default argument, leaves the name unmarked. The tolerant comparison takes
    // an IPv4-mapped IPv6 sender as equal to the same IPv4 address.
    item->setText(ColDevice, foreign ? QStringLiteral("%1 (sent from %2)").arg(reply.DeviceName, sender.toString())
                                     : reply.DeviceName);
    item->setText(ColIp, reply.IpAddress);
    item->setText(ColMac, reply.MacAddress);
    item->setText(ColParameters, reply.Parameters);
    if (ListViewDevice->topLevelItemCount() == 1) {
        ListViewDevice->setCurrentItem(item);
        item->setSelected(true);
        ButtonCopy->setEnabled(true);
    }
    return true;
}

void TFormSearchDevice::CopyIpAddress()
{
    const QList<QTreeWidgetItem*> selected = ListViewDevice->selectedItems();
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected.first()->text(ColIp));
}
