// A simulated 100-gigabit adapter brought up through the access layer with
// the update tool's flags, on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"
#include "sivo_i.h"
#include "sivo_type.h"

inline constexpr uint32_t kSivoUpdateFlags = 0x68000020u;
inline constexpr uint32_t kSivoModuleLogMask = 0x10000u;

inline SimDevice *SivoSimDevice() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

class SivoBroughtUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bool moxDriver = KernelAccessDriver();
        host_ = std::make_unique<TempSimHost>(
            std::string("[host]\nsysname = VMkernel\nuid = 0\n") + (moxDriver ? "drivers = revazoza64e\n" : "") +
            "\n[adapter port0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = " + DeviceId() +
            "\ndriver = sivon\nsubsystem = 0x0002\n" +
            (moxDriver ? "proc_listed = yes\nbar0 = 0xF0000000\n" : "") + ExtraAdapterKeys());
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        if (moxDriver) {
            // The kernel access driver's module file, which the driver's loader looks for.
            SimMoxReset();
            std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        }
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(moxDriver ? 0x01000000u : 0x01000001u));
        location_.Bus = 0x3B;
        ASSERT_EQ(0u, KepInitializeAdapter(location_, nullptr, &handle_, InitFlags()));
        hw_ = _KepSivoGetHw(handle_);
        ASSERT_NE(nullptr, hw_);
    }
    // Whether the tool runs with its own kernel access driver, which hands
    // out the DMA memory of queue rings, instead of driverless.
    virtual bool KernelAccessDriver() const { return false; }
    // The flags the adapter is brought up with.
    virtual uint32_t InitFlags() const { return kSivoUpdateFlags; }
    // The adapter's PCI device ID.
    virtual std::string DeviceId() const { return "0x1592"; }
    // More "key = value" lines of the adapter's section.
    virtual std::string ExtraAdapterKeys() const { return std::string(); }
    void TearDown() override
    {
        if (handle_ != nullptr) {
            (void)KepReleaseAdapter(handle_);
        }
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        host_.reset();
    }

    std::unique_ptr<TempSimHost> host_;
    KEP_DEVICE_LOCATION location_ = {};
    KEP_ADAPTER_HANDLE handle_ = nullptr;
    sivo_hw *hw_ = nullptr;
};
