// The J47 family's module commands. The host writes a new module into the
// free provision area (FPA: Shadow RAM word 64 its pointer, word 65 its size
// in 4 KiB units) and asks the firmware to authenticate it (0x34, byte 4 the
// module id: 0xFF Shadow RAM, 0xFE option ROM, 5 PHY firmware, 6 and 4 the
// two small modules, 1 firmware). A signed module carries its signature
// header at its start (the option ROM at the FPA size - 660): module size
// (byte 24), security revision (40), LAD module id (60) and device ID (644,
// little-endian). The firmware takes it when the device ID is the
// adapter's, the size is not 0 and not above the FPA, the LAD id is the
// running module's, and, with the opt-in on, the revision is at least the
// minimum the Shadow RAM keeps for the module; it then copies the FPA over
// the running module (the area its pointer word names, of the FPA's size;
// 2048 and 8192 bytes for the small, unsigned modules). A Shadow RAM from
// the FPA (its first bank's bytes, carrying the valid mark) becomes the
// running Shadow RAM and is committed to the flash. Anything refused
// answers status 2 and changes nothing.
// 0x38 restarts the firmware: FWRESETCNT grows and the running Shadow RAM
// is reloaded from the valid flash bank, so words the host changed without
// a commit are gone. 0x39 reports the host's `update_behavior`.
#include <vector>

#include "kepbytes.h"
#include "sim_fw10_hostif_flash_i.h"
#include "sim_fw10_nvm_layout.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kFpaPointerWord = SIM_FW10_WORD_J47_FPA_POINTER;
constexpr uint32_t kFpaSizeWord = SIM_FW10_WORD_J47_FPA_SIZE;
constexpr uint16_t kUnitPointer = SIM_FW10_POINTER_SECTORS;
constexpr uint16_t kNoPointer = 0xFFFF;
constexpr uint32_t kUnit = SIM_FW10_SECTOR_BYTES;
constexpr uint32_t kOromHeaderFromEnd = SIM_FW10_OPTION_ROM_HEADER_FROM_END;
constexpr uint32_t kHeaderSize = SIM_FW10_SIGNED_SIZE;
constexpr uint32_t kHeaderRevision = SIM_FW10_SIGNED_SECURITY_REVISION;
constexpr uint32_t kHeaderLadId = SIM_FW10_SIGNED_LAD_MODULE_ID;
constexpr uint32_t kHeaderDeviceId = SIM_FW10_SIGNED_DEVICE_ID;
constexpr uint32_t kHeaderBytes = kHeaderDeviceId + 2;
constexpr uint8_t kBankValidMask = SIM_FW10_NVM_BANK_VALID_MASK;
constexpr uint8_t kBankValid = SIM_FW10_NVM_BANK_VALID;

enum class Sign : uint8_t { Never, J47Only, Always };

// The modules the firmware authenticates, by host-interface id.
struct Module {
    uint8_t id;
    uint32_t pointerWord;  // 0: the Shadow RAM
    uint32_t fixedBytes;   // 0: the FPA's size
    bool j47;              // J47 has it
    bool em;               // J47EM_x and J47EM_a have it
    Sign sign;
    bool headerAtEnd;      // the option ROM's header closes it
    uint32_t minimalLow;   // Shadow RAM words of the minimum revision (0: none)
};
const Module kModules[] = {
    {SIM_FW10_HI_MODULE_SHADOW_RAM, 0, 0, true, true, Sign::Never, false, 0},
    {SIM_FW10_HI_MODULE_OROM, SIM_FW10_WORD_OPTION_ROM_POINTER, 0, true, true, Sign::Always, true, 0x48},
    {SIM_FW10_HI_MODULE_PHY, SIM_FW10_WORD_PHY_POINTER, 0, true, false, Sign::J47Only, false, 0x46},
    {SIM_FW10_HI_MODULE_SMALL, 77, 2048, true, false, Sign::Never, false, 0},
    {SIM_FW10_HI_MODULE_FIRMWARE, SIM_FW10_WORD_J47_FIRMWARE_POINTER, 0, true, true, Sign::Always, false, 0x4A},
    {SIM_FW10_HI_MODULE_EM_SMALL, SIM_FW10_WORD_J47_FPA_POINTER, 8192, false, true, Sign::Never, false, 0},
};

