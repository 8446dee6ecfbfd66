// A responder at the far end of a simulated cable, in the sender's test
// thread: its queue 0 readied and both units on, it serves the packets
// waiting for it whenever the sender waits (the simulator's wait hook
// stands in for the responder host's own thread). The hook is removed by
// Stop and when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "broxeng_responder.h"
#include "keptxrx.h"
#include "sim_control.h"

class WaitingResponder {
public:
    WaitingResponder() { m_served.TxPacketPacingDisabled = 1; }
    ~WaitingResponder() { Stop(); }
    WaitingResponder(const WaitingResponder &) = delete;
    WaitingResponder &operator=(const WaitingResponder &) = delete;

    // Readies the opened responder node and serves it on every wait.
    ::testing::AssertionResult Serve(BROX_ADAPTER_NODE *Responder)
    {
        if (Responder == nullptr || Responder->AdapterHandle == nullptr) {
            return ::testing::AssertionFailure() << "no responder to serve";
        }
        KEP_ADAPTER_HANDLE handle = Responder->AdapterHandle;
        if (KepSetCurrentRxQueue(handle, 0) != KEP_SUCCESS || KepSetCurrentTxQueue(handle, 0) != KEP_SUCCESS ||
            KepSetTransmitUnit(handle, true) != KEP_SUCCESS || KepSetReceiveUnit(handle, true) != KEP_SUCCESS) {
            return ::testing::AssertionFailure() << "the responder's queue 0 could not be readied";
        }
        m_responder = Responder;
        SimClockOnWait(
            [](void *Argument) {
                auto *self = static_cast<WaitingResponder *>(Argument);
                (void)_BroxServeWaitingPackets(self->m_responder, &self->m_served, self->m_buffer.data(),
                                               &self->m_stop);
            },
            this);
        return ::testing::AssertionSuccess();
    }

    // The responder no longer answers.
    void Stop()
    {
        if (m_responder != nullptr) {
            SimClockOnWait(nullptr, nullptr);
            m_responder = nullptr;
        }
    }

private:
    BROX_ADAPTER_NODE *m_responder = nullptr;
    BROX_TXRX_PARAMETERS m_served = {};
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(BROX_RESPONDER_BUFFER_SIZE);
    int32_t m_stop = 0;
};
