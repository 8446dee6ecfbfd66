// The read-only status registers the 100-gigabit register test reads, the
// register that the register_reads_zero switch clears and the checksum word
// the sr_checksum_bad switch spoils.
#include "sim_fw100_diag.h"

#include <string>

#include "kepvendorid.h"
#include "sim_fw100_i.h"

namespace {
constexpr uint32_t kEnabled = 0x1u;

// The switch's register names and their offsets.
struct NamedRegister {
    const char *name;
    uint32_t offset;
};
constexpr NamedRegister kNamed[] = {
    {"port_status", SIM_FW100_REG_PORT_STATUS}, {"pci_status1", SIM_FW100_REG_PCI_STATUS1},
    {"vendor_id", SIM_FW100_REG_PCI_VENDOR_ID}, {"rx_enable", SIM_FW100_REG_MAC_RX_ENABLE},
    {"pf_state", SIM_FW100_REG_PF_STATE},
};

// Read once, at the device's first register access: every later access
// asks only the loaded record.
void LoadSwitch(SimFw100 *firmware)
{
    SimFw100DiagRegisters &diag = firmware->diag;
    diag.loaded = true;
    const std::string name = SimFwFaultValue(firmware->device, "register_reads_zero");
    for (const NamedRegister &row : kNamed) {
        if (name == row.name) {
            diag.zeroSet = true;
            diag.zeroOffset = row.offset;
        }
    }
}
} // namespace

bool SimFw100ReadsZero(SimFw100 *firmware, uint32_t offset)
{
    if (!firmware->diag.loaded) {
        LoadSwitch(firmware);
    }
    return firmware->diag.zeroSet && firmware->diag.zeroOffset == offset;
}

bool SimFw100DiagRead(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    switch (offset) {
    case SIM_FW100_REG_PORT_STATUS:
    case SIM_FW100_REG_PCI_STATUS1:
    case SIM_FW100_REG_MAC_RX_ENABLE:
        *value = kEnabled;
        return true;
    case SIM_FW100_REG_PCI_VENDOR_ID:
        *value = KEP_VENDOR_ID;
        return true;
    default:
        return false;
    }
}

uint16_t SimFw100CheckedChecksumWord(SimFw100 *firmware, uint16_t stored)
{
    return SimFwFaultSet(firmware->device, "sr_checksum_bad") ? static_cast<uint16_t>(stored + 1) : stored;
}
