// Simulated 1-gigabit adapters of four generations beside the own kernel
// access driver (whose DMA memory holds the rings), opened through the
// access layer, with their register writes logged; and the steps the queue
// tests share (queue 0 of both directions allocated, programmed and
// selected, the units on, MAC loopback on).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "esxinosstate_i.h"
#include "fumo_hw.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "olvi_device_id_of.h"
#include "olvi_i.h"
#include "olvi_txrx.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_queues.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_os_session.h"
#include "sim_moxdriver.h"

// Buses of the adapters and the MAC ids they have.
constexpr uint8_t kQ64Bus = 0x51;  // MAC id 66
constexpr uint8_t kQ60Bus = 0x52;  // MAC id 63
constexpr uint8_t kQ36Bus = 0x53;  // MAC id 20
constexpr uint8_t kQ61Bus = 0x54;  // MAC id 64

using Frame = std::vector<uint8_t>;

inline Frame OlviFrame(uint32_t Length, uint8_t Seed)
{
    Frame frame(Length);
    for (uint32_t i = 0; i < Length; i++) {
        frame[i] = static_cast<uint8_t>(Seed + i * 7);
    }
    return frame;
}

class OlviTxRxSim : public ::testing::Test {
protected:
    static std::string Section(const char *Name, uint8_t Bus, uint32_t MacType)
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "\n[adapter %s]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n"
                      "proc_listed = yes\nregister_write_log = yes\n",
                      Name, Bus, DeviceIdOf(MacType));
        return text;
    }
    void SetUp() override
    {
        const std::string text = std::string("[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n") +
                                 Section("q64", kQ64Bus, fumo_Q64) + Section("q60", kQ60Bus, fumo_Q60) +
                                 Section("q36", kQ36Bus, fumo_Q36) + Section("q61", kQ61Bus, fumo_Q61);
        ASSERT_TRUE(session_.Start(text));
    }
    void TearDown() override
    {
        Close();
        session_.Stop();
    }
    KEP_ADAPTER_HANDLE Open(uint8_t Bus)
    {
        Close();
        uint32_t count = KepGetDeviceCount();
        std::vector<KEP_DEVICE_LOCATION> locations(count != 0 ? count : 1);
        EXPECT_EQ(KEP_SUCCESS, KepScanForDevices(locations.data(), &count));
        for (uint32_t i = 0; i < count && i < locations.size(); i++) {
            if (locations[i].Bus == Bus) {
                EXPECT_EQ(KEP_SUCCESS, KepInitializeAdapter(locations[i], nullptr, &handle_, 0));
            }
        }
        EXPECT_NE(nullptr, handle_);
        return handle_;
    }
    void Close()
    {
        if (handle_ != nullptr) {
            (void)KepReleaseAdapter(handle_);
            handle_ = nullptr;
        }
    }
    static SimDevice *Device(uint8_t Bus)
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.bus == Bus) {
                return SimDeviceOf(adapter);
            }
        }
        return nullptr;
    }
    static KEP_OLVI_ADAPTER_INTERFACE *Interface(KEP_ADAPTER_HANDLE Handle)
    {
        return _KepOlviInterface(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle));
    }
    static uint32_t DmaBlocksInUse()
    {
        uint32_t used = 0;
        for (const auto &entry : _KepOsState().NonPaged) {
            used += entry.Used != 0 ? 1u : 0u;
        }
        return used;
    }
    static uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
    {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(Handle, Offset, &value));
        return value;
    }
    // Queue 0 of both directions allocated with the given types, programmed
    // and selected, and both units on.
    static void StartQueues(KEP_ADAPTER_HANDLE Handle, uint32_t TxType, uint32_t RxType)
    {
        KEP_ADAPTER_STRUCTURE *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
        ASSERT_EQ(KEP_SUCCESS, KepAllocateTransmitResources(Handle, 0, 0));
        ASSERT_EQ(KEP_SUCCESS, KepAllocateReceiveResources(Handle, 0, 0));
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(Handle, TxType));
        ASSERT_EQ(KEP_SUCCESS, KepSetRxDescriptorType(Handle, RxType));
        _KepOlviSetupTransmitStructuresPerQueue(adapter, &Interface(Handle)->TxQueues[0], 0);
        _KepOlviSetupReceiveStructuresPerQueue(adapter, &Interface(Handle)->RxQueues[0], 0);
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(Handle, 0));
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(Handle, true));
        ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(Handle, true));
    }
    // MAC loopback as the loopback set-up leaves it: RCTL bits 7-6 = 01.
    static void MacLoopback(KEP_ADAPTER_HANDLE Handle)
    {
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Handle, OLVI_REG_RCTL, (Read(Handle, OLVI_REG_RCTL) & ~0xC0u) | 0x40u));
    }
    // The register writes the device took while Action ran.
    template <typename Action> static std::vector<SimFw1RegisterWrite> WritesOf(uint8_t Bus, Action &&Run)
    {
        const size_t before = SimFw1RegisterWrites(Device(Bus)).size();
        Run();
        const auto all = SimFw1RegisterWrites(Device(Bus));
        return std::vector<SimFw1RegisterWrite>(all.begin() + static_cast<long>(before), all.end());
    }
    SimOsSession session_;
    KEP_ADAPTER_HANDLE handle_ = nullptr;
};
