// Arbitrary datagrams as replies to the device search: parsed, then listed from two senders.
#include "FuzzSupport.h"

#include "app/frmSearchDevice.h"

#include <QHostAddress>
#include <QTreeWidget>

// Parses one datagram and lists it in a dialog that lives for the whole run, so rows can add up
// across inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Makes the QApplication, which must exist before the dialog widget below.
    fuzz::env();
    static TFormSearchDevice* dialog = new TFormSearchDevice;
    const std::optional<SearchReply> reply = ParseSearchReply(fuzz::bytes(data, size));
    if (!reply)
        return 0;
    if (reply->IpAddress.isEmpty())
        std::abort();
    dialog->AddReply(*reply, QHostAddress(QStringLiteral("192.168.1.20")));
    dialog->AddReply(*reply);
    if (dialog->ListViewDevice->topLevelItemCount() > TFormSearchDevice::MaxListedReplies)
        std::abort();
    // A full list is emptied here, so later inputs find room again.
    if (dialog->ListViewDevice->topLevelItemCount() == TFormSearchDevice::MaxListedReplies)
        dialog->ListViewDevice->clear();
    return 0;
}
