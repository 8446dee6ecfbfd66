// The Broadcom PHY: its reset, and the firmware upload into its processor's
// RAM (a boot stub written through the PHY's RAM window, the image's words,
// a start sequence), checked by the processor's run state and the image
// check it reports.
#include "dorv_ext_phy.h"

#include "dorv_i_phy.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kDebug = KEP_DEBUG_PHY_READ | KEP_DEBUG_PHY_WRITE;
constexpr uint16_t kRunning = 0x2040;
constexpr uint32_t kStatePolls = 2000;
constexpr uint16_t kImageCheckMask = 0xC000;
constexpr uint16_t kImageCheckGood = 0x4000;

struct Entry {
    uint8_t Device;
    uint16_t Register;
    uint16_t Value;
};

// The boot stub: the processor held, then (address, data) pairs written
// through the RAM window 1.A819-1.A81C with the write command 1.A817 = 9,
// then the window opened for the image.
constexpr Entry kBefore[] = {
    {0x1E, 0x418C, 0x0000}, {0x1E, 0x4188, 0x48F0}, {0x1E, 0x4186, 0x8000}, {0x1E, 0x4181, 0x017C},
    {0x1E, 0x4181, 0x0040},
    {1, 0xA819, 0x0000}, {1, 0xA81A, 0xC300}, {1, 0xA81B, 0x0010}, {1, 0xA81C, 0x0000}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x0000}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0x1018}, {1, 0xA81C, 0xE59F}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x0004}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0x1F11}, {1, 0xA81C, 0xEE09}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x0008}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0x0000}, {1, 0xA81C, 0xE3A0}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x000C}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0x1806}, {1, 0xA81C, 0xE3A0}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x0010}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0x0002}, {1, 0xA81C, 0xE8A0}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x0014}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0x0001}, {1, 0xA81C, 0xE150}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x0018}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0xFFFC}, {1, 0xA81C, 0x3AFF}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x001C}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0xFFFE}, {1, 0xA81C, 0xEAFF}, {1, 0xA817, 0x0009},
    {1, 0xA819, 0x0020}, {1, 0xA81A, 0xFFFF}, {1, 0xA81B, 0x0021}, {1, 0xA81C, 0x0004}, {1, 0xA817, 0x0009},
    {0x1E, 0x4181, 0x0000}, {1, 0xA81A, 0x0000}, {1, 0xA819, 0x0000}, {1, 0xA817, 0x0038},
};
static_assert(sizeof kBefore / sizeof kBefore[0] == 59, "the boot stub list has 59 writes");

// The window closed, the processor started from RAM.
constexpr Entry kAfter[] = {
    {1, 0xA817, 0x0000}, {1, 0xA819, 0x0000}, {1, 0xA81A, 0xC300}, {1, 0xA81B, 0x0000}, {1, 0xA81C, 0x0000},
    {1, 0xA817, 0x0009}, {0x1E, 0x8004, 0x5555}, {1, 0xA003, 0x0000}, {1, 0x0000, 0x8000},
};
static_assert(sizeof kAfter / sizeof kAfter[0] == 9, "the start list has 9 writes");

template <size_t N> KEP_STATUS WriteList(KEP_ADAPTER_HANDLE Handle, const Entry (&List)[N])
{
    for (const Entry &entry : List) {
        KEP_STATUS status = _KepDorvWritePhyRegister16Ex(Handle, entry.Device, entry.Register, entry.Value);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

// Reads the register every millisecond until it reads the value.
KEP_STATUS WaitFor(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Value)
{
    for (uint32_t i = 0; i < kStatePolls; i++) {
        uint16_t read = 0;
        KEP_STATUS status = _KepDorvReadPhyRegister16Ex(Handle, Device, Register, &read);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (read == Value) {
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(1);
    }
    return KEP_STATUS_TIMEOUT;
}
} // namespace

KEP_STATUS _KepDorvBcmResetPhy(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Can't disable link management.\n");
        return status;
    }
    status = _KepDorvWritePhyRegister16Ex(Handle, 0x1E, 0x4191, 1);
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(1);
        status = _KepDorvWritePhyRegister16Ex(Handle, 1, 0x0000, 0x8000);
    }
    if (status == KEP_SUCCESS) {
        status = _KepDorvWritePhyRegister16Ex(Handle, 3, 0x0000, 0x8000);
    }
    if (status == KEP_SUCCESS) {
        status = WaitFor(Handle, 1, 0x0000, kRunning);
    }
    if (status == KEP_SUCCESS) {
        status = WaitFor(Handle, 3, 0x0000, kRunning);
    }
    KEP_STATUS released = KepReleasePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Can't Reset PHY.\n");
        return status;
    }
    return released;
}

KEP_STATUS _KepDorvBcmUploadFirmware(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (Length % 4 != 0) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    KEP_STATUS status = WriteList(Handle, kBefore);
    for (uint32_t offset = 0; offset < Length && status == KEP_SUCCESS; offset += 4) {
        uint32_t word = static_cast<uint32_t>(Image[offset]) | static_cast<uint32_t>(Image[offset + 1]) << 8 |
                        static_cast<uint32_t>(Image[offset + 2]) << 16 | static_cast<uint32_t>(Image[offset + 3]) << 24;
        status = _KepDorvWritePhyRegister16Ex(Handle, 1, 0xA81C, static_cast<uint16_t>(word >> 16));
        if (status == KEP_SUCCESS) {
            status = _KepDorvWritePhyRegister16Ex(Handle, 1, 0xA81B, static_cast<uint16_t>(word & 0xFFFFu));
        }
        if (Progress != nullptr && (offset & 0xFFu) == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(offset) * 100 / Length));
        }
    }
    if (status == KEP_SUCCESS) {
        status = WriteList(Handle, kAfter);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Could not upload PHY firmaware image.\n");
        return status;
    }
    status = WaitFor(Handle, 1, 0x0000, kRunning);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "PHY processor not running after firmware upload\n");
        return status;
    }
    uint16_t check = 0;
    if (_KepDorvReadPhyRegister16Ex(Handle, 0x1E, 0x400D, &check) != KEP_SUCCESS ||
        (check & kImageCheckMask) != kImageCheckGood) {
        KepDebugPrint(kDebug, "PHY firmware uploaded with CRC error\n");
        return KEP_STATUS_EEPROM_FW_CRC_MISMATCH;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBcmUploadFirmwareModule(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Image, uint32_t Length,
                                           KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Can't disable link management.\n");
        return status;
    }
    status = Kind != 0 ? KEP_INVALID_PARAMETER
                       : _KepDorvBcmUploadFirmware(Handle, static_cast<const uint8_t *>(Image), Length, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Can't upload PHY FW module.\n");
    }
    (void)KepReleasePhyInterface(Handle);
    return status;
}
