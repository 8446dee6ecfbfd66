// The interrupt cause, set and mask registers, the MSI message and the
// MSI-X table of a simulated 10-gigabit MAC (sim_fw10_irq.h).
#include "sim_fw10_irq.h"

#include "sim_device.h"
#include "sim_flash.h"
#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "sim_fw_msi.h"

namespace {

constexpr uint32_t kEicr = SIM_FW10_EICR;
constexpr uint32_t kEics = 0x808;
constexpr uint32_t kEiac = 0x810;
constexpr uint32_t kEims = SIM_FW10_EIMS;
constexpr uint32_t kEimc = 0x888;
constexpr uint32_t kPbacl = 0x11068;
constexpr uint32_t kCauseBits = 32;

// BAR3 follows BAR0: the table at its start, the pending bits at 0x2000.
constexpr uint64_t kMsixWindow = SIM_FLASH_WINDOW_OFFSET;
constexpr uint32_t kMsixWindowBytes = 0x4000;
constexpr uint32_t kPendingBits = 0x2000;
// 64 entries of 4 dwords of 4 bytes give 1024, so window offsets 0 to 0x3FF reach the table.
constexpr uint32_t kTableBytes = SIM_FW10_MSIX_VECTORS * SIM_FW10_MSIX_ENTRY_DWORDS * 4;
constexpr uint32_t kVectorControl = 3;
constexpr uint32_t kVectorMasked = 1;

// Dword 3 of vector 2 is table[11]. Nothing checks the range here, so callers must pass a vector
// below 64 and a dword below 4.
uint32_t &Entry(SimFw10 *fw, uint32_t vector, uint32_t dword)
{
    return fw->msix.table[vector * SIM_FW10_MSIX_ENTRY_DWORDS + dword];
}

// The vector's message, and the causes it stands for cleared where EIAC
// says so.
void Deliver(SimFw10 *fw, uint32_t vector)
{
    SimDevice *device = fw->device;
    SimFwSendMsixMessage(device, Entry(fw, vector, 0), Entry(fw, vector, 1), Entry(fw, vector, 2));
    // The table has 64 vectors but EICR only 32 causes: a vector from 32 up clears nothing, and
    // the test also keeps the shift within the word's width.
    const uint32_t cleared = vector < kCauseBits ? (1u << vector) & SimDeviceStoredRegister(device, kEiac) : 0;
    (void)SimDeviceStoreRegister(device, kEicr, SimDeviceStoredRegister(device, kEicr) & ~cleared);
}

// While a vector is masked, repeated causes collapse into one pending bit and so one later
// message. EICR keeps the cause meanwhile, because the EIAC clearing happens only in Deliver.
void Fire(SimFw10 *fw, uint32_t vector)
{
    if ((Entry(fw, vector, kVectorControl) & kVectorMasked) == 0) {
        Deliver(fw, vector);
    } else if (!SimFwFaultSet(fw->device, "msix_pending_lost")) {
        fw->msix.pending |= 1ull << vector;
    }
}

// Causes are latched in EICR even when EIMS masks them; only the unmasked ones go on to a message.
// With EIMS at 0x4, raising 0x5 sets bits 0 and 2 in EICR but fires vector 2 alone.
void Raise(SimFw10 *fw, uint32_t causes)
{
    SimDevice *device = fw->device;
    const uint64_t dead = SimFwFaultNumber(device, "irq_cause_dead", UINT64_MAX);
    if (dead < kCauseBits) {
        causes &= ~(1u << dead);
    }
    (void)SimDeviceStoreRegister(device, kEicr, SimDeviceStoredRegister(device, kEicr) | causes);
    // Only the causes of this call count, so older ones still standing in EICR are not sent again.
    const uint32_t unmasked = causes & SimDeviceStoredRegister(device, kEims);
    if (unmasked == 0) {
        return;
    }
    // Without MSI-X, one call sends at most one message however many causes it raises, and
    // Deliver's EIAC clearing is not applied.
    if (!SimFwMsixEnabled(device)) {
        SimFwSendMsi(device);
        return;
    }
    for (uint32_t bit = 0; bit < kCauseBits; bit++) {
        if ((unmasked & (1u << bit)) != 0) {
            Fire(fw, bit);
        }
    }
}

// A vector's control written: an unmasked vector sends what was pending.
void ControlWritten(SimFw10 *fw, uint32_t vector)
{
    // The 64-bit one is needed because vectors run up to 63.
    const uint64_t bit = 1ull << vector;
    if ((fw->msix.pending & bit) == 0 || (Entry(fw, vector, kVectorControl) & kVectorMasked) != 0) {
        return;
    }
    fw->msix.pending &= ~bit;
    Deliver(fw, vector);
}

} // namespace

