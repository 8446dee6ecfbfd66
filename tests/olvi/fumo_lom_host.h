// A simulated host with one LAN-on-motherboard adapter of a chosen MAC type,
// reached the way the module reaches it: registers through the record's
// register slots, the flash-controller window through the own kernel access
// driver (mapped at the second memory BAR up to MAC type 24, inside BAR0
// from type 25 on), and a shared-code record set up by hand with the LOM NVM
// parameters installed. The adapter's flash is its nvm.bin; fault switches
// go into the description's [faults] section.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device_i.h"
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "fumo_api.h"
#include "fumo_hw.h"
#include "fumo_lom_nvm.h"
#include "kepos_system.h"
#include "olvi_devids.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_lom_flash.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"
#include "test_adapter.h"

namespace lomhost {

constexpr uint64_t kBar0 = 0xF0000000ull;
constexpr uint8_t kBus = 0x40;
constexpr uint32_t kBankBytes = SIM_FW1_LOM_BANK_BYTES;

// The first device ID the family's table lists for a MAC type.
inline uint16_t DeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType &&
            olvi_identify_device_id(olvi_device_id_table[i].DeviceId) == olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

inline std::string Description(uint32_t macType, const std::string &extra)
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "[host]\nsysname = VMkernel\ndrivers = revazoza64e\nvirtual_clock = yes\n\n"
                  "[adapter a0]\nfamily = 1g\n"
                  "location = 0000:%02x:00.0\ndevice = 0x%04X\ndriver = xoln\nproc_listed = yes\nbar0 = 0xF0000000\n",
                  kBus, DeviceIdOf(macType));
    return text + extra;
}

// The device the register slots reach (looked up again after a reload).
inline SimDevice *&CurrentDevice()
{
    static SimDevice *device = nullptr;
    return device;
}

inline KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE, uint32_t offset, uint32_t *value)
{
    return SimDeviceReadRegister(CurrentDevice(), offset, value) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

inline KEP_STATUS WriteRegister(KEP_ADAPTER_HANDLE, uint32_t offset, uint32_t value)
{
    return SimDeviceWriteRegister(CurrentDevice(), offset, value) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

class LomHostTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override
    {
        adapter_.reset();
        if (host_) {
            ExitOsStateForTest();
            SimMoxReset();
        }
        host_.reset();
        CurrentDevice() = nullptr;
        SimClockUseVirtual(false);
    }

    // The host, the driver's device and the record; with initialize, the
    // LOM NVM parameters are installed (their result checked).
    void Start(uint32_t macType, const std::string &extra = std::string(), bool initialize = true)
    {
        host_ = std::make_unique<TempSimHost>(Description(macType, extra));
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        hw_ = std::make_unique<fumo_hw>();
        hw_->hw_addr = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(kBar0));
        hw_->mac.type = macType;
        hw_->device_id = DeviceIdOf(macType);
        ASSERT_NO_FATAL_FAILURE(Connect());
        fumo_init_nvm_ops_generic(hw_.get());
        if (initialize) {
            ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_rux8lan(hw_.get()));
        }
    }

    // The next process as the adapter sees it: the simulated devices made
    // again from the host's state, the record's NVM parameters made again.
    void Reload()
    {
        SimDeviceReset();
        CurrentDevice() = Device();
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_rux8lan(hw_.get()));
    }

    // The OS layer brought up on the host as loaded now, the kernel access
    // driver's device, and a record whose route and slots reach the adapter.
    void Connect()
    {
        KepResetLayerStateForTest();
        SimMoxReset();
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
        KEP_DEVICE_LOCATION location = {};
        location.Bus = kBus;
        KEP_DEVICE_RESOURCE regions[KEP_DEVICE_MAX_RESOURCES] = {};
        uint64_t pointer = 0;
        ASSERT_EQ(0u, _KepMoxRequestMemoryRegions(&location, regions, &pointer));
        adapter_ = std::make_unique<TestAdapter>(location);
        KEP_ADAPTER_STRUCTURE *record = adapter_->Record();
        context_ = KEP_OS_CONTEXT{};
        context_.OwnDriverDevicePointer = pointer;
        record->OsContext = &context_;
        record->DriverlessConnection = KEP_ROUTE_MOX_DRIVER;
        record->FunctionTable.ReadMacRegister32 = ReadRegister;
        record->FunctionTable.WriteMacRegister32 = WriteRegister;
        CurrentDevice() = Device();
        hw_->back = record;
        if (hw_->mac.type < fumo_vog_kaw) {
            uint64_t mapped = 0;
            ASSERT_EQ(0u, _KepMoxMapAddress(kBar0 + SIM_FW1_LOM_WINDOW_BAR, SIM_FW1_LOM_WINDOW_SIZE, &mapped, nullptr));
            hw_->flash_address = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(mapped));
        }
    }

    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    fumo_hw *Hw() { return hw_.get(); }

    // Flash bytes as the host's nvm.bin holds them.
    std::vector<uint8_t> FlashBytes(uint32_t offset, uint32_t length) const
    {
        std::vector<uint8_t> bytes(length, 0);
        std::ifstream in(host_->Directory() + "/state/a0/nvm.bin", std::ios::binary);
        in.seekg(offset);
        in.read(reinterpret_cast<char *>(bytes.data()), length);
        return bytes;
    }
    uint16_t FlashWord(uint32_t byteOffset) const
    {
        const std::vector<uint8_t> bytes = FlashBytes(byteOffset, 2);
        return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
    void PutFlash(uint32_t offset, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), offset, bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    void PutFlashWord(uint32_t byteOffset, uint16_t word)
    {
        PutFlash(byteOffset, {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
    }

    std::unique_ptr<TempSimHost> host_;
    std::unique_ptr<TestAdapter> adapter_;
    KEP_OS_CONTEXT context_ = {};
    std::unique_ptr<fumo_hw> hw_;
};

} // namespace lomhost
