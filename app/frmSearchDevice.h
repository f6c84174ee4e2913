#pragma once

#include "foundation/WidgetsFwd.h"

#include <QByteArray>
#include <QDialog>
#include <QHostAddress>
#include <QSet>
#include <QString>

#include <optional>

class QTimer;
class QUdpSocket;

// One meter's answer to the search query.
struct SearchReply {
    QString DeviceName;
    QString IpAddress;
    QString MacAddress;
    QString Parameters; // items separated by ", "

    bool operator==(const SearchReply&) const = default;
};

// Reads a reply datagram: the header "Kestrovane,Resp,1" up to the first ";", then the
// identity "name,ip,mac," up to the next ";" (a field without its comma is empty), then the
// parameters separated by "|". nullopt for anything else, and for a reply without an IP address.
std::optional<SearchReply> ParseSearchReply(const QByteArray& datagram);

// "Find Device(s) (in LAN)": broadcasts one UDP query and lists the network meters that answer,
// so the user can copy a meter's IP address into a network connection. Replies are read as
// they arrive; the search ends after 100 ticks of 100 ms or on Stop.
class TFormSearchDevice : public QDialog {
    Q_OBJECT
public:
    static constexpr quint16 SearchPort = 33333;
    static constexpr int PollLimit = 100;
    static constexpr int StopPollCount = 999;
    // Any host can answer: a flood of replies must not grow the list without end.
    static constexpr int MaxListedReplies = 2000;

    explicit TFormSearchDevice(QWidget* parent = nullptr);

    // Where the query goes: the broadcast address unless a test aims it elsewhere.
    QHostAddress DestinationAddress{QHostAddress::Broadcast};
    quint16 DestinationPort = SearchPort;

    static QByteArray QueryDatagram() { return QByteArrayLiteral("Kestrovane,Quer,1"); }

    // Sends the query and starts a search.
    void Find();
    void Stop();
    // One tick of the search: ends it once PollCount passes the limit.
    void TimerSearchTestTimer();
    void CopyIpAddress();
    bool Searching() const { return searching_; }
    // Adds a row unless one has the same IP address or MAC address, or the list is full (then
    // the note under the list counts it); true when added. A reply whose sender is not the
    // address it names is listed marked as such.
    bool AddReply(const SearchReply& reply, const QHostAddress& sender = {});
    bool ReplyListed(const SearchReply& reply) const;
    int DroppedReplies() const { return dropped_; }

    int PollCount = 0;
    QUdpSocket* UDPClient = nullptr;
    QTreeWidget* ListViewDevice = nullptr;
    QTimer* TimerSearch = nullptr;
    QTimer* TimerSearchTest = nullptr;
    QPushButton* ButtonFind = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonClose = nullptr;
    QLabel* LabelDropped = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ReadReplies();
    void EndSearch();

    bool searching_ = false;
    QSet<QString> listedIps_;
    QSet<QString> listedMacs_;
    int dropped_ = 0;
};
