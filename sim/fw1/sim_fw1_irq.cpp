// The interrupt cause, set and mask registers and the MSI message
// (sim_fw1_irq.h).
#include "sim_fw1_irq.h"

#include "fumo_mac_type.h"
#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw_cable.h"
#include "sim_fw_common.h"
#include "sim_fw_msi.h"

namespace {

// Records interrupt causes and turns the unmasked ones into messages. Raise takes causes from ICS
// and from the cable check, stores them in ICR, sends the MSI and passes them on to the MSI-X
// side, where RaiseExtended also takes writes of EICS. Fire then delivers a vector's message or
// marks it pending, and SimFw1MsixVectorControlWritten delivers it later. Causes and masks live in
// the stored registers, the pending bits in SimFw1. Clearing a cause mask does not send causes
// recorded earlier.
constexpr uint32_t kEicr = 0x1580;
constexpr uint32_t kEics = 0x1520;
constexpr uint32_t kEims = 0x1524;
constexpr uint32_t kEimc = 0x1528;
constexpr uint32_t kEiac = 0x152C;
constexpr uint32_t kQ60VectorMap = 0x1600;
constexpr uint32_t kQ39Ivar = 0x00E4;
constexpr uint32_t kQ39FirstCause = 20;
constexpr uint32_t kQ39IvarFields = 5;
constexpr uint32_t kIvarValid = 0x8;
constexpr uint32_t kIvarVector = 0x7;
constexpr uint32_t kOtherCauses = 0x80000000u;

bool MsixOn(const SimFw1 *fw)
{
    return fw->generation->msix && SimFwMsixEnabled(fw->device);
}

// Returns a reference into the table, held as dwords, hence the division by 4. The vector is not
// checked here, so callers must pass one inside the table.
uint32_t &TableDword(SimFw1 *fw, uint32_t vector, uint32_t offset)
{
    return fw->msix[(vector * SIM_FW1_MSIX_ENTRY_SIZE + offset) / 4];
}

// The vector's table entry: its data word to its address.
void Deliver(SimFw1 *fw, uint32_t vector)
{
    // In the MSI-X table layout, offsets 0 and 4 hold the low and high address and 8 the data.
    SimFwSendMsixMessage(fw->device, TableDword(fw, vector, 0), TableDword(fw, vector, 4), TableDword(fw, vector, 8));
}

void Fire(SimFw1 *fw, uint32_t vector)
{
    // An IVAR field can name vectors 0 to 7 whatever the table's size; this check protects both
    // the table access and the shift below.
    if (vector >= SIM_FW1_MSIX_VECTORS) {
        return;
    }
    if ((TableDword(fw, vector, SIM_FW1_MSIX_VECTOR_CONTROL) & 1u) != 0) {
        if (!SimFwFaultSet(fw->device, "msix_pending_lost")) {
            // One bit per vector: several events while it is masked end in a single message.
            fw->msixPending |= 1u << vector;
        }
        return;
    }
    Deliver(fw, vector);
}

// Relies on the order of the MAC type values: a type added between these two counts as having
// EICR.
bool HasExtendedCauses(const SimFw1 *fw) { return fw->macType >= fumo_Q60 && fw->macType <= fumo_Q71; }

// Extended causes raised: to their vectors while unmasked, then cleared
// where EIAC says so.
void RaiseExtended(SimFw1 *fw, uint32_t bits)
{
    SimDevice *device = fw->device;
    (void)SimDeviceStoreRegister(device, kEicr, SimDeviceStoredRegister(device, kEicr) | bits);
    // Only the bits raised now are considered; older ones still set in EICR do not fire again.
    const uint32_t unmasked = bits & SimDeviceStoredRegister(device, kEims);
    if (unmasked == 0 || !MsixOn(fw)) {
        return;
    }
    for (uint32_t vector = 0; vector < SIM_FW1_MSIX_VECTORS; vector++) {
        // On the Q60 a map of 0x6 fires its vector for bit 1 or bit 2, and once if both are raised
        // together. On later parts bits 0x5 go to vectors 0 and 2.
        const uint32_t map =
            fw->macType == fumo_Q60 ? SimDeviceStoredRegister(device, kQ60VectorMap + 4 * vector) : 1u << vector;
        if ((map & unmasked) != 0) {
            Fire(fw, vector);
        }
    }
    if (SimFwFaultSet(device, "eiac_ignored")) {
        return;
    }
    // With bits 0x6 unmasked and EIAC 0x2, bit 1 is cleared and bit 2 stays until the host clears
    // it. Masked bits stay too, as no vector took them.
    const uint32_t cleared = unmasked & SimDeviceStoredRegister(device, kEiac);
    (void)SimDeviceStoreRegister(device, kEicr, SimDeviceStoredRegister(device, kEicr) & ~cleared);
}

// Unmasked ICR causes in MSI-X mode: the Q39's IVAR vectors, the later
// parts' other-causes bit of EICR.
void RaiseMsixFromCauses(SimFw1 *fw, uint32_t unmasked)
{
    if (fw->macType == fumo_Q39 && MsixOn(fw)) {
        const uint32_t ivar = SimDeviceStoredRegister(fw->device, kQ39Ivar);
        for (uint32_t field = 0; field < kQ39IvarFields; field++) {
            // An IVAR of 0x90 has 0x9 in field 1: valid, vector 1, for cause 21.
            const uint32_t entry = (ivar >> (4 * field)) & 0xFu;
            if ((unmasked & (1u << (kQ39FirstCause + field))) != 0 && (entry & kIvarValid) != 0) {
                Fire(fw, entry & kIvarVector);
            }
        }
    } else if (HasExtendedCauses(fw)) {
        RaiseExtended(fw, kOtherCauses);
    }
}

void Raise(SimFw1 *fw, uint32_t causes)
{
    const uint64_t dead = SimFwFaultNumber(fw->device, "irq_cause_dead", UINT64_MAX);
    // The default means no dead cause; the test also keeps the shift below 32.
    if (dead < 32) {
        causes &= ~(1u << dead);
    }
    SimDevice *device = fw->device;
    const uint32_t pending = SimDeviceStoredRegister(device, SIM_FW1_ICR);
    (void)SimDeviceStoreRegister(device, SIM_FW1_ICR, pending | causes);
    // The mask is applied to the causes raised now, not to ICR, so a cause already pending sends a
    // new message when raised again. Masked causes are still in ICR for a host that polls.
    const uint32_t unmasked = causes & SimDeviceStoredRegister(device, SIM_FW1_IMS);
    if (unmasked != 0) {
        SimFwSendMsi(device);
        RaiseMsixFromCauses(fw, unmasked);
    }
}

// A cabled port's link went up or down since the last ICR read: the
// link-status-change cause is raised for this read (the cable's link is
// worked out on the clock rather than at the instant it changes).
void NoteCableLink(SimFw1 *fw)
{
    if (fw->device->adapter->cablePeer.empty()) {
        return;
    }
    const bool up = SimFwCableLinkUp(*fw->device->adapter);
    // Only the two states are compared: a link that drops and returns between two reads raises
    // nothing.
    if (up != fw->cableLinkUp) {
        fw->cableLinkUp = up;
        Raise(fw, SIM_FW1_ICR_LINK_STATUS_CHANGE);
    }
}

} // namespace

