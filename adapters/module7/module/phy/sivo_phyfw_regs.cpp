// The register layer of the external PHY's firmware download: bit fields
// of PHY registers read, written and waited for over MDIO, the MDIO
// download mode, the RAM written word by word with its checksums, and the
// section headers of a helper image.
#include <initializer_list>

#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_phy.h"
#include "sivo_phyfw.h"

namespace {

constexpr uint8_t kDownloadModeBit = 5;
constexpr uint8_t kResetBit = 12;
constexpr uint8_t kBootModeOffset = 1;
constexpr uint8_t kBootModeLength = 2;
constexpr uint16_t kBootModeDownload = 1;
constexpr uint8_t kStartedBit = 4;
constexpr uint32_t kPollDelayMs = 1;
constexpr uint16_t kHeaderChecksumTarget = 0xFFFF;
constexpr uint8_t kDoNotStartBit = 0x40;

uint16_t Mask(uint8_t BitOffset, uint8_t BitLength)
{
    const uint32_t top = BitOffset + BitLength >= 16 ? 0 : 1u << (BitOffset + BitLength);
    return static_cast<uint16_t>(top - (1u << BitOffset));
}

KEP_STATUS WriteRamAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    if (_KepSivoWritePhyRegister16Ex(Handle, kSivoMtdDevRam, kSivoMtdRegRamAddrLow, static_cast<uint16_t>(Address)) !=
        KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write low word PHY register\n");
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    if (_KepSivoWritePhyRegister16Ex(Handle, kSivoMtdDevRam, kSivoMtdRegRamAddrHigh,
                                     static_cast<uint16_t>(Address >> 16)) != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write high word PHY register\n");
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    return KEP_SUCCESS;
}

} // namespace

uint16_t _KepSivoMtdGetLe16(const uint8_t *Bytes) { return static_cast<uint16_t>(Bytes[0] | Bytes[1] << 8); }

uint32_t _KepSivoMtdGetLe32(const uint8_t *Bytes)
{
    return static_cast<uint32_t>(_KepSivoMtdGetLe16(Bytes)) | static_cast<uint32_t>(_KepSivoMtdGetLe16(Bytes + 2)) << 16;
}

KEP_STATUS _KepSivoMtdHwSetRegFieldToWord(uint16_t OldWord, uint16_t FieldValue, uint8_t BitOffset,
                                          uint8_t BitLength, uint16_t *NewWord)
{
    if (NewWord == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint16_t mask = Mask(BitOffset, BitLength);
    *NewWord = static_cast<uint16_t>((OldWord & ~mask) | ((FieldValue << BitOffset) & mask));
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMtdHwGetRegFieldFromWord(uint16_t Word, uint8_t BitOffset, uint8_t BitLength, uint16_t *Value)
{
    if (Value == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    *Value = static_cast<uint16_t>((Word & Mask(BitOffset, BitLength)) >> BitOffset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMtdHwSetPhyRegField(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint16_t Register,
                                       uint8_t BitOffset, uint8_t BitLength, uint16_t Value)
{
    uint16_t word = 0;
    KEP_STATUS status = _KepSivoReadPhyRegister16Ex(Handle, Device, Register, &word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read PHY register\n");
        return status;
    }
    status = _KepSivoMtdHwSetRegFieldToWord(word, Value, BitOffset, BitLength, &word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to set register field\n");
        return status;
    }
    status = _KepSivoWritePhyRegister16Ex(Handle, Device, Register, word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write register\n");
    }
    return status;
}

KEP_STATUS _KepSivoMtdHwGetPhyRegField(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint16_t Register,
                                       uint8_t BitOffset, uint8_t BitLength, uint16_t *Value)
{
    uint16_t word = 0;
    KEP_STATUS status = _KepSivoReadPhyRegister16Ex(Handle, Device, Register, &word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read PHY register\n");
        return status;
    }
    status = _KepSivoMtdHwGetRegFieldFromWord(word, BitOffset, BitLength, Value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to get register field from word\n");
        return status;
    }
    KepDebugPrint(kSivoMtdLog, "Field Off %d, Field Len %d, Data 0x%04X.\n", BitOffset, BitLength, *Value);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMtdWaitForRegFieldValue(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint16_t Register,
                                           uint8_t BitOffset, uint8_t BitLength, uint16_t Expected, uint32_t Polls)
{
    uint16_t value = 0;
    KEP_STATUS status = _KepSivoMtdHwGetPhyRegField(Handle, Device, Register, BitOffset, BitLength, &value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to get PHY register field\n");
        return status;
    }
    for (uint32_t poll = 0; value != Expected && poll < Polls; poll++) {
        KepDelayMilliseconds(kPollDelayMs);
        status = _KepSivoMtdHwGetPhyRegField(Handle, Device, Register, BitOffset, BitLength, &value);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoMtdLog, "ERROR: Failed to get PHY register field in a loop.\n");
            return status;
        }
    }
    if (value != Expected || Polls == 0) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Timeout waiting for PHY register field to reach expected value.\n");
        return KEP_STATUS_TIMEOUT;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMtdWaitForRegFieldValues(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint16_t Register,
                                            uint8_t BitOffset, uint8_t BitLength, uint16_t First, uint16_t Second,
                                            uint32_t Rounds)
{
    for (uint32_t round = 0; round < Rounds; round++) {
        for (uint16_t expected : {First, Second}) {
            if (_KepSivoMtdWaitForRegFieldValue(Handle, Device, Register, BitOffset, BitLength, expected, 1) ==
                KEP_SUCCESS) {
                return KEP_SUCCESS;
            }
        }
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepSivoMtdPutPhyInDownloadMode(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status =
        _KepSivoMtdHwSetPhyRegField(Handle, kSivoMtdDevPort, kSivoMtdRegDownloadMode, kDownloadModeBit, 1, 1);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to put PHY into download mode.\n");
        return status;
    }
    status = _KepSivoMtdHwSetPhyRegField(Handle, kSivoMtdDevPort, kSivoMtdRegReset, kResetBit, 1, 1);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to perform PHY reset.\n");
    }
    return status;
}

KEP_STATUS _KepSivoMtdIsPhyInMdioDownloadMode(KEP_ADAPTER_HANDLE Handle, uint8_t *InMode)
{
    if (InMode == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t mode = 0;
    KEP_STATUS status = _KepSivoMtdHwGetPhyRegField(Handle, kSivoMtdDevPma, kSivoMtdRegBootStatus, kBootModeOffset,
                                                    kBootModeLength, &mode);
    if (status == KEP_SUCCESS && mode == kBootModeDownload) {
        *InMode = 1;
        return status;
    }
    *InMode = 0;
    return status != KEP_SUCCESS ? status : KEP_STATUS_HARDWARE_FAILURE;
}

KEP_STATUS _KepSivoMtdDidHelperCodeStart(KEP_ADAPTER_HANDLE Handle, uint8_t *Started)
{
    if (Started == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t bit = 0;
    KEP_STATUS status =
        _KepSivoMtdHwGetPhyRegField(Handle, kSivoMtdDevPma, kSivoMtdRegBootStatus, kStartedBit, 1, &bit);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write to boot status PHY register\n");
        *Started = 0;
        return status;
    }
    *Started = bit != 0 ? 1 : 0;
    if (*Started != 0) {
        KepDebugPrint(kSivoMtdLog, "PHY application helper code started correctly\n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMtdRamDownloadCalcChecksums(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                               uint32_t RamAddress, uint16_t *ByteChecksum, uint16_t *WordSum)
{
    KepDebugPrint(kSivoMtdLog, "Entering %s\n", "_KepSivoMtdRamDownloadCalcChecksums");
    if (Data == nullptr || ByteChecksum == nullptr || WordSum == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t checksum = 0;
    KEP_STATUS status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevRam, kSivoMtdRegRamChecksum, &checksum);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read RAM checksum PHY register\n");
        return status;
    }
    status = WriteRamAddress(Handle, RamAddress);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t sum = 0;
    for (uint32_t i = 0; i + 1 < Length; i += 2) {
        const uint16_t word = _KepSivoMtdGetLe16(Data + i);
        sum = static_cast<uint16_t>(sum + word);
        checksum = static_cast<uint16_t>(checksum + Data[i] + Data[i + 1]);
        status = _KepSivoWritePhyRegister16Ex(Handle, kSivoMtdDevRam, kSivoMtdRegRamData, word);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write to RAM data PHY register\n");
            KepDebugPrint(kSivoMtdLog, "ERROR: Checksum calculation failed.\n");
            return status;
        }
    }
    *WordSum = sum;
    *ByteChecksum = checksum;
    uint16_t hardware = 0;
    status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevRam, kSivoMtdRegRamChecksum, &hardware);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read RAM checksum PHY register\n");
        return status;
    }
    if (hardware != checksum) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Expected RAM HW checksum to be 0x%04X but it was 0x%04X", checksum,
                      hardware);
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    KepDebugPrint(kSivoMtdLog, "Checksums calculated successfully\n");
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMtdReadRamWords(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint16_t *Words)
{
    if (Count > 0 && Words == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < Count; i++) {
        KEP_STATUS status = WriteRamAddress(Handle, static_cast<uint32_t>(kSivoMtdHeaderIndexHigh) << 16 |
                                                        kSivoMtdHeaderIndexLow);
        if (status != KEP_SUCCESS) {
            return status;
        }
        status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevRam, kSivoMtdRegRamData, &Words[i]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read to RAM data PHY register\n");
            return status;
        }
    }
    return KEP_SUCCESS;
}

uint32_t _KepSivoMtdParseSectionHeader(const uint8_t *Bytes, uint32_t Available, SIVO_MTD_SECTION_HEADER *Header)
{
    if (Bytes == nullptr || Header == nullptr || Available < kSivoMtdSectionHeaderSize) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL or has improper value.\n");
        return 0;
    }
    uint16_t sum = 0;
    for (uint32_t i = 0; i < 16; i++) {
        sum = static_cast<uint16_t>(sum + Bytes[i]);
    }
    const uint16_t headerChecksum = _KepSivoMtdGetLe16(Bytes + 16);
    if (static_cast<uint16_t>(sum + headerChecksum) != kHeaderChecksumTarget) {
        return 0;
    }
    Header->DataLength = _KepSivoMtdGetLe32(Bytes);
    Header->RamAddress = _KepSivoMtdGetLe32(Bytes + 4);
    Header->DataChecksum = _KepSivoMtdGetLe16(Bytes + 8);
    Header->DoNotStart = (Bytes[10] & kDoNotStartBit) != 0 ? 1 : 0;
    Header->Byte11 = Bytes[11];
    Header->NextHeaderOffset = _KepSivoMtdGetLe32(Bytes + 12);
    Header->HeaderChecksum = headerChecksum;
    return 1;
}
