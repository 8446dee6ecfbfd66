// One simulated 1-gigabit adapter of the server family, Q70 or Q71 opened
// through the access layer with the update tool's flags, on a host of its
// own with the virtual clock. Reopen() closes everything and opens the
// adapter again after the simulation forgot its per-process state, the way
// the next run of a program finds the host. The adapter's NVM file, its
// live semaphore registers and its register file are read straight from the
// simulated device.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "debug_capture.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "fumo_hw.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "olvi_device_id_of.h"
#include "olvi_i.h"
#include "olvi_sim_open.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_sync.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

// The update tool's initialization flags (NVM access among them).
constexpr uint32_t kNvmRoadUpdateFlags = 0x68001020u;
constexpr uint32_t kNvmRoadBus = 0x40;
// The software semaphore register and SW_FW_SYNC of these generations.
constexpr uint32_t kNvmRoadSwsm = 0x5B50u;
constexpr uint32_t kNvmRoadSwFwSync = 0x5B5Cu;
constexpr uint32_t kNvmRoadSwsmBits = 0x3u;           // SMBI, SWESMBI
constexpr uint32_t kNvmRoadSoftwareSyncBits = 0xFFFFu; // SW_FW_SYNC bits 15-0

class OlviNvmRoadHost {
public:
    OlviNvmRoadHost() = default;
    ~OlviNvmRoadHost() { Close(); }
    OlviNvmRoadHost(const OlviNvmRoadHost &) = delete;
    OlviNvmRoadHost &operator=(const OlviNvmRoadHost &) = delete;

    // Makes the host (one adapter "port0" of the device ID with more lines of
    // its section and of [faults]) and opens the adapter; the open's status.
    KEP_STATUS Open(uint16_t DeviceId, const std::string &Lines = std::string(),
                    const std::string &Faults = std::string())
    {
        Close();
        char section[200];
        std::snprintf(section, sizeof(section),
                      "[adapter port0]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n",
                      kNvmRoadBus, DeviceId);
        m_host = std::make_unique<TempSimHost>(std::string("[host]\nuid = 0\nvirtual_clock = yes\n") + section + Lines +
                                               (Faults.empty() ? "" : "[faults]\n" + Faults));
        if (!m_host->Ok()) {
            ADD_FAILURE() << m_host->Error();
            return KEP_STATUS_ADAPTER_HANDLE_INVALID;
        }
        return Start();
    }

    // Closes the adapter and the OS layer, drops the simulation's state and
    // opens the adapter again, as the next process would.
    KEP_STATUS Reopen()
    {
        Stop();
        SimHostReload();
        return Start();
    }

    // Sets (or, with "off", removes) a fault switch of port0; it takes effect
    // at the next Reopen().
    void SetFault(const std::string &Name, const std::string &Value)
    {
        std::string error;
        ASSERT_TRUE(SimHostSetFault(m_host->Directory(), "port0." + Name, Value, &error)) << error;
    }

    void Close()
    {
        Stop();
        m_host.reset();
    }

    // Debug output of the mask is kept from the OS layer's start to the end
    // of each open (0: none); OpenText() is what the last open printed.
    void CaptureOpen(uint32_t Mask) { m_captureMask = Mask; }
    const std::string &OpenText() const { return m_openText; }
    // The virtual time since the last open started its clock.
    uint64_t ElapsedNs() const { return SimClockNow() - m_clockStart; }

    KEP_ADAPTER_HANDLE Handle() const { return m_handle; }
    fumo_hw &Hw() const { return _KepOlviInterface(_KepOlviAdapter(m_handle))->Hw; }
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    const std::string &Directory() const { return m_host->Directory(); }

    uint32_t Register(uint32_t Offset) const
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device(), Offset, &value)) << Offset;
        return value;
    }
    void WriteRegister(uint32_t Offset, uint32_t Value) const
    {
        EXPECT_TRUE(SimDeviceWriteRegister(Device(), Offset, Value)) << Offset;
    }
    // The semaphore registers as the host software left them (the bits a
    // fault switch makes the firmware hold are not among them).
    void Semaphores(uint32_t *Swsm, uint32_t *SwFwSync) const
    {
        *Swsm = 0xFFFFFFFFu;
        *SwFwSync = 0xFFFFFFFFu;
        EXPECT_TRUE(SimFw1SyncPeek(Device(), Swsm, SwFwSync));
    }
    // Words of the adapter's NVM file from byte offset Base.
    std::vector<uint16_t> FileWords(uint32_t Base, uint32_t Count) const
    {
        std::vector<uint8_t> bytes(2 * Count, 0);
        EXPECT_TRUE(SimDeviceReadNvm(Device(), Base, bytes.data(), 2 * Count));
        std::vector<uint16_t> words(Count);
        for (uint32_t i = 0; i < Count; i++) {
            words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        }
        return words;
    }

private:
    KEP_STATUS Start()
    {
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        m_clockStart = SimClockNow();
        if (KepInitializeOsEx(0x01000001u) != 0) {
            ADD_FAILURE() << "the OS layer did not come up";
            return KEP_STATUS_ADAPTER_HANDLE_INVALID;
        }
        m_osUp = true;
        std::unique_ptr<DebugCapture> capture;
        if (m_captureMask != 0) {
            capture = std::make_unique<DebugCapture>(m_captureMask);
        }
        const KEP_STATUS status = Connect();
        m_openText = capture ? capture->Text() : std::string();
        return status;
    }
    KEP_STATUS Connect()
    {
        uint32_t count = KepGetDeviceCount();
        std::vector<KEP_DEVICE_LOCATION> locations(count != 0 ? count : 1);
        if (KepScanForDevices(locations.data(), &count) != KEP_SUCCESS) {
            ADD_FAILURE() << "no scan";
            return KEP_STATUS_ADAPTER_HANDLE_INVALID;
        }
        for (uint32_t i = 0; i < count; i++) {
            if (locations[i].Bus == kNvmRoadBus) {
                KEP_ADAPTER_HANDLE handle = nullptr;
                const KEP_STATUS status = KepInitializeAdapter(locations[i], nullptr, &handle, kNvmRoadUpdateFlags);
                m_handle = status == KEP_SUCCESS ? handle : nullptr;
                return status;
            }
        }
        ADD_FAILURE() << "the adapter is not on the bus";
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    void Stop()
    {
        OlviSimRelease(&m_handle, &m_osUp);
        SimClockUseVirtual(false);
    }

    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
    uint32_t m_captureMask = 0;
    std::string m_openText;
    uint64_t m_clockStart = 0;
};
