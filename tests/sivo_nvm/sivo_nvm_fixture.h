// A 100-gigabit adapter of a fresh simulated host opened through the access
// layer the way the update tool opens it, on the virtual clock, with its
// family record at hand for the shared code's NVM operations; the shared
// code's debug lines are captured.
#pragma once

#include <cstdio>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "device_i.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sivo_i.h"
#include "sivo_type.h"

// The adapter's location and the flags of the update tool's NVM access.
constexpr uint8_t kSivoNvmBus = 0x3B;
constexpr uint32_t kSivoNvmToolFlags = 0x68005020u;

inline std::string SivoNvmHost(uint16_t DeviceId, const std::string &More = std::string())
{
    char device[8];
    snprintf(device, sizeof(device), "0x%04X", DeviceId);
    return std::string("[host]\nsysname = VMkernel\n\n[adapter port0]\nfamily = 100g\nlocation = 0000:3b:00.0\n") +
           "device = " + device + "\ndriver = sivon\nsubsystem = 0x0002\n" + More;
}

class SivoNvmTest : public ::testing::Test {
protected:
    // Opens the adapter; Prepare (may be empty) changes the host's adapter,
    // its NVM for one, before the first command reaches the firmware.
    void Open(uint16_t DeviceId = 0x1592, const std::string &More = std::string(),
              const std::function<void(SimDevice *)> &Prepare = nullptr)
    {
        host_ = std::make_unique<TempSimHost>(SivoNvmHost(DeviceId, More));
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        if (Prepare) {
            Prepare(Device());
        }
        KepResetLayerStateForTest();
        SimShellClearAnswers();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        debug_ = std::make_unique<DebugCapture>(0xFFFFFFFFu);
        KEP_DEVICE_LOCATION location = Location();
        status_ = KepInitializeAdapter(location, nullptr, &handle_, kSivoNvmToolFlags);
        ASSERT_EQ(0u, status_) << Debug();
        hw_ = _KepSivoGetHw(handle_);
        ASSERT_NE(nullptr, hw_);
    }

    void TearDown() override
    {
        if (handle_ != nullptr) {
            EXPECT_EQ(0u, KepReleaseAdapter(handle_));
            handle_ = nullptr;
            hw_ = nullptr;
        }
        debug_.reset();
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        host_.reset();
    }

    KEP_DEVICE_LOCATION Location()
    {
        uint32_t count = KepGetDeviceCount();
        std::vector<KEP_DEVICE_LOCATION> locations(count ? count : 1);
        EXPECT_EQ(0u, KepScanForDevices(locations.data(), &count));
        for (uint32_t i = 0; i < count && i < locations.size(); i++) {
            if (locations[i].Bus == kSivoNvmBus) {
                return locations[i];
            }
        }
        ADD_FAILURE() << "the adapter was not enumerated";
        return KEP_DEVICE_LOCATION{};
    }

    // The simulated device behind the adapter.
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    std::vector<uint8_t> Flash(uint32_t Offset, uint32_t Length) const
    {
        std::vector<uint8_t> bytes(Length);
        SimDeviceReadNvm(Device(), Offset, bytes.data(), Length);
        return bytes;
    }

    std::string Debug() { return debug_ ? debug_->Text() : std::string(); }

    std::unique_ptr<TempSimHost> host_;
    std::unique_ptr<DebugCapture> debug_;
    KEP_ADAPTER_HANDLE handle_ = nullptr;
    KEP_STATUS status_ = 0;
    sivo_hw *hw_ = nullptr;
};
