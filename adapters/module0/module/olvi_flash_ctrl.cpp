// The chipset's software-sequenced flash controller (MAC ids 50-62): single
// SPI cycles run through the controller window the flash identification
// mapped (address, data, a status byte and the cycle control above it, the
// prefix opcodes and the opcode menu), and what is built on them: byte
// reads and writes, erases, clearing the block protection, write disable,
// reading and identifying the part, and sizing it from the flash descriptor.
#include "fumo_osdep.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepflashparts.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "olvi_flash.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kAddressMask = 0xFFFFFF;
constexpr uint32_t kRegionStep = 4096;
constexpr uint32_t kDescriptorSignature = 0x0FF0A55A;
constexpr uint32_t kDescriptorSizeBase = 0x80000;
constexpr uint16_t kOpcodeTypes = 0xFA6F;
constexpr uint32_t kMenuLow = 0x04030201;  // menu bytes 0-3: 01 02 03 04
constexpr uint8_t kMenuByte4 = 0x05;
const uint8_t kIdOpcodes[] = {0x90, 0xAB, 0x15, 0x9F};

uint32_t WindowRead32(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset)
{
    return fumo_read_flash_reg32(Adapter, Adapter->FlashInfo.WindowBase, Offset);
}
uint16_t WindowRead16(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset)
{
    return fumo_read_flash_reg16(Adapter, Adapter->FlashInfo.WindowBase, Offset);
}
uint8_t WindowRead8(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset)
{
    return fumo_read_flash_reg8(Adapter, Adapter->FlashInfo.WindowBase, Offset);
}
void WindowWrite32(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint32_t Value)
{
    fumo_write_flash_reg32(Adapter, Adapter->FlashInfo.WindowBase, Offset, Value);
}
void WindowWrite16(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint16_t Value)
{
    fumo_write_flash_reg16(Adapter, Adapter->FlashInfo.WindowBase, Offset, Value);
}
void WindowWrite8(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint8_t Value)
{
    fumo_write_flash_reg8(Adapter, Adapter->FlashInfo.WindowBase, Offset, Value);
}
const OLVI_SSFC_REGISTERS kWindowRegisters = {WindowRead32, WindowRead16, WindowRead8,
                                              WindowWrite32, WindowWrite16, WindowWrite8};
const OLVI_SSFC_REGISTERS *g_registers = &kWindowRegisters;

uint32_t Control(KEP_ADAPTER_STRUCTURE *Adapter) { return g_registers->Read32(Adapter, OLVI_SSFC_STATUS) >> 8; }
void SetControl(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Value)
{
    g_registers->Write32(Adapter, OLVI_SSFC_STATUS, (Value & kAddressMask) << 8);
}
void SetAddress(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Address)
{
    g_registers->Write32(Adapter, OLVI_SSFC_ADDRESS, Address & kAddressMask);
}

// Waits for the window to go idle, then points it at Address.
KEP_STATUS IdleAt(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Address)
{
    KEP_STATUS status = _KepOlviSsfcWaitIdle(Adapter);
    if (status == KEP_SUCCESS) {
        SetAddress(Adapter, Address);
    }
    return status;
}

// One cycle: the control value (Clear bits dropped, Set bits added) and the run.
KEP_STATUS Cycle(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Clear, uint32_t Set, uint32_t Polls)
{
    SetControl(Adapter, (Control(Adapter) & ~Clear) | Set);
    return _KepOlviSsfcRunCycle(Adapter, Polls);
}

KEP_ADAPTER_STRUCTURE *WindowAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    return adapter != nullptr && adapter->FlashInfo.WindowBase != nullptr ? adapter : nullptr;
}

// Clears the part's block protection when the status shows it set.
KEP_STATUS ClearBlockProtection(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const uint8_t status = g_registers->Read8(Adapter, OLVI_SSFC_STATUS);
    if ((status & 0xCu) == 0) {
        return KEP_SUCCESS;
    }
    KepDelayMilliseconds(1);
    KEP_STATUS result = _KepOlviSsfcWaitIdle(Adapter);
    if (result != KEP_SUCCESS) {
        return result;
    }
    g_registers->Write8(Adapter, OLVI_SSFC_DATA, static_cast<uint8_t>(status & 0x32u));
    SetAddress(Adapter, 0);
    return Cycle(Adapter, 0x370, 0x400C, OLVI_SSFC_POLLS);
}

