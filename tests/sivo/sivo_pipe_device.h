// A simulated 100-gigabit adapter (sivo_sim_adapter.h) with its pipeline
// block tables allocated and a switch record, as bring-up leaves them, to
// load packages into and watch the package updates the firmware takes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kepbytes.h"
#include "sim_fw100.h"
#include "sivo_flex_pipe.h"
#include "sivo_fwsvc.h"
#include "sivo_sim_adapter.h"
#include "sivo_switch.h"

class SivoPipeDevice {
public:
    explicit SivoPipeDevice(const std::string &AdapterLines = std::string()) : m_device(std::string(), AdapterLines)
    {
        if (m_device.Ok()) {
            m_tablesOk = sivo_init_pipe_tables(m_device.Hw()) == SIVO_SUCCESS;
            m_device.Hw()->switch_info = &m_switch;
        }
    }
    ~SivoPipeDevice()
    {
        if (m_device.Ok()) {
            sivo_free_pipe_tables(m_device.Hw());
            m_device.Hw()->switch_info = nullptr;
        }
    }
    SivoPipeDevice(const SivoPipeDevice &) = delete;
    SivoPipeDevice &operator=(const SivoPipeDevice &) = delete;

    bool Ok() const { return m_device.Ok() && m_tablesOk; }
    std::string Error() const { return m_device.Ok() ? "pipeline tables not allocated" : m_device.Error(); }
    sivo_hw *Hw() const { return m_device.Hw(); }
    SivoSimAdapter &Device() { return m_device; }
    SimFw100 *Firmware() { return SimFw100Of(m_device.Adapter().Device()); }
    // The package update buffers the firmware has taken, as sent.
    const std::vector<std::vector<uint8_t>> &Updates() { return Firmware()->ddp.updates; }
    KEP_STATUS Load(std::vector<uint8_t> Pkg)
    {
        return _KepSivoWriteDdpPackage(m_device.Handle(), Pkg.data(), static_cast<uint32_t>(Pkg.size()));
    }

private:
    SivoSimAdapter m_device;
    sivo_switch_info m_switch = {};
    bool m_tablesOk = false;
};

// The sections of a command or package buffer: type and data.
struct SivoSentSection {
    uint32_t Type;
    std::vector<uint8_t> Data;
};
inline std::vector<SivoSentSection> SivoSectionsOf(const std::vector<uint8_t> &Buffer)
{
    std::vector<SivoSentSection> sections;
    const uint32_t count = Buffer.size() >= 4 ? KepGetLe16(Buffer.data()) : 0;
    for (uint32_t i = 0; i < count && 4 + 8 * (i + 1) <= Buffer.size(); i++) {
        const uint8_t *entry = Buffer.data() + 4 + 8 * i;
        const uint32_t type = KepGetLe32(entry);
        const uint32_t offset = KepGetLe16(entry + 4);
        const uint32_t size = KepGetLe16(entry + 6);
        if (offset + size > Buffer.size()) {
            break;
        }
        sections.push_back({type, std::vector<uint8_t>(Buffer.begin() + offset, Buffer.begin() + offset + size)});
    }
    return sections;
}
