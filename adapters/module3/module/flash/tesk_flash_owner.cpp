// Flash ownership, write control and the flash facts of the J46 and J47
// generations: the flash semaphore every flash access takes, the write
// enable bits of EEC, the J47 flash mode, firmware version and recovery
// mode, the PHY firmware reload, the flash size the NVM declares and the
// start of the J46 flash verification.
#include <cstdio>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_api.h"
#include "tesk_flash.h"
#include "tesk_flash_regs.h"
#include "tesk_i_eeprom.h"

namespace {

constexpr uint32_t kOwnershipTries = 10;
constexpr uint32_t kOwnershipRetryMs = 800;

constexpr uint32_t kRecoveryModeAnswer = 4;
// Where the firmware module keeps its revision word.
constexpr uint32_t kFirmwareRevisionOffset = 656;
constexpr uint32_t kFirmwareVersionTextSize = 64;

constexpr uint32_t kPhyVendorDevice = 0x1E;
constexpr uint32_t kPhyReloadClearRegister = 0xC474;
constexpr uint32_t kPhyReloadSetRegister = 0xC442;
constexpr uint16_t kPhyReloadBit = 0x1;
constexpr uint32_t kPhyReloadWaitMs = 1000;

// The NVM's flash size: 64 KB shifted left by a 3-bit code.
constexpr uint32_t kFlashSizeUnit = 0x10000u;
constexpr uint32_t kSizeCodeShift = 8;
constexpr uint32_t kSizeCodeMask = 0x7u;
constexpr uint32_t kFlashSizePointerWord = 6;
constexpr uint32_t kFlashSizeWordInBlock = 7;
constexpr uint16_t kFlashWholeSize = 0x2000u;
constexpr uint32_t kJ47WholeSizeBit = 0x4u;
constexpr uint32_t kJ47WindowShare = 0x40000u;
constexpr uint32_t kOlderWindowShare = 0x20000u;

constexpr uint32_t kJ46VerifySkip = 2 * TESK_J46_SHADOW_RAM_BANK_BYTES;

uint16_t Word(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint16_t value = 0;
    if (KepReadEeprom16(Handle, Offset, &value) != KEP_SUCCESS) {
        return 0;
    }
    return value;
}

uint32_t SizeOfCode(uint16_t Value)
{
    return kFlashSizeUnit << ((Value >> kSizeCodeShift) & kSizeCodeMask);
}

// The flash size word of the block that word 6 points at.
uint16_t BlockSizeWord(KEP_ADAPTER_HANDLE Handle)
{
    return Word(Handle, static_cast<uint32_t>(Word(Handle, kFlashSizePointerWord)) + kFlashSizeWordInBlock);
}

// Without the whole-size bit the flash window takes 128 KB off sizes above it.
uint32_t LessWindowShare(uint32_t Size) { return Size > kOlderWindowShare ? Size - kOlderWindowShare : Size; }

void SetWriteControl(KEP_ADAPTER_HANDLE Handle, uint32_t Bits)
{
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Handle);
    if (regs == nullptr) {
        return;
    }
    const uint32_t eec = _KepTeskFlashRead(Handle, regs->eec);
    _KepTeskFlashWrite(Handle, regs->eec, (eec & ~TESK_EEC_FLASH_WRITE_MASK) | Bits);
}
} // namespace

// ---- Ownership and write control --------------------------------------------------------