bool SimFw1IrqRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    if (offset == SIM_FW1_ICR) {
        // Must come before the fetch and clear below, or the change would show only in the next
        // read.
        NoteCableLink(fw);
        *value = SimDeviceStoredRegister(fw->device, SIM_FW1_ICR);
        (void)SimDeviceStoreRegister(fw->device, SIM_FW1_ICR, 0);
        return true;
    }
    if (offset == SIM_FW1_IMC) {
        *value = 0; // write only
        return true;
    }
    if (offset == kEicr && HasExtendedCauses(fw)) {
        *value = SimDeviceStoredRegister(fw->device, kEicr);
        (void)SimDeviceStoreRegister(fw->device, kEicr, 0);
        return true;
    }
    return false;
}

bool SimFw1IrqWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimDevice *device = fw->device;
    switch (offset) {
    case SIM_FW1_ICS:
        Raise(fw, value);
        return true;
    case SIM_FW1_IMS:
        // IMS and IMC work on one stored mask: 0x04 with 0x10 written to IMS becomes 0x14, and
        // 0x04 written to IMC then leaves 0x10.
        return SimDeviceStoreRegister(device, SIM_FW1_IMS, SimDeviceStoredRegister(device, SIM_FW1_IMS) | value);
    case SIM_FW1_IMC:
        return SimDeviceStoreRegister(device, SIM_FW1_IMS, SimDeviceStoredRegister(device, SIM_FW1_IMS) & ~value);
    case SIM_FW1_ICR:
        // Writing ones clears those causes.
        return SimDeviceStoreRegister(device, SIM_FW1_ICR, SimDeviceStoredRegister(device, SIM_FW1_ICR) & ~value);
    default:
        break;
    }
    if (!HasExtendedCauses(fw)) {
        return false;
    }
    switch (offset) {
    case kEics:
        RaiseExtended(fw, value);
        return true;
    case kEims:
        return SimDeviceStoreRegister(device, kEims, SimDeviceStoredRegister(device, kEims) | value);
    case kEimc:
        return SimDeviceStoreRegister(device, kEims, SimDeviceStoredRegister(device, kEims) & ~value);
    case kEicr:
        return SimDeviceStoreRegister(device, kEicr, SimDeviceStoredRegister(device, kEicr) & ~value);
    default:
        return false; // EIAC and the vector maps are stored registers
    }
}

void SimFw1MsixVectorControlWritten(SimFw1 *fw, uint32_t vector)
{
    const uint32_t bit = 1u << vector;
    // Reads the control from the table, so the new value must be stored there before this call.
    if ((fw->msixPending & bit) == 0 || (TableDword(fw, vector, SIM_FW1_MSIX_VECTOR_CONTROL) & 1u) != 0) {
        return;
    }
    // Cleared so that a later unmask does not send the same message again.
    fw->msixPending &= ~bit;
    Deliver(fw, vector);
}
