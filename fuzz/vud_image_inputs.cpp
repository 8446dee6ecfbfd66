// Drives the netlist and Marvell PHY image readers with one input.
#include "vud_image_inputs.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_require.h"
#include "kepos_memory.h"
#include "vud_device.h"
#include "vud_netlist_validate.h"
#include "vud_phy_validate.h"

namespace {

using fuzzinput::Require;

// A handle of the kind over a copy of the input; freed by the caller.
VUD_IMAGE_HANDLE CopyIntoHandle(const uint8_t *Data, size_t Size, uint32_t Kind)
{
    VUD_IMAGE_HANDLE image{};
    auto length = static_cast<uint32_t>(Size > 0x100000 ? 0x100000 : Size);
    // At least one byte is requested so that an empty input still gets a buffer, while the handle
    // is told the true length of 0. The buffer goes with the handle, so callers release the handle
    // and not the buffer.
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(length == 0 ? 1 : length));
    Require(buffer != nullptr);
    if (length != 0) {
        std::memcpy(buffer, Data, length);
    }
    (void)_VudInitializeImageHandle(nullptr, Kind, buffer, length, &image);
    // The handle is returned by value; the copy points to the same buffer, which therefore has one
    // owner, the caller.
    return image;
}

}  // namespace

void VudExerciseNetlistImageInput(const uint8_t *Data, size_t Size)
{
    VUD_IMAGE_HANDLE image = CopyIntoHandle(Data, Size, 6);
    VUD_NETLIST_VERSION version{};
    uint32_t status = _VudGetNetlistIdentifierFromImage(&image, &version);
    Require(status == 0 || status == 109);
    // These bounds are tested whatever the status; the zeroed record meets them if the reader
    // fails before it writes.
    Require(version.Words[6] <= 0xFF && version.Words[3] <= 0xFFFF);
    auto device = std::make_unique<VUD_DEVICE>();
    // Runs on the handle the first reader has already used, so that reader must leave it fit for
    // another read.
    status = _VudReadNetlistVersionFromBuffer(device.get(), &image);
    Require(status == 0 || status == 101 || status == 109);
    // The data window may have moved but must stay within the buffer: in a buffer of 100 bytes,
    // Data at offset 16 allows a DataSize of at most 84.
    Require(image.Data >= image.Buffer && image.Data + image.DataSize <= image.Buffer + image.BufferSize);
    _VudFreeImageHandle(&image);
}

void VudExerciseMarvellImageInput(const uint8_t *Data, size_t Size)
{
    VUD_IMAGE_HANDLE image = CopyIntoHandle(Data, Size, 3);
    uint32_t version[4] = {};
    uint32_t status = _VudMrvlReadImageVersion(&image, version);
    Require(status == 0 || status == 106 || status == 109 || status == 110);
    // Each part must fit in one byte, also after a failed read, for which the array was zeroed
    // beforehand.
    for (uint32_t part : version) {
        Require(part <= 0xFF);
    }
    _VudFreeImageHandle(&image);
}
