// The shared code of the PCI/PCI-X generations (MAC types 2-12) over the
// simulated controller of one device ID: a record whose register access
// reaches the simulated device, the PHY registers the model holds, and the
// PHY writes decoded from the device's register write log (MDIC commands,
// with the KYT page select of register 31 folded into the register's
// address as the KYT register access names it).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fumo_api.h"
#include "fumo_hw.h"
#include "fumo_sim_record_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_phy.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "test_adapter.h"

class FumoLegacySim : public FumoSimRecordTest {
protected:
    // A host with one adapter of DeviceId, its register writes logged;
    // Extra follows the adapter's section, Files go into the host directory.
    void Start(uint16_t DeviceId, const std::string &Extra = std::string(),
               const std::map<std::string, std::string> &Files = {})
    {
        StartHost(AdapterSection(DeviceId) + "register_write_log = yes\n" + Extra, Files);
        if (!m_host->Ok()) {
            return;
        }
        m_hw.device_id = DeviceId;
    }

    // The number of register writes logged so far (a mark for PhyWrites).
    static size_t Mark() { return SimFw1RegisterWrites(Device()).size(); }

    // The PHY writes (address as the KYT access takes it, value) since the mark.
    static std::vector<std::pair<uint32_t, uint16_t>> PhyWrites(size_t From = 0)
    {
        constexpr uint32_t kMdic = 0x20;
        constexpr uint32_t kWrite = 0x04000000;
        std::vector<std::pair<uint32_t, uint16_t>> writes;
        uint32_t page = 0;
        const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(Device());
        for (size_t i = From; i < log.size(); i++) {
            if (log[i].offset != kMdic || (log[i].value & kWrite) == 0) {
                continue;
            }
            const uint32_t reg = (log[i].value >> 16) & 0x1F;
            const uint16_t data = static_cast<uint16_t>(log[i].value);
            if (reg == 31) {
                page = data;
            } else if (reg > 15 && (page & 0x1F) == reg) {
                writes.emplace_back(page, data);
            } else {
                writes.emplace_back(reg, data);
            }
        }
        return writes;
    }
};
