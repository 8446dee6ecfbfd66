// Mapping and identification of the flash of the register-driven
// generations (J21 to J47) and the four flash queries built on it (address,
// description, size, ID); the flash opcode register; the J47 flash
// identification through the host interface; and the bit-banged SPI
// description every adapter opened with flash access gets.
#include "device_priv_i.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashparts.h"
#include "kepflashspi.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_flash.h"
#include "tesk_flash_regs.h"
#include "tesk_host_if.h"
#include "tesk_i_eeprom.h"
#include "tesk_i_functable.h"
#include "tesk_j63_flash_regs.h"

namespace {

constexpr uint16_t kNoFlashId = 0xFFFFu;
constexpr uint16_t kUnreportedFlashId = 0xFAFAu;
// The part of the window identification needs.
constexpr uint32_t kIdentifyWindowBytes = 0x5555u;

// The flash size the NVM declares: 64 KB shifted left by a 3-bit code.
constexpr uint32_t kFlashSizeUnit = 0x10000u;
constexpr uint32_t kSizeCodeMask = 0x7u;
constexpr uint32_t kOlderSizeCodeShift = 8;
constexpr uint32_t kOlderWholeSizeBit = 0x2000u;
constexpr uint32_t kOlderWindowShare = 0x20000u;
constexpr uint32_t kJ47SizeCodeShift = 6;
constexpr uint32_t kJ47WholeSizeBit = 0x4u;
constexpr uint32_t kJ47WindowShare = 0x40000u;
constexpr uint32_t kFlashSizePointerWord = 6;
constexpr uint32_t kFlashSizeWordInBlock = 7;

// Host-interface flash information: no data, 12 bytes back.
constexpr uint8_t kHiCmdFlashInfo = 0x37u;
constexpr uint32_t kFlashInfoReplyBytes = 12;
constexpr uint32_t kFlashInfoSizeByte = 4;
constexpr uint32_t kFlashInfoFlagsByte = 8;
constexpr uint8_t kFlashInfoIdValid = 0x80u;
constexpr uint32_t kFlashInfoIdHighByte = 9;
constexpr uint32_t kFlashInfoIdLowByte = 10;

constexpr uint32_t kGrantPolls = 10000;
constexpr uint32_t kGrantPollUs = 100;

KEP_STATUS Failed(KEP_STATUS Status)
{
    KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Flash could not be accessed: %s\n", KepGetStatusCodeText(Status));
    return Status;
}

uint64_t PhysicalAddress(KEP_ADAPTER_HANDLE Handle)
{
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return interface != nullptr ? interface->State.FlashPhysicalAddress : 0;
}

void Unmap(KEP_FLASH_INFO &Info, uint64_t Physical, uint32_t Length)
{
    if (Info.WindowBase != nullptr) {
        (void)KepUnmapAddress(Info.WindowBase, Physical, Length);
        Info.WindowBase = nullptr;
    }
}

uint16_t Word(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint16_t value = 0;
    return KepReadEeprom16(Handle, Offset, &value) == KEP_SUCCESS ? value : 0;
}

// The flash size the NVM and the flash facts registers declare.
uint32_t DeclaredFlashSize(KEP_ADAPTER_HANDLE Handle, uint64_t MacType)
{
    if (MacType == KEP_MAC_TYPE_10G_J21) {
        if (!_KepTeskIsEepromChecksumValid(Handle)) {
            return kFlashSizeUnit;
        }
        const uint16_t block = Word(Handle, kFlashSizePointerWord);
        const uint16_t sizeWord = Word(Handle, static_cast<uint32_t>(block) + kFlashSizeWordInBlock);
        return kFlashSizeUnit << ((sizeWord >> kOlderSizeCodeShift) & kSizeCodeMask);
    }
    if (MacType == KEP_MAC_TYPE_10G_J23 || MacType == KEP_MAC_TYPE_10G_J46) {
        const uint32_t facts = _KepTeskFlashRead(Handle, TESK_REG_FLASH_FACTS_J23_J46);
        const uint32_t size = kFlashSizeUnit << ((facts >> kOlderSizeCodeShift) & kSizeCodeMask);
        if ((facts & kOlderWholeSizeBit) != 0 || size <= kOlderWindowShare) {
            return size;
        }
        return size - kOlderWindowShare;
    }
    const uint32_t facts = _KepTeskFlashRead(Handle, TESK_REG_FLASH_FACTS_J47);
    const uint32_t size = kFlashSizeUnit << ((facts >> kJ47SizeCodeShift) & kSizeCodeMask);
    // A size no larger than the window's share is taken as it is.
    if ((facts & kJ47WholeSizeBit) != 0 || size <= kJ47WindowShare) {
        return size;
    }
    return size - kJ47WindowShare;
}

// J47EM_a, and J47 and J47EM_x in the normal flash mode, name their part
// through the firmware; every other generation is asked over the SPI lines.
bool IdentifiedByFirmware(uint64_t MacType, uint32_t FlashMode)
{
    if (MacType == KEP_MAC_TYPE_10G_J47EM_A) {
        return true;
    }
    return (MacType == KEP_MAC_TYPE_10G_J47 || MacType == KEP_MAC_TYPE_10G_J47EM_X) &&
           FlashMode == TESK_J47_FLASH_MODE_NORMAL;
}

// Maps a probe window, names the part and sets the opcodes.
KEP_STATUS IdentifyPart(KEP_ADAPTER_STRUCTURE *Adapter, uint64_t Physical, uint32_t FlashMode)
{
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    void *window = nullptr;
    uint32_t length = kIdentifyWindowBytes;
    KEP_STATUS status = KepMmapAddress(&window, Physical, &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Flash mapping failed.\n");
        return status;
    }
    info.WindowBase = static_cast<uint8_t *>(window);
    info.WindowSize = kIdentifyWindowBytes;
    if (IdentifiedByFirmware(Adapter->MacType, FlashMode)) {
        status = _KepJ47IdentifyFlash(Adapter);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Failed to get secured flash ID.\n");
        }
    } else {
        status = KepIdentifySerialFlash(Adapter);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Failed to get flash information.\n");
        }
    }
    if (status == KEP_SUCCESS) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Flash ID: %04X Size: %08X\n", info.FlashId, info.FlashSize);
        (void)_KepTeskSetFlashOpcodes(Adapter);
    }
    Unmap(info, Physical, kIdentifyWindowBytes);
    info.WindowSize = 0;
    return status;
}

