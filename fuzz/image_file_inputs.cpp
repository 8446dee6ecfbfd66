// Drives the update library's image-file readers with one input file.
#include "image_file_inputs.h"

#include <cstdlib>
#include <vector>

#include "fuzz_require.h"
#include "kepos_memory.h"
#include "vud_file.h"
#include "vud_status.h"
#include "wyxdeviceid.h"

namespace {

using fuzzinput::Require;

// The kinds _VudReadImageFromFile is asked for (the PHY utility is read as
// a module is).
const uint32_t kKinds[] = {
    VUD_IMAGE_KIND_EEPROM, VUD_IMAGE_KIND_MODULE, VUD_IMAGE_KIND_NVM, VUD_IMAGE_KIND_OROM, VUD_IMAGE_KIND_PHY_NVM,
};

// The device IDs the FLB fixtures name, and one that no fixture names.
const WYX_4PART_DEVICE_ID kDevices[] = {
    {0x8086, 0x1572, 0x8086, 0x0001},
    {0x8086, 0x1583, 0xFFFF, 0xFFFF},
    {0x8086, 0x0000, 0x0000, 0x0000},
};

// The size pass, then the read into a buffer of exactly that size.
void ReadKind(const char *Path, uint32_t Kind, size_t FileSize)
{
    uint32_t size = 0;
    if (_VudReadImageFromFile(nullptr, Path, Kind, nullptr, &size) != VUD_SUCCESS) {
        return;
    }
    // A text image holds at most one word per two characters; the others
    // are the file's bytes.
    Require(size <= FileSize + 1);
    std::vector<uint8_t> buffer(size);
    uint32_t read = size;
    uint32_t status = _VudReadImageFromFile(nullptr, Path, Kind, size == 0 ? nullptr : buffer.data(), &read);
    Require(status == VUD_SUCCESS || status == VUD_FILE_ACCESS_FAILED);
    if (status == VUD_SUCCESS) {
        Require(read <= size);
    }
}

void ReadFlb(const char *Path, const WYX_4PART_DEVICE_ID &Device)
{
    for (uint32_t kind : {VUD_IMAGE_KIND_NVM, VUD_IMAGE_KIND_PHY_NVM}) {
        uint32_t size = 0;
        if (_VudReadFlbImage(&Device, 0xFFFF, Path, kind, 0, nullptr, &size) != VUD_SUCCESS) {
            continue;
        }
        std::vector<uint8_t> buffer(size);
        uint32_t read = size;
        if (_VudReadFlbImage(&Device, 0xFFFF, Path, kind, 0, buffer.data(), &read) == VUD_SUCCESS) {
            Require(read <= size);
        }
    }
}

void ReadUserSettings(const char *Path)
{
    uint32_t size = 0;
    void *buffer = _VudAllocArrayBuffer(Path, VUD_FILE_TYPE_USER_SETTINGS, sizeof(VUD_USER_SETTING), &size);
    Require(size % sizeof(VUD_USER_SETTING) == 0);
    if (buffer != nullptr) {
        (void)_VudReadUserSettingsFromFile(Path, static_cast<VUD_USER_SETTING *>(buffer),
                                           size / (uint32_t)sizeof(VUD_USER_SETTING));
        KEP_FREE(buffer);
    }
}

}  // namespace

void VudExerciseImageFileInput(const char *Path, const uint8_t *, size_t Size)
{
    uint32_t type = VudDetermineFileType(Path);
    Require(type == VUD_FILE_TYPE_UNKNOWN || type == VUD_FILE_TYPE_EEP || type == VUD_FILE_TYPE_BIN ||
            type == VUD_FILE_TYPE_FLB);
    Require(Size >= 41 || type == VUD_FILE_TYPE_UNKNOWN);
    for (uint32_t kind : kKinds) {
        ReadKind(Path, kind, Size);
    }
    // The FLB search itself has its own target over memory; here it runs on
    // the files the probe takes for FLB containers.
    if (type == VUD_FILE_TYPE_FLB) {
        for (const WYX_4PART_DEVICE_ID &device : kDevices) {
            ReadFlb(Path, device);
        }
    }
    ReadUserSettings(Path);
    // Each input is a run of its own: the next one, written under the same
    // name, is read afresh.
    VudReleaseImageFileCache();
}
