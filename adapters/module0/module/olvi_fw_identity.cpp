// What a 1-gigabit adapter carries: its current MAC address, part number,
// firmware version text and firmware status, its hardware identification
// value, and the small identity answers of the operation table.
#include <cstdio>
#include <cstring>

#include "device_priv_i.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_util.h"
#include "kepregister.h"
#include "kepeeprom.h"
#include "olvi_eeprom.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "olvi_slot_facts.h"

namespace {

constexpr char kNoPartNumber[] = "N/A";
constexpr uint32_t kPartNumberBytes = 32;
constexpr uint32_t kHardwareIdField4First = 6;
constexpr uint32_t kHardwareIdField4Last = 12;

fumo_hw *HwOf(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE **Adapter)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (Adapter != nullptr) {
        *Adapter = adapter;
    }
    return interface != nullptr ? &interface->Hw : nullptr;
}

uint32_t ReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    return KepReadMacRegister32(Handle, Offset, &value) == KEP_SUCCESS ? value : 0;
}

uint32_t Field(uint64_t Value, uint32_t First, uint32_t Width)
{
    return KepReverseBits(static_cast<uint32_t>((Value >> First) & ((1ull << Width) - 1)), Width);
}

} // namespace

KEP_STATUS _KepOlviReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    uint32_t low = ReadRegister(Handle, OLVI_REGISTER_RAL0);
    uint32_t high = ReadRegister(Handle, OLVI_REGISTER_RAH0);
    if (low == 0 && (high & 0xFFFFu) == 0) {
        // Nothing loaded yet: the device takes receive address 0 from the NVM.
        (void)_KepOlviRequestEepromReread(Handle);
        low = ReadRegister(Handle, OLVI_REGISTER_RAL0);
        high = ReadRegister(Handle, OLVI_REGISTER_RAH0);
    }
    uint8_t address[OLVI_MAC_ADDRESS_BYTES];
    for (uint32_t i = 0; i < 4; i++) {
        address[i] = static_cast<uint8_t>(low >> (8 * i));
    }
    address[4] = static_cast<uint8_t>(high);
    address[5] = static_cast<uint8_t>(high >> 8);
    if (MacAddress != nullptr) {
        std::memcpy(MacAddress, address, sizeof address);
    }
    fumo_hw *hw = HwOf(Handle, nullptr);
    if (hw != nullptr) {
        std::memcpy(hw->mac.addr, address, sizeof address);
        std::memcpy(hw->mac.perm_addr, address, sizeof address);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    fumo_hw *hw = HwOf(Handle, &adapter);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Length == nullptr || Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t macId = adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_71 ||
        (macId == KEP_MAC_TYPE_1G_70 && KepGetFlashMode(Handle) == OLVI_FLASH_MODE_NO_FLASH)) {
        if (*Length < sizeof kNoPartNumber) {
            return KEP_INVALID_PARAMETER;
        }
        std::memcpy(Buffer, kNoPartNumber, sizeof kNoPartNumber);
        *Length = sizeof kNoPartNumber - 1;
        return KEP_SUCCESS;
    }
    uint8_t text[kPartNumberBytes] = {};
    if (fumo_read_pba_string_generic(hw, text, sizeof text) != FUMO_SUCCESS) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    const uint32_t length = static_cast<uint32_t>(strnlen(reinterpret_cast<const char *>(text), sizeof text - 1));
    if (*Length <= length) {
        // The caller's buffer cannot take the text and its terminator.
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Buffer, text, length + 1);
    *Length = length;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetFirmwareVersionDate(KEP_ADAPTER_HANDLE Handle, void *Buffer)
{
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t pointer = 0;
    uint16_t base = 0;
    uint16_t date = 0;
    uint16_t day = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, OLVI_NVM_WORD_FW_VERSION_POINTER, &pointer);
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, pointer + 1u, &base);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, base + 5u, &date);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, base + 6u, &day);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_FW_EEPROM, "Failed to read EEPROM.");
        return status;
    }
    uint16_t revision = 0;
    status = KepReadEeprom16(Handle, base + 7u, &revision);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_FW_EEPROM, "Failed to read EEPROM.");
    }
    std::snprintf(static_cast<char *>(Buffer), OLVI_FIRMWARE_VERSION_TEXT_SIZE, "DATE:%d-%d-%d REV:%d.%d", date >> 8,
                  date & 0xFF, day & 0xFF, revision >> 8, revision & 0xFF);
    return status;
}

