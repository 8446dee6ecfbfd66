// Configuration space of a simulated function: a type 0 header of a network
// controller with memory BARs, a capability chain MSI -> MSI-X -> PCI
// Express, and in the extended space AER at 0x100 followed by the Device
// Serial Number capability at 0x140, or where the family's controllers
// place it (100g 0x150, J63 0x148). A family may write a chain of its own
// (the 1-gigabit generations') or add extended capabilities (the 10-gigabit
// SR-IOV capability): its row's hooks (sim_family.h).
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_family.h"

namespace {
const uint32_t kMsi = 0x40;
const uint32_t kMsiX = 0x50;
const uint32_t kPciExpress = 0xA0;
const uint32_t kAer = 0x100;
const uint32_t kSerialNumber = 0x140;

void PutBar(uint8_t *space, uint32_t offset, uint64_t address, bool is64)
{
    KepPutLe32(space + offset, static_cast<uint32_t>(address & 0xFFFFFFF0u) | (is64 ? 0x4u : 0x0u));
    if (is64) {
        KepPutLe32(space + offset + 4, static_cast<uint32_t>(address >> 32));
    }
}

void PutCapabilities(uint8_t *space)
{
    space[0x34] = kMsi;
    space[kMsi] = 0x05;
    space[kMsi + 1] = kMsiX;
    KepPutLe16(space + kMsi + 2, 0x0180); // 64-bit addresses, per-vector masking
    space[kMsiX] = 0x11;
    space[kMsiX + 1] = kPciExpress;
    KepPutLe16(space + kMsiX + 2, 0x003F);      // 64 vectors
    KepPutLe32(space + kMsiX + 4, 0x00000003);  // table in BAR3 at 0
    KepPutLe32(space + kMsiX + 8, 0x00002003);  // pending bits in BAR3 at 0x2000
    space[kPciExpress] = 0x10;
    space[kPciExpress + 1] = 0x00;
    KepPutLe16(space + kPciExpress + 2, 0x0002);     // version 2, endpoint
    KepPutLe32(space + kPciExpress + 4, 0x00008CC2); // up to 512-byte payloads
    KepPutLe16(space + kPciExpress + 8, 0x2830);     // 256-byte payload, 512-byte read requests
    KepPutLe32(space + kPciExpress + 0xC, 0x00003C83); // 8 GT/s, x8
    KepPutLe16(space + kPciExpress + 0x12, 0x1083);  // trained at 8 GT/s x8
}

void PutExtendedCapabilities(uint8_t *space, uint64_t serialNumber, uint32_t serialOffset)
{
    KepPutLe32(space + kAer, 0x00020001u | (serialOffset << 20));
    KepPutLe32(space + serialOffset, 0x00010003u);
    KepPutLe32(space + serialOffset + 4, static_cast<uint32_t>(serialNumber));
    KepPutLe32(space + serialOffset + 8, static_cast<uint32_t>(serialNumber >> 32));
}
} // namespace

std::string SimConfigSpaceBuild(const SimAdapter &a)
{
    std::string bytes(SIM_CONFIG_SPACE_SIZE, '\0');
    uint8_t *space = reinterpret_cast<uint8_t *>(bytes.data());
    KepPutLe16(space + 0x00, a.vendorId);
    KepPutLe16(space + 0x02, a.deviceId);
    KepPutLe16(space + 0x04, 0x0006); // memory space and bus master enabled
    KepPutLe16(space + 0x06, 0x0010); // capability list present
    space[0x08] = a.revision;
    space[0x0B] = 0x02; // network controller, Ethernet
    space[0x0C] = 0x10;
    space[0x0E] = a.function != 0 ? 0x80 : 0x00;
    PutBar(space, 0x10, a.bar0, a.bar0Is64);
    PutBar(space, 0x1C, a.bar0 + 0x800000, a.bar0Is64);
    KepPutLe16(space + 0x2C, a.subsystemVendorId);
    KepPutLe16(space + 0x2E, a.subsystemId);
    space[0x3C] = a.interruptLine;
    space[0x3D] = 0x01;
    const auto ownChain = SimFamilyEntry(a.family, &SimFamilyModel::buildConfigSpace);
    if (ownChain != nullptr && ownChain(a, space)) {
        return bytes;
    }
    PutCapabilities(space);
    const auto serialOffsetOf = SimFamilyEntry(a.family, &SimFamilyModel::serialNumberOffset);
    const uint32_t serialOffset = serialOffsetOf != nullptr ? serialOffsetOf(a, kSerialNumber) : kSerialNumber;
    PutExtendedCapabilities(space, a.serialNumber, serialOffset);
    if (const auto more = SimFamilyEntry(a.family, &SimFamilyModel::putExtendedCapabilities)) {
        more(a, space);
    }
    return bytes;
}
