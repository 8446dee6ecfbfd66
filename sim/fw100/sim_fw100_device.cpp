// The simulated 100-gigabit firmware's per-device record, its persisted
// state and the register file with its side effects.
#include <cstdio>

#include "kep_platform.h"
#include "sim_device.h"
#include "sim_device_state.h"
#include "sim_family.h"
#include "sim_fw100_diag.h"
#include "sim_fw100_i.h"
#include "sim_fw100_wakeup.h"
#include "sim_fw_cable.h"

namespace {
const char kStateFile[] = "firmware100.txt";
const uint32_t kSrSizeExponent = 6; // 1024 << 6 bytes: the 64 KiB shadow RAM
const uint32_t kNvmPresent = 0x1u;
const uint32_t kSecondSrValid = 0x100u;
const uint32_t kSrReady = 0x2000000u;
const uint32_t kNotBlank = 0x40u;
const uint32_t kNotGlobalBlank = 0x80u;
const uint32_t kPortRegisters = 0x1D2400u;
const uint32_t kSidebandEnable = 0x2300F0u;
const uint32_t kFlushRegister = 0xB612Cu;
const uint32_t kTriggerCoreReset = 0x1u;
const uint32_t kTriggerGlobalReset = 0x2u;
const uint32_t kTriggerEmpReset = 0x4u;
const uint32_t kResetInProgress = 0x1u;

// An unchecked cast: it holds only for a device whose state came from SimFw100CreateState. Code
// that can meet other models goes through SimFw100Of, which tests that first.
SimFw100 *FirmwareOf(SimDevice *device) { return static_cast<SimFw100 *>(device->state->family); }

uint32_t NvmGeneral(SimFw100 *firmware)
{
    // The copy is looked for only once the flash is loaded; -1 stands for a failed load. With copy
    // 1 the result is 0x1 | 6 << 5 | 0x2000000 | 0x100 = 0x20001C1, in all other cases 0x20000C1.
    int copy = SimFw100LoadFlash(firmware) ? SimFw100ValidSrCopy(firmware) : -1;
    uint32_t value = kNvmPresent | kSrSizeExponent << 5 | kSrReady;
    return copy == 1 ? value | kSecondSrValid : value;
}

// The firmware starts from a valid shadow RAM copy and the code in the
// active bank of the NVM module it points to; without either the flash
// counts as blank.
bool FirmwareStarts(SimFw100 *firmware)
{
    // A dirty shadow RAM keeps its flag, so changes not yet in the flash are not given up by a
    // mere status read.
    if (!firmware->shadowRamDirty) {
        firmware->flashLoaded = false; // the shadow RAM follows the flash
    }
    if (!SimFw100LoadFlash(firmware) || SimFw100ValidSrCopy(firmware) < 0) {
        return false;
    }
    SimFw100Module module;
    // Erased flash reads as 0xFF, so four such bytes mean no code; a single differing byte is
    // enough to count as code. The order of the tests matters, since module.active is filled in by
    // SimFw100FindModule.
    uint8_t code[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    return SimFw100FindModule(firmware, SIM_FW100_SR_NVM_MODULE, &module) &&
           SimFw100FlashRead(firmware, module.active, code, sizeof code) &&
           !(code[0] == 0xFF && code[1] == 0xFF && code[2] == 0xFF && code[3] == 0xFF);
}

// Bit 6 set: the flash is not blank; bit 7 set: not globally blank (the
// register SPI controller works).
uint32_t NvmStatus(SimFw100 *firmware)
{
    // The result is 0xC0, 0x80 or 0: bit 6 is never set without bit 7.
    if (FirmwareStarts(firmware)) {
        return kNotBlank | kNotGlobalBlank;
    }
    return SimFw100SpiControllerUp(firmware) ? kNotGlobalBlank : 0;
}
} // namespace

uint64_t SimFw100NowMilliseconds(void)
{
    // The clock counts nanoseconds and the division rounds down, so 1999999 gives 1. Being
    // monotonic, it keeps lock deadlines compared with it unaffected when the wall clock is set.
    uint64_t now = 0;
    KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now / 1000000u;
}

SimFw100 *SimFw100Of(SimDevice *device)
{
    // The model's createState pointer serves as the type tag for the untyped family state; a
    // device without a model or with another one gives null.
    return device->state->model != nullptr && device->state->model->createState == SimFw100CreateState
               ? FirmwareOf(device)
               : nullptr;
}

void *SimFw100CreateState(SimDevice *device)
{
    auto *firmware = new SimFw100();
    // Must be set before SimFw100LoadState, which finds the state file through this pointer.
    firmware->device = device;
    firmware->csrWindow[0] = SIM_FW100_CSR_FREE;
    SimFw100LoadState(firmware);
    return firmware;
}

// The cast back to the real type is needed for the destructor to run; a null state is harmless.
void SimFw100ReleaseState(void *state) { delete static_cast<SimFw100 *>(state); }

void SimFw100LoadState(SimFw100 *firmware)
{
    // Values absent from the file become 0. The keys must match those in SimFw100SaveState, and a
    // field that should outlast the process has to be added to both.
    auto values = SimFwLoadState(firmware->device, kStateFile);
    firmware->pendingBanks = static_cast<uint32_t>(SimFwStateNumber(values, "pending_banks", 0));
    firmware->resetLevel = static_cast<uint32_t>(SimFwStateNumber(values, "reset_level", 0));
    firmware->erasedBanks = static_cast<uint32_t>(SimFwStateNumber(values, "erased_banks", 0));
    firmware->preservation = static_cast<uint32_t>(SimFwStateNumber(values, "preservation", 0));
}

bool SimFw100SaveState(const SimFw100 *firmware)
{
    std::map<std::string, std::string> values;
    SimFwSetStateNumber(&values, "pending_banks", firmware->pendingBanks);
    SimFwSetStateNumber(&values, "reset_level", firmware->resetLevel);
    SimFwSetStateNumber(&values, "erased_banks", firmware->erasedBanks);
    SimFwSetStateNumber(&values, "preservation", firmware->preservation);
    return SimFwSaveState(firmware->device, kStateFile, values);
}

namespace {
// The registers of a read other than the CSR data buffer's.
[[gnu::noinline]] bool ReadOtherRegister(SimDevice *device, uint32_t offset, uint32_t *value)
{
    SimFw100 *firmware = FirmwareOf(device);
    if (SimFw100ReadsZero(firmware, offset)) {
        *value = 0;
        return true;
    }
    // The first block that claims the offset supplies the value and ends the chain, so the switch
    // below sees only offsets that none of them took.
    if (SimFw100DiagRead(firmware, offset, value) || SimFw100CsrRead(firmware, offset, value) ||
        SimFw100RingRead(firmware, offset, value) ||
        SimFw100SpiRead(firmware, offset, value) || SimFw100PtpRead(firmware, offset, value) ||
        SimFw100TxRxRead(firmware, offset, value) || SimFw100DcbRead(firmware, offset, value)) {
        return true;
    }
    // Keeps the function number within 0 to 7: function 9 would read as 1.
    const uint32_t pf = device->adapter->function & 7u;
    switch (offset) {
    case SIM_FW100_REG_SILICON:
        *value = 1;
        return true;
    case SIM_FW100_REG_PF:
        *value = pf;
        return true;
    case SIM_FW100_REG_PF_RESET:
    case SIM_FW100_REG_FLASH_EXPOSED:
    case SIM_FW100_REG_RESET_TRIGGER:
    case kFlushRegister:
        *value = 0;
        return true;
    // Reading this does not count the reset down; the reset status read below does.
    case SIM_FW100_REG_READY:
        *value = firmware->resetBusyReads > 0 ? 0 : SIM_FW100_READY_VALUE;
        return true;
    case SIM_FW100_REG_NVM_GENERAL:
        *value = NvmGeneral(firmware);
        return true;
    case SIM_FW100_REG_NVM_STATUS:
        *value = NvmStatus(firmware);
        return true;
    case SIM_FW100_REG_DEVICE_ID:
        *value = device->adapter->deviceId;
        return true;
    // A read with a side effect: each one uses up a busy read. With 2 left, two reads give 1, the
    // third gives 0, and from then on the ready register shows its value too.
    case SIM_FW100_REG_RESET_STATUS:
        if (firmware->resetBusyReads > 0) {
            firmware->resetBusyReads--;
            *value = kResetInProgress;
        } else {
            *value = 0;
        }
        return true;
    case kSidebandEnable:
        *value = 0xFF;
        return true;
    default:
        break;
    }
    // One dword per function, and only the device's own answers: function 3 reads 3 at 0x1D240C.
    if (offset == kPortRegisters + 4 * pf) {
        *value = pf;
        return true;
    }
    return false;
}
} // namespace

bool SimFw100ReadRegister(SimDevice *device, uint32_t offset, uint32_t *value)
{
    // Nearly every read is one of the CSR data buffer's dwords (a mailbox
    // answer is read back dword by dword): answered without the rest.
    if (offset - SIM_FW100_CSR_DATA < SIM_FW100_CSR_DATA_SIZE) {
        *value = FirmwareOf(device)->csrData[(offset - SIM_FW100_CSR_DATA) / 4];
        return true;
    }
    return ReadOtherRegister(device, offset, value);
}

bool SimFw100WriteRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    SimFw100 *firmware = FirmwareOf(device);
    // Offsets that read as zero also swallow writes: true is returned and nothing changes.
    if (SimFw100ReadsZero(firmware, offset) || SimFw100DiagWrite(firmware, offset, value) ||
        SimFw100CsrWrite(firmware, offset, value) || SimFw100RingWrite(firmware, offset, value) ||
        SimFw100SpiWrite(firmware, offset, value) || SimFw100PtpWrite(firmware, offset, value) ||
        SimFw100TxRxWrite(firmware, offset, value) || SimFw100WakeUpWrite(firmware, offset, value)) {
        return true;
    }
    switch (offset) {
    case SIM_FW100_REG_PF_RESET: // the PF reset completes at once
        if ((value & 0x1u) != 0) {
            SimFwCableReset(device); // the link goes down on both ends of a cable
            SimFw100SwitchReset(firmware);
        }
        return true;
    // These are read-only here: the write is accepted and dropped.
    case SIM_FW100_REG_SILICON:
    case SIM_FW100_REG_PF:
    case SIM_FW100_REG_NVM_GENERAL:
    case SIM_FW100_REG_NVM_STATUS:
    case SIM_FW100_REG_DEVICE_ID:
    case SIM_FW100_REG_RESET_STATUS:
    case SIM_FW100_REG_READY:
        return true;
    case SIM_FW100_REG_RESET_TRIGGER:
        // The EMP reset wins when several bits are set: 0x5 runs it alone. Core and global resets
        // are treated alike, and a value with none of the three bits does nothing.
        if ((value & kTriggerEmpReset) != 0) {
            SimFw100EmpReset(firmware);
        } else if ((value & (kTriggerCoreReset | kTriggerGlobalReset)) != 0) {
            firmware->resetBusyReads = SIM_FW100_RESET_BUSY_READS;
            SimFw100SwitchReset(firmware);
            SimFw100ApplyTxTopo(firmware);
        }
        return true;
    default:
        return false;
    }
}