// The hooks of the bit-banged SPI description.
void AcquireSpiHook(void *Adapter) { (void)_KepTeskAcquireSpiAccess(static_cast<KEP_ADAPTER_STRUCTURE *>(Adapter)); }
void ReleaseSpiHook(void *Adapter) { _KepTeskReleaseSpiAccess(static_cast<KEP_ADAPTER_STRUCTURE *>(Adapter)); }
} // namespace

KEP_STATUS _KepTeskMapAndIdFlash(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr) {
        KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Invalid parameter.\n");
        return Failed(KEP_INVALID_PARAMETER);
    }
    if (!KepIsAdapterHandleValid(Handle) || _KepTeskGetInterface(Handle) == nullptr) {
        KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Invalid adapter handle.\n");
        return Failed(KEP_STATUS_ADAPTER_HANDLE_INVALID);
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    const uint64_t mac = adapter->MacType;
    if ((adapter->InitFlags & TESK_INIT_FLASH) == 0) {
        info.WindowSize = 0;
        info.FlashSize = 0;
        info.FlashId = kNoFlashId;
        info.IdentifiedFlashId = kNoFlashId;
        info.PartName = nullptr;
        return Failed(KEP_STATUS_FLASH_DOES_NOT_EXIST);
    }
    const uint32_t mode = _KepTeskIsJ47OrLater(mac) ? KepGetFlashMode(Handle) : TESK_J47_FLASH_MODE_NORMAL;
    const bool known = _KepTeskIsJ47OrLater(mac) && mode != TESK_J47_FLASH_MODE_NO_FLASH && info.WindowSize != 0;
    if (info.WindowBase == nullptr && !known) {
        if (mac == KEP_MAC_TYPE_10G_J63) {
            // The J63 flash is found by probing; no window is needed.
            const KEP_STATUS status = _KepJ63MapAndIdFlash(adapter);
            if (status != KEP_SUCCESS) {
                return Failed(status);
            }
            KepDebugPrint(TESK_FLASH_DEBUG, "Flash ID: 0x%04X Size: 0x%08X.\n", info.FlashId, info.WindowSize);
            return KEP_SUCCESS;
        }
        const uint64_t physical = PhysicalAddress(Handle);
        KepDebugPrint(TESK_FLASH_DEBUG, "Flash Address: %08X'%08X\n", static_cast<uint32_t>(physical >> 32),
                      static_cast<uint32_t>(physical));
        if (physical != 0) {
            KEP_STATUS status = IdentifyPart(adapter, physical, mode);
            if (status != KEP_SUCCESS) {
                return Failed(status);
            }
        }
        uint32_t size = info.FlashSize;
        const uint32_t declared = DeclaredFlashSize(Handle, mac);
        if (declared < size) {
            KepDebugPrint(TESK_FLASH_DEBUG,
                          "Physical flash size is larger than EEPROM setting - setting flash size to %d\n",
                          static_cast<int>(declared));
            size = declared;
        }
        if (physical != 0 && size != 0) {
            void *window = nullptr;
            uint32_t length = size;
            KEP_STATUS status = KepMmapAddress(&window, physical, &length);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Flash mapping failed.\n");
                return Failed(status);
            }
            info.WindowBase = static_cast<uint8_t *>(window);
        }
        info.WindowSize = size;
        info.PartName = nullptr;
        if (_KepTeskIsJ47OrLater(mac) && mode != TESK_J47_FLASH_MODE_BLANK) {
            _KepTeskFillFlashFunctionsJ47(adapter);
            Unmap(info, physical, size);
            info.WindowSize = info.FlashSize;
        }
    }
    KepDebugPrint(TESK_FLASH_DEBUG, "Flash ID: 0x%04X Size: 0x%08X.\n", info.FlashId, info.WindowSize);
    return KEP_SUCCESS;
}