uint32_t EraseBlock(const KEP_FLASH_INFO &Info)
{
    if (Info.SmallSectorSize != 0) {
        return Info.SmallSectorSize;
    }
    return Info.LargeSectorSize != 0 ? Info.LargeSectorSize : kRegionStep;
}

} // namespace

void _KepOlviSsfcUseRegisters(const OLVI_SSFC_REGISTERS *Registers)
{
    g_registers = Registers != nullptr ? Registers : &kWindowRegisters;
}

KEP_STATUS _KepOlviSsfcWaitIdle(KEP_ADAPTER_STRUCTURE *Adapter)
{
    uint8_t status = g_registers->Read8(Adapter, OLVI_SSFC_STATUS);
    if ((status & OLVI_SSFC_STATUS_ERROR) == 0) {
        uint32_t poll = 0;
        while ((status & OLVI_SSFC_STATUS_BUSY) != 0) {
            if (++poll > OLVI_SSFC_POLLS) {
                return KEP_STATUS_TIMEOUT;
            }
            KepDelayMicroseconds(1);
            status = g_registers->Read8(Adapter, OLVI_SSFC_STATUS);
        }
    }
    g_registers->Write8(Adapter, OLVI_SSFC_STATUS,
                        static_cast<uint8_t>(status | OLVI_SSFC_STATUS_DONE | OLVI_SSFC_STATUS_ERROR));
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSsfcRunCycle(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Polls)
{
    SetControl(Adapter, Control(Adapter) | OLVI_SSFC_CONTROL_GO);
    for (uint32_t poll = 0; poll < Polls; poll++) {
        const uint8_t status = g_registers->Read8(Adapter, OLVI_SSFC_STATUS);
        if ((status & OLVI_SSFC_STATUS_ERROR) != 0) {
            return KEP_STATUS_HARDWARE_FAILURE;
        }
        if ((status & OLVI_SSFC_STATUS_DONE) != 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(1);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepOlviSsfcReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = WindowAdapter(Handle);
    if (adapter == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = IdleAt(adapter, Offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((status = Cycle(adapter, 0x374, 0x4020, OLVI_SSFC_POLLS)) != KEP_SUCCESS) {
        return status;
    }
    *Value = g_registers->Read8(adapter, OLVI_SSFC_DATA);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSsfcWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = WindowAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = IdleAt(adapter, Offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    g_registers->Write8(adapter, OLVI_SSFC_DATA, Value);
    return Cycle(adapter, 0x378, 0x4014, OLVI_SSFC_POLLS);
}

KEP_STATUS _KepOlviSsfcEraseFlash(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = WindowAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t block = EraseBlock(adapter->FlashInfo);
    for (uint64_t at = 0; at < adapter->FlashInfo.FlashSize; at += block) {
        SetAddress(adapter, static_cast<uint32_t>(at));
        KEP_STATUS status = Cycle(adapter, 0x4378, 0x74, OLVI_SSFC_ERASE_POLLS);
        if (status == KEP_SUCCESS) {
            status = _KepOlviSsfcWaitIdle(adapter);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSsfcEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = WindowAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = ClearBlockProtection(adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint64_t at = Offset; at < static_cast<uint64_t>(Offset) + Size; at += kRegionStep) {
        if ((status = _KepOlviSsfcWaitIdle(adapter)) != KEP_SUCCESS) {
            return status;
        }
        SetAddress(adapter, static_cast<uint32_t>(at));
        if ((status = Cycle(adapter, 0x4078, 0x64, OLVI_SSFC_ERASE_POLLS)) != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSsfcEnableFlashWrite(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = WindowAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return adapter->FlashInfo.Unprotect != 0 ? ClearBlockProtection(adapter) : KEP_SUCCESS;
}

KEP_STATUS _KepOlviSsfcDisableFlashWrite(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = WindowAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = IdleAt(adapter, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Cycle(adapter, 0x4370, 0x30, OLVI_SSFC_POLLS);
}

KEP_STATUS _KepOlviReadSpiFlashId(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *FlashId)
{
    if (Adapter == nullptr || FlashId == nullptr || Adapter->FlashInfo.WindowBase == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = IdleAt(Adapter, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((status = Cycle(Adapter, 0x374, 0x4250, OLVI_SSFC_POLLS)) != KEP_SUCCESS) {
        return status;
    }
    const uint16_t raw = g_registers->Read16(Adapter, OLVI_SSFC_DATA);
    uint16_t id = static_cast<uint16_t>((raw << 8) | (raw >> 8));
    if ((id >> 8) == (id & 0xFFu) && id != 0) {
        id = static_cast<uint16_t>(0xEF00u | (id & 0xFFu));
    }
    *FlashId = id;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSsfcIdentifyFlash(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = WindowAdapter(Handle);
    if (adapter == nullptr || !OlviIsLom(adapter->MacType)) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    g_registers->Write16(adapter, OLVI_SSFC_OPCODE_TYPE, kOpcodeTypes);
    for (uint8_t opcode : kIdOpcodes) {
        g_registers->Write32(adapter, OLVI_SSFC_OPCODE_MENU, kMenuLow);
        g_registers->Write32(adapter, OLVI_SSFC_OPCODE_MENU_HIGH, kMenuByte4 | static_cast<uint32_t>(opcode) << 8);
        uint16_t id = 0;
        if (_KepOlviReadSpiFlashId(adapter, &id) != KEP_SUCCESS || id == 0 || id == OLVI_FLASH_ID_NONE) {
            continue;
        }
        const KEP_FLASH_PART *record = nullptr;
        uint16_t lookup = id;
        if (!KepFindFlashPart(&lookup, &record)) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "FlashId 0x%04x is not recognized, trying another method to ID\n", id);
            continue;
        }
        KEP_STATUS status = KepApplyFlashPartInfo(adapter, record, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
        const KEP_FLASH_INFO &info = adapter->FlashInfo;
        g_registers->Write32(adapter, OLVI_SSFC_OPCODE_MENU_HIGH,
                             kMenuByte4 | static_cast<uint32_t>(opcode) << 8 |
                                 static_cast<uint32_t>(info.SmallSectorEraseOpcode) << 16 |
                                 static_cast<uint32_t>(info.LargeSectorEraseOpcode) << 24);
        g_registers->Write16(adapter, OLVI_SSFC_PREFIX, info.WriteEnableOpcodes);
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash 0x%04x not in table, setting size to 64k default\n", info.FlashId);
        adapter->FlashInfo.IdentifiedFlashSize = 0x10000;
        return KEP_SUCCESS;
    }
    return KEP_STATUS_FLASH_IMAGE_BAD;
}

KEP_STATUS _KepOlviSsfcSizeFromDescriptor(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = WindowAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if ((g_registers->Read16(adapter, OLVI_SSFC_HW_STATUS) & OLVI_SSFC_HW_LOCKED) == 0) {
        KEP_ADAPTER_FUNCTION_TABLE &table = adapter->FunctionTable;
        table.ReadFlash8 = _KepOlviSsfcReadFlash8;
        table.WriteFlash8 = _KepOlviSsfcWriteFlash8;
        table.EraseFlashImage = _KepOlviSsfcEraseFlash;
        table.EraseFlashRegion = _KepOlviSsfcEraseFlashRegion;
        table.EnableFlashWrite = _KepOlviSsfcEnableFlashWrite;
        table.DisableFlashWrite = _KepOlviSsfcDisableFlashWrite;
    }
    uint8_t bytes[4] = {};
    for (uint32_t i = 0; i < 4; i++) {
        if (_KepOlviSsfcReadFlash8(adapter, i, &bytes[i]) != KEP_SUCCESS) {
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
    }
    const uint32_t signature = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    if (signature != kDescriptorSignature) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint8_t pointer = 0;
    uint8_t component = 0;
    if (_KepOlviSsfcReadFlash8(adapter, 4, &pointer) != KEP_SUCCESS ||
        _KepOlviSsfcReadFlash8(adapter, static_cast<uint32_t>(pointer) * 16, &component) != KEP_SUCCESS) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    const uint32_t size = kDescriptorSizeBase << (component & 0x7u);
    adapter->FlashInfo.IdentifiedFlashSize = size;
    adapter->FlashInfo.FlashSize = size;
    adapter->FlashInfo.WindowSize = size;
    return KEP_SUCCESS;
}
