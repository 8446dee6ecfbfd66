// Old parallel flash parts with the JEDEC command set (and the older
// verify-command set): identification, toggle polling, whole-flash erase and
// the three programmers. Command cycles are byte writes at the flash offsets
// 0x5555 and 0x2AAA through the adapter's flash entry points.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kFlashLog = 0x80000;
constexpr uint32_t kCycle1 = 0x5555;
constexpr uint32_t kCycle2 = 0x2AAA;

struct PartSize {
    uint16_t FlashId;
    uint32_t Size;
};

// Parallel parts by ID.
const PartSize kPartSizes[] = {
    {0x1FDC, 0x8000},    {0x31B9, 0x8000},
    {0x1F03, 0x10000},   {0x1F3D, 0x10000},  {0x2002, 0x10000}, {0x2027, 0x10000},
    {0x31B8, 0x10000},   {0xBF3D, 0x10000},  {0xBFB4, 0x10000}, {0xBFD4, 0x10000},
    {0x1F05, 0x20000},   {0x1F17, 0x20000},  {0x1F35, 0x20000}, {0x31B4, 0x20000},
    {0x89B4, 0x20000},   {0xBFD5, 0x20000},
    {0x012A, 0x40000},   {0x1F07, 0x40000},  {0x1FBA, 0x40000}, {0x31BD, 0x40000},
    {0x89BD, 0x40000},   {0xBFD6, 0x40000},
    {0x1F13, 0x80000},   {0xBFD7, 0x80000},
    {0xEF70, 0xFA0000},  // 16,000 KiB
};

const uint16_t kVerifyCommandParts[] = {0x012A, 0x2002, 0x31B4, 0x31B8, 0x31B9, 0x31BD, 0x89B4, 0x89BD};

const uint16_t kJedecByteParts[] = {0x1F03, 0x1F05, 0x1F07, 0x1F13, 0x1F17, 0x1F3D,
                                    0x2027, 0xBFB4, 0xBFD4, 0xBFD5, 0xBFD6, 0xBFD7};

template <size_t N> bool Listed(const uint16_t (&List)[N], uint16_t FlashId)
{
    for (uint16_t id : List) {
        if (id == FlashId) {
            return true;
        }
    }
    return false;
}

void Write8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value) { (void)KepWriteFlash8(Handle, Offset, Value); }

uint8_t Read8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint8_t value = 0;
    (void)KepReadFlash8(Handle, Offset, &value);
    return value;
}

// The unlock cycles followed by a command byte at 0x5555.
void Command(KEP_ADAPTER_HANDLE Handle, uint8_t Code)
{
    Write8(Handle, kCycle1, 0xAA);
    Write8(Handle, kCycle2, 0x55);
    Write8(Handle, kCycle1, Code);
}

const KEP_FLASH_INFO &InfoOf(KEP_ADAPTER_HANDLE Handle) { return _KepGetAdapterStructure(Handle)->FlashInfo; }

void ReportProgress(KEP_PROGRESS_CALLBACK Progress, uint32_t Offset, uint32_t Length)
{
    if (Progress != nullptr && Offset % 1024 == 0) {
        Progress(static_cast<uint32_t>(static_cast<uint64_t>(Offset) * 100 / Length));
    }
}

// Whether every byte of the window reads 0xFF; the first other one in *At.
bool WindowBlank(KEP_ADAPTER_HANDLE Handle, uint32_t *At, uint8_t *Found)
{
    const uint32_t window = InfoOf(Handle).WindowSize;
    for (uint32_t i = 0; i < window; i++) {
        uint8_t value = Read8(Handle, i);
        if (value != 0xFF) {
            *At = i;
            *Found = value;
            return false;
        }
    }
    return true;
}

KEP_STATUS EraseWithVerifyCommands(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t window = InfoOf(Handle).WindowSize;
    (void)KepEnableFlashWrite(Handle);
    for (int pass = 0; pass < 10; pass++) {
        Write8(Handle, 0, 0x20);
        Write8(Handle, 0, 0x20);
        KepDelayMilliseconds(20);
        bool erased = true;
        for (uint32_t i = 0; i < window && erased; i++) {
            Write8(Handle, i, 0xA0);
            KepDelayMicroseconds(10);
            erased = Read8(Handle, i) == 0xFF;
        }
        if (erased) {
            (void)KepDisableFlashWrite(Handle);
            return KEP_SUCCESS;
        }
    }
    (void)KepDisableFlashWrite(Handle);
    return KEP_STATUS_IO_FAILURE;
}