// ---- The four flash queries --------------------------------------------------------------

KEP_STATUS _KepTeskGetFlashAddress(KEP_ADAPTER_HANDLE Handle, void *Mapped, uint64_t *Physical)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Mapped == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskMapAndIdFlash(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const KEP_FLASH_INFO &info = _KepTeskGetAdapter(Handle)->FlashInfo;
    const uint64_t physical = PhysicalAddress(Handle);
    if (info.FlashId == 0 || physical == 0 || info.WindowBase == nullptr) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    *static_cast<uint8_t **>(Mapped) = info.WindowBase;
    if (Physical != nullptr) {
        *Physical = physical;
    }
    return KEP_SUCCESS;
}

namespace {

// Maps and identifies the flash and gives the adapter's flash facts, or
// nullptr when that fails; *Status is then the failure, else whether the
// part is a known one.
const KEP_FLASH_INFO *IdentifiedFlash(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *Status)
{
    *Status = _KepTeskMapAndIdFlash(Handle);
    if (*Status != KEP_SUCCESS) {
        return nullptr;
    }
    const KEP_FLASH_INFO *info = &_KepTeskGetAdapter(Handle)->FlashInfo;
    *Status = KepGetFlashPartName(info->FlashId, nullptr);
    return info;
}

} // namespace

