// The Shadow RAM of the simulated Q70 and Q71, its word registers, its flash
// update through EECD and its flash copy in the adapter's NVM image.
#include "sim_fw1_shadow.h"

#include "fumo_mac_type.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"
#include "sim_spi_flash.h"

namespace {
const char *const kUpdateStuck = "nvm_update_stuck";
const char *const kSilent = "eeprom_silent";
const char *const kCommitStuck = "sr_commit_stuck";
const char *const kNoFlip = "sr_no_flip";
const char *const kReloadOff = "sr_reload_off";
// How long a commit keeps the flash control register's busy bit set.
const uint64_t kCommitBusyNs = 2000000; // 2 ms

// EECD bits the hardware drives: what software writes there is not kept.
const uint32_t kHardwareBits = SIM_FW1_EECD_DO | SIM_FW1_EECD_GNT | SIM_FW1_EECD_PRESENT | SIM_FW1_EECD_AUTO_RD |
                               SIM_FW1_EECD_ADDRESS_WIDTH | SIM_FW1_EECD_SIZE_MASK | SIM_FW1_EECD_ERRORS |
                               SIM_FW1_EECD_FLASH_PRESENT | SIM_FW1_EECD_FLASH_UPDATE | SIM_FW1_EECD_FLASH_BANK |
                               SIM_FW1_EECD_FLASH_DONE;
const uint32_t kResetBits = SIM_FW1_CTRL_GLOBAL_RESET | SIM_FW1_CTRL_DEVICE_RESET;
const uint32_t kBankBytes = SIM_FW1_SHADOW_BANK_BYTES;
const uint32_t kBanks = 2;
} // namespace

struct SimFw1Shadow {
    SimDevice *device = nullptr;
    bool flash = false;
    uint32_t base = 0;              // NVM image offset of the flash copy
    uint32_t bank = 0;              // the bank the Shadow RAM was loaded from
    std::vector<uint16_t> words;    // the Shadow RAM
    uint32_t eecd = 0;              // the bits software keeps in EECD
    uint32_t eerd = SIM_FW1_WORD_DONE;
    uint32_t srwr = SIM_FW1_WORD_DONE;
    bool updating = false;          // a flash update that never ends (nvm_update_stuck)
    uint64_t commitBusyUntil = 0;   // the seam's clock: the commit's busy bit clears then
    bool commitStuck = false;       // a commit that never finishes (sr_commit_stuck)
    uint64_t commits = 0;
    uint64_t reloads = 0;
};

