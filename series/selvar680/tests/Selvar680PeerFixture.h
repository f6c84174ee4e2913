#pragma once

#include "series/selvar680/tests/Selvar680TestSupport.h"

#include "tests/support/kit/SeriesPeerFixture.h"

#include <QTest>

#include <gtest/gtest.h>

// A Selvar 687 (firmware 2.60) served by the libmodbus slave over TCP and polled by a network
// connection; the test gives the window's frame class and the device address.
class Selvar680PeerFixture : public SeriesPeerFixture<TFormSelvar680Form, SvShell> {
protected:
    // Starts the slave and polls the meter until it is identified.
    void StartMeter(TFormDeviceLogic::UIFrameFactory frameClass, uint8_t address)
    {
        // libmodbus renders the private function's reply (replaced by the test) after a pause of its
        // own, so the timeout leaves room for it.
        ASSERT_NO_FATAL_FAILURE(StartTcp({10, 1500}));
        slave->setHoldingRegisters(0xF000, Words(SvIdentityBlock("HC", '2', "2.60")));
        AddForm(1, std::move(frameClass), address);
        form->AddressChangePauseMs = 50;
        ASSERT_TRUE(PollUntilFirmware("2.60"));
    }
};