KEP_STATUS _KepOlviGetFirmwareVersionRev(KEP_ADAPTER_HANDLE Handle, void *Buffer)
{
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (KepGetFlashMode(Handle) == OLVI_FLASH_MODE_NO_FLASH) {
        KepDebugPrint(OLVI_DEBUG_FW_EEPROM, "Flash not present");
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    uint16_t word = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, OLVI_NVM_WORD_FLASH_POINTER, &word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_FW_EEPROM, "Error reading EEPROM");
        return status;
    }
    uint16_t version = 0;
    status = KepReadFlash16(Handle, (word & 0x7FFFu) * OLVI_FLASH_SECTOR_BYTES + OLVI_FLASH_FW_VERSION_OFFSET, &version);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(OLVI_DEBUG_FW_FLASH, "Error reading FLASH");
        return status;
    }
    std::snprintf(static_cast<char *>(Buffer), OLVI_FIRMWARE_VERSION_TEXT_SIZE, "REV:%d.%d", version >> 8,
                  version & 0xFF);
    return KEP_SUCCESS;
}

KEP_STATUS _KepQ70GetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Corrupted)
{
    if (Corrupted == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: _KepQ70GetFirmwareStatus returned %x\n", KEP_INVALID_PARAMETER);
        return KEP_INVALID_PARAMETER;
    }
    uint32_t state = 0;
    const KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_FIRMWARE_STATE, &state);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: _KepQ70GetFirmwareStatus returned %x\n", status);
        return status;
    }
    uint32_t corrupted = 0;
    if ((state & OLVI_FIRMWARE_STATE_VALID) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Firmware is valid.\n");
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "Firmware is corrupted!.\n");
        corrupted = 1;
    }
    std::memcpy(Corrupted, &corrupted, sizeof corrupted);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadHardwareId(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    if (HwOf(Handle, &adapter) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!OlviIsServerOrNewer(adapter->MacType)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint32_t low = ReadRegister(Handle, OLVI_REGISTER_HARDWARE_ID_LOW);
    const uint32_t high = ReadRegister(Handle, OLVI_REGISTER_HARDWARE_ID_HIGH);
    const uint64_t value = static_cast<uint64_t>(high) << 32 | low;
    if (value == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KEP_OLVI_HARDWARE_ID id = {};
    id.Raw = value;
    id.Field2 = static_cast<uint8_t>(Field(value, 0, 2));
    id.Field4 = static_cast<uint8_t>(Field(value, 2, 4));
    id.Field6 = static_cast<uint8_t>(Field(value, 6, 6));
    id.Field10 = static_cast<uint16_t>(Field(value, 12, 10));
    const uint32_t field14 = Field(value, 22, 14);
    id.Field14High = static_cast<uint16_t>(field14 / 16);
    id.Field14Low = static_cast<uint8_t>(field14 % 16);
    const uint32_t fieldA = Field(value, 32 + 4, 7);
    const uint32_t fieldB = Field(value, 32 + 11, 7);
    id.FieldA = static_cast<uint8_t>(fieldA & 0x3Fu);
    id.FieldAFlag = static_cast<uint8_t>((fieldA >> 6) & 1u);
    id.FieldB = static_cast<uint8_t>(fieldB & 0x3Fu);
    id.FieldBFlag = static_cast<uint8_t>((fieldB >> 6) & 1u);
    id.Bit18 = static_cast<uint8_t>((high >> 18) & 1u);
    const bool valid = id.Field4 >= kHardwareIdField4First && id.Field4 <= kHardwareIdField4Last;
    id.Valid = valid ? 1 : 0;
    std::memcpy(Record, &id, sizeof id);
    return valid ? KEP_SUCCESS : KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepOlviGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t PortIndex, uint32_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Handle is not valid\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "PortIndex is null\n");
        return KEP_INVALID_PARAMETER;
    }
    *Value = PortIndex;
    return KEP_SUCCESS;
}

uint32_t _KepOlviGetReceiveAddressCount(KEP_ADAPTER_HANDLE Handle)
{
    const fumo_hw *hw = HwOf(Handle, nullptr);
    return hw != nullptr ? hw->mac.rar_entry_count : 0;
}