namespace {
SimFw1Shadow *ShadowOf(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->shadow : nullptr;
}

uint16_t WordOf(const std::vector<uint8_t> &bytes, uint32_t word)
{
    return static_cast<uint16_t>(bytes[2 * word] | bytes[2 * word + 1] << 8);
}

// The chip reads the flash copy's valid bank into the Shadow RAM (erased
// without a flash): the first bank whose control word carries the valid
// mark, bank 0 when neither does.
void Load(SimFw1Shadow *shadow)
{
    shadow->words.assign(SIM_FW1_SHADOW_WORDS, 0xFFFF);
    shadow->bank = 0;
    if (!shadow->flash) {
        return;
    }
    std::vector<uint8_t> bytes(kBanks * kBankBytes, 0xFF);
    if (!SimDeviceReadNvm(shadow->device, shadow->base, bytes.data(), kBanks * kBankBytes)) {
        return;
    }
    for (uint32_t bank = 0; bank < kBanks; bank++) {
        const uint16_t control = WordOf(bytes, bank * SIM_FW1_SHADOW_WORDS + SIM_FW1_BANK_CONTROL_WORD);
        if ((control & SIM_FW1_BANK_CONTROL_MASK) == SIM_FW1_BANK_VALID) {
            shadow->bank = bank;
            break;
        }
    }
    for (uint32_t i = 0; i < SIM_FW1_SHADOW_WORDS; i++) {
        shadow->words[i] = WordOf(bytes, shadow->bank * SIM_FW1_SHADOW_WORDS + i);
    }
}

void Reload(SimFw1Shadow *shadow)
{
    shadow->reloads++;
    Load(shadow);
}

bool ValidMark(uint16_t control) { return (control & SIM_FW1_BANK_CONTROL_MASK) == SIM_FW1_BANK_VALID; }

// The commit: the Shadow RAM goes into the bank it was loaded from, or, on
// an adapter described with sr_commit = alternate, into the bank that is
// not active: the old bank's valid mark is cleared (programming only clears
// bits) and the written one becomes the active bank, so that a reload finds
// it. Words without the valid mark in their control word (an unbanked
// image) always go back into the bank they came from: a reload would not
// take the other one. The flash control register's busy bit stays set for
// a short while. Faults: sr_commit_stuck (nothing lands and the busy bit
// never clears), sr_no_flip (an alternating adapter writes the active bank
// in place).
bool Commit(SimFw1Shadow *shadow)
{
    if (!shadow->flash) {
        return false;
    }
    if (SimFwFaultSet(shadow->device, kCommitStuck)) {
        shadow->commitStuck = true;
        return false;
    }
    const bool alternate = shadow->device->adapter->srCommitAlternates &&
                           ValidMark(shadow->words[SIM_FW1_BANK_CONTROL_WORD]) &&
                           !SimFwFaultSet(shadow->device, kNoFlip);
    const uint32_t target = alternate ? (shadow->bank + 1) % kBanks : shadow->bank;
    std::vector<uint8_t> bytes(kBankBytes);
    for (uint32_t i = 0; i < SIM_FW1_SHADOW_WORDS; i++) {
        bytes[2 * i] = static_cast<uint8_t>(shadow->words[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(shadow->words[i] >> 8);
    }
    if (!SimDeviceWriteNvm(shadow->device, shadow->base + target * kBankBytes, bytes.data(), kBankBytes)) {
        return false;
    }
    if (target != shadow->bank) {
        const uint32_t controlAt = shadow->base + shadow->bank * kBankBytes + 2 * SIM_FW1_BANK_CONTROL_WORD;
        uint8_t control[2] = {0xFF, 0xFF};
        if (SimDeviceReadNvm(shadow->device, controlAt, control, sizeof control)) {
            control[1] = static_cast<uint8_t>(control[1] & ~(SIM_FW1_BANK_CONTROL_MASK >> 8));
            (void)SimDeviceWriteNvm(shadow->device, controlAt, control, sizeof control);
        }
        shadow->bank = target;
    }
    shadow->commitBusyUntil = SimClockSeamNow() + kCommitBusyNs;
    shadow->commits++;
    return true;
}

uint32_t ReadFlashControl(const SimFw1Shadow &shadow)
{
    uint32_t value = 0;
    value |= shadow.flash ? SIM_FW1_FLASH_CONTROL_DETECTED : 0;
    value |= shadow.commitStuck || SimClockSeamNow() < shadow.commitBusyUntil ? SIM_FW1_FLASH_CONTROL_BUSY : 0;
    value |= shadow.bank != 0 ? SIM_FW1_FLASH_CONTROL_SECTOR : 0;
    return value;
}

// A reset loads receive address 0 from the port's MAC address words
// (words 0-2, lowest byte first), marked valid; sr_reload_off keeps the
// address the registers held.
void LoadReceiveAddress(SimFw1Shadow *shadow)
{
    if (SimFwFaultSet(shadow->device, kReloadOff)) {
        return;
    }
    const uint32_t low = shadow->words[0] | static_cast<uint32_t>(shadow->words[1]) << 16;
    const uint32_t high = shadow->words[2] | SIM_FW1_RAH_ADDRESS_VALID;
    (void)SimDeviceStoreRegister(shadow->device, SIM_FW1_RAL0, low);
    (void)SimDeviceStoreRegister(shadow->device, SIM_FW1_RAH0, high);
}

uint32_t ReadEecd(const SimFw1Shadow &shadow)
{
    uint32_t value = shadow.eecd & ~kHardwareBits;
    // The grant follows the request: ownership is SW_FW_SYNC's on these parts.
    value |= (value & SIM_FW1_EECD_REQ) != 0 ? SIM_FW1_EECD_GNT : 0;
    value |= SIM_FW1_EECD_AUTO_RD | SIM_FW1_EECD_ADDRESS_WIDTH | SIM_FW1_SHADOW_SIZE_CODE << SIM_FW1_EECD_SIZE_SHIFT;
    if (shadow.flash) {
        value |= SIM_FW1_EECD_PRESENT | SIM_FW1_EECD_FLASH_PRESENT;
    }
    value |= shadow.bank != 0 ? SIM_FW1_EECD_FLASH_BANK : 0;
    value |= shadow.updating ? SIM_FW1_EECD_FLASH_UPDATE : SIM_FW1_EECD_FLASH_DONE;
    return value;
}

void WriteEecd(SimFw1Shadow *shadow, uint32_t value)
{
    shadow->eecd = value & ~kHardwareBits;
    if ((value & SIM_FW1_EECD_FLASH_UPDATE) == 0 || shadow->updating || !shadow->flash) {
        return;
    }
    if (SimFwFaultSet(shadow->device, kUpdateStuck)) {
        shadow->updating = true; // the update never reports done, and nothing lands
        return;
    }
    (void)Commit(shadow);
}

// One command of a word register: the answer it keeps (done set when the
// command completed).
uint32_t WordCommand(SimFw1Shadow *shadow, uint32_t command, bool write)
{
    if ((command & SIM_FW1_WORD_START) == 0) {
        return command & ~SIM_FW1_WORD_DONE;
    }
    const uint32_t address = (command >> SIM_FW1_WORD_ADDRESS_SHIFT) & SIM_FW1_WORD_ADDRESS_MASK;
    // The register keeps the command (its start bit too) and adds done.
    const uint32_t kept = command & ~SIM_FW1_WORD_DONE;
    if (SimFwFaultSet(shadow->device, kSilent)) {
        return kept; // the Shadow RAM does not answer: done never comes
    }
    if (write) {
        if (address < shadow->words.size()) {
            shadow->words[address] = static_cast<uint16_t>(command >> SIM_FW1_WORD_DATA_SHIFT);
        }
        return kept | SIM_FW1_WORD_DONE;
    }
    const uint16_t word = address < shadow->words.size() ? shadow->words[address] : 0xFFFF;
    return (kept & 0xFFFFu) | static_cast<uint32_t>(word) << SIM_FW1_WORD_DATA_SHIFT | SIM_FW1_WORD_DONE;
}
} // namespace

bool SimFw1HasShadowRam(uint32_t macType) { return macType >= fumo_Q70 && macType <= fumo_Q71; }

bool SimFw1FlashPresent(const SimAdapter &adapter)
{
    const uint32_t macType = SimFw1MacType(adapter.deviceId);
    if (!SimFw1HasShadowRam(macType)) {
        return false;
    }
    if (!adapter.flashPresent.empty()) {
        return adapter.flashPresent == "yes";
    }
    return macType != fumo_Q70_flashless;
}

uint32_t SimFw1FlashCopyBase(const SimAdapter &adapter)
{
    SimFlashLayout layout;
    return SimFlashLayoutOf(adapter, &layout) ? layout.base : 0;
}

uint32_t SimFw1NvmWordsBase(const SimAdapter &adapter)
{
    return SimFw1HasShadowRam(SimFw1MacType(adapter.deviceId)) ? SimFw1FlashCopyBase(adapter) : 0;
}

bool SimFw1ShadowShapeOf(const SimAdapter &adapter, SimFw1EepromShape *shape)
{
    if (adapter.family != "1g" || !SimFw1FlashPresent(adapter)) {
        return false;
    }
    *shape = SimFw1EepromShape();
    shape->layout = SIM_FW1_EEPROM_LAYOUT_EXPONENT;
    shape->params.kind = SIM_EEPROM_SPI;
    shape->params.addressBits = 16;
    shape->words = SIM_FW1_SHADOW_WORDS;
    return true;
}

std::string SimFw1ShadowCheck(const SimAdapter &adapter)
{
    const uint32_t macType = SimFw1MacType(adapter.deviceId);
    if (!SimFw1HasShadowRam(macType)) {
        if (adapter.flashAccessDisabled) {
            return "flash_access is for Q70 and Q71 only";
        }
        return adapter.flashPresent.empty() ? std::string() : "flash_present is for Q70 and Q71 only";
    }
    if (!adapter.eepromKind.empty() || adapter.eepromWords != 0 || adapter.eepromAddressBits != 0 ||
        adapter.eepromPageBytes != 0) {
        return "its generation keeps its words in a Shadow RAM of 2048 words (no eeprom, eeprom_words, "
               "eeprom_address_bits or eeprom_page)";
    }
    if (macType == fumo_Q70_flashless && adapter.flashPresent == "yes") {
        return "the flashless Q70 has no flash";
    }
    if (!SimFw1FlashPresent(adapter)) {
        return adapter.eepromImage.empty() ? std::string() : "eeprom_image needs a flash (flash_present = yes)";
    }
    // Two banks of the flash copy.
    const uint32_t base = SimFw1FlashCopyBase(adapter);
    if (adapter.nvmSize < base + kBanks * kBankBytes) {
        return "its flash copy needs an nvm_size of at least " + std::to_string(base + kBanks * kBankBytes) +
               " bytes";
    }
    if (adapter.eepromVersion > 0xFFFF) {
        return "eeprom_version is one word";
    }
    return std::string();
}

SimFw1Shadow *SimFw1ShadowCreate(SimDevice *device, uint32_t macType)
{
    if (!SimFw1HasShadowRam(macType)) {
        return nullptr;
    }
    auto *shadow = new SimFw1Shadow();
    shadow->device = device;
    shadow->flash = SimFw1FlashPresent(*device->adapter);
    shadow->base = SimFw1FlashCopyBase(*device->adapter);
    shadow->eecd = SimDeviceStoredRegister(device, SIM_FW1_EECD) & ~kHardwareBits;
    Load(shadow);
    return shadow;
}

void SimFw1ShadowRelease(SimFw1Shadow *shadow) { delete shadow; }

bool SimFw1ShadowRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Shadow *shadow = fw->shadow;
    if (shadow == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_EECD:
        *value = ReadEecd(*shadow);
        return true;
    case SIM_FW1_EERD:
        *value = shadow->eerd;
        return true;
    case SIM_FW1_SRWR:
        *value = shadow->srwr;
        return true;
    case SIM_FW1_FLASH_CONTROL:
        *value = ReadFlashControl(*shadow);
        return true;
    default:
        return false;
    }
}

bool SimFw1ShadowWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Shadow *shadow = fw->shadow;
    if (shadow == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_EECD:
        WriteEecd(shadow, value);
        return true;
    case SIM_FW1_EERD:
        shadow->eerd = WordCommand(shadow, value, false);
        return true;
    case SIM_FW1_SRWR:
        shadow->srwr = WordCommand(shadow, value, true);
        return true;
    case SIM_FW1_FLASH_CONTROL:
        return true; // the chip's status: software writes go nowhere
    case SIM_FW1_CTRL_EXT:
        if ((value & SIM_FW1_CTRL_EXT_NVM_RELOAD) == 0) {
            return false;
        }
        // The reload bit clears itself once the chip has read the flash copy again.
        Reload(shadow);
        return SimDeviceStoreRegister(shadow->device, offset, value & ~SIM_FW1_CTRL_EXT_NVM_RELOAD);
    case SIM_FW1_CTRL:
        if ((value & kResetBits) == 0) {
            return false;
        }
        // A global or device reset: the chip reads its NVM again, an update in
        // progress is gone, and the reset bits clear themselves.
        shadow->updating = false;
        shadow->commitStuck = false;
        Reload(shadow);
        LoadReceiveAddress(shadow);
        return SimDeviceStoreRegister(shadow->device, offset, value & ~kResetBits);
    default:
        return false;
    }
}

bool SimFw1ShadowReadWord(SimDevice *device, uint32_t word, uint16_t *value)
{
    SimFw1Shadow *shadow = ShadowOf(device);
    if (shadow == nullptr || word >= shadow->words.size()) {
        return false;
    }
    *value = shadow->words[word];
    return true;
}

bool SimFw1ShadowWriteWord(SimDevice *device, uint32_t word, uint16_t value)
{
    SimFw1Shadow *shadow = ShadowOf(device);
    if (shadow == nullptr || word >= shadow->words.size()) {
        return false;
    }
    shadow->words[word] = value;
    return true;
}

bool SimFw1ShadowCommit(SimDevice *device)
{
    SimFw1Shadow *shadow = ShadowOf(device);
    if (shadow == nullptr || SimFwFaultSet(device, kUpdateStuck)) {
        return false;
    }
    return Commit(shadow);
}

uint64_t SimFw1ShadowCommits(SimDevice *device)
{
    SimFw1Shadow *shadow = ShadowOf(device);
    return shadow != nullptr ? shadow->commits : 0;
}

uint64_t SimFw1ShadowReloads(SimDevice *device)
{
    SimFw1Shadow *shadow = ShadowOf(device);
    return shadow != nullptr ? shadow->reloads : 0;
}
