// VPD library: loading from, saving to, creating in and erasing from the
// EEPROM, through a table of EEPROM operations.
#include <cstring>

#include "wyxvpd_i.h"

#define VPD_WRITE_ATTEMPTS 10u
#define VPD_WRITE_RETRY_MICROSECONDS 500u

static bool VpdIsPointerEmpty(uint16_t Value) { return Value == 0 || Value == 0xFFFF; }

// One EEPROM word write, tried up to ten times 500 microseconds apart.
static KEP_STATUS VpdWriteWord(const VPD_EEPROM_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint32_t Offset,
                               uint16_t Value)
{
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t attempt = 1; attempt <= VPD_WRITE_ATTEMPTS; attempt++) {
        status = Access->WriteWord(Adapter, Offset, Value);
        if (status == KEP_SUCCESS) {
            break;
        }
        if (attempt < VPD_WRITE_ATTEMPTS) {
            _VpdTrace("Write Error %08X at %04X: retrying\n", status, Offset);
            Access->DelayMicroseconds(VPD_WRITE_RETRY_MICROSECONDS);
        }
    }
    return status;
}

// VPD_SUCCESS when the pointer word and Words words from Offset on lie
// inside the EEPROM; SizeError when its size cannot be had, else OutsideError.
static uint16_t VpdCheckFitsEeprom(const VPD_EEPROM_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint32_t PointerWord,
                                   uint32_t Offset, uint32_t Words, uint16_t SizeError, uint16_t OutsideError)
{
    uint32_t size = 0;
    if (Access->GetSize(Adapter, &size) != KEP_SUCCESS) {
        return SizeError;
    }
    if (Words > VPD_MAX_WORDS || PointerWord >= size || Offset > size || Words > size - Offset) {
        _VpdTrace("VPD of %u words at %04X does not fit the EEPROM (%u words)\n", Words, Offset, size);
        return OutsideError;
    }
    return VPD_SUCCESS;
}

// Reads back Words words from Offset on and compares them with Expected.
static bool VpdReadBackMatches(const VPD_EEPROM_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint32_t Offset,
                               const uint16_t *Expected, uint32_t Words)
{
    for (uint32_t i = 0; i < Words; i++) {
        uint16_t word = 0;
        if (Access->ReadWord(Adapter, Offset + i, &word) != KEP_SUCCESS || word != Expected[i]) {
            _VpdTrace("SaveVPD: read-back differs at VPD offset %d\n", (int)i);
            return false;
        }
    }
    return true;
}