// The Shadow RAM's bytes, and those of each of its flash banks.
uint32_t BankBytes(const SimFw10 *fw) { return SimFw10NvmGeometryOf(*fw->device->adapter).bankBytes; }

bool IsJ47(const SimFw10 *fw) { return fw->facts->macType == tesk_mac_J47; }

const Module *ModuleOf(const SimFw10 *fw, uint8_t id)
{
    for (const Module &module : kModules) {
        if (module.id == id && (IsJ47(fw) ? module.j47 : module.em)) {
            return &module;
        }
    }
    return nullptr;
}

bool Signed(const SimFw10 *fw, const Module &module)
{
    return module.sign == Sign::Always || (module.sign == Sign::J47Only && IsJ47(fw));
}

// A pointer word's byte offset in the flash; false when it points nowhere.
bool PointerOffset(SimFw10 *fw, uint32_t word, uint32_t *offset)
{
    const uint16_t value = SimFw10ShadowWord(fw, word);
    if (value == kNoPointer) {
        return false;
    }
    *offset = (value & kUnitPointer) != 0 ? (value & ~kUnitPointer) * kUnit : value;
    return true;
}

bool Fpa(SimFw10 *fw, uint32_t *offset, uint32_t *bytes)
{
    const uint16_t units = SimFw10ShadowWord(fw, kFpaSizeWord);
    *bytes = units * kUnit;
    return PointerOffset(fw, kFpaPointerWord, offset) && units != 0 && units != kNoPointer &&
           SimFw10FlashInside(fw, *offset, *bytes);
}

uint32_t HeaderAt(const Module &module, uint32_t bytes) { return module.headerAtEnd ? bytes - kOromHeaderFromEnd : 0; }

bool ReadHeader(SimFw10 *fw, uint32_t offset, uint32_t bytes, const Module &module, std::vector<uint8_t> *header)
{
    header->assign(kHeaderBytes, 0xFF);
    return bytes >= (module.headerAtEnd ? kOromHeaderFromEnd : kHeaderBytes) &&
           SimFw10FlashReadBytes(fw, offset + HeaderAt(module, bytes), header->data(), kHeaderBytes);
}

uint32_t MinimalRevision(SimFw10 *fw, const Module &module)
{
    return static_cast<uint32_t>(SimFw10ShadowWord(fw, module.minimalLow + 1)) << 16 |
           SimFw10ShadowWord(fw, module.minimalLow);
}

// The signature checks of a signed module staged in the FPA.
bool Authentic(SimFw10 *fw, const Module &module, uint32_t fpa, uint32_t target, uint32_t bytes)
{
    std::vector<uint8_t> staged;
    std::vector<uint8_t> running;
    if (!ReadHeader(fw, fpa, bytes, module, &staged) || !ReadHeader(fw, target, bytes, module, &running)) {
        return false;
    }
    const uint32_t size = KepGetLe32(&staged[kHeaderSize]);
    if (KepGetLe16(&staged[kHeaderDeviceId]) != fw->device->adapter->deviceId || size == 0 || size > bytes ||
        KepGetLe32(&staged[kHeaderLadId]) != KepGetLe32(&running[kHeaderLadId])) {
        return false;
    }
    return !fw->device->adapter->srevOptIn || module.minimalLow == 0 ||
           KepGetLe32(&staged[kHeaderRevision]) >= MinimalRevision(fw, module);
}

