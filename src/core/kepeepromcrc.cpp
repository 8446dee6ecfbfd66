// Manageability checksums inside the NVM words: the ASF1 CRC-8, the ASF2
// 16-bit sum, and the CRC-8s of pointed-to modules, the sideband block and
// firmware sections, each computed over the device's EEPROM or an image.
#include "kepeepromcrc.h"

#include <array>

#include "device_priv_i.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kEepromLog = 0x40000;
constexpr uint32_t kEntryLog = 0x10000;
constexpr uint32_t kSidebandLog = 0x200;

constexpr std::array<uint8_t, 256> MakeCrc8Table()
{
    std::array<uint8_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; bit++) {
            crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kCrc8Table = MakeCrc8Table();

uint8_t Crc8Byte(uint8_t Crc, uint8_t Byte) { return kCrc8Table[Crc ^ Byte]; }

uint8_t Crc8Word(uint8_t Crc, uint16_t Word)
{
    return Crc8Byte(Crc8Byte(Crc, static_cast<uint8_t>(Word)), static_cast<uint8_t>(Word >> 8));
}

uint16_t Swap16(uint16_t Word) { return static_cast<uint16_t>((Word << 8) | (Word >> 8)); }

// The word count and the image go together.
bool Consistent(const uint16_t *Image, uint32_t Count) { return (Image == nullptr) == (Count == 0); }

// The number of words the bounds are taken from: the image's, or the device's.
uint32_t SourceSize(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t Count)
{
    if (Image != nullptr) {
        return Count;
    }
    uint32_t size = 0;
    (void)KepGetEepromSize(Handle, &size);
    return size;
}

// Stores the CRC in the high byte of a word, keeping its low byte.
uint16_t WithHighByte(uint16_t Word, uint8_t Crc) { return static_cast<uint16_t>((Word & 0x00FF) | (Crc << 8)); }

// How the ASF and firmware calculators begin: log the entry, then check the
// handle and that the word count goes with the image.
KEP_STATUS BeginCalculation(const char *Name, KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t Count)
{
    KepDebugPrint(kEntryLog, "Entering %s\n", Name);
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(kEepromLog, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!Consistent(Image, Count)) {
        KepDebugPrint(kEepromLog, "ERROR: Inconsistent parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

} // namespace

uint8_t _KepCrc8(uint8_t Crc, const uint8_t *Bytes, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        Crc = Crc8Byte(Crc, Bytes[i]);
    }
    return Crc;
}

KEP_STATUS _KepReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Image, uint32_t Count,
                                  uint16_t *Value)
{
    if (Image == nullptr) {
        return KepReadEeprom16(Handle, Index, Value);
    }
    if (Index >= Count) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = Image[Index];
    return KEP_SUCCESS;
}

KEP_STATUS _KepWriteEepromOrImageWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Image, uint32_t Count,
                                      uint16_t Value)
{
    if (Image == nullptr) {
        return KepWriteEeprom16(Handle, Index, Value);
    }
    if (Index >= Count) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    Image[Index] = Value;
    return KEP_SUCCESS;
}

// ---- ASF1 ---------------------------------------------------------------------