KEP_STATUS _KepTeskAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Handle);
    if (hw == nullptr || regs == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    for (uint32_t attempt = 0; attempt < kOwnershipTries; attempt++) {
        if ((_KepTeskFlashRead(Handle, regs->fla) & TESK_FLA_BUSY) == 0 &&
            tesk_acquire_swfw_semaphore(hw, TESK_GSSR_EEP_SM) == TESK_SUCCESS) {
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(kOwnershipRetryMs);
    }
    KepDebugPrint(TESK_FLASH_DEBUG, "Error: Unable to acquire SW semaphore\n");
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepTeskReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw != nullptr) {
        tesk_release_swfw_semaphore(hw, TESK_GSSR_EEP_SM);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskAcquireFlashOwnershipNone(KEP_ADAPTER_HANDLE, bool) { return KEP_SUCCESS; }

KEP_STATUS _KepTeskReleaseFlashOwnershipNone(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

KEP_STATUS _KepTeskEnableFlashWrite(KEP_ADAPTER_HANDLE Handle)
{
    SetWriteControl(Handle, TESK_EEC_FLASH_WRITE_ENABLED);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskDisableFlashWrite(KEP_ADAPTER_HANDLE Handle)
{
    SetWriteControl(Handle, TESK_EEC_FLASH_WRITE_DISABLED);
    return KEP_SUCCESS;
}

// ---- J47 flash facts -----------------------------------------------------------------------

uint32_t _KepJ47GetFlashMode(KEP_ADAPTER_HANDLE Handle)
{
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Handle);
    if (regs == nullptr) {
        return TESK_J47_FLASH_MODE_NO_FLASH;
    }
    if ((_KepTeskFlashRead(Handle, regs->eec) & TESK_EEC_FLASH_PRESENT) == 0) {
        return TESK_J47_FLASH_MODE_NO_FLASH;
    }
    if ((_KepTeskFlashRead(Handle, regs->fla) & TESK_FLA_FLASH_MODE_NORMAL) != 0) {
        return TESK_J47_FLASH_MODE_NORMAL;
    }
    if ((_KepTeskFlashRead(Handle, regs->fwsm) & TESK_FWSM_FW_VALID) == 0) {
        return TESK_J47_FLASH_MODE_BLANK;
    }
    return TESK_J47_FLASH_MODE_FIRMWARE;
}

KEP_STATUS _KepJ47GetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text)
{
    if (Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepJ47GetFlashMode(Handle) == TESK_J47_FLASH_MODE_NO_FLASH) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Flash not present");
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    uint32_t offset = 0;
    KEP_STATUS status = _KepJ47GetFlashModuleOffset(Handle, TESK_FLASH_MODULE_FIRMWARE, &offset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Error reading EEPROM");
        return status;
    }
    uint16_t revision = 0;
    status = KepReadFlash16(Handle, offset + kFirmwareRevisionOffset, &revision);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Error reading FLASH");
        return status;
    }
    std::snprintf(static_cast<char *>(Text), kFirmwareVersionTextSize, "REV:%d.%d", revision >> 8, revision & 0xFF);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ47GetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    if (Mode == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Mode = 0;
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Handle);
    if (regs != nullptr && (_KepTeskFlashRead(Handle, regs->fwsm) & TESK_FWSM_RECOVERY_MODE) != 0) {
        *Mode = kRecoveryModeAnswer;
        KepDebugPrint(TESK_FLASH_DEBUG, "WARNING: Firmware is in recovery mode NVM");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReloadPhyFirmware(KEP_ADAPTER_HANDLE Handle)
{
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Handle);
    if (regs != nullptr) {
        const uint32_t control = _KepTeskFlashRead(Handle, regs->factps_ctrl);
        _KepTeskFlashWrite(Handle, regs->factps_ctrl, control | TESK_FACTPS_CTRL_PHY_RELOAD);
        _KepTeskFlashWrite(Handle, regs->factps_ctrl, control & ~TESK_FACTPS_CTRL_PHY_RELOAD);
    }
    uint16_t value = 0;
    if (KepReadPhyRegister16Ex(Handle, kPhyVendorDevice, kPhyReloadClearRegister, &value) == KEP_SUCCESS) {
        (void)KepWritePhyRegister16Ex(Handle, kPhyVendorDevice, kPhyReloadClearRegister,
                                      static_cast<uint16_t>(value & ~kPhyReloadBit));
    }
    value = 0;
    if (KepReadPhyRegister16Ex(Handle, kPhyVendorDevice, kPhyReloadSetRegister, &value) == KEP_SUCCESS) {
        (void)KepWritePhyRegister16Ex(Handle, kPhyVendorDevice, kPhyReloadSetRegister,
                                      static_cast<uint16_t>(value | kPhyReloadBit));
    }
    KepDelayMilliseconds(kPhyReloadWaitMs);
    return KEP_SUCCESS;
}

// ---- Sizes --------------------------------------------------------------------------------

uint32_t _KepTeskGetEepromFlashSize(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return 0;
    }
    const uint64_t mac = adapter->MacType;
    if (mac == KEP_MAC_TYPE_10G_J21 || mac == KEP_MAC_TYPE_10G_J23) {
        if (!_KepTeskIsEepromChecksumValid(Handle)) {
            return kFlashSizeUnit;
        }
        const uint16_t sizeWord = BlockSizeWord(Handle);
        const uint32_t size = SizeOfCode(sizeWord);
        if (mac == KEP_MAC_TYPE_10G_J21 || (sizeWord & kFlashWholeSize) != 0) {
            return size;
        }
        return LessWindowShare(size);
    }
    const uint32_t size = SizeOfCode(Word(Handle, 0));
    if (_KepTeskIsJ47OrLater(mac)) {
        if ((_KepTeskFlashRead(Handle, TESK_REG_FLASH_FACTS_J47) & kJ47WholeSizeBit) != 0) {
            return size;
        }
        // A size no larger than the window's share is answered as it is.
        return size > kJ47WindowShare ? size - kJ47WindowShare : size;
    }
    if ((BlockSizeWord(Handle) & kFlashWholeSize) != 0) {
        return size;
    }
    return LessWindowShare(size);
}

KEP_STATUS _KepJ46AdjustFlashVerifyStart(KEP_ADAPTER_HANDLE, uint32_t *Start)
{
    if (Start == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Start += kJ46VerifySkip;
    return KEP_SUCCESS;
}
