// Flash ownership of a 100-gigabit adapter (the firmware's NVM resource,
// one flag per adapter), its flash mode and image types, the flash status,
// address, size and window found at bring-up, single reads through the
// firmware's NVM read command and the valid shadow-RAM bank.
#include <cstring>

#include "kepflash.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "sivo_flash.h"
#include "sivo_nvm.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kRegFlashExposed = 0x9DE74u;
constexpr uint32_t kFlashExposedBit = 0x8u;
constexpr uint64_t kFlashWindowOffset = 0x1000000u;
constexpr uint32_t kRegFlashStatus = 0xB6100u;
constexpr uint32_t kRegFlashAccess = 0xB6108u;
constexpr uint32_t kMacTypeGlobalBlankBit = 0x70003u;

// Flash-size bisection: first probe, first step and number of probes.
constexpr uint32_t kProbeStart = 0x800000u;
constexpr uint32_t kProbeStep = 0x400000u;
constexpr uint32_t kProbeCount = 12;

// Identifier of a PLDM firmware package header.
constexpr uint8_t kPldmHeaderId[16] = {0xf0, 0x18, 0x87, 0x8c, 0xcb, 0x7d, 0x49, 0x43,
                                       0x98, 0x00, 0xa0, 0x2f, 0x05, 0x9a, 0xca, 0x02};
constexpr uint32_t kImageSignature = 0x0FF0A55Au;
constexpr uint32_t kImageSignatureOffset = 16;
constexpr uint32_t kImageTypeMinimum = 20;

const char *YesNo(bool Value) { return Value ? "YES" : "NO"; }

bool IsBlankMode(uint32_t Mode) { return Mode == SIVO_FLASH_MODE_BLANK || Mode == SIVO_FLASH_MODE_GLOBAL_BLANK; }

KEP_STATUS ReadRegister(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint32_t *Value)
{
    return _KepSivoReadMacRegister32(Adapter, Offset, Value);
}

// One admin-command read of module 0 at a flash offset, flash only, under
// the tools queue and read ownership unless held.
KEP_STATUS ReadFlashBytes(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Length, void *Data)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Data == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool taken = false;
    status = _KepSivoTakeFlashOwnership(Handle, false, &taken);
    if (status == KEP_SUCCESS) {
        if (sivo_aq_read_nvm(hw, SIVO_SR_MODULE_START, Offset, Length, Data, true, false, nullptr) != SIVO_SUCCESS) {
            status = KEP_STATUS_FLASH_READ_FAILED;
        }
        _KepSivoGiveFlashOwnership(Handle, taken);
    }
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    return status;
}

