// A responder test and the sender test that drives it, in one test thread:
// the responder's periodic callback, once its adapter is started, runs the
// library's sender test on the peer node, and while the sender waits the
// responder serves the packets waiting for it. A sender that passed stops
// the responder with the stop command; after a failed one the operator
// stops it (the stop command no longer reaches it).
#pragma once

#include <cstdint>
#include <vector>

#include "broxeng_responder.h"
#include "kepstatus.h"
#include "sim_control.h"

class ResponderSenderRun {
public:
    ResponderSenderRun(BROX_ADAPTER_NODE *Responder, BROX_ADAPTER_NODE *Sender, uint64_t Packets)
        : m_responder(Responder), m_sender(Sender), m_packets(Packets)
    {
        m_served.TxPacketPacingDisabled = 1;
        Responder->TxRxCallback.IntervalMilliseconds = 1;
        Responder->TxRxCallback.Function = RunSender;
        Responder->TxRxCallback.Argument = this;
    }
    ~ResponderSenderRun()
    {
        SimClockOnWait(nullptr, nullptr);
        m_responder->TxRxCallback = {};
    }
    ResponderSenderRun(const ResponderSenderRun &) = delete;
    ResponderSenderRun &operator=(const ResponderSenderRun &) = delete;

    // The stop flag to hand the responder test.
    int32_t *Stop() { return &m_stop; }
    bool SenderRan() const { return m_ran; }
    KEP_STATUS SenderStatus() const { return m_status; }

private:
    static void RunSender(void *Argument)
    {
        auto *self = static_cast<ResponderSenderRun *>(Argument);
        if (self->m_ran) {
            return;
        }
        self->m_ran = true;
        SimClockOnWait(
            [](void *Inner) {
                auto *me = static_cast<ResponderSenderRun *>(Inner);
                (void)_BroxServeWaitingPackets(me->m_responder, &me->m_served, me->m_buffer.data(), &me->m_stop);
            },
            self);
        int32_t senderStop = 0;
        self->m_status = _BroxGenericTestSender(self->m_sender, self->m_packets, nullptr, 0, nullptr, &senderStop);
        SimClockOnWait(nullptr, nullptr);
        if (self->m_status == KEP_SUCCESS) {
            (void)_BroxSendCommandPacket(self->m_sender, self->m_responder->MacAddress, BROX_COMMAND_STOP, nullptr,
                                         0);
        } else {
            self->m_stop = BROX_STOP_NOW;
        }
    }

    BROX_ADAPTER_NODE *m_responder;
    BROX_ADAPTER_NODE *m_sender;
    uint64_t m_packets;
    BROX_TXRX_PARAMETERS m_served = {};
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(BROX_RESPONDER_BUFFER_SIZE);
    int32_t m_stop = 0;
    bool m_ran = false;
    KEP_STATUS m_status = KEP_STATUS_NOT_IMPLEMENTED;
};