KEP_STATUS _KepTeskGetFlashInfo(KEP_ADAPTER_HANDLE Handle, KEP_FLASH_INFO *Info)
{
    if (Info == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (const KEP_FLASH_INFO *known = IdentifiedFlash(Handle, &status)) {
        *Info = *known;
    }
    return status;
}

KEP_STATUS _KepTeskGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (!KepIsAdapterHandleValid(Handle) || interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (!interface->State.FlashKnown) {
        if (IdentifiedFlash(Handle, &status) == nullptr) {
            return status;
        }
        interface->State.FlashKnown = true;
    }
    *Size = _KepTeskGetAdapter(Handle)->FlashInfo.WindowSize;
    return status;
}

KEP_STATUS _KepTeskGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *Id)
{
    if (Id == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (const KEP_FLASH_INFO *known = IdentifiedFlash(Handle, &status)) {
        *Id = known->FlashId;
    }
    return status;
}

// ---- Opcodes and identification ------------------------------------------------------------

KEP_STATUS _KepTeskSetFlashOpcodes(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_SUCCESS;
    }
    const KEP_FLASH_INFO &info = adapter->FlashInfo;
    const bool older = adapter->MacType == KEP_MAC_TYPE_10G_J21 || adapter->MacType == KEP_MAC_TYPE_10G_J23;
    const uint8_t sectorErase = older ? info.LargeSectorEraseOpcode : info.SmallSectorEraseOpcode;
    const uint32_t value = static_cast<uint32_t>(info.ChipEraseOpcode) << 8 | sectorErase;
    if (_KepTeskFlashRead(Handle, TESK_REG_FLOP) != value) {
        _KepTeskFlashWrite(Handle, TESK_REG_FLOP, value);
        KepDebugPrint(TESK_FLASH_DEBUG, "Wrote %X to FLOP register\n", value);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ47IdentifyFlash(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_SUCCESS;
    }
    uint16_t id = adapter->FlashInfo.FlashId;
    const KEP_FLASH_PART *part = nullptr;
    (void)KepFindFlashPart(&id, &part);
    uint32_t buffer[kFlashInfoReplyBytes / 4] = {};
    tesk_hi_set_byte(buffer, TESK_HI_HDR_CMD, kHiCmdFlashInfo);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_BUF_LEN, 0);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_STATUS, 0);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_CHECKSUM, TESK_HI_CHECKSUM_NONE);
    if (tesk_host_interface_command(hw, buffer, sizeof(buffer), TESK_HI_COMMAND_TIMEOUT_MS, true) == TESK_SUCCESS) {
        uint8_t status = 0;
        (void)tesk_get_hi_status(hw, &status);
    } else {
        // No answer names no part: the reply is taken as empty.
        for (uint32_t &word : buffer) {
            word = 0;
        }
    }
    id = kUnreportedFlashId;
    if ((tesk_hi_get_byte(buffer, kFlashInfoFlagsByte) & kFlashInfoIdValid) != 0) {
        id = static_cast<uint16_t>(tesk_hi_get_byte(buffer, kFlashInfoIdHighByte) << 8 |
                                   tesk_hi_get_byte(buffer, kFlashInfoIdLowByte));
    }
    // The flash size travels most significant byte first.
    uint32_t size = 0;
    for (uint32_t i = 0; i < 4; i++) {
        size = size << 8 | tesk_hi_get_byte(buffer, kFlashInfoSizeByte + i);
    }
    (void)KepFindFlashPart(&id, &part);
    (void)KepApplyFlashPartInfo(adapter, part, size);
    return KEP_SUCCESS;
}

// ---- The bit-banged SPI description ------------------------------------------------------

KEP_STATUS _KepTeskAcquireSpiAccess(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Adapter);
    if (regs == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Adapter, false);
    if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
        return status;
    }
    _KepTeskFlashWrite(Adapter, regs->fla, _KepTeskFlashRead(Adapter, regs->fla) | TESK_FLA_REQUEST);
    for (uint32_t poll = 0; poll < kGrantPolls; poll++) {
        if ((_KepTeskFlashRead(Adapter, regs->fla) & TESK_FLA_GRANT) != 0) {
            break;
        }
        KepDelayMicroseconds(kGrantPollUs);
    }
    _KepSerialFlashSetChipSelect(Adapter, 1);
    _KepSerialFlashSetDataOut(Adapter, 0);
    _KepSerialFlashLowerClock(Adapter);
    return KEP_SUCCESS;
}

void _KepTeskReleaseSpiAccess(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Adapter);
    if (regs != nullptr) {
        _KepTeskFlashWrite(Adapter, regs->fla, _KepTeskFlashRead(Adapter, regs->fla) & ~TESK_FLA_REQUEST);
    }
    (void)KepReleaseFlashOwnership(Adapter);
}

void _KepTeskInitializeFlashAccess(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Adapter);
    if (Adapter == nullptr || regs == nullptr) {
        return;
    }
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    info.BitBangControlRegister = regs->fla;
    info.ClockMask = TESK_FLA_CLOCK;
    info.ChipSelectMask = TESK_FLA_CHIP_SELECT;
    info.BitBangDataRegister = regs->fla;
    info.DataOutMask = TESK_FLA_DATA_OUT;
    info.DataInMask = TESK_FLA_DATA_IN;
    info.DataInShift = TESK_FLA_DATA_IN_SHIFT;
    info.BeforeAccess = AcquireSpiHook;
    info.AfterAccess = ReleaseSpiHook;
}
