// The read-only status registers the 100-gigabit register test reads, the
// register that the register_reads_zero switch clears, the checksum word
// the sr_checksum_bad switch spoils and the PF's cause-0 interrupt.
#include "sim_fw100_diag.h"

#include <string>

#include "kepvendorid.h"
#include "sim_fw100_i.h"

namespace {
constexpr uint32_t kEnabled = 0x1u;
constexpr uint32_t kInterruptEnable = 0x1u;
constexpr uint32_t kSoftwareTrigger = 0x4u;
constexpr uint32_t kCauseFired = 0x1u;
constexpr uint32_t kCauseSoftware = 0x80000000u;
// The cause a stray interrupt shows beside the software one.
constexpr uint32_t kStrayCause = 0x20u;

struct NamedFault {
    const char *name;
    SimFw100InterruptFault fault;
};
constexpr NamedFault kInterruptFaults[] = {
    {"lost", SIM_FW100_IRQ_LOST},
    {"stray", SIM_FW100_IRQ_STRAY},
    {"not_cleared", SIM_FW100_IRQ_NOT_CLEARED},
    {"sticky", SIM_FW100_IRQ_STICKY},
};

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
    // A name that matches no row, including one that differs only in case, leaves zeroSet false,
    // so no register is forced to 0 and no error is raised.
    for (const NamedRegister &row : kNamed) {
        if (name == row.name) {
            diag.zeroSet = true;
            diag.zeroOffset = row.offset;
        }
    }
    const std::string interrupt = SimFwFaultValue(firmware->device, "interrupt_fault");
    // Without a match the fault stays SIM_FW100_IRQ_SOUND, the record's default.
    for (const NamedFault &row : kInterruptFaults) {
        if (interrupt == row.name) {
            diag.interruptFault = row.fault;
        }
    }
}

// Causes are ORed in, so one not yet read survives a second trigger. From cause0 0, a normal
// trigger gives 0x80000001 and a stray one 0x80000021.
void TriggerSoftwareInterrupt(SimFw100DiagRegisters &diag, uint32_t value)
{
    switch (diag.interruptFault) {
    case SIM_FW100_IRQ_LOST:
        break;
    case SIM_FW100_IRQ_STRAY:
        diag.cause0 |= kCauseFired | kCauseSoftware | kStrayCause;
        break;
    default:
        diag.cause0 |= kCauseFired | kCauseSoftware;
        break;
    }
    // This runs for the lost fault too: the control register then reads 0 as if the interrupt had
    // fired, while cause0 gains nothing. Under not_cleared, a written 0x5 reads back as 0x5.
    diag.dynamicControl0 = diag.interruptFault == SIM_FW100_IRQ_NOT_CLEARED ? value : 0;
}
} // namespace

// Besides answering for the offset, this is the one place that loads the switches, interrupt_fault
// included. SimFw100DiagRead and SimFw100DiagWrite don't load them, so call this first or they act
// on the defaults.
bool SimFw100ReadsZero(SimFw100 *firmware, uint32_t offset)
{
    if (!firmware->diag.loaded) {
        LoadSwitch(firmware);
    }
    return firmware->diag.zeroSet && firmware->diag.zeroOffset == offset;
}

// The zero switch is not consulted here, and *value is left untouched when the result is false.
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
    case SIM_FW100_REG_PF_DYN_CTL0:
        *value = firmware->diag.dynamicControl0;
        return true;
    case SIM_FW100_REG_PF_ICR0: {
        SimFw100DiagRegisters &diag = firmware->diag;
        *value = diag.cause0;
        // The value was copied out first, so this read still reports the cause and the next one
        // gives 0. Under sticky, cause0 keeps its bits.
        if (diag.interruptFault != SIM_FW100_IRQ_STICKY) {
            diag.cause0 = 0;
        }
        return true;
    }
    default:
        return false;
    }
}

bool SimFw100DiagWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    SimFw100DiagRegisters &diag = firmware->diag;
    switch (offset) {
    case SIM_FW100_REG_PF_DYN_CTL0:
        // Both bits are needed: 0x5 triggers, while 0x1 or 0x4 alone is just stored and raises no
        // cause.
        if ((value & kInterruptEnable) != 0 && (value & kSoftwareTrigger) != 0) {
            TriggerSoftwareInterrupt(diag, value);
        } else {
            diag.dynamicControl0 = value;
        }
        return true;
    case SIM_FW100_REG_PF_ICR0:
        return true; // read-only
    default:
        return false;
    }
}

uint16_t SimFw100CheckedChecksumWord(SimFw100 *firmware, uint16_t stored)
{
    // The cast wraps the sum to 16 bits, so a stored 0xFFFF becomes 0 and still differs from the
    // original.
    return SimFwFaultSet(firmware->device, "sr_checksum_bad") ? static_cast<uint16_t>(stored + 1) : stored;
}