bool SimFw10IrqRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    SimDevice *device = fw->device;
    switch (offset) {
    case kEicr:
        *value = SimDeviceStoredRegister(device, kEicr);
        (void)SimDeviceStoreRegister(device, kEicr, 0);
        return true;
    case kEics:
    case kEimc:
        *value = 0; // write only
        return true;
    // Gives vectors 0 to 31 only; the upper half is read at 0x2004 of the BAR3 window.
    case kPbacl:
        *value = static_cast<uint32_t>(fw->msix.pending);
        return true;
    default:
        return false; // EIMS, EIAC and the interrupt control are stored registers
    }
}

bool SimFw10IrqWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    SimDevice *device = fw->device;
    switch (offset) {
    case kEics:
        Raise(fw, value);
        return true;
    // Ones add to the mask and zeros leave it alone. Unmasking a cause already in EICR sends
    // nothing, since only Raise starts a message.
    case kEims:
        return SimDeviceStoreRegister(device, kEims, SimDeviceStoredRegister(device, kEims) | value);
    case kEimc:
        return SimDeviceStoreRegister(device, kEims, SimDeviceStoredRegister(device, kEims) & ~value);
    case kEicr:
        return SimDeviceStoreRegister(device, kEicr, SimDeviceStoredRegister(device, kEicr) & ~value);
    default:
        return false;
    }
}

bool SimFw10MsixMemoryAccess(SimDevice *device, uint64_t offsetFromBar0, uint32_t width, bool write,
                             uint32_t *value)
{
    SimFw10 *fw = SimFw10Of(device);
    // The lower bound is tested before the subtraction, which would otherwise wrap. The last dword
    // accepted starts at window offset 0x3FFC.
    if (fw == nullptr || !fw->facts->physical || width != 4 || offsetFromBar0 < kMsixWindow ||
        offsetFromBar0 - kMsixWindow > kMsixWindowBytes - width || (offsetFromBar0 & 3u) != 0) {
        return false;
    }
    const auto offset = static_cast<uint32_t>(offsetFromBar0 - kMsixWindow);
    if (offset >= kTableBytes) {
        if (!write) {
            // Below 0x2000 this subtraction wraps, but the range test that follows discards it and
            // the read gives 0. Writes beyond the table are accepted and dropped.
            const uint32_t pendingDword = (offset - kPendingBits) / 4;
            *value = offset >= kPendingBits && pendingDword < 2
                         ? static_cast<uint32_t>(fw->msix.pending >> (32 * pendingDword))
                         : 0;
        }
        return true;
    }
    uint32_t &dword = fw->msix.table[offset / 4];
    if (!write) {
        *value = dword;
        return true;
    }
    // Byte offset 0x1C is dword 7, and 7 % 4 = 3, so it is the control of vector 1.
    const bool control = (offset / 4) % SIM_FW10_MSIX_ENTRY_DWORDS == kVectorControl;
    dword = control ? (*value & kVectorMasked) : *value;
    // This must follow the store, as ControlWritten reads the new mask bit back from the table.
    if (control) {
        ControlWritten(fw, offset / 4 / SIM_FW10_MSIX_ENTRY_DWORDS);
    }
    return true;
}
