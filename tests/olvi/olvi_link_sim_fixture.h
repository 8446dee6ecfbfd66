// One simulated 1-gigabit adapter opened through the access layer for the
// link, reset, loopback and packet-buffer tests: its host (virtual clock,
// register writes logged), the open and release, and the device's PHY and
// register logs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fumo_mac_type.h"
#include "kepadapter.h"
#include "olvi_device_id_of.h"
#include "olvi_i.h"
#include "olvi_phy.h"
#include "olvi_sim_open.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_phy.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

// One PHY register write as the simulated PHY took it.
struct OlviPhyWrite {
    uint32_t Page;
    uint32_t Reg;
    uint16_t Value;
    bool operator==(const OlviPhyWrite &Other) const = default;
};

class OlviLinkSim : public ::testing::Test {
protected:
    static constexpr uint32_t kBus = 0x40;
    static constexpr uint32_t kUpdateFlags = 0x68001020u;

    void TearDown() override
    {
        OlviSimRelease(&m_handle, &m_osUp);
        m_host.reset();
        SimClockUseVirtual(false);
    }

    // Opens an adapter of the shared-code MAC type with Lines in its section.
    void Open(uint32_t MacType, const std::string &Lines = std::string(), uint32_t Flags = kUpdateFlags)
    {
        OlviSimRelease(&m_handle, &m_osUp);
        m_host.reset();
        const uint16_t deviceId = DeviceIdOf(MacType);
        ASSERT_NE(0u, deviceId) << "MAC type " << MacType;
        m_host = std::make_unique<TempSimHost>(OlviSimHostText(kBus, deviceId, "register_write_log = yes\n" + Lines));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        bool found = false;
        OlviSimOpenOnBus(kBus, Flags, &m_osUp, &m_handle, &found);
        ASSERT_TRUE(found);
        ASSERT_NE(nullptr, m_handle);
        // The tools' open leaves the PHY to its first access; identify it now.
        (void)_KepOlviInitPhyParamsIfNeeded(m_handle);
        ASSERT_NE(nullptr, m_handle);
    }

    KEP_ADAPTER_STRUCTURE *Adapter() const { return static_cast<KEP_ADAPTER_STRUCTURE *>(m_handle); }
    KEP_OLVI_ADAPTER_INTERFACE *Interface() const { return _KepOlviInterface(Adapter()); }
    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

    // The register writes since the mark.
    static size_t Mark() { return SimFw1RegisterWrites(Device()).size(); }
    static std::vector<std::pair<uint32_t, uint32_t>> WritesSince(size_t From, uint32_t Offset)
    {
        std::vector<std::pair<uint32_t, uint32_t>> writes;
        const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(Device());
        for (size_t i = From; i < log.size(); i++) {
            if (log[i].offset == Offset) {
                writes.emplace_back(log[i].offset, log[i].value);
            }
        }
        return writes;
    }

    using PhyWrite = OlviPhyWrite;
    // The PHY writes (page, register, value) since the PHY log was cleared.
    static std::vector<PhyWrite> PhyWrites()
    {
        std::vector<PhyWrite> writes;
        for (const SimFw1PhyWriteRecord &record : SimFw1PhyWrites(Device())) {
            writes.push_back({record.page, record.reg, record.value});
        }
        return writes;
    }

    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
};

inline std::ostream &operator<<(std::ostream &Out, const OlviPhyWrite &Write)
{
    return Out << "{page " << Write.Page << " reg " << Write.Reg << " 0x" << std::hex << Write.Value << std::dec << "}";
}
