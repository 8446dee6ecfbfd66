// The two stages of the external PHY's firmware download: the helper
// program written section by section into the PHY's RAM and started, and the
// PHY flash erased and written buffer by buffer through the helper's
// command register.
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_phy.h"
#include "sivo_phyfw.h"

namespace {

constexpr uint32_t kDownloadModeSettleMs = 50;
constexpr uint32_t kHelperStartMs = 200;
constexpr uint32_t kCommandPollMs = 1;
constexpr uint8_t kStartBit = 6;
constexpr uint8_t kReadyOffset = 0;
constexpr uint8_t kReadyLength = 12;
constexpr uint16_t kReadyValue = 0xBFF;
constexpr uint16_t kReadyValueAlt = 0xBFE;
constexpr uint32_t kReadyRounds = 3000;
constexpr uint32_t kEraseRetries = 30000;
constexpr uint32_t kStartWriteRetries = 500;
constexpr uint32_t kWriteVerifyRetries = 30000;
constexpr uint32_t kLastHeader = 0xFFFFFFFF;

KEP_STATUS DownloadFailed(KEP_STATUS Status)
{
    KepDebugPrint(kSivoMtdLog, "ERROR: Helper code upload failed.\n");
    return Status;
}

// Download mode, its settle time and its check.
KEP_STATUS EnterDownloadMode(KEP_ADAPTER_HANDLE Handle, const char *NotInModeText)
{
    KEP_STATUS status = _KepSivoMtdPutPhyInDownloadMode(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Failed to put PHY in download mode\n");
        return status;
    }
    KepDelayMilliseconds(kDownloadModeSettleMs);
    uint8_t inMode = 0;
    if (_KepSivoMtdIsPhyInMdioDownloadMode(Handle, &inMode) != KEP_SUCCESS || inMode == 0) {
        KepDebugPrint(kSivoMtdDownloadLog, "%s", NotInModeText);
        KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Download failed\n");
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kSivoMtdDownloadLog, "Downloading code to PHY RAM.\n");
    return KEP_SUCCESS;
}

// Starts the code of the section just written and checks that it runs.
KEP_STATUS StartCode(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = _KepSivoMtdHwSetPhyRegField(Handle, kSivoMtdDevPma, kSivoMtdRegBootStatus, kStartBit, 1, 1);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Failed to set PHY register field\n");
        return status;
    }
    KepDelayMilliseconds(kHelperStartMs);
    uint8_t started = 0;
    if (_KepSivoMtdDidHelperCodeStart(Handle, &started) != KEP_SUCCESS || started == 0) {
        KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Helper code did not start\n");
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    return KEP_SUCCESS;
}

bool IsLastSection(const SIVO_MTD_SECTION_HEADER &Header)
{
    return Header.NextHeaderOffset == 0 || Header.NextHeaderOffset == kLastHeader;
}

KEP_STATUS SetAddress(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value, const char *Error)
{
    KEP_STATUS status = _KepSivoWritePhyRegister16Ex(Handle, kSivoMtdDevPma, Register, Value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "%s", Error);
    }
    return status;
}

// One buffer of the flash write: Words words from Data to flash position Position.
KEP_STATUS WriteBuffer(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint16_t Words, uint32_t Position, bool Last)
{
    uint16_t reply = 0;
    KEP_STATUS status = _KepSivoMtdSendHelperCommand(Handle, kSivoMtdCmdStartWrite, &reply, kStartWriteRetries);
    if (status != KEP_SUCCESS || reply != kSivoMtdReplyOk) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to start writing data. Return from Helper: 0x%X\n", reply);
        return status != KEP_SUCCESS ? status : KEP_STATUS_HARDWARE_FAILURE;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    if ((status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegAddrLow, &low)) != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read low address phy register.\n");
        return status;
    }
    if ((status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegAddrHigh, &high)) != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read high address phy register.\n");
        return status;
    }
    const uint32_t ramBuffer = static_cast<uint32_t>(high) << 16 | low;
    if ((status = SetAddress(Handle, kSivoMtdRegAddrLow, static_cast<uint16_t>(Position),
                             "ERROR: Failed to write low address phy register.\n")) != KEP_SUCCESS ||
        (status = SetAddress(Handle, kSivoMtdRegAddrHigh, static_cast<uint16_t>(Position >> 16),
                             "ERROR: Failed to write high address phy register.\n")) != KEP_SUCCESS ||
        (status = SetAddress(Handle, kSivoMtdRegBufferSize, Words,
                             "ERROR: Failed to write buffer size to phy register.\n")) != KEP_SUCCESS) {
        return status;
    }
    uint16_t byteChecksum = 0;
    uint16_t wordSum = 0;
    status = _KepSivoMtdRamDownloadCalcChecksums(Handle, Data, 2u * Words, ramBuffer, &byteChecksum, &wordSum);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to calculate checksums.\n");
        return status;
    }
    if (Last) {
        KepDebugPrint(kSivoMtdLog, "Writing last buffer...\n");
    }
    status = _KepSivoMtdSendHelperCommand(Handle, kSivoMtdCmdWriteVerify, &reply, kWriteVerifyRetries);
    if (status != KEP_SUCCESS || reply != kSivoMtdReplyOk) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write and verify buffer. Return from Helper: 0x%X\n", reply);
        return status != KEP_SUCCESS ? status : KEP_STATUS_HARDWARE_FAILURE;
    }
    uint16_t written = 0;
    uint16_t checksum = 0;
    if ((status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegWrittenChecksum, &checksum)) !=
        KEP_SUCCESS) {
        return status;
    }
    if (checksum != wordSum) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Checksum mismatch. Expected: 0x%04X, Got: 0x%04X\n", wordSum, checksum);
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    if ((status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegWordsWritten, &written)) !=
        KEP_SUCCESS) {
        return status;
    }
    if (written != Words) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write all words to flash. Expected: %d, Got: %d\n", Words,
                      written);
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    return KEP_SUCCESS;
}