uint16_t _VpdLoadFromPointer(const VPD_EEPROM_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint16_t PointerWord,
                             VPD_IMAGE *Image)
{
    if (Image == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    memset(Image, 0, sizeof(*Image));
    Image->Capacity = VPD_MAX_BYTES;
    Image->PointerWord = PointerWord;
    Image->Adapter = Adapter;
    _VpdTrace("Loading VPD from pointer at offset %04X\n", PointerWord);
    uint16_t offset = 0;
    KEP_STATUS status = Access->ReadWord(Adapter, PointerWord, &offset);
    if (status != KEP_SUCCESS) {
        _VpdTrace("LoadVPD: Could not read EEPROM at %04X\n", PointerWord);
        _VpdTrace("KepReadEeprom16 returned %08X\n", status);
        return VPD_ERROR_EEPROM_READ;
    }
    Image->VpdOffset = offset;
    _VpdTrace("VPD offset is at %04X\n", offset);
    if (VpdIsPointerEmpty(offset)) {
        return VPD_ERROR_NO_VPD;
    }
    // Only the words that the EEPROM holds from the offset on are read; the
    // parser sees no byte beyond them.
    uint32_t size = 0;
    status = Access->GetSize(Adapter, &size);
    if (status != KEP_SUCCESS) {
        _VpdTrace("LoadVPD: Could not get the EEPROM size (%08X)\n", status);
        return VPD_ERROR_EEPROM_READ;
    }
    if (offset >= size) {
        _VpdTrace("LoadVPD: VPD offset %04X is past the EEPROM end (%u words)\n", offset, size);
        return VPD_ERROR_NO_VPD;
    }
    uint32_t words = size - offset < VPD_MAX_WORDS ? size - offset : VPD_MAX_WORDS;
    Image->Capacity = (uint16_t)(words * 2);
    for (uint32_t i = 0; i < words; i++) {
        uint16_t word = 0;
        status = Access->ReadWord(Adapter, (uint32_t)offset + i, &word);
        if (status != KEP_SUCCESS) {
            // A word that could not be read is not taken as 0: the load fails.
            _VpdTrace("Could not read EEPROM at %04X, code %08X\n", (uint32_t)offset + i, status);
            _VpdTrace("KepReadEeprom16 returned %08X\n", status);
            return VPD_ERROR_EEPROM_READ;
        }
        Image->Words[i] = word;
    }
    return DissectVPD(Image);
}

uint16_t _VpdLoadFromFlash(const VPD_FLASH_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint32_t FlashOffset,
                           VPD_IMAGE *Image)
{
    if (Image == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    memset(Image, 0, sizeof(*Image));
    Image->NotInEeprom = 1;
    Image->Capacity = VPD_MAX_BYTES;
    Image->Adapter = Adapter;
    _VpdTrace("Loading VPD from flash at offset %04X\n", FlashOffset);
    KEP_STATUS status = Access->AcquireOwnership(Adapter, false);
    if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
        _VpdTrace("Could not acquire flash ownership\n");
        _VpdTrace("(KepAcquireFlashOwnership returned %08X)\n", status);
        return VPD_ERROR_EEPROM_READ;
    }
    uint8_t stream[VPD_MAX_BYTES];
    for (uint32_t group = 0; group < VPD_MAX_BYTES; group += 4) {
        // Flash bytes b0 b1 b2 b3 become stream bytes b3 b2 b1 b0.
        for (uint32_t i = 0; i < 4; i++) {
            uint32_t offset = FlashOffset + group + 3 - i;
            status = Access->ReadByte(Adapter, offset, &stream[group + i]);
            if (status != KEP_SUCCESS) {
                // A byte that could not be read fails the load (it is not taken as 0).
                _VpdTrace("Could not read FLASH at %X, code %08X\n", offset, status);
                _VpdTrace("KepReadFlash8 returned %08X\n", status);
                Access->ReleaseOwnership(Adapter);
                return VPD_ERROR_EEPROM_READ;
            }
        }
    }
    Access->ReleaseOwnership(Adapter);
    for (uint32_t i = 0; i < VPD_MAX_BYTES; i += 2) {
        Image->Words[i / 2] = (uint16_t)(stream[i] | stream[i + 1] << 8);
    }
    return DissectVPD(Image);
}

uint16_t _VpdSave(const VPD_EEPROM_ACCESS *Access, VPD_IMAGE *Image)
{
    if (Image == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    if (Image->NotInEeprom) {
        Image->Modified = 0;
        return VPD_SUCCESS;
    }
    if (GetVPDAlignment()) {
        uint16_t result = AlignVPD(Image);
        if (result != VPD_SUCCESS) {
            return result;
        }
    }
    if (Image->Adapter == nullptr || Image->PointerWord == 0 || Image->VpdOffset == 0) {
        return VPD_ERROR_INTERNAL;
    }
    if (!_VpdIsParsed(Image)) {
        return VPD_ERROR_DECODING;  // never write a VPD the parser refused
    }
    uint32_t words = ((uint32_t)Image->End + 1) / 2;
    uint16_t fits = VpdCheckFitsEeprom(Access, Image->Adapter, Image->PointerWord, Image->VpdOffset, words,
                                       VPD_ERROR_EEPROM_WRITE, VPD_ERROR_NO_SPACE);
    if (fits != VPD_SUCCESS) {
        return fits;
    }
    uint16_t pointer = 0;
    KEP_STATUS status = Access->ReadWord(Image->Adapter, Image->PointerWord, &pointer);
    if (status != KEP_SUCCESS) {
        _VpdTrace("EEPROM pointer read failed with code %08X\n", status);
        return VPD_ERROR_EEPROM_WRITE;
    }
    if (pointer != Image->VpdOffset) {
        _VpdTrace("SaveVPD: writing pointer at %04X/%04X\n", Image->PointerWord, Image->VpdOffset);
        status = VpdWriteWord(Access, Image->Adapter, Image->PointerWord, Image->VpdOffset);
        if (status != KEP_SUCCESS) {
            _VpdTrace("EEPROM pointer write failed with code %08X\n", status);
            return VPD_ERROR_EEPROM_WRITE;
        }
    }
    _VpdTrace("SaveVPD: writing %d words at %04X\n", (int)words, Image->VpdOffset);
    for (uint32_t i = 0; i < words; i++) {
        status = VpdWriteWord(Access, Image->Adapter, (uint32_t)Image->VpdOffset + i, Image->Words[i]);
        if (status != KEP_SUCCESS) {
            _VpdTrace("Write failed at VPD offset %d\n", (int)i);
            return VPD_ERROR_EEPROM_WRITE;
        }
    }
    // What was written is read back before the checksum makes it valid.
    if (!VpdReadBackMatches(Access, Image->Adapter, Image->VpdOffset, Image->Words, words) ||
        !VpdReadBackMatches(Access, Image->Adapter, Image->PointerWord, &Image->VpdOffset, 1)) {
        return VPD_ERROR_EEPROM_WRITE;
    }
    if (Access->UpdateChecksum(Image->Adapter) != KEP_SUCCESS) {
        return VPD_ERROR_EEPROM_WRITE;
    }
    _VpdTrace("SaveVPD: Checksum write succeeded.\n");
    Image->Modified = 0;
    return VPD_SUCCESS;
}

uint16_t _VpdCreateAtPointer(const VPD_EEPROM_ACCESS *Access, KEP_ADAPTER_HANDLE Adapter, uint16_t PointerWord,
                             uint16_t VpdOffset, uint32_t Size, VPD_IMAGE *Image)
{
    if (Image == nullptr || Size > VPD_MAX_BYTES) {
        return VPD_ERROR_INTERNAL;
    }
    if (Size < 14) {
        return VPD_ERROR_NO_SPACE;
    }
    uint16_t pointer = 0;
    if (Access->ReadWord(Adapter, PointerWord, &pointer) != KEP_SUCCESS) {
        return VPD_ERROR_EEPROM_READ;
    }
    if (VpdOffset != 0) {
        if (!VpdIsPointerEmpty(pointer)) {
            return VPD_ERROR_POINTER_EXISTS;
        }
        uint16_t fits = VpdCheckFitsEeprom(Access, Adapter, PointerWord, VpdOffset, (Size + 1) / 2,
                                           VPD_ERROR_EEPROM_READ, VPD_ERROR_NO_SPACE);
        if (fits != VPD_SUCCESS) {
            return fits;
        }
        for (uint32_t i = 0; i < (Size + 1) / 2; i++) {
            uint16_t word = 0;
            if (Access->ReadWord(Adapter, (uint32_t)VpdOffset + i, &word) != KEP_SUCCESS) {
                return VPD_ERROR_EEPROM_READ;
            }
            if (word != 0xFFFF) {
                return VPD_ERROR_REGION_NOT_EMPTY;
            }
        }
    } else {
        if (VpdIsPointerEmpty(pointer)) {
            return VPD_ERROR_NO_VPD;
        }
        VpdOffset = pointer;
        uint16_t fits = VpdCheckFitsEeprom(Access, Adapter, PointerWord, VpdOffset, (Size + 1) / 2,
                                           VPD_ERROR_EEPROM_READ, VPD_ERROR_NO_SPACE);
        if (fits != VPD_SUCCESS) {
            return fits;
        }
    }
    uint8_t stream[11] = {0x82, 0x00, 0x00, 0x90, 0x04, 0x00, 'R', 'V', 0x01, 0x00, 0x78};
    uint8_t sum = 0;
    for (int i = 0; i < 9; i++) {
        sum = (uint8_t)(sum + stream[i]);
    }
    stream[9] = (uint8_t)(0u - sum);
    memset(Image, 0, sizeof(*Image));
    Image->Capacity = (uint16_t)Size;
    Image->Adapter = Adapter;
    Image->PointerWord = PointerWord;
    Image->VpdOffset = VpdOffset;
    return _VpdInstallStream(Image, stream, sizeof(stream));
}

uint16_t _VpdErase(const VPD_EEPROM_ACCESS *Access, VPD_IMAGE *Image)
{
    if (Image == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    if (!Image->NotInEeprom) {
        if (Image->Adapter == nullptr || Image->PointerWord == 0 || Image->VpdOffset == 0) {
            return VPD_ERROR_INTERNAL;
        }
        uint32_t words = ((uint32_t)Image->End + 1) / 2;
        uint16_t fits = VpdCheckFitsEeprom(Access, Image->Adapter, Image->PointerWord, Image->VpdOffset, words,
                                           VPD_ERROR_EEPROM_WRITE, VPD_ERROR_INTERNAL);
        if (fits != VPD_SUCCESS) {
            return fits;
        }
        if (VpdWriteWord(Access, Image->Adapter, Image->PointerWord, 0) != KEP_SUCCESS) {
            return VPD_ERROR_EEPROM_WRITE;
        }
        for (uint32_t i = 0; i < words; i++) {
            if (VpdWriteWord(Access, Image->Adapter, (uint32_t)Image->VpdOffset + i, 0xFFFF) != KEP_SUCCESS) {
                return VPD_ERROR_EEPROM_WRITE;
            }
        }
        if (Access->UpdateChecksum(Image->Adapter) != KEP_SUCCESS) {
            return VPD_ERROR_EEPROM_WRITE;
        }
    }
    memset(Image, 0, sizeof(*Image));
    Image->Capacity = VPD_MAX_BYTES;
    return VPD_SUCCESS;
}
