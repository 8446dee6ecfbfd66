// A simulated 40-gigabit adapter with its LAN queues, opened for the
// diagnostics (transmit/receive, VSI loopback) and started through the
// access layer: its queues set up in the host-memory cache, frames sent
// coming back into receive queue 0.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "dorv_module_fixture.h"
#include "dorv_queue.h"
#include "keptxrx.h"
#include "kepmemoryaccess.h"
#include "sim_fw40_i.h"
#include "sim_host.h"

inline constexpr uint32_t kTxRxStartFlags = DORV_INIT_TXRX | DORV_INIT_LOOPBACK | DORV_INIT_GENERAL_ADMIN_QUEUE |
                                 DORV_INIT_ENABLE_PCI_COMMAND;
inline constexpr uint32_t kTxRxPolls = 100;

inline std::vector<uint8_t> TestFrame(uint32_t Size, uint8_t Seed)
{
    std::vector<uint8_t> frame(Size);
    for (uint32_t i = 0; i < Size; i++) {
        frame[i] = static_cast<uint8_t>(Seed + i * 7);
    }
    frame[0] = 0x00; // unicast destination
    frame[12] = 0x08;
    frame[13] = 0x00;
    return frame;
}

// A field of a queue context as the device reads it from the cache.
inline uint64_t ContextField(const uint8_t *Context, uint32_t Lsb, uint32_t Width)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < Width; i++) {
        value |= static_cast<uint64_t>(Context[(Lsb + i) / 8] >> ((Lsb + i) % 8) & 1u) << i;
    }
    return value;
}

class DorvTxRxTest : public DorvModuleTest {
protected:
    std::string AdapterLines() const override { return "lan_queues = 64\n"; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kTxRxStartFlags));
        ASSERT_EQ(kTxRxStartFlags, Record()->InitFlags & kTxRxStartFlags);
        ASSERT_EQ(0u, KepStartAdapter(Handle()));
    }
    SimFw40 *Fw() { return SimFw40Of(SimDeviceOf(SimHostCurrent().adapters.at(0))); }
    DORV_QUEUE *Tx(uint32_t Queue = 0) { return _KepDorvTxQueue(Handle(), Queue); }
    DORV_QUEUE *Rx(uint32_t Queue = 0) { return _KepDorvRxQueue(Handle(), Queue); }
    // The head the device wrote back, as a test sets it.
    void SetHeadWord(uint32_t Head) { (void)KepUtoKMemcpy(Tx()->HeadWriteBack, &Head, sizeof(Head)); }

    // Receives the next frame of queue 0.
    std::vector<uint8_t> Receive(uint32_t *Status = nullptr, uint32_t Room = 16384)
    {
        std::vector<uint8_t> received(Room);
        uint32_t length = Room;
        uint32_t status = 0;
        uint8_t descriptor[32] = {};
        EXPECT_EQ(0u, KepReceiveDataAndDescriptorOnQueue(Handle(), 0, received.data(), &length, descriptor, &status));
        received.resize(length);
        if (Status != nullptr) {
            *Status = status;
        }
        return received;
    }
};

