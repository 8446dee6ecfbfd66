// Drives the update library's FLB3 walks with one input.
#include "vud_flb3_inputs.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_require.h"
#include "vud_wyx.h"

namespace {

using fuzzinput::Require;

// A device whose 4-part ID the walks compare with the entries.
struct Flb3Device {
    // Links the three records the way the library expects to find them: the device record leads to
    // its default function, and that one to the adapter node with the IDs. Node and Function are
    // members, so the object must stay where it was built; a moved one would still point into the
    // old place.
    Flb3Device() : Record(std::make_unique<VUD_DEVICE>())
    {
        Node.PciDevice.VendorId = 0x8086;
        Node.PciDevice.DeviceId = 0x1572;
        Node.PciDevice.SubsystemVendorId = 0x8086;
        Node.PciDevice.SubsystemId = 0x0001;
        Function.AdapterNode = &Node;
        Function.Device = Record.get();
        Record->DefaultFunction = &Function;
    }
    // Value-initialized, so every ID or pointer that the constructor does not set reads as zero.
    BROX_ADAPTER_NODE Node{};
    VUD_FUNCTION Function{};
    std::unique_ptr<VUD_DEVICE> Record;
};

bool OneOf(uint32_t Status, std::initializer_list<uint32_t> Allowed)
{
    for (uint32_t allowed : Allowed) {
        if (Status == allowed) {
            return true;
        }
    }
    return false;
}

}  // namespace

void VudExerciseFlb3Input(const uint8_t *Data, size_t Size)
{
    // An exact-size copy, so that a read past the input is a read past the
    // allocation.
    auto length = static_cast<uint32_t>(Size > 0x100000 ? 0x100000 : Size);
    // Inputs above 1 MiB are cut to their first 0x100000 bytes, and the walks are told the cut
    // length, never the full one.
    std::vector<uint8_t> copy(Data, Data + length);
    // An empty input is handed over as a null pointer with length 0, the case for which the image
    // calls answer 101.
    const uint8_t *flb = copy.empty() ? nullptr : copy.data();
    Flb3Device device;
    // The same four IDs as in Flb3Device, so the test by ID and the selection by device look for
    // one and the same adapter.
    KEP_VENDOR_INFORMATION id = {0x8086, 0x1572, 0x8086, 0x0001, 0, 0};

    // The walk as the search sees it: every component it hands out lies inside.
    for (uint32_t index = 0; index < VUD_FLB3_COMPONENT_COUNT; index++) {
        uint32_t offset = _VudFindFlb3Component(flb, length, index);
        uint32_t exists = VudCheckFlb3ImageExistence(flb, length, index);
        // The existence check must agree with the search. With length 64, an offset of 40 means
        // found and status 0, an offset of 64 or more means not found and status 200; length 0
        // gives 101 whatever the search says.
        Require(length == 0 ? exists == 101 : exists == (offset < length ? 0u : 200u));
        if (offset < length) {
            Require(_VudIsFlb3ComponentInside(flb, length, offset));
            Require(_VudIsFlb3ComponentOfType(flb, length, offset, index) == 0);
            Require(OneOf(_VudValidateFlb3SupportedDevices(flb, length, index, offset, &id, 0, true), {0, 200}));
        }
        uint32_t size = 0;
        // A null buffer asks for the size alone. The second call below then gets a buffer of
        // exactly that size, so that a copy that writes more leaves the allocation.
        uint32_t status = VudGetFlb3ImageBuffer(device.Record.get(), flb, length, index, true, nullptr, &size);
        Require(OneOf(status, {0, 23, 200, 101}));
        if (status == 0) {
            Require(size <= length);
            // One byte at least, because data() of an empty vector may be null and would turn the
            // copy into another size query.
            std::vector<uint8_t> data(size == 0 ? 1 : size);
            uint32_t room = size;
            // Having answered a size, the same request must now succeed and report that size
            // again.
            Require(VudGetFlb3ImageBuffer(device.Record.get(), flb, length, index, true, data.data(), &room) == 0);
            Require(room == size);
        }
    }
    VUD_FLB3_VERSION civd = {};
    Require(OneOf(_VudGetFlb3CivdImageVersion(device.Record.get(), flb, length, &civd), {0, 23, 101, 103}));
    VUD_FLB3_VERSION versions[VUD_FLB3_COMPONENT_COUNT] = {};
    Require(OneOf(VudGetFlb3ComponentsVersions(device.Record.get(), flb, length, versions), {0, 23, 101, 103, 200}));
}
