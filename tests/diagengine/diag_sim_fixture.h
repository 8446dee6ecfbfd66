// Adapter nodes of the diagnostics' test engine on a simulated host: a
// 1-gigabit Q64 and a 10-gigabit J46 beside the own kernel access driver
// (whose DMA memory holds the rings), on the virtual clock, each opened
// through the access layer and given a node whose MAC address the test
// frames are sent to. Fault switches of the host description are given
// per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "broxapi.h"
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "diag_round_trip.h"
#include "fumo_mac_type.h"
#include "kepadapter.h"
#include "keptxrx.h"
#include "olvi_device_id_of.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_os_session.h"

// The simulated adapters, by bus.
enum class DiagFamily { Gigabit1, Gigabit10 };
struct DiagAdapter {
    DiagFamily Family;
    const char *Name;
    uint8_t Bus;
};
inline constexpr DiagAdapter kDiagAdapters[] = {
    {DiagFamily::Gigabit1, "olvi", 0x51},
    {DiagFamily::Gigabit10, "tesk", 0x41},
};
// A 1-gigabit Q36, whose packet buffer the MAC maps whole into its
// register window (the FIFO test's road).
inline constexpr DiagAdapter kDiagOlviQ36 = {DiagFamily::Gigabit1, "olviq36", 0x53};

class DiagSimAdapters : public ::testing::Test {
protected:
    // The host with the given [faults] lines ("olvi.loopback_drop = 2\n");
    // Cabled: a cable joins the olvi and tesk ports.
    void Start(const std::string &Faults = std::string(), bool Cabled = false);
    void TearDown() override;

    // The node of an adapter, opened and ready for frames in MAC loopback
    // on queue 0 (the loopback set through the preferred loopback mode).
    BROX_ADAPTER_NODE *Open(const DiagAdapter &Adapter);
    // The node opened only (no queues, no loopback).
    BROX_ADAPTER_NODE *OpenBare(const DiagAdapter &Adapter);
    // The node opened with its queues ready and no loopback, frames going
    // out on its link: the first node, or (Peer) a second one beside it,
    // whose MAC address is kPeerMac.
    BROX_ADAPTER_NODE *OpenOnWire(const DiagAdapter &Adapter, bool Peer = false);
    static SimDevice *Device(uint8_t Bus);
    void Close();

    static constexpr uint8_t kNodeMac[6] = {0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x01};
    static constexpr uint8_t kPeerMac[6] = {0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x02};

    SimOsSession session_;
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
    std::unique_ptr<BROX_ADAPTER_NODE> peer_;

private:
    BROX_ADAPTER_NODE *OpenInto(std::unique_ptr<BROX_ADAPTER_NODE> *Node, const DiagAdapter &Adapter,
                                const uint8_t *Mac);
    static void ReadyQueues(BROX_ADAPTER_NODE *Node, const DiagAdapter &Adapter);
};

// The olvi port (the first node) and the tesk port (the peer) joined by a
// cable, both opened on the wire.
class DiagCable : public DiagSimAdapters {
protected:
    void Join(const std::string &Faults = std::string(), bool Cabled = true)
    {
        ASSERT_NO_FATAL_FAILURE(Start(Faults, Cabled));
        olvi_ = OpenOnWire(kDiagAdapters[0]);
        tesk_ = OpenOnWire(kDiagAdapters[1], true);
        ASSERT_NE(nullptr, olvi_->AdapterHandle);
        ASSERT_NE(nullptr, tesk_->AdapterHandle);
    }
    BROX_ADAPTER_NODE *olvi_ = nullptr;
    BROX_ADAPTER_NODE *tesk_ = nullptr;
};