void Report(KEP_PROGRESS_CALLBACK Progress, uint32_t Percent)
{
    if (Progress != nullptr) {
        Progress(Percent);
    }
}

KEP_STATUS FlashWriteFailed(KEP_STATUS Status)
{
    KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write PHY FW to flash.\n");
    return Status != KEP_SUCCESS ? Status : KEP_STATUS_HARDWARE_FAILURE;
}

} // namespace

KEP_STATUS _KepSivoMtdMdioRamDownload(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Size)
{
    if (Image == nullptr) {
        KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Size % 2 != 0) {
        KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Size of the helper code is not even.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = EnterDownloadMode(Handle, "ERROR: PHY is not set in download mode.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t offset = 0;
    for (uint32_t section = 0;; section++) {
        if (Size - offset < kSivoMtdSectionHeaderSize) {
            KepDebugPrint(kSivoMtdDownloadLog,
                          "ERROR: Image size and image data do not match. Not enough data for header.\n");
            return DownloadFailed(KEP_INVALID_PARAMETER);
        }
        SIVO_MTD_SECTION_HEADER header = {};
        if (_KepSivoMtdParseSectionHeader(Image + offset, Size - offset, &header) == 0) {
            KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Header is corrupted\n");
            return DownloadFailed(KEP_INVALID_PARAMETER);
        }
        KepDebugPrint(kSivoMtdDownloadLog, "Processing section %d at offset %d\n", section, offset);
        uint16_t index = 0;
        if ((status = _KepSivoMtdReadRamWords(Handle, 1, &index)) != KEP_SUCCESS) {
            KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Failed to get boot code header index\n");
            return DownloadFailed(status);
        }
        uint16_t byteChecksum = 0;
        uint16_t wordSum = 0;
        status = _KepSivoMtdRamDownloadCalcChecksums(Handle, Image + offset, kSivoMtdSectionHeaderSize,
                                                     (index + kSivoMtdHeaderSlotBase) * kSivoMtdSectionHeaderSize,
                                                     &byteChecksum, &wordSum);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Failed to calculate checksums 1st calc\n");
            return DownloadFailed(status);
        }
        const uint32_t dataOffset = offset + kSivoMtdSectionHeaderSize;
        if (header.DataLength > Size - dataOffset) {
            KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Image size and image data do not match. Went past end of image.\n");
            return DownloadFailed(KEP_INVALID_PARAMETER);
        }
        status = _KepSivoMtdRamDownloadCalcChecksums(Handle, Image + dataOffset, header.DataLength, header.RamAddress,
                                                     &byteChecksum, &wordSum);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Failed to calculate checksums 2nd calc\n");
            return DownloadFailed(status);
        }
        const uint16_t complement = static_cast<uint16_t>(~byteChecksum);
        if (complement != header.DataChecksum) {
            KepDebugPrint(kSivoMtdDownloadLog,
                          "ERROR: Expected RAM HDR checksum to be 0x%04X but it was 0x%04X on section %d\n",
                          header.DataChecksum, complement, section);
            return DownloadFailed(KEP_STATUS_HARDWARE_FAILURE);
        }
        const bool last = IsLastSection(header);
        if (header.DoNotStart == 0) {
            if ((status = StartCode(Handle)) != KEP_SUCCESS) {
                return DownloadFailed(status);
            }
            if (last) {
                KepDebugPrint(kSivoMtdDownloadLog, "Helper code uploaded successfully.\n");
                return KEP_SUCCESS;
            }
            if (section + 1 >= kSivoMtdMaxSections) {
                KepDebugPrint(kSivoMtdDownloadLog,
                              "ERROR: Max sections reached but more data is coming. Error in input data.\n");
                return DownloadFailed(KEP_INVALID_PARAMETER);
            }
            status = _KepSivoMtdWaitForRegFieldValues(Handle, kSivoMtdDevPma, kSivoMtdRegReady, kReadyOffset,
                                                      kReadyLength, kReadyValue, kReadyValueAlt, kReadyRounds);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Failed to wait for register field value\n");
                return DownloadFailed(status);
            }
            if ((status = EnterDownloadMode(Handle, "ERROR: PHY is not set in download mode\n")) != KEP_SUCCESS) {
                return DownloadFailed(status);
            }
        } else if (last) {
            KepDebugPrint(kSivoMtdDownloadLog, "Helper code uploaded successfully.\n");
            return KEP_SUCCESS;
        }
        if (section + 1 >= kSivoMtdMaxSections) {
            KepDebugPrint(kSivoMtdDownloadLog,
                          "ERROR: Max sections reached but more data is coming. Error in input data.\n");
            return DownloadFailed(KEP_INVALID_PARAMETER);
        }
        if (header.NextHeaderOffset > Size) {
            KepDebugPrint(kSivoMtdDownloadLog, "ERROR: Image size and image data do not match. Went past end of image.\n");
            return DownloadFailed(KEP_INVALID_PARAMETER);
        }
        offset = header.NextHeaderOffset;
    }
}