// The Shadow RAM staged in the FPA becomes the running one and is committed.
uint8_t TakeShadowRam(SimFw10 *fw, uint32_t fpa, uint32_t bytes)
{
    const uint32_t bankBytes = BankBytes(fw);
    std::vector<uint8_t> bank(bankBytes);
    if (bytes < bankBytes || !SimFw10FlashReadBytes(fw, fpa, bank.data(), bankBytes) ||
        (bank[0] & kBankValidMask) != kBankValid || !SimDeviceWriteNvm(fw->device, 0, bank.data(), bankBytes)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    return SimFw10ShadowRamCommit(fw) ? SIM_FW10_HI_STATUS_OK : SIM_FW10_HI_STATUS_FAILED;
}

// The valid flash bank's offset: the first when it carries the mark, else the second.
bool ValidBank(SimFw10 *fw, uint32_t *offset)
{
    const uint32_t bankBytes = BankBytes(fw);
    for (uint32_t bank = 0; bank < 2; bank++) {
        uint8_t control = 0xFF;
        if (SimFw10FlashInside(fw, 2 * bankBytes, 0) && SimFw10FlashReadBytes(fw, bank * bankBytes, &control, 1) &&
            (control & kBankValidMask) == kBankValid) {
            *offset = bank * bankBytes;
            return true;
        }
    }
    return false;
}
} // namespace

uint8_t SimFw10ModuleUpdate(SimFw10 *fw, const uint8_t *command, uint32_t length)
{
    const Module *module = length >= 1 ? ModuleOf(fw, command[SIM_FW10_HI_MODULE_ID]) : nullptr;
    uint32_t fpa = 0;
    uint32_t fpaBytes = 0;
    if (module == nullptr || !Fpa(fw, &fpa, &fpaBytes)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    if (module->pointerWord == 0) {
        return TakeShadowRam(fw, fpa, fpaBytes);
    }
    const uint32_t bytes = module->fixedBytes != 0 ? module->fixedBytes : fpaBytes;
    uint32_t target = 0;
    if (bytes > fpaBytes || !PointerOffset(fw, module->pointerWord, &target) ||
        !SimFw10FlashInside(fw, target, bytes)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    if (Signed(fw, *module) && !Authentic(fw, *module, fpa, target, bytes)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    if (target == fpa) {
        return SIM_FW10_HI_STATUS_OK; // the module's place is the area itself
    }
    std::vector<uint8_t> staged(bytes);
    return SimFw10FlashReadBytes(fw, fpa, staged.data(), bytes) && SimFw10FlashEraseBytes(fw, target, bytes) &&
                   SimFw10FlashProgramBytes(fw, target, staged.data(), bytes)
               ? SIM_FW10_HI_STATUS_OK
               : SIM_FW10_HI_STATUS_FAILED;
}

bool SimFw10RunningRevision(SimFw10 *fw, uint8_t id, uint32_t *revision, uint32_t *minimalLowWord)
{
    const Module *module = ModuleOf(fw, id);
    uint32_t fpa = 0;
    uint32_t bytes = 0;
    uint32_t target = 0;
    std::vector<uint8_t> header;
    if (module == nullptr || !Signed(fw, *module) || module->minimalLow == 0 || !Fpa(fw, &fpa, &bytes) ||
        !PointerOffset(fw, module->pointerWord, &target) || !ReadHeader(fw, target, bytes, *module, &header) ||
        KepGetLe16(&header[kHeaderDeviceId]) != fw->device->adapter->deviceId) {
        return false;
    }
    *revision = KepGetLe32(&header[kHeaderRevision]);
    *minimalLowWord = module->minimalLow;
    return true;
}

uint8_t SimFw10ApplyFirmware(SimFw10 *fw)
{
    const uint32_t count = SimDeviceStoredRegister(fw->device, SIM_FW10_FWRESETCNT);
    if (!SimDeviceStoreRegister(fw->device, SIM_FW10_FWRESETCNT, count + 1)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    uint32_t bank = 0;
    if (ValidBank(fw, &bank)) {
        const uint32_t bankBytes = BankBytes(fw);
        std::vector<uint8_t> words(bankBytes);
        if (!SimFw10FlashReadBytes(fw, bank, words.data(), bankBytes) ||
            !SimDeviceWriteNvm(fw->device, 0, words.data(), bankBytes)) {
            return SIM_FW10_HI_STATUS_FAILED;
        }
    }
    return SIM_FW10_HI_STATUS_OK;
}

uint8_t SimFw10UpdateBehavior(SimFw10 *fw, uint8_t *reply, uint32_t *replyLength)
{
    reply[0] = fw->device->adapter->updateBehavior;
    reply[1] = reply[2] = reply[3] = 0;
    *replyLength = 4;
    return SIM_FW10_HI_STATUS_OK;
}
