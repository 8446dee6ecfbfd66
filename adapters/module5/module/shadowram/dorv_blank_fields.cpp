// MAC addresses and immediate fields of a 40-gigabit adapter in blank mode:
// no firmware serves the Shadow RAM, so the words are patched in the flash
// itself, one whole 4 KB sector at a time (read, patch, erase, rewrite).
#include <cstring>

#include "dorv_flash_program.h"
#include "dorv_i.h"
#include "dorv_nvm_fields.h"
#include "dorv_services.h"
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kSectionImmediateFields = 33;
constexpr uint32_t kPortFirstBytes = 4; // a port's words 0 and 1 sit at its first location

// A 16-bit flash word read through a one-sector cache.
struct SECTOR_CACHE {
    uint32_t Sector = DORV_BLANK_NOT_A_SECTOR;
    uint8_t Data[DORV_FLASH_SECTOR];
};

KEP_STATUS CachedWord(KEP_ADAPTER_HANDLE Handle, SECTOR_CACHE *Cache, uint32_t Offset, uint16_t *Value)
{
    const uint32_t sector = Offset / DORV_FLASH_SECTOR;
    if (Cache->Sector != sector) {
        uint32_t length = sizeof(Cache->Data);
        KEP_STATUS status = _KepDorvReadFlashSector(Handle, sector, Cache->Data, &length);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to read Flash sector\n");
            Cache->Sector = DORV_BLANK_NOT_A_SECTOR;
            return status;
        }
        Cache->Sector = sector;
    }
    const uint32_t at = Offset % DORV_FLASH_SECTOR;
    *Value = static_cast<uint16_t>(Cache->Data[at] | Cache->Data[at + 1] << 8);
    return KEP_SUCCESS;
}

// Writes Count bytes at a flash offset: every sector they touch is read,
// patched and rewritten whole.
KEP_STATUS PatchFlash(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const uint8_t *Bytes, uint32_t Count)
{
    uint8_t data[DORV_FLASH_SECTOR];
    uint32_t done = 0;
    while (done < Count) {
        const uint32_t sector = (Offset + done) / DORV_FLASH_SECTOR;
        const uint32_t at = (Offset + done) % DORV_FLASH_SECTOR;
        const uint32_t chunk = Count - done < DORV_FLASH_SECTOR - at ? Count - done : DORV_FLASH_SECTOR - at;
        uint32_t length = sizeof(data);
        KEP_STATUS status = _KepDorvReadFlashSector(Handle, sector, data, &length);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to read Flash sector\n");
            return status;
        }
        std::memcpy(data + at, Bytes + done, chunk);
        status = _KepDorvBlankFlashWriteSector(Handle, sector, data, length);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to replace Flash sector\n");
            return status;
        }
        done += chunk;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvBlankFlashWriteSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, const uint8_t *Data,
                                         uint32_t Length)
{
    return _KepDorvAdapter(Handle)->MacType > KEP_MAC_TYPE_40G_GENERATION_1
               ? _KepYthWriteFlashSector(Handle, Sector, Data, Length)
               : _KepDorvWriteFlashSector(Handle, Sector, Data, Length);
}

KEP_STATUS _KepDorvBlankFlashWriteImmediateField(KEP_ADAPTER_HANDLE Handle, uint16_t FieldId, uint16_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint16_t structure = 0;
    KEP_STATUS status = _KepDorvBlankFlashReadShadowRamWord(Handle, DORV_SR_STRUCTURE_WORD, &structure);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_2 &&
        structure <= DORV_STRUCTURE_IMMEDIATE_FIELDS) {
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    uint16_t pointer = 0;
    uint32_t module = 0;
    status = _KepDorvBlankFlashReadShadowRamWord(Handle, DORV_SR_IMMEDIATE_FIELDS_POINTER, &pointer);
    if (status == KEP_SUCCESS) {
        status = _KepDorvBlankFlashGetSectionPointer(Handle, kSectionImmediateFields, &module);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get Immediate Fields module offset\n");
        return status;
    }
    if ((pointer & DORV_POINTER_NOT_SET) == DORV_POINTER_NOT_SET) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid Immediate Fields module pointer\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    uint16_t length = 0;
    status = KepReadFlash16(Handle, module, &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get Immediate Fields module size\n");
        return status;
    }
    const uint32_t flashSize = _KepDorvAdapter(Handle)->FlashInfo.FlashSize;
    if (2u * length > flashSize || module + 2u * length > flashSize) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Module size 0x%X exceeds flash size 0x%X\n", 2u * length, flashSize);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    SECTOR_CACHE cache;
    // Pairs of words follow the length word: (id, value).
    for (uint32_t word = 1; word + 1u <= length; word += 2) {
        uint16_t id = 0;
        status = CachedWord(Handle, &cache, module + 2u * word, &id);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (id == FieldId) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8)};
            return PatchFlash(Handle, module + 2u * (word + 1u), bytes, sizeof(bytes));
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Did not found requested Immediate Field ID (0x%X)\n", FieldId);
    return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
}

KEP_STATUS _KepDorvBlankFlashWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress,
                                                    uint32_t Index)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s (MAC Address type: %d)\n", __func__, Kind);
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The location first: a bad kind or index changes nothing.
    uint32_t bank = 0;
    uint32_t first = 0;
    uint32_t second = 0;
    KEP_STATUS status = _KepDorvBlankFlashGetShadowRamOffset(Handle, &bank);
    if (status == KEP_SUCCESS) {
        status = _KepDorvGetMacAddressOffset(Handle, Kind, Index, &first, &second, nullptr, 0);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Kind == DORV_MAC_KIND_PORT || Kind == DORV_MAC_KIND_PCIE_SERIAL) {
        // The flash's immediate fields carry the address too; where it has
        // none of them the Shadow RAM words below are all there is.
        const uint32_t base = Kind == DORV_MAC_KIND_PORT ? DORV_IMMEDIATE_PORT_MAC_BASE : DORV_IMMEDIATE_SERIAL_MAC_BASE;
        for (uint32_t k = 0; k < DORV_MAC_WORDS; k++) {
            const uint16_t value = static_cast<uint16_t>(MacAddress[2 * k] | MacAddress[2 * k + 1] << 8);
            KEP_STATUS field = _KepDorvBlankFlashWriteImmediateField(Handle, static_cast<uint16_t>(base + k), value);
            if (field != KEP_SUCCESS && field != KEP_STATUS_NOT_SUPPORTED_IN_MODE) {
                break;
            }
        }
    }
    if (Kind != DORV_MAC_KIND_PORT) {
        return PatchFlash(Handle, bank + 2u * first, MacAddress, DORV_MAC_BYTES);
    }
    status = PatchFlash(Handle, bank + 2u * first, MacAddress, kPortFirstBytes);
    if (status == KEP_SUCCESS) {
        status = PatchFlash(Handle, bank + 2u * second, MacAddress + kPortFirstBytes, DORV_MAC_BYTES - kPortFirstBytes);
    }
    return status;
}

KEP_STATUS _KepDorvBlankFlashReadShadowRamBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint32_t Count,
                                                 uint16_t *Words)
{
    uint32_t bank = 0;
    KEP_STATUS status = _KepDorvBlankFlashGetShadowRamOffset(Handle, &bank);
    for (uint32_t i = 0; i < Count && status == KEP_SUCCESS; i++) {
        status = KepReadFlash16(Handle, bank + 2u * (Word + i), &Words[i]);
    }
    return status;
}
