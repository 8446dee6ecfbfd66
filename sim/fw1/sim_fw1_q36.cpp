// The simulated Q36 generation's semaphore, configuration-done bit, global
// reset and flash-backed NVM (sim_fw1_q36.h).
#include "sim_fw1_q36.h"

#include <vector>

#include "fumo_mac_type.h"
#include "kep_platform.h"
#include "sim_device.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"
#include "sim_fw_semaphores.h"

struct SimFw1Q36 {
    SimDevice *device = nullptr;
    uint32_t macType = 0;
    // The inter-port semaphore of the types that share their NVM through it
    // (13-15); on Q39 the register stays plain.
    bool semaphore = false;
    SimFwSemaphores semaphores;
    SimFwHolds holds;
    // The flash-backed NVM: the EEPROM words the hardware read from the
    // flash, and the end of the commit that runs (0: none).
    bool flashBacked = false;
    std::vector<uint16_t> words;
    uint64_t commitEndUs = 0;
    uint64_t commits = 0;
};

namespace {
const char *const kCfgDoneStuck = "cfg_done_stuck";
const uint32_t kSwFwSyncUnused = 0x5B5Cu; // this generation has no SW_FW_SYNC: never routed

uint64_t NowUs(void)
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now / 1000u;
}

uint32_t NoFirmwareBits(const void *, uint32_t) { return 0; }