KEP_STATUS _KepCalculateEepromAsf1Crc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                      uint32_t ByteOffset, uint8_t *Crc)
{
    const KEP_STATUS begun = BeginCalculation("_KepCalculateEepromAsf1Crc", Handle, Image, Count);
    if (begun != KEP_SUCCESS) {
        return begun;
    }
    if (Crc == nullptr || SourceSize(Handle, Image, Count) <= 255) {
        KepDebugPrint(kEepromLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    // 367 bytes: 183 whole words, then the low byte of the next one.
    const uint32_t last = ByteOffset + 366;
    uint8_t crc = 0;
    for (uint32_t offset = ByteOffset; offset <= last; offset += 2) {
        uint16_t word = 0;
        if (_KepReadEepromBuffer16(Handle, offset / 2, Image, Count, &word) != KEP_SUCCESS) {
            KepDebugPrint(kEepromLog, "ERROR: Failed to read EEPROM word at offset 0x%08X\n", offset);
            return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
        }
        crc = (offset == last) ? Crc8Byte(crc, static_cast<uint8_t>(word)) : Crc8Word(crc, word);
    }
    *Crc = crc;
    return KEP_SUCCESS;
}

KEP_STATUS _KepEvaluateEepromAsf1Crc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                     uint32_t CrcWordIndex, uint32_t ByteOffset, bool Update)
{
    uint16_t word = 0;
    KEP_STATUS status = _KepReadEepromBuffer16(Handle, CrcWordIndex, Image, Count, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t crc = 0;
    status = _KepCalculateEepromAsf1Crc(Handle, Image, Count, ByteOffset, &crc);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!Update) {
        return (word >> 8) == crc ? KEP_SUCCESS : KEP_STATUS_EEPROM_ASF1_MISMATCH;
    }
    return _KepWriteEepromOrImageWord(Handle, CrcWordIndex, Image, Count, WithHighByte(word, crc));
}

// ---- ASF2 ---------------------------------------------------------------------

KEP_STATUS _KepCalculateEepromAsf2Checksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                           uint32_t Pointer, uint16_t *Checksum)
{
    const KEP_STATUS begun = BeginCalculation("_KepCalculateEepromAsf2Checksum", Handle, Image, Count);
    if (begun != KEP_SUCCESS) {
        return begun;
    }
    if (Checksum == nullptr || SourceSize(Handle, Image, Count) <= 495) {
        KepDebugPrint(kEepromLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t ranges[2][2] = {{256, 400}, {Pointer, Pointer + 91}};
    uint16_t sum = 0;
    for (const auto &range : ranges) {
        for (uint32_t index = range[0]; index <= range[1]; index++) {
            uint16_t word = 0;
            if (_KepReadEepromBuffer16(Handle, index, Image, Count, &word) != KEP_SUCCESS) {
                KepDebugPrint(kEepromLog, "ERROR: Failed to read EEPROM word at offset 0x%08X\n", index);
                return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
            }
            sum = static_cast<uint16_t>(sum + Swap16(word));
        }
    }
    *Checksum = static_cast<uint16_t>(0x10000u - sum);
    return KEP_SUCCESS;
}

KEP_STATUS _KepEvaluateEepromAsf2Checksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count, bool Update)
{
    uint16_t pointerWord = 0;
    if (_KepReadEepromBuffer16(Handle, 0xF8, Image, Count, &pointerWord) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    if (pointerWord == 0) {
        return KEP_SUCCESS;
    }
    if (pointerWord == 0xFFFF) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    const uint32_t pointer = Swap16(pointerWord);
    if ((SourceSize(Handle, Image, Count) & 0xFFFF) < pointer + 92) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    uint16_t checksum = 0;
    if (_KepCalculateEepromAsf2Checksum(Handle, Image, Count, pointer, &checksum) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    if (Update) {
        return _KepWriteEepromOrImageWord(Handle, pointer + 92, Image, Count, Swap16(checksum));
    }
    uint16_t stored = 0;
    KEP_STATUS status = _KepReadEepromBuffer16(Handle, pointer + 92, Image, Count, &stored);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Swap16(stored) == checksum ? KEP_SUCCESS : KEP_STATUS_EEPROM_ASF2_MISMATCH;
}

// ---- Pointed-to module ----------------------------------------------------------

namespace {

// The module pointer word of the device: inside the EEPROM from the EEPROM,
// beyond it from the flash (the word at byte offset 2 x index). A value read
// from the flash that lies outside the EEPROM means no module (0).
KEP_STATUS DeviceModulePointer(KEP_ADAPTER_HANDLE Handle, uint32_t PointerIndex, uint32_t EepromSize,
                               uint16_t *Pointer)
{
    if (PointerIndex < EepromSize) {
        return KepReadEeprom16(Handle, PointerIndex, Pointer) == KEP_SUCCESS
                   ? KEP_SUCCESS
                   : KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    uint32_t flashSize = 0;
    if (KepGetFlashSize(Handle, &flashSize) != KEP_SUCCESS || 2ull * PointerIndex + 1 >= flashSize) {
        return KEP_INVALID_PARAMETER;
    }
    if (KepReadFlash16(Handle, 2 * PointerIndex, Pointer) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    if (*Pointer >= EepromSize) {
        *Pointer = 0;
    }
    return KEP_SUCCESS;
}

// CRC-8 over Length words from Start, the first word's high byte taken as 0.
KEP_STATUS ModuleCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count, uint32_t Start, uint32_t Length,
                     uint8_t *Crc)
{
    uint8_t crc = 0;
    for (uint32_t i = 0; i < Length; i++) {
        uint16_t word = 0;
        if (_KepReadEepromBuffer16(Handle, Start + i, Image, Count, &word) != KEP_SUCCESS) {
            return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
        }
        crc = Crc8Word(crc, i == 0 ? static_cast<uint16_t>(word & 0x00FF) : word);
    }
    *Crc = crc;
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepCalculateEepromModuleCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                        uint32_t PointerIndex, uint8_t *Crc, uint32_t *ModuleStart)
{
    if (Crc == nullptr || ModuleStart == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t pointer = 0;
    if (Image != nullptr) {
        if (Count <= 510) {
            return KEP_INVALID_PARAMETER;
        }
        if (_KepReadEepromBuffer16(Handle, PointerIndex, Image, Count, &pointer) != KEP_SUCCESS) {
            return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
        }
    } else {
        uint32_t size = SourceSize(Handle, Image, Count);
        if (size <= 510) {
            return KEP_INVALID_PARAMETER;
        }
        KEP_STATUS status = DeviceModulePointer(Handle, PointerIndex, size, &pointer);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    *ModuleStart = pointer;
    if (pointer == 0 || pointer == 0xFFFF) {
        return KEP_SUCCESS;
    }
    uint16_t first = 0;
    if (_KepReadEepromBuffer16(Handle, pointer, Image, Count, &first) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    return ModuleCrc(Handle, Image, Count, pointer, first & 0x00FF, Crc);
}

KEP_STATUS _KepEvaluateEepromModuleCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                       uint32_t PointerIndex, bool Update)
{
    uint8_t crc = 0;
    uint32_t start = 0;
    if (_KepCalculateEepromModuleCrc(Handle, Image, Count, PointerIndex, &crc, &start) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    if (start == 0) {
        return KEP_SUCCESS;
    }
    uint16_t first = 0;
    if (start == 0xFFFF || _KepReadEepromBuffer16(Handle, start, Image, Count, &first) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    if (!Update) {
        return (first >> 8) == crc ? KEP_SUCCESS : KEP_STATUS_EEPROM_MODULE_CRC_MISMATCH;
    }
    return _KepWriteEepromOrImageWord(Handle, start, Image, Count, WithHighByte(first, crc)) == KEP_SUCCESS
               ? KEP_SUCCESS
               : KEP_STATUS_EEPROM_WRITE_FAILED;
}

// ---- Sideband block -----------------------------------------------------------------

namespace {

KEP_STATUS SidebandExit(KEP_STATUS Status, uint8_t Crc)
{
    KepDebugPrint(kEntryLog, "Exiting %s with status %X CRC %02X\n", "_KepCalculateEepromSidebandCrc", Status, Crc);
    return Status;
}

} // namespace

KEP_STATUS _KepCalculateEepromSidebandCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                          uint32_t PointerIndex, uint8_t *Crc, uint32_t *BlockStart)
{
    KepDebugPrint(kEntryLog, "Entering %s\n", "_KepCalculateEepromSidebandCrc");
    uint8_t crc = 0;
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(kSidebandLog, "ERROR: Invalid handle as parameter\n");
        return SidebandExit(KEP_INVALID_PARAMETER, crc);
    }
    if (Crc == nullptr || BlockStart == nullptr) {
        KepDebugPrint(kSidebandLog, "ERROR: Invalid pointers as parameter\n");
        return SidebandExit(KEP_INVALID_PARAMETER, crc);
    }
    if (SourceSize(Handle, Image, Count) <= 510) {
        KepDebugPrint(kSidebandLog, "ERROR: Invalid EEPROM image size\n");
        return SidebandExit(KEP_INVALID_PARAMETER, crc);
    }
    uint16_t pointer = 0;
    KEP_STATUS status = _KepReadEepromBuffer16(Handle, PointerIndex, Image, Count, &pointer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSidebandLog, "ERROR: _KepReadEepromBuffer16 failed with %08X (%s)\n", status,
                      KepGetStatusCodeText(status));
        return SidebandExit(KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED, crc);
    }
    *BlockStart = pointer;
    if (pointer == 0 || pointer == 0xFFFF) {
        KepDebugPrint(kSidebandLog, "AdditionalCrcLocation is zero or 0xFFFF\n");
        return SidebandExit(KEP_SUCCESS, crc);
    }
    uint16_t length = 0;
    status = _KepReadEepromBuffer16(Handle, pointer, Image, Count, &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSidebandLog, "ERROR: _KepReadEepromBuffer16 failed with %08X (%s)\n", status,
                      KepGetStatusCodeText(status));
        return SidebandExit(KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED, crc);
    }
    for (uint32_t index = pointer + 2; index <= pointer + 1u + length; index++) {
        uint16_t word = 0;
        status = _KepReadEepromBuffer16(Handle, index, Image, Count, &word);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSidebandLog, "ERROR: _KepReadEepromBuffer16 failed at %u with %08X (%s)\n", index, status,
                          KepGetStatusCodeText(status));
            return SidebandExit(KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED, crc);
        }
        crc = Crc8Word(crc, word);
    }
    *Crc = crc;
    return SidebandExit(KEP_SUCCESS, crc);
}

KEP_STATUS _KepEvaluateEepromSidebandCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                         uint32_t PointerIndex, bool Update)
{
    uint8_t crc = 0;
    uint32_t start = 0;
    if (_KepCalculateEepromSidebandCrc(Handle, Image, Count, PointerIndex, &crc, &start) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    if (start == 0) {
        return KEP_SUCCESS;
    }
    uint16_t stored = 0;
    if (start == 0xFFFF || _KepReadEepromBuffer16(Handle, start + 1, Image, Count, &stored) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    if (!Update) {
        return stored == crc ? KEP_SUCCESS : KEP_STATUS_EEPROM_MODULE_CRC_MISMATCH;
    }
    return _KepWriteEepromOrImageWord(Handle, start + 1, Image, Count, crc) == KEP_SUCCESS
               ? KEP_SUCCESS
               : KEP_STATUS_EEPROM_WRITE_FAILED;
}

// ---- Firmware section -------------------------------------------------------------

KEP_STATUS _KepCalculateEepromFwCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                    uint32_t SectionStart, uint8_t *Crc, uint32_t *SectionEnd)
{
    const KEP_STATUS begun = BeginCalculation("_KepCalculateEepromFwCrc", Handle, Image, Count);
    if (begun != KEP_SUCCESS) {
        return begun;
    }
    const uint32_t size = SourceSize(Handle, Image, Count);
    if (SectionStart >= size || Crc == nullptr || SectionEnd == nullptr) {
        KepDebugPrint(kEepromLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t length = 0;
    KEP_STATUS status = _KepReadEepromBuffer16(Handle, SectionStart, Image, Count, &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kEepromLog, "ERROR: Failed to read section length\n");
        return status;
    }
    const uint32_t end = SectionStart + length;
    if (end > 0xFFFF || end >= size) {
        KepDebugPrint(kEepromLog, "ERROR: Section end pointer exceeds allowed limits\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint8_t crc = 0;
    for (uint32_t index = SectionStart; index < end; index++) {
        uint16_t word = 0;
        status = _KepReadEepromBuffer16(Handle, index, Image, Count, &word);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kEepromLog, "ERROR: Failed to read EEPROM word at offset 0x%08X\n", index);
            return status;
        }
        crc = Crc8Word(crc, word);
    }
    *Crc = crc;
    *SectionEnd = end;
    return KEP_SUCCESS;
}

KEP_STATUS _KepEvaluateEepromFwCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                   uint32_t SectionStart, bool Update)
{
    uint8_t crc = 0;
    uint32_t end = 0;
    if (_KepCalculateEepromFwCrc(Handle, Image, Count, SectionStart, &crc, &end) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    if (end == 0) {
        return KEP_SUCCESS;
    }
    uint16_t stored = 0;
    if (end == 0xFFFF || _KepReadEepromBuffer16(Handle, end, Image, Count, &stored) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    const uint16_t expected = static_cast<uint16_t>(crc << 8);
    if (!Update) {
        return stored == expected ? KEP_SUCCESS : KEP_STATUS_EEPROM_FW_CRC_MISMATCH;
    }
    return _KepWriteEepromOrImageWord(Handle, end, Image, Count, expected) == KEP_SUCCESS
               ? KEP_SUCCESS
               : KEP_STATUS_EEPROM_WRITE_FAILED;
}
