// One 1-gigabit adapter of a chosen shared-code MAC type on a fresh
// simulated host with the virtual clock, opened through the access layer
// with the update tool's flags (or others), so that the module's flash
// identification runs as it does in a real open. Its serial flash chip, if
// any, holds the NVM image from 0x20000 on.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "olvi_device_id_of.h"
#include "olvi_i.h"
#include "olvi_sim_open.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

// The update tool's init flags (flash identification included) and the
// same without bit 30.
constexpr uint32_t kOlviFlashUpdateFlags = 0x68001020u;
constexpr uint32_t kOlviFlashNoFlashFlags = 0x28001020u;
constexpr uint32_t kOlviFlashChipBase = 0x20000u;

class OlviFlashHost {
public:
    OlviFlashHost() = default;
    ~OlviFlashHost() { Close(); }
    OlviFlashHost(const OlviFlashHost &) = delete;
    OlviFlashHost &operator=(const OlviFlashHost &) = delete;

    // Makes the host with the adapter lines and faults.
    void Make(uint32_t MacType, const std::string &Lines, const std::string &Faults = std::string())
    {
        Close();
        const uint16_t deviceId = DeviceIdOf(MacType);
        ASSERT_NE(0u, deviceId);
        m_host = std::make_unique<TempSimHost>(
            OlviSimHostText(0x40, deviceId, Lines + (Faults.empty() ? "" : "[faults]\n" + Faults)));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    }
    // Opens (again) the adapter with Flags in a fresh access layer.
    void Open(uint32_t Flags = kOlviFlashUpdateFlags)
    {
        CloseAdapter();
        bool found = false;
        OlviSimOpenOnBus(0x40, Flags, &m_osUp, &m_handle, &found);
        ASSERT_NE(nullptr, m_handle);
    }
    void CloseAdapter() { OlviSimRelease(&m_handle, &m_osUp); }
    void Close()
    {
        CloseAdapter();
        SimClockUseVirtual(false);
        m_host.reset();
    }

    KEP_ADAPTER_HANDLE Handle() const { return m_handle; }
    KEP_ADAPTER_STRUCTURE *Record() const { return _KepOlviAdapter(m_handle); }
    KEP_FLASH_INFO &Info() const { return Record()->FlashInfo; }
    KEP_OLVI_ADAPTER_INTERFACE *Interface() const { return _KepOlviInterface(Record()); }
    uint32_t Register(uint32_t Offset) const
    {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, Offset, &value));
        return value;
    }
    std::string NvmPath() const { return m_host->Directory() + "/state/port0/nvm.bin"; }
    // Bytes of the adapter's NVM file.
    std::vector<uint8_t> Nvm(uint32_t Offset, uint32_t Length) const
    {
        std::ifstream file(NvmPath(), std::ios::binary);
        file.seekg(Offset);
        std::vector<uint8_t> bytes(Length);
        file.read(reinterpret_cast<char *>(bytes.data()), Length);
        bytes.resize(static_cast<size_t>(file.gcount()));
        return bytes;
    }
    void WriteNvm(uint32_t Offset, const std::vector<uint8_t> &Bytes) const
    {
        std::fstream file(NvmPath(), std::ios::binary | std::ios::in | std::ios::out);
        ASSERT_TRUE(file.good()) << NvmPath();
        file.seekp(Offset);
        file.write(reinterpret_cast<const char *>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    }

private:
    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
};
