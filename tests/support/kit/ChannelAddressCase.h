#pragma once

// The cases of a general write that sets the addresses of a meter's two communication channels,
// as the series with two channels test them.

#include "foundation/UserPrompt.h"

#include <QList>
#include <QString>

// A general write of a meter's two channel addresses: the channels as the meter reported them
// (0: not read yet), the page's addresses, the answers to the channel-2 warning, whether the
// write was queued and the address the device is left at.
struct ChannelAddressCase {
    const char* name;
    int meterAddress;
    int meterAddress2;
    const char* address;
    const char* address2;
    QList<UserPrompt::Answer> answers;
    bool queued;
    int pending;
};

// The warning before a general write that may cut the channel the program talks through.
inline QString ChannelWarning(int channel)
{
    return QStringLiteral("Warning: If you are using the communication channel %1, it will lose the communication "
                          "connection. Are you sure you want to continue?")
        .arg(channel);
}