// The hardware reads the flash into its EEPROM words.
void ReadFlash(SimFw1Q36 *q36)
{
    q36->words.assign(SIM_FW1_Q36_FLASH_WORDS, 0xFFFF);
    std::vector<uint8_t> bytes(SIM_FW1_Q36_FLASH_WORDS * 2u, 0xFF);
    (void)SimDeviceReadNvm(q36->device, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (uint32_t i = 0; i < SIM_FW1_Q36_FLASH_WORDS; i++) {
        q36->words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
}

void WriteFlash(SimFw1Q36 *q36)
{
    std::vector<uint8_t> bytes(q36->words.size() * 2u);
    for (size_t i = 0; i < q36->words.size(); i++) {
        bytes[2 * i] = static_cast<uint8_t>(q36->words[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(q36->words[i] >> 8);
    }
    (void)SimDeviceWriteNvm(q36->device, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

uint16_t ReadWord(void *context, uint32_t address)
{
    const auto *q36 = static_cast<const SimFw1Q36 *>(context);
    return address < q36->words.size() ? q36->words[address] : 0xFFFF;
}

void WriteWord(void *context, uint32_t address, uint16_t value)
{
    auto *q36 = static_cast<SimFw1Q36 *>(context);
    if (address < q36->words.size()) {
        q36->words[address] = value;
    }
}

const SimEepromBacking kWordsBacking = {ReadWord, WriteWord};

bool Committing(SimFw1Q36 *q36)
{
    if (q36->commitEndUs == 0) {
        return false;
    }
    if (SimFwFaultSet(q36->device, "nvm_update_stuck")) {
        return true;
    }
    if (NowUs() < q36->commitEndUs) {
        return true;
    }
    q36->commitEndUs = 0;
    return false;
}

// Software set the commit bit: the words go into the flash (at once; the
// bit reads set while the commit takes its time). A stuck commit writes nothing.
void StartCommit(SimFw1Q36 *q36)
{
    if (Committing(q36)) {
        return;
    }
    q36->commitEndUs = NowUs() + SIM_FW1_Q36_COMMIT_MS * 1000u;
    if (!SimFwFaultSet(q36->device, "nvm_update_stuck")) {
        WriteFlash(q36);
        q36->commits++;
    }
}

// The software semaphore lives in the stored register file: each access
// reads it from there and puts back what the access left.
bool SemaphoreAccess(SimFw1Q36 *q36, uint32_t offset, bool write, uint32_t *value)
{
    SimFwSemaphoresLoad(&q36->semaphores);
    const bool taken = write ? SimFwSemaphoreWrite(&q36->semaphores, offset, *value)
                             : SimFwSemaphoreRead(&q36->semaphores, offset, value);
    SimFwSemaphoresSave(&q36->semaphores);
    return taken;
}
} // namespace

bool SimFw1IsQ36Generation(uint32_t macType) { return macType >= fumo_Q36 && macType <= fumo_Q39_sibling; }

SimFw1Q36 *SimFw1Q36Create(SimDevice *device, uint32_t macType, SimFw1Eeprom *eeprom)
{
    if (!SimFw1IsQ36Generation(macType)) {
        return nullptr;
    }
    auto *q36 = new SimFw1Q36();
    q36->device = device;
    q36->macType = macType;
    q36->semaphore = macType <= fumo_Q38;
    q36->semaphores.device = device;
    q36->semaphores.layout = {SIM_FW1_SWSM, kSwFwSyncUnused, 0, NoFirmwareBits, nullptr};
    q36->semaphores.holds = &q36->holds;
    q36->semaphores.nowUs = NowUs;
    SimEeprom *part = SimFw1EepromPartOf(eeprom);
    if (part != nullptr && SimFw1EepromFlashBacked(eeprom)) {
        q36->flashBacked = true;
        ReadFlash(q36);
        (void)SimEepromWordsAttach(&part->store, SIM_FW1_Q36_FLASH_WORDS, &kWordsBacking, q36);
    }
    return q36;
}

void SimFw1Q36Release(SimFw1Q36 *q36) { delete q36; }

bool SimFw1Q36Read(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Q36 *q36 = fw->q36;
    if (q36 == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_SWSM && q36->semaphore) {
        return SemaphoreAccess(q36, offset, false, value);
    }
    if (offset == SIM_FW1_EEMNGCTL && (q36->macType == fumo_Q36 || q36->macType == fumo_Q36_sibling)) {
        *value = SimDeviceStoredRegister(q36->device, offset);
        if (!SimFwFaultSet(q36->device, kCfgDoneStuck)) {
            *value |= SIM_FW1_EEMNGCTL_CFG_DONE;
        }
        return true;
    }
    if (offset == SIM_FW1_EECD && q36->flashBacked && SimFw1EepromRead(fw, offset, value)) {
        *value &= ~SIM_FW1_EECD_FLASH_COMMIT;
        *value |= Committing(q36) ? SIM_FW1_EECD_FLASH_COMMIT : 0;
        return true;
    }
    return false;
}

bool SimFw1Q36Write(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Q36 *q36 = fw->q36;
    if (q36 == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_SWSM:
        return q36->semaphore && SemaphoreAccess(q36, offset, true, &value);
    case SIM_FW1_CTRL:
        if ((value & SIM_FW1_CTRL_GLOBAL_RESET) == 0) {
            return false;
        }
        // The global reset reads the NVM again and clears itself.
        if (q36->flashBacked) {
            ReadFlash(q36);
        }
        return SimDeviceStoreRegister(q36->device, offset, value & ~SIM_FW1_CTRL_GLOBAL_RESET);
    case SIM_FW1_CTRL_EXT:
        if (q36->flashBacked && (value & SIM_FW1_CTRL_EXT_NVM_RELOAD) != 0) {
            ReadFlash(q36);
        }
        return false; // the EEPROM model takes the reload bit itself
    case SIM_FW1_EECD:
        if (!q36->flashBacked) {
            return false;
        }
        if ((value & SIM_FW1_EECD_FLASH_COMMIT) != 0) {
            StartCommit(q36);
        }
        return SimFw1EepromWrite(fw, offset, value & ~SIM_FW1_EECD_FLASH_COMMIT);
    default:
        return false;
    }
}

uint64_t SimFw1Q36Commits(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr && fw->q36 != nullptr ? fw->q36->commits : 0;
}
