#pragma once

#include <cstdint>

// A general write that sets the addresses of a meter's two communication channels. Which
// channel this program talks through is judged from the addresses the meter reported (0: not
// read yet): channel 1 when it answers at the device's address or was not read yet, else
// channel 2. The device follows the new address of the channel in use; with both channels at
// the device's address the channel in use cannot be told, and a new channel-2 address is
// warned of instead of followed.
struct ChannelAddressChange {
    bool followChannel1 = false;
    bool followChannel2 = false;
    bool channel2Unclear = false;

    // The address the device is reached at once the write is acknowledged.
    uint8_t Pending(int deviceAddress, int newAddress1, int newAddress2) const
    {
        return uint8_t(followChannel1 ? newAddress1 : followChannel2 ? newAddress2 : deviceAddress);
    }
};

// channel1Modbus: channel 1 speaks Modbus (a DNP 3 address is never followed).
inline ChannelAddressChange ChannelAddressChangeOf(int deviceAddress, int meterAddress1, int meterAddress2,
                                                   int newAddress1, int newAddress2, bool channel1Modbus = true)
{
    ChannelAddressChange change;
    const bool channelOneInUse = meterAddress1 == 0 || meterAddress1 == deviceAddress;
    change.followChannel1 = channel1Modbus && channelOneInUse && newAddress1 != deviceAddress;
    change.followChannel2 = !channelOneInUse && newAddress2 != deviceAddress;
    change.channel2Unclear = !change.followChannel1 && channelOneInUse && meterAddress2 == deviceAddress
                             && newAddress2 != deviceAddress;
    return change;
}

// The write block of a general write that carries the followed address: its acknowledgement,
// and no other block's, moves the device.
inline bool BlockCarries(uint16_t start, uint16_t count, uint16_t address)
{
    return start <= address && start + count > address;
}
