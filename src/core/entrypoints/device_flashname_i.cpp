// Names of flash parts: by flash ID from the flash-part table, and the
// adapter's own part as text for the reports.
#include <cstdio>
#include <cstring>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepflash.h"
#include "kepflashparts.h"

namespace {

using T = KEP_ADAPTER_FUNCTION_TABLE;

// Flash IDs that a flash read answers when no flash is there.
const uint16_t kNoFlashIds[] = {0x0000, 0x9090, 0x9292, 0xE700, 0xFFFF};

const char kNoFlash[] = "No FLASH";

// Copies as much of the name as fits with its terminator; Length receives
// the name's length.
void CopyName(const char *Name, char *Buffer, uint32_t *Length)
{
    size_t length = std::strlen(Name);
    if (Buffer != nullptr && *Length != 0) {
        size_t copied = length < *Length - 1 ? length : *Length - 1;
        std::memcpy(Buffer, Name, copied);
        Buffer[copied] = '\0';
    }
    *Length = static_cast<uint32_t>(length);
}

}  // namespace

KEP_STATUS KepGetFlashPartName(uint16_t FlashId, const char **Name)
{
    for (uint16_t none : kNoFlashIds) {
        if (FlashId == none) {
            return KEP_STATUS_FLASH_DOES_NOT_EXIST;
        }
    }
    if (Name != nullptr) {
        const KEP_FLASH_PART *record = nullptr;
        uint16_t id = FlashId;
        (void)KepFindFlashPart(&id, &record);  // an unknown ID names the generic record
        *Name = record != nullptr ? record->PartName : nullptr;
    }
    return KEP_SUCCESS;
}

KEP_STATUS KepGetFlashPartNameString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length, uint32_t Argument1,
                                     uint32_t Argument2, uint32_t Argument3)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (table->GetFlashPartNameText != nullptr) {
        KEP_STATUS status = table->GetFlashPartNameText(Handle, Buffer, Length, Argument1, Argument2, Argument3);
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            return status;
        }
    }
    uint16_t flashId = 0;
    KEP_STATUS status = KepGetFlashId(Handle, &flashId);
    if (status == KEP_SUCCESS) {
        const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
        const char *name = nullptr;
        if (info.SerialFlashIdentified != 0) {
            name = info.PartName;
        } else if (KepGetFlashPartName(flashId, &name) != KEP_SUCCESS) {
            name = nullptr;
        }
        if (name == nullptr) {
            CopyName(kNoFlash, Buffer, Length);
            return KEP_STATUS_FLASH_DOES_NOT_EXIST;
        }
        CopyName(name, Buffer, Length);
        return KEP_SUCCESS;
    }
    if (status == KEP_STATUS_FLASH_DOES_NOT_EXIST) {
        CopyName(kNoFlash, Buffer, Length);
        return status;
    }
    if (status == KEP_STATUS_FLASH_ID_UNKNOWN) {
        char text[32];
        std::snprintf(text, sizeof(text), "Unknown [%-4.4X]", flashId);
        CopyName(text, Buffer, Length);
    }
    return status;
}
