// Reads and writes of an external PHY's flash through its NVR interface:
// bytes, pages, the whole image, erase, part detection, the big-endian word
// and dword accessors, the firmware version, and the ownership helpers the
// external-PHY NVM layers share.

#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyflash_i.h"
#include "kepphynvm.h"
#include "kepphyroute_i.h"
#include "kepprivatetable.h"

using namespace kep_phyflash;

namespace {
constexpr uint32_t kPageSize = 256;

// Flash sizes by JEDEC capacity byte, one row a line.
struct SizeRow {
    uint8_t Key;
    uint32_t Size;
};
const SizeRow kAtmelSizes[] = {{3, 0x40000}, {4, 0x80000}, {5, 0x100000}, {6, 0x200000}};
const SizeRow kWinbondSizes[] = {
    {0x13, 0x80000},   {0x14, 0x100000},  {0x15, 0x200000},  {0x16, 0x400000},
    {0x17, 0x800000},  {0x18, 0x1000000}, {0x19, 0x2000000}, {0x20, 0x4000000},
    {0x21, 0x8000000}, {0x22, 0x10000000}, {0xFF, 0x200000},
};
const SizeRow kMacronixSizes[] = {
    {0x13, 0x80000},   {0x14, 0x100000},  {0x15, 0x200000},   {0x16, 0x400000},  {0x17, 0x800000},
    {0x18, 0x1000000}, {0x19, 0x2000000}, {0x1A, 0x4000000},  {0x1B, 0x8000000}, {0x1C, 0x10000000},
    {0x39, 0x2000000}, {0x3A, 0x4000000}, {0x3B, 0x8000000},  {0xFF, 0x200000},
};

template <size_t N> uint32_t Lookup(const SizeRow (&Rows)[N], uint32_t Key)
{
    for (const SizeRow &row : Rows) {
        if (row.Key == Key) {
            return row.Size;
        }
    }
    return 0;
}

KEP_STATUS First(KEP_STATUS Current, KEP_STATUS Next) { return Current != KEP_SUCCESS ? Current : Next; }

// Write disable, on the parts that have a write-enable latch.
KEP_STATUS DisableWrite(KEP_ADAPTER_HANDLE Handle)
{
    return IsDataFlash(Handle) ? KEP_SUCCESS : _KepAquantiaEnablePhyFlashWrite(Handle, false);
}

uint8_t ImageByte(const uint8_t *Image, uint32_t Length, uint32_t At) { return At < Length ? Image[At] : 0xFF; }

KEP_STATUS WriteBytePrepared(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    KEP_STATUS status = Configure(Handle, 1, 0, 3);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t size = 0;
    status = Check(KepGetPhyFlashSize(Handle, &size), kMaskRange, "Can't get flash size.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Offset >= size) {
        KepDebugPrint(kMaskRange, "Specified offset is not in range of flash.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (!IsDataFlash(Handle)) {
        status = Check(_KepAquantiaEnablePhyFlashWrite(Handle, true), kMaskRange, "Can't enable write in PHY flash.\n");
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    status = Check(_KepAquantiaSetPhyFlashOffset(Handle, Offset), kMaskRange, "Can't set required offset for write.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(Write(Handle, kDataLow, Value), kMaskRange, "Can't set data to write - low word.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(Write(Handle, kNvrControl, 0xC00B), kMaskRange, "Command write to NVR failed.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    return WaitCommand(Handle, kCommandRunning, kCommandPolls, kCommandPollUs);
}

KEP_STATUS ReadBytePrepared(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    KEP_STATUS status = Configure(Handle, 1, 1, 3);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(_KepAquantiaSetPhyFlashOffset(Handle, Offset), kMaskRange, "Can't set required offset for read.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(Write(Handle, kNvrControl, 0x800B), kMaskRange, "Command write to NVR failed.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = WaitCommand(Handle, kCommandRunning | kInterfaceBusy, kCommandPolls, kCommandPollUs);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t low = 0;
    status = Check(Read(Handle, kDataLow, &low), kMaskRange, "Can't read data from NVR interface.\n");
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint8_t>(low);
    }
    return status;
}

KEP_STATUS ReadImageHeld(KEP_ADAPTER_HANDLE Handle, uint8_t *Buffer, uint32_t Length, KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = Configure(Handle, 4, 1, 3);
    if (status == KEP_SUCCESS) {
        status = _KepAquantiaSetPhyFlashOffset(Handle, 0);
    }
    for (uint32_t i = 0; status == KEP_SUCCESS && i < Length; i += 4) {
        if (i % 256 == 0) {
            _KepReportPhyProgress(Progress, i, Length);
        }
        uint8_t bytes[4] = {0, 0, 0, 0};
        status = _KepAquantiaReadPhyFlashDword(Handle, bytes);
        if (status != KEP_SUCCESS) {
            break;
        }
        // A buffer length that is not a multiple of 4 gets only its own bytes.
        for (uint32_t j = 0; j < 4 && i + j < Length; j++) {
            Buffer[i + j] = bytes[j];
        }
    }
    if (status == KEP_SUCCESS) {
        _KepReportPhyProgress(Progress, 100, 100);
    }
    return status;
}

KEP_STATUS WriteImageHeld(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Length, bool EraseFirst,
                          KEP_PROGRESS_CALLBACK Progress)
{
    if (EraseFirst) {
        KEP_STATUS status = Check(_KepAquantiaErasePhyFlashWithoutPreparing(Handle), kMaskRange, "Can't erase PHY flash.\n");
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    uint32_t pages = Length / kPageSize + (Length % kPageSize != 0 ? 1 : 0);
    for (uint32_t n = 0; n < pages; n++) {
        _KepReportPhyProgress(Progress, static_cast<uint64_t>(n) * kPageSize, Length);
        KEP_STATUS status = KEP_SUCCESS;
        if (!IsDataFlash(Handle)) {
            status = Check(_KepAquantiaEnablePhyFlashWrite(Handle, true), kMaskRange, "Can't enable write in PHY flash.\n");
        }
        if (status == KEP_SUCCESS) {
            status = Configure(Handle, 4, 0, 3);
        }
        if (status == KEP_SUCCESS) {
            status = Check(_KepAquantiaSetPhyFlashOffset(Handle, n * kPageSize), kMaskRange,
                           "Can't set required offset for write.\n");
        }
        if (status == KEP_SUCCESS) {
            status = KepWritePhyFlashPage(Handle, Image, n * kPageSize, Length);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kMaskRange, "Can't set write PHY flash page 0x%X.\n", n);
            }
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    _KepReportPhyProgress(Progress, 100, 100);
    return KEP_SUCCESS;
}

KEP_STATUS DetectHeld(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = Configure(Handle, 4, 0, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(Write(Handle, kNvrControl, 0x809F), kMaskFail, "Can't write PHY NVR control register.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = WaitCommand(Handle, kCommandRunning | kInterfaceBusy, 500, 1000);
    if (status == KEP_STATUS_TIMEOUT) {
        KepDebugPrint(kMaskFail, "NVR command timed out.\n");
        KepDebugPrint(kMaskFail, "Can't execute NVR command.\n");
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    if (status != KEP_SUCCESS) {
        return Check(status, kMaskFail, "Can't execute NVR command.\n");
    }
    uint16_t low = 0;
    uint16_t high = 0;
    status = Check(Read(Handle, kDataLow, &low), kMaskFail, "Can't read PHY NVR data low register.\n");
    if (status == KEP_SUCCESS) {
        status = Check(Read(Handle, kDataHigh, &high), kMaskFail, "Can't read PHY NVR data low register.\n");
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_PHY_FLASH_INFO &info = FlashInfo(Handle);
    info.SizeInBytes = 0;
    info.FamilyField0 = low & 0xFFu;
    info.FamilyField1 = (low & 0xFF00u) | (high & 0xFFu);
    uint32_t size = _KepAquantiaPhyFlashSizeOf(low, high);
    if (size == 0) {
        KepDebugPrint(kMaskFail, "PHY flash is not available.\n");
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    info.SizeInBytes = size;
    info.Detected = 1;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepTakePhyOwnership(KEP_ADAPTER_HANDLE Handle, bool *Taken)
{
    *Taken = false;
    if (_KepGetAdapterStructure(Handle)->ApiState.PhyFlashOwned != 0) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KepAcquirePhyFlashOwnership(Handle);
    *Taken = status == KEP_SUCCESS;
    return status;
}

KEP_STATUS _KepGivePhyOwnership(KEP_ADAPTER_HANDLE Handle, bool Taken)
{
    return Taken ? KepReleasePhyFlashOwnership(Handle) : KEP_SUCCESS;
}

void _KepReportPhyProgress(KEP_PROGRESS_CALLBACK Progress, uint64_t Done, uint64_t Total)
{
    if (Progress != nullptr) {
        Progress(Total == 0 ? 0 : static_cast<uint32_t>(Done * 100 / Total));
    }
}

uint32_t _KepAquantiaPhyFlashSizeOf(uint16_t LowWord, uint16_t HighWord)
{
    switch (LowWord & 0xFF) {
    case 0x1F:
        return Lookup(kAtmelSizes, LowWord >> 8 & 0x1F);
    case 0x20:
    case 0xEF:
        return Lookup(kWinbondSizes, HighWord & 0xFF);
    case 0xC2:
        return Lookup(kMacronixSizes, HighWord & 0xFF);
    default:
        return 0;
    }
}

KEP_STATUS _KepAquantiaWritePhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    bool taken = false;
    KEP_STATUS status = _KepTakePhyOwnership(Handle, &taken);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kMaskRange, "ERROR: Failed to acquire PHY NVM ownership\n");
        DisableWrite(Handle);
        return status;
    }
    status = WriteBytePrepared(Handle, Offset, Value);
    status = First(status, DisableWrite(Handle));
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepAquantiaReadPhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    bool taken = false;
    KEP_STATUS status = Check(_KepTakePhyOwnership(Handle, &taken), kMaskFail, "Waiting for NVR interface timeout.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = ReadBytePrepared(Handle, Offset, Value);
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepAquantiaReadPhyFlashDword(KEP_ADAPTER_HANDLE Handle, uint8_t Bytes[4])
{
    KEP_STATUS status = Check(Write(Handle, kNvrControl, 0x800B), kMaskRange, "Can't write command to NVR.");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(WaitCommand(Handle, kCommandRunning | kInterfaceBusy, kCommandPolls, kCommandPollUs), kMaskRange,
                   "PHY flash read error.");
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    status = Check(Read(Handle, kDataLow, &low), kMaskRange, "Can't read data from PHY flash.");
    if (status == KEP_SUCCESS) {
        status = Check(Read(Handle, kDataHigh, &high), kMaskRange, "Can't read data from PHY flash.");
    }
    if (status == KEP_SUCCESS) {
        Bytes[0] = static_cast<uint8_t>(low);
        Bytes[1] = static_cast<uint8_t>(low >> 8);
        Bytes[2] = static_cast<uint8_t>(high);
        Bytes[3] = static_cast<uint8_t>(high >> 8);
    }
    return status;
}

KEP_STATUS _KepAquantiaSendPhyFlashPage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t ImageLength,
                                        uint32_t PageOffset)
{
    uint16_t program = IsDataFlash(Handle) ? 0xC082 : 0xC002;
    for (uint32_t k = 0; k < kPageSize; k += 4) {
        uint32_t p = PageOffset + k;
        uint16_t low = static_cast<uint16_t>(ImageByte(Image, ImageLength, p + 1) << 8 | ImageByte(Image, ImageLength, p));
        uint16_t high =
            static_cast<uint16_t>(ImageByte(Image, ImageLength, p + 3) << 8 | ImageByte(Image, ImageLength, p + 2));
        // Every dword but the page's last tells the flash that more follow.
        uint16_t command = static_cast<uint16_t>(program | (k + 4 < kPageSize ? kKeepOpen : 0));
        KEP_STATUS status = Check(Write(Handle, kDataLow, low), kMaskRange, "Can't DataLow command to NVR.");
        if (status == KEP_SUCCESS) {
            status = Check(Write(Handle, kDataHigh, high), kMaskRange, "Can't DataHi command to NVR.");
        }
        if (status == KEP_SUCCESS) {
            status = Check(Write(Handle, kNvrControl, command), kMaskRange, "Can't write command to NVR.");
        }
        if (status == KEP_SUCCESS) {
            status = Check(WaitCommand(Handle, kCommandRunning, kCommandPolls, kCommandPollUs), kMaskRange,
                           "NVR command error.");
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepAquantiaWaitPhyFlashIdle(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t poll = 0; poll < 60; poll++) {
        if (!_KepAquantiaIsPhyFlashBusy(Handle)) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(100);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepAquantiaWritePhyFlashPage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t ImageLength,
                                         uint32_t PageOffset)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_STATUS status = _KepAquantiaSendPhyFlashPage(Handle, Image, ImageLength, PageOffset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepAquantiaWaitPhyFlashIdle(Handle);
}

KEP_STATUS _KepAquantiaReadPhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                         KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool taken = false;
    KEP_STATUS status = Check(_KepTakePhyOwnership(Handle, &taken), kMaskFail, "Waiting for NVR interface timeout.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = ReadImageHeld(Handle, static_cast<uint8_t *>(Buffer), Length, Progress);
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepAquantiaErasePhyFlashWithoutPreparing(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_STATUS status = KEP_SUCCESS;
    if (IsDataFlash(Handle)) {
        status = Configure(Handle, 3, 0, 0);
        if (status == KEP_SUCCESS) {
            status = Check(Write(Handle, kDataLow, 0x8094), kMaskFail, "Can't write data low word.\n");
        }
        if (status == KEP_SUCCESS) {
            status = Check(Write(Handle, kDataHigh, 0x009A), kMaskFail, "Can't write data low word.\n");
        }
    } else {
        status = _KepAquantiaEnablePhyFlashWrite(Handle, true);
        if (status == KEP_SUCCESS) {
            status = Configure(Handle, 0, 0, 0);
        }
    }
    if (status == KEP_SUCCESS) {
        status = Check(Write(Handle, kNvrControl, 0xC0C7), kMaskFail, "Can't write command.\n");
    }
    if (status == KEP_SUCCESS) {
        status = WaitCommand(Handle, kCommandRunning, kCommandPolls, kCommandPollUs);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t poll = 0;
    while (_KepAquantiaIsPhyFlashBusy(Handle)) {
        if (++poll >= 150) {
            return KEP_STATUS_TIMEOUT;
        }
        KepDelayMilliseconds(100);
    }
    uint16_t flashStatus = 0;
    status = Check(_KepAquantiaGetPhyFlashControl(Handle, &flashStatus), kMaskFail,
                   "Can't read PHY flash control register.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((flashStatus & 0x20) != 0) {
        KepDebugPrint(kMaskFail, "Erase error.\n");
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepAquantiaErasePhyFlash(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    bool taken = false;
    KEP_STATUS status = Check(_KepTakePhyOwnership(Handle, &taken), kMaskFail, "Waiting for NVR interface timeout.");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepAquantiaErasePhyFlashWithoutPreparing(Handle);
    status = First(status, _KepAquantiaEnablePhyFlashWrite(Handle, false));
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepAquantiaWritePhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                          uint8_t EraseFirst, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Image == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool taken = false;
    KEP_STATUS status = Check(_KepTakePhyOwnership(Handle, &taken), kMaskFail, "Waiting for NVR interface timeout.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = WriteImageHeld(Handle, static_cast<uint8_t *>(Image), Length, EraseFirst != 0, Progress);
    status = First(status, DisableWrite(Handle));
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepAquantiaDetectPhyFlash(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    uint32_t phyId = 0;
    // Read for its debug lines.
    (void)_KepPhyId(Handle, &phyId);
    bool taken = false;
    KEP_STATUS status = Check(_KepTakePhyOwnership(Handle, &taken), kMaskFail, "Waiting for NVR interface timeout.");
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = DetectHeld(Handle);
    return First(status, _KepGivePhyOwnership(Handle, taken));
}

KEP_STATUS _KepAquantiaGetPhyFlashInfo(KEP_ADAPTER_HANDLE Handle, void *) { return _KepAquantiaDetectPhyFlash(Handle); }

KEP_STATUS _KepAquantiaGetExternalPhyFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Version == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t version = 0;
    KEP_STATUS status = Check(Read(Handle, kFirmwareVersion, &version), kMaskFail, "Can't read PHY global control 2 register.\n");
    if (status == KEP_SUCCESS) {
        *static_cast<uint16_t *>(Version) = version;
    }
    return status;
}

namespace {
// Two halves of a big-endian value at Offset and Offset + Step.
template <typename Half, typename Whole>
KEP_STATUS ReadHalves(KEP_STATUS (*ReadHalf)(KEP_ADAPTER_HANDLE, uint32_t, Half *), KEP_ADAPTER_HANDLE Handle,
                      uint32_t Offset, Whole *Value, const char *HighMessage, const char *LowMessage)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Half high = 0;
    Half low = 0;
    KEP_STATUS status = Check(ReadHalf(Handle, Offset, &high), kMaskRange, HighMessage);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Check(ReadHalf(Handle, Offset + sizeof(Half), &low), kMaskRange, LowMessage);
    if (status == KEP_SUCCESS) {
        *Value = static_cast<Whole>(static_cast<Whole>(high) << (8 * sizeof(Half)) | low);
    }
    return status;
}

template <typename Half, typename Whole>
KEP_STATUS WriteHalves(KEP_STATUS (*WriteHalf)(KEP_ADAPTER_HANDLE, uint32_t, Half), KEP_ADAPTER_HANDLE Handle,
                       uint32_t Offset, Whole Value, const char *HighMessage, const char *LowMessage)
{
    KEP_STATUS status =
        Check(WriteHalf(Handle, Offset, static_cast<Half>(Value >> (8 * sizeof(Half)))), kMaskRange, HighMessage);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Check(WriteHalf(Handle, Offset + sizeof(Half), static_cast<Half>(Value)), kMaskRange, LowMessage);
}
} // namespace

KEP_STATUS _KepWritePhyFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    return WriteHalves<uint8_t, uint16_t>(KepWritePhyFlash8, Handle, Offset, Value,
                                          "Can't write data to PHY flash - high byte.\n",
                                          "Can't write data to PHY flash - low byte.\n");
}

KEP_STATUS _KepWritePhyFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    return WriteHalves<uint16_t, uint32_t>(KepWritePhyFlash16, Handle, Offset, Value,
                                           "Can't write data to PHY flash - high word.\n",
                                           "Can't write data to PHY flash - low word.\n");
}

KEP_STATUS _KepReadPhyFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    return ReadHalves<uint8_t, uint16_t>(KepReadPhyFlash8, Handle, Offset, Value,
                                         "Can't read data from PHY flash - high byte.\n",
                                         "Can't read data from PHY flash - low byte.\n");
}

KEP_STATUS _KepReadPhyFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    return ReadHalves<uint16_t, uint32_t>(KepReadPhyFlash16, Handle, Offset, Value,
                                          "Can't read data from PHY flash - high word.\n",
                                          "Can't read data from PHY flash - low word.\n");
}