KEP_STATUS EraseWithJedecCommands(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepEnableFlashWrite(Handle);
    Command(Handle, 0x80);
    Command(Handle, 0x10);
    for (uint32_t i = 0; i < 100000; i++) {
        KepDelayMicroseconds(50);
        if (_KepParallelFlashPollToggle(Handle) == KEP_SUCCESS) {
            (void)KepDisableFlashWrite(Handle);
            return KEP_SUCCESS;
        }
    }
    (void)KepDisableFlashWrite(Handle);
    KepDebugPrint(kFlashLog, "Flash polling didnt work. Checking flash manually\n");
    uint32_t at = 0;
    uint8_t found = 0;
    if (!WindowBlank(Handle, &at, &found)) {
        KepDebugPrint(kFlashLog, "Byte %u did not erase. Contains: %02x\n", at, found);
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

} // namespace

uint32_t _KepGetParallelFlashSize(uint16_t FlashId)
{
    for (const PartSize &part : kPartSizes) {
        if (part.FlashId == FlashId) {
            return part.Size;
        }
    }
    return 0;
}

bool _KepIsParallelVerifyCommandFlash(uint16_t FlashId) { return Listed(kVerifyCommandParts, FlashId); }

bool _KepIsParallelJedecByteFlash(uint16_t FlashId) { return Listed(kJedecByteParts, FlashId); }

uint32_t _KepGetParallelFlashPageSize(uint16_t FlashId)
{
    switch (FlashId) {
    case 0x1F35:
    case 0xBF3D:
        return 128;
    case 0x1FBA:
        return 256;
    case 0x1FDC:
        return 64;
    default:
        return 0;
    }
}

KEP_STATUS _KepGetFlashIdAndSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size, uint16_t *FlashId)
{
    KepDebugPrint(0x10200, "Entering _KepGetFlashIdAndSize - Issuing Parallel Flash ID Command\n");
    if (Size == nullptr || FlashId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepEnableFlashWrite(Handle);
    Command(Handle, 0x90);
    KepDelayMicroseconds(10);
    const uint8_t manufacturer = Read8(Handle, 0);
    const uint8_t device = Read8(Handle, 1);
    *FlashId = static_cast<uint16_t>((manufacturer << 8) | device);
    Command(Handle, 0xF0);
    KepDelayMicroseconds(10);
    (void)KepDisableFlashWrite(Handle);
    *Size = _KepGetParallelFlashSize(*FlashId);
    if (*Size == 0) {
        KepDebugPrint(kFlashLog, "Flash ID 0x%04x not recognized\n", *FlashId);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepParallelFlashPollToggle(KEP_ADAPTER_HANDLE Handle)
{
    for (int i = 0; i < 1000; i++) {
        const uint8_t first = Read8(Handle, 0);
        const uint8_t second = Read8(Handle, 0);
        if (((first ^ second) & 0x40) == 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(10);
    }
    return KEP_STATUS_FLASH_WRITE_FAILED;
}

KEP_STATUS KepParallelEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t size = 0;
    (void)KepGetFlashSize(Handle, &size);
    uint32_t at = 0;
    uint8_t found = 0;
    if (WindowBlank(Handle, &at, &found)) {
        return KEP_SUCCESS;
    }
    if (_KepIsParallelVerifyCommandFlash(InfoOf(Handle).FlashId)) {
        return EraseWithVerifyCommands(Handle);
    }
    return EraseWithJedecCommands(Handle);
}

KEP_STATUS KepParallelEraseFlashRegion(KEP_ADAPTER_HANDLE, uint32_t, uint32_t)
{
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepParallelFlashProgramVerifyWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image,
                                                    uint32_t Length, KEP_PROGRESS_CALLBACK Progress)
{
    for (uint32_t offset = 0; offset < Length; offset++) {
        ReportProgress(Progress, offset, Length);
        bool written = false;
        for (int attempt = 0; attempt < 25 && !written; attempt++) {
            Write8(Handle, 0, 0x40);
            Write8(Handle, offset, Image[offset]);
            KepDelayMicroseconds(20);
            Write8(Handle, 0, 0xC0);
            KepDelayMicroseconds(10);
            written = Read8(Handle, offset) == Image[offset];
        }
        if (!written) {
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepParallelFlashJedecWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length,
                                            KEP_PROGRESS_CALLBACK Progress)
{
    for (uint32_t offset = 0; offset < Length; offset++) {
        ReportProgress(Progress, offset, Length);
        if (Image[offset] == 0xFF) {
            continue;
        }
        Command(Handle, 0xA0);
        Write8(Handle, offset, Image[offset]);
        KepDelayMicroseconds(50);
        for (int wait = 0; wait < 200 && _KepParallelFlashPollToggle(Handle) != KEP_SUCCESS; wait++) {
            KepDelayMicroseconds(50);
        }
        bool equal = false;
        for (int read = 0; read < 25 && !equal; read++) {
            if (read > 0) {
                KepDelayMicroseconds(50);
            }
            equal = Read8(Handle, offset) == Image[offset];
        }
        if (!equal) {
            (void)Read8(Handle, 0);
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
    }
    if (Progress != nullptr) {
        Progress(100);
    }
    (void)Read8(Handle, 0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepParallelFlashPageWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length,
                                           KEP_PROGRESS_CALLBACK Progress)
{
    uint32_t page = _KepGetParallelFlashPageSize(InfoOf(Handle).FlashId);
    if (page == 0) {
        page = 128;
    }
    for (uint32_t start = 0; start < Length; start += page) {
        ReportProgress(Progress, start, Length);
        const uint32_t end = start + page < Length ? start + page : Length;
        Command(Handle, 0xA0);
        KepDelayMicroseconds(10);
        for (uint32_t offset = start; offset < end; offset++) {
            Write8(Handle, offset, Image[offset]);
        }
        KepDelayMicroseconds(50);
        for (int poll = 0; poll < 100 && _KepParallelFlashPollToggle(Handle) != KEP_SUCCESS; poll++) {
        }
        bool equal = false;
        for (int readBack = 0; readBack < 10 && !equal; readBack++) {
            equal = true;
            for (uint32_t offset = start; offset < end && equal; offset++) {
                equal = Read8(Handle, offset) == Image[offset];
            }
        }
        if (!equal) {
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
    }
    return KEP_SUCCESS;
}
