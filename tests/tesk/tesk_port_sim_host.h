// A simulated host with one adapter of each 10-gigabit generation the port
// services, filters, flow control and J47 features are tested on, opened
// through the public entry point; the shared code's record of an opened
// adapter and the simulated device behind it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_control.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"

inline constexpr char kTeskPortSimHost[] =
    "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
    "\n[adapter j23]\nfamily = 10g\nlocation = 0000:71:00.0\ndevice = 0x10FB\ndriver = teskn\n"
    "\n[adapter j46]\nfamily = 10g\nlocation = 0000:72:00.0\ndevice = 0x1528\ndriver = teskn\n"
    "\n[adapter j47]\nfamily = 10g\nlocation = 0000:73:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "\n[adapter j47emx]\nfamily = 10g\nlocation = 0000:74:00.0\ndevice = 0x15AB\ndriver = teskn\n"
    "\n[adapter j47ema]\nfamily = 10g\nlocation = 0000:75:00.0\ndevice = 0x15E4\ndriver = teskn\n"
    "phy_id = 0x03A1B4C3\n"
    "\n[adapter j63]\nfamily = 10g\nlocation = 0000:76:00.0\ndevice = 0x57AE\ndriver = teskn\n"
    "\n[adapter slow]\nfamily = 10g\nlocation = 0000:77:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "link_speed = 2.5g\n"
    "\n[adapter down]\nfamily = 10g\nlocation = 0000:78:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "link = Down\n";

inline constexpr uint8_t kBusJ23 = 0x71;
inline constexpr uint8_t kBusJ46 = 0x72;
inline constexpr uint8_t kBusJ47 = 0x73;
inline constexpr uint8_t kBusJ47EmX = 0x74;
inline constexpr uint8_t kBusJ47EmA = 0x75;
inline constexpr uint8_t kBusJ63 = 0x76;
inline constexpr uint8_t kBusSlow = 0x77;
inline constexpr uint8_t kBusDown = 0x78;

class TeskPortSimTest : public TeskOnSimHost {
protected:
    TeskPortSimTest() : TeskOnSimHost(kTeskPortSimHost) {}
    void TearDown() override
    {
        adapter_.reset();
        TeskOnSimHost::TearDown();
    }
    // Opens the adapter on the bus (the previous one is released first).
    tesk_hw *Open(uint8_t Bus)
    {
        adapter_.reset();
        adapter_ = std::make_unique<TeskOpenedAdapter>(Bus);
        EXPECT_EQ(0u, adapter_->Status) << "bus " << int{Bus};
        return adapter_->Status == 0 ? adapter_->Hw() : nullptr;
    }
    KEP_ADAPTER_HANDLE Handle() const { return adapter_->Handle; }
    static SimDevice *Device(uint8_t Bus)
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.bus == Bus) {
                return SimDeviceOf(adapter);
            }
        }
        ADD_FAILURE() << "no adapter on bus " << int{Bus};
        return nullptr;
    }
    std::unique_ptr<TeskOpenedAdapter> adapter_;
};
