// The operations of the external PHY whose firmware is downloaded over
// MDIO: the helper program, the flash image write with its verification and
// the return to normal operation, the flash information and the firmware
// versions.
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_i.h"
#include "sivo_phy.h"
#include "sivo_phyfw.h"

namespace {

constexpr uint32_t kVerifyRetries = 15000;
constexpr uint32_t kResetSettleMs = 1000;
constexpr uint8_t kDownloadModeBit = 5;
constexpr uint8_t kResetBit = 12;
constexpr uint32_t kVersionFieldFlag = 0x80000000u;

void Report(KEP_PROGRESS_CALLBACK Progress, uint32_t Percent)
{
    if (Progress != nullptr) {
        Progress(Percent);
    }
}

// After a verify, register 0xC032 gives the sections (or the failing one).
KEP_STATUS ReadSections(KEP_ADAPTER_HANDLE Handle, uint16_t *Sections)
{
    KEP_STATUS status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, kSivoMtdRegSections, Sections);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to read number of sections from PHY.\n");
    }
    return status;
}

// Stores a version byte in a record field, which keeps its own bit 31.
void PutVersionField(uint32_t *Field, uint32_t Byte) { *Field = (*Field & kVersionFieldFlag) | Byte; }

// The checks in front of an image operation: the handle, the image and its
// size limit, each with its text; the status of the first that fails.
KEP_STATUS CheckImage(KEP_ADAPTER_HANDLE Handle, const void *Image, uint32_t Size, uint32_t Max,
                      const char *NullText, const char *TooLargeText)
{
    if (_KepSivoGetHw(Handle) == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Adapter handle is invalid\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr) {
        KepDebugPrint(kSivoMtdLog, "%s", NullText);
        return KEP_INVALID_PARAMETER;
    }
    if (Size > Max) {
        KepDebugPrint(kSivoMtdLog, "%s", TooLargeText);
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

// The checks in front of a version read: the handle and the output.
KEP_STATUS CheckVersionRead(KEP_ADAPTER_HANDLE Handle, const void *Version)
{
    if (_KepSivoGetHw(Handle) == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Version == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid parameter, variable is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

// Reads a version register with its failure text.
KEP_STATUS ReadVersionWord(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t *Word, const char *FailureText)
{
    KEP_STATUS status = _KepSivoReadPhyRegister16Ex(Handle, kSivoMtdDevPma, Register, Word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "%s", FailureText);
    }
    return status;
}

constexpr char kVersionReadFailed[] = "ERROR: Failed to read PHY register for PHY versioning.\n";

} // namespace

KEP_STATUS _KepSivoMrvlProgramPhyHelperImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                             KEP_PROGRESS_CALLBACK)
{
    KepDebugPrint(kSivoMtdLog, "Entering %s\n", "_KepSivoMrvlProgramPhyHelperImage");
    KEP_STATUS status = CheckImage(Handle, Image, Size, kSivoMtdHelperImageMax,
                                   "ERROR: Invalid parameter, variable is NULL.\n",
                                   "ERROR: Helper image is size is too large.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepSivoMtdMdioRamDownload(Handle, static_cast<const uint8_t *>(Image), Size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write helper code to PHY RAM.\n");
        return status;
    }
    uint8_t started = 0;
    if (_KepSivoMtdDidHelperCodeStart(Handle, &started) != KEP_SUCCESS || started == 0) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Helper code did not start\n");
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMrvlWritePhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint8_t,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kSivoMtdLog, "Entering %s\n", "_KepSivoMrvlWritePhyFlashImage");
    KEP_STATUS status = CheckImage(Handle, Image, Size, kSivoMtdFlashImageMax,
                                   "ERROR: Invalid parameter, Image variable is NULL.\n",
                                   "ERROR: PHY Image size is too large.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepSivoMtdUpdatePhyFlash(Handle, static_cast<const uint8_t *>(Image), Size, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to write PHY flash image.\n");
        return status;
    }
    uint16_t reply = 0;
    status = _KepSivoMtdSendHelperCommand(Handle, kSivoMtdCmdVerifyImage, &reply, kVerifyRetries);
    if (status != KEP_SUCCESS || reply != kSivoMtdReplyOk) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to verify PHY flash image. Response from helper code: %0x04x\n",
                      reply);
        if (reply == kSivoMtdReplyVerifyFailed) {
            KepDebugPrint(kSivoMtdLog, "ERROR: Flash verification failed. Re-try download.\n");
            uint16_t section = 0;
            if (ReadSections(Handle, &section) == KEP_SUCCESS) {
                KepDebugPrint(kSivoMtdLog, "Section number %d had a verification error.\n", section);
            }
        }
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    Report(Progress, 95);
    KepDebugPrint(kSivoMtdLog, "PHY flash image has been written successfully.\n");
    uint16_t sections = 0;
    if (ReadSections(Handle, &sections) == KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "Flash image had %d sections\n", sections + 1);
    }
    Report(Progress, 98);
    // Back to normal operation: out of download mode and through a reset.
    status = _KepSivoMtdHwSetPhyRegField(Handle, kSivoMtdDevPort, kSivoMtdRegDownloadMode, kDownloadModeBit, 1, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to remove PHY MDIO download mode.\n");
        return status;
    }
    status = _KepSivoMtdHwSetPhyRegField(Handle, kSivoMtdDevPort, kSivoMtdRegReset, kResetBit, 1, 1);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Failed to reset T HW unit.\n");
        return status;
    }
    KepDelayMilliseconds(kResetSettleMs);
    Report(Progress, 100);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMrvlGetPhyFlashInfo(KEP_ADAPTER_HANDLE Handle, void *)
{
    if (_KepSivoGetHw(Handle) == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Adapter handle is invalid\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Adapter structure is invalid\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    adapter->ApiState.PhyFlashInfo.SizeInBytes = kSivoMtdFlashImageMax;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMrvlGetPhyFwVersion(KEP_ADAPTER_HANDLE Handle, void *Version)
{
    KEP_STATUS status = CheckVersionRead(Handle, Version);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t *version = static_cast<uint16_t *>(Version);
    if ((status = ReadVersionWord(Handle, kSivoMtdRegVersion1, version, kVersionReadFailed)) != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(kSivoMtdLog, "PHY FW version from device: %d\n", *version);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoMrvlGetPhyFwVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Version)
{
    KEP_STATUS status = CheckVersionRead(Handle, Version);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Module != 0) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid module type\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t first = 0;
    uint16_t second = 0;
    if ((status = ReadVersionWord(Handle, kSivoMtdRegVersion1, &first, kVersionReadFailed)) != KEP_SUCCESS ||
        (status = ReadVersionWord(Handle, kSivoMtdRegVersion2, &second,
                                  "ERROR: Failed to read PHY register for 2nd part PHY versioning.\n")) !=
            KEP_SUCCESS) {
        return status;
    }
    if (first == 0 && second == 0) {
        KepDebugPrint(kSivoMtdLog, "ERROR: Invalid PHY versioning.\n");
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    SIVO_MTD_PHY_VERSION *record = static_cast<SIVO_MTD_PHY_VERSION *>(Version);
    PutVersionField(&record->Field[0], first >> 8);
    PutVersionField(&record->Field[1], first & 0xFFu);
    PutVersionField(&record->Field[2], second >> 8);
    PutVersionField(&record->Field[3], second & 0xFFu);
    KepDebugPrint(kSivoMtdLog, "PHY FW version from device: %d.%d.%d.%d\n", record->Field[0] & 0xFF,
                  record->Field[1] & 0xFF, record->Field[2] & 0xFF, record->Field[3] & 0xFF);
    return KEP_SUCCESS;
}