KEP_STATUS _KepSivoMtdSendHelperCommand(KEP_ADAPTER_HANDLE Handle, uint16_t Command, uint16_t *Reply,
                                        uint32_t Retries)
{
    if (Reply == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoWritePhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegCommand, Command);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write Helper Code command register.\n");
        return status;
    }
    KepDebugPrint(kSivoMtdLog, "Command send Start\n");
    status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegCommand, Reply);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read Helper Code reply register.\n");
        return status;
    }
    uint32_t retry = 0;
    for (; (*Reply == kSivoMtdReplyBusy || *Reply == Command) && retry < Retries; retry++) {
        KepDelayMilliseconds(kCommandPollMs);
        status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegCommand, Reply);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read Helper Code reply register.\n");
            return status;
        }
    }
    KepDebugPrint(kSivoMtdLog, "Command send end\n");
    if (*Reply == kSivoMtdReplyBusy || *Reply == Command) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Timeout or fail on command 0x%04X\n", Command);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMtdUpdatePhyFlash(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Size,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Size % 2 != 0) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kSivoMtdLog, "Erasing flash....\n");
    uint16_t reply = 0;
    KEP_STATUS status = _KepSivoMtdSendHelperCommand(Handle, kSivoMtdCmdErase, &reply, kEraseRetries);
    if (status != KEP_SUCCESS || reply != kSivoMtdReplyOk) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to erase PHY flash. Return from Helper: 0x%X\n", reply);
        return status != KEP_SUCCESS ? status : KEP_STATUS_HARDWARE_FAILURE;
    }
    KepDebugPrint(kSivoMtdLog, "Flash has been erased.\n");
    uint16_t words = 0;
    if (_KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegMaxBuffer, &words) != KEP_SUCCESS ||
        words == 0) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to get max buffer size from the helper code.\n");
        return KEP_INVALID_PARAMETER;
    }
    Report(Progress, 10);
    const uint32_t bufferBytes = 2u * words;
    const uint32_t fullBuffers = Size / bufferBytes;
    const uint32_t rest = Size % bufferBytes;
    uint32_t position = 0;
    for (uint32_t i = 0; i < fullBuffers; i++, position += bufferBytes) {
        status = WriteBuffer(Handle, Image + position, words, position, false);
        if (status != KEP_SUCCESS) {
            return FlashWriteFailed(status);
        }
        Report(Progress, 49 * (i + 1) / fullBuffers + 10);
    }
    Report(Progress, 60);
    if (rest != 0) {
        status = WriteBuffer(Handle, Image + position, static_cast<uint16_t>(rest / 2), position, true);
        if (status != KEP_SUCCESS) {
            return FlashWriteFailed(status);
        }
        Report(Progress, 90);
    }
    return KEP_SUCCESS;
}