// The checks before an acquire (Acquire) or a release: the handle, whether
// there is anything to do, then the tools queue. Work tells whether the
// caller goes on (holding the tools queue); otherwise the status is final.
KEP_STATUS BeginOwnershipChange(KEP_ADAPTER_HANDLE Handle, bool Acquire, KEP_ADAPTER_STRUCTURE **Adapter, sivo_hw **Hw,
                                bool *Work)
{
    *Work = false;
    *Adapter = _KepSivoGetAdapter(Handle);
    *Hw = _KepSivoGetHw(Handle);
    if (!KEP_IS_ADAPTER_VALID(*Adapter) || *Hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Adapter handle is not correct: %p", Handle);
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Acquire && (*Hw)->flash_owned) {
        KepDebugPrint(kSivoModuleLog, "Flash ownership already taken - skipping");
        return KEP_SUCCESS;
    }
    if (!Acquire && !(*Hw)->flash_owned) {
        KepDebugPrint(kSivoModuleLog, "Flash ownership not taken - skipping");
        return KEP_SUCCESS;
    }
    if (IsBlankMode(_KepSivoGetFlashModeOfHw(*Hw))) {
        KepDebugPrint(kSivoModuleLog, "Blank flash mode detected - flash ownership is not required");
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(*Adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Acquiring Tools Q failed.");
        return status;
    }
    *Work = true;
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoTakeToolsQueueOf(KEP_ADAPTER_HANDLE Handle, sivo_hw **Hw)
{
    *Hw = _KepSivoGetHw(Handle);
    if (*Hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoAcquireToolsAq((*Hw)->adapter);
}

KEP_STATUS _KepSivoAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    sivo_hw *hw = nullptr;
    bool work = false;
    KEP_STATUS status = BeginOwnershipChange(Handle, true, &adapter, &hw, &work);
    if (!work) {
        return status;
    }
    const int32_t shared = sivo_acquire_nvm(hw, WriteAccess ? 2u : 1u);
    (void)_KepSivoReleaseToolsAq(adapter);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "sivo_acquire_nvm failed - SIVO STATUS: '%s', last SQ status: '%s'",
                      _KepSivoGetSharedCodeStatusText(shared), _KepSivoGetAqErrorText(hw->adminq.sq_last_status));
        return hw->adminq.sq_last_status == SIVO_AQ_RC_EPERM ? KEP_STATUS_RESOURCE_BUSY
                                                             : KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KepDebugPrint(kSivoModuleLog, "FLASH ownership succesfully acquired (%s) ", WriteAccess ? "Write" : "Read");
    hw->flash_owned = 1;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    sivo_hw *hw = nullptr;
    bool work = false;
    KEP_STATUS status = BeginOwnershipChange(Handle, false, &adapter, &hw, &work);
    if (!work) {
        return status;
    }
    sivo_release_nvm(hw);
    hw->flash_owned = 0;
    KepDebugPrint(kSivoModuleLog, "FLASH ownership released");
    (void)_KepSivoReleaseToolsAq(adapter);
    return KEP_SUCCESS;
}

uint32_t _KepSivoGetFlashMode(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    return hw != nullptr ? _KepSivoGetFlashModeOfHw(hw) : SIVO_FLASH_MODE_NORMAL;
}

KEP_STATUS _KepSivoGetFlashImageType(void *Buffer, uint32_t Size, uint32_t *Type)
{
    if (Buffer == nullptr || Type == nullptr || Size < kImageTypeMinimum) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Buffer);
    const uint32_t signature = static_cast<uint32_t>(bytes[kImageSignatureOffset]) |
                               static_cast<uint32_t>(bytes[kImageSignatureOffset + 1]) << 8 |
                               static_cast<uint32_t>(bytes[kImageSignatureOffset + 2]) << 16 |
                               static_cast<uint32_t>(bytes[kImageSignatureOffset + 3]) << 24;
    bool zeros = true;
    for (uint32_t i = 0; i < sizeof(kPldmHeaderId); i++) {
        zeros = zeros && bytes[i] == 0;
    }
    if (zeros && signature == kImageSignature) {
        *Type = SIVO_FLASH_IMAGE_TYPE_SPI_HEADER;
    } else if (std::memcmp(bytes, kPldmHeaderId, sizeof(kPldmHeaderId)) == 0) {
        *Type = SIVO_FLASH_IMAGE_TYPE_PLDM;
    } else if (signature == kImageSignature) {
        *Type = SIVO_FLASH_IMAGE_TYPE_SIGNATURE;
    } else {
        *Type = SIVO_FLASH_IMAGE_TYPE_PLAIN;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReadDebugFlashInfo(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter)) {
        KepDebugPrint(kSivoModuleLog, "Adapter handle is not valid!");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    sivo_hw *hw = static_cast<sivo_hw *>(Adapter->AdapterInterface);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "SIVO INTERFACE is NULL!");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t value = 0;
    KEP_STATUS status = ReadRegister(Adapter, kRegFlashStatus, &value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Cannot read flash status register: %X", status);
        return status;
    }
    sivo_flash_status &fs = hw->flash_status;
    fs.nvm_present = (value & 0x1u) != 0;
    fs.sr_size = 1024u << ((value >> 5) & 0x7u);
    fs.bank1_valid = (value & 0x100u) != 0;
    fs.alt_struct_enabled = (value & 0x800000u) != 0;
    fs.sr_ready = (value & 0x2000000u) != 0;
    KepDebugPrint(kSivoModuleLog, "NVM Present                  : %s", YesNo(fs.nvm_present));
    KepDebugPrint(kSivoModuleLog, "Shadow RAM Size              : %d Bytes", static_cast<int>(fs.sr_size));
    KepDebugPrint(kSivoModuleLog, "Bank 1 Valid                 : %s", YesNo(fs.bank1_valid));
    KepDebugPrint(kSivoModuleLog, "ALT Structure Enabled        : %s", YesNo(fs.alt_struct_enabled));
    KepDebugPrint(kSivoModuleLog, "Shadow RAM Ready             : %s", YesNo(fs.sr_ready));
    status = ReadRegister(Adapter, kRegFlashAccess, &value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Cannot read flash access register: %X", status);
        return status;
    }
    fs.blank_flash = (value & 0x40u) == 0;
    KepDebugPrint(kSivoModuleLog, "Blank Flash Detected         : %s", YesNo(fs.blank_flash));
    if (Adapter->MacType == kMacTypeGlobalBlankBit) {
        fs.global_blank_flash = (value & 0x80u) == 0;
    } else if (fs.blank_flash) {
        // A blank flash whose SPI controller cannot read either is reached
        // only bit by bit.
        uint8_t probe[4] = {};
        fs.global_blank_flash = _KepSivoSpiReadFlashDwords(Adapter, 0, probe, sizeof(probe)) != KEP_SUCCESS;
    }
    KepDebugPrint(kSivoModuleLog, "Global Blank Flash Detected  : %s", YesNo(fs.global_blank_flash));
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoStoreFlashAddress(KEP_ADAPTER_STRUCTURE *Adapter)
{
    sivo_hw *hw = static_cast<sivo_hw *>(Adapter->AdapterInterface);
    uint32_t value = 0;
    KEP_STATUS status = ReadRegister(Adapter, kRegFlashExposed, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((value & kFlashExposedBit) != 0) {
        hw->flash_pa = hw->registers_pa + kFlashWindowOffset;
        KepDebugPrint(kSivoModuleLog, "Flash Physical Address: %08X'%08X", static_cast<uint32_t>(hw->flash_pa >> 32),
                      static_cast<uint32_t>(hw->flash_pa));
    } else {
        hw->flash_pa = 0;
        KepDebugPrint(kSivoModuleLog, "Flash Physical Address: 00000000'00000000 - we are in Protected Flash mode and "
                                      "Flash is not exposed via BAR0/1.");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMapAndIdFlash(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    if (info.WindowBase != nullptr) {
        return KEP_SUCCESS;
    }
    sivo_hw *hw = static_cast<sivo_hw *>(Adapter->AdapterInterface);
    uint32_t size = 0;
    KEP_STATUS status = _KepSivoDiscoverFlashSize(Adapter, &size);
    info.FlashSize = status == KEP_SUCCESS ? size : SIVO_DEFAULT_FLASH_SIZE;
    info.WindowSize = info.FlashSize;
    info.FlashId = SIVO_FLASH_ID_UNKNOWN;
    info.IdentifiedFlashId = SIVO_FLASH_ID_UNKNOWN;
    KepDebugPrint(kSivoModuleLog, "Flash ID: 0x%04X Size: 0x%08X; read using SPI controller.", info.FlashId,
                  info.FlashSize);
    if (hw->flash_pa != 0 && hw->registers_mapped) {
        void *window = nullptr;
        uint32_t length = info.WindowSize;
        KEP_STATUS mapped = KepMmapAddress(&window, hw->flash_pa, &length);
        if (mapped != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Flash mapping failed.");
            return mapped;
        }
        info.WindowBase = static_cast<uint8_t *>(window);
        KepDebugPrint(kSivoModuleLog, "Flash was mapped.");
        return KEP_SUCCESS;
    }
    KepDebugPrint(kSivoModuleLog, "ERROR: Flash was not mapped.");
    return status;
}

KEP_STATUS _KepSivoDiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Size == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepSivoGetFlashModeOfHw(hw) == SIVO_FLASH_MODE_GLOBAL_BLANK) {
        *Size = SIVO_FLASH_SECTOR_SIZE;
        return KEP_SUCCESS;
    }
    bool taken = false;
    if (_KepSivoTakeFlashOwnership(Handle, true, &taken) != KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    const auto read = _KepSivoGetFlashModeOfHw(hw) == SIVO_FLASH_MODE_BLANK ? _KepSivoSpiReadFlash32
                                                                          : _KepSivoReadFlash32;
    uint32_t offset = kProbeStart;
    uint32_t step = kProbeStep;
    bool good = false;
    for (uint32_t probe = 0; probe < kProbeCount; probe++) {
        uint32_t value = 0;
        KEP_STATUS status = read(Handle, offset, &value);
        good = status == KEP_SUCCESS;
        KepDebugPrint(kSivoModuleLog, "%s (0x%X) 0x%X/0x%X", "_KepSivoDiscoverFlashSize", offset, step, status);
        if (probe + 1 == kProbeCount) {
            break;
        }
        offset = good ? offset + step : offset - step;
        step /= 2;
    }
    if (good) {
        *Size = offset + SIVO_FLASH_SECTOR_SIZE;
    } else {
        *Size = offset == SIVO_FLASH_SECTOR_SIZE ? 0 : offset;
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    KepDebugPrint(kSivoModuleLog, "Estimated flash size: 0x%X", *Size);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ReadFlashBytes(Handle, Offset, sizeof(*Value), Value);
}

KEP_STATUS _KepSivoReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    uint8_t bytes[2] = {};
    KEP_STATUS status = ReadFlashBytes(Handle, Offset, sizeof(bytes), bytes);
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
    return status;
}

KEP_STATUS _KepSivoReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    uint8_t bytes[4] = {};
    KEP_STATUS status = ReadFlashBytes(Handle, Offset, sizeof(bytes), bytes);
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    return status;
}

KEP_STATUS _KepSivoGetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset)
{
    return _KepSivoFindValidShadowRamBank(Handle, KepReadFlash16, Offset);
}

KEP_STATUS _KepSivoFindValidShadowRamBank(KEP_ADAPTER_HANDLE Handle, SivoFlashRead16 Read, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t first = 0;
    uint16_t second = 0;
    if (Read(Handle, 0, &first) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Flash read failed");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    if (Read(Handle, SIVO_SHADOW_RAM_SECOND_BANK, &second) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: flash read failed");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    const bool firstValid = (first & SIVO_SR_CTRL_WORD_1_MASK) == SIVO_SR_CTRL_WORD_VALID;
    const bool secondValid = (second & SIVO_SR_CTRL_WORD_1_MASK) == SIVO_SR_CTRL_WORD_VALID;
    if (firstValid == secondValid) {
        KepDebugPrint(kSivoModuleLog, "ERROR: both banks marked %s", firstValid ? "valid" : "not valid");
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    *Offset = firstValid ? 0 : SIVO_SHADOW_RAM_SECOND_BANK;
    return KEP_SUCCESS;
}
