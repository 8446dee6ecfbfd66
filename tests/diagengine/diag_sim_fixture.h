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
#include "fumo_mac_type.h"
#include "kepadapter.h"
#include "keptxrx.h"
#include "olvi_devids.h"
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

// The 1-gigabit device ID of a MAC type as the module keeps it.
inline uint16_t DiagOlviDeviceId(uint32_t MacType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        const uint16_t id = olvi_device_id_table[i].DeviceId;
        if (olvi_device_id_table[i].MacType == MacType && olvi_identify_device_id(id) == id) {
            return id;
        }
    }
    return 0;
}

// A frame addressed to Destination from a fixed source, with recognisable
// bytes after the addresses.
inline std::vector<uint8_t> DiagFrame(const uint8_t *Destination, uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> frame(Length);
    for (uint32_t i = 0; i < Length; i++) {
        frame[i] = static_cast<uint8_t>(Seed + i * 7u + (i >> 8));
    }
    std::memcpy(frame.data(), Destination, 6);
    const uint8_t source[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    std::memcpy(frame.data() + 6, source, 6);
    return frame;
}

class DiagSimAdapters : public ::testing::Test {
protected:
    // The host with the given [faults] lines ("olvi.loopback_drop = 2\n").
    void Start(const std::string &Faults = std::string());
    void TearDown() override;

    // The node of an adapter, opened and ready for frames in MAC loopback
    // on queue 0 (the loopback set through the preferred loopback mode).
    BROX_ADAPTER_NODE *Open(const DiagAdapter &Adapter);
    // The node opened only (no queues, no loopback).
    BROX_ADAPTER_NODE *OpenBare(const DiagAdapter &Adapter);
    static SimDevice *Device(uint8_t Bus);
    void Close();

    static constexpr uint8_t kNodeMac[6] = {0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x01};

    SimOsSession session_;
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

// Parameters of a plain loopback test: packets sent one by one and
// compared whole.
inline BROX_TXRX_PARAMETERS DiagLoopbackParameters()
{
    BROX_TXRX_PARAMETERS p = {};
    p.PacketSize = 512;
    p.TxQueueNumber = 0;
    p.RxQueueNumber = 0;
    p.PacketVerifyPercentage = 100;
    p.VerifyReceiveData = 1;
    p.ConfirmEveryTransmit = 1;
    return p;
}
