// Synthetic combo option ROMs and their FLB files (byte layouts of the PCI
// expansion ROM, of the maker's directory image and of the FLB3 container,
// little-endian at explicit offsets).
#include "sim_orom_image.h"

#include <cstring>
#include <vector>

#include "kepvendorid.h"
#include "sim_config_entry.h"
#include "sim_family.h"
#include "sim_fw_common.h"

const SimOromSpec kSimOromFactory = {{2, 1, 16}, 0x02012C01u, 1}; // 2.300.1
const SimOromSpec kSimOromUpdate = {{2, 2, 5}, 0x02013201u, 1};   // 2.306.1

namespace {

constexpr uint32_t kBlock = 512;
// Where the images keep their structures.
constexpr uint32_t kPcirAt = 0x40;
constexpr uint32_t kUndiAt = 0x80;
constexpr uint32_t kPxeVersionAt = 0x90;
// Header fields of an expansion-ROM image.
constexpr uint32_t kSizeByte = 2;
constexpr uint32_t kEfiSignature = 4;
constexpr uint32_t kChecksumByte = 7;
constexpr uint32_t kComponentSignature = 8;
constexpr uint32_t kEfiMachine = 10;
constexpr uint32_t kUndiPointer = 0x16;
constexpr uint32_t kPcirPointer = 0x18;
constexpr uint32_t kPxeVersionPointer = 0x1E;
// Directory slots of "$CLP": u32 offset from the directory, u8 size in blocks.
constexpr uint32_t kPxeSlot = 14;
constexpr uint32_t kIscsiSlot = 19;
// The PCI data structure.
constexpr uint32_t kPcirVendor = 4;
constexpr uint32_t kPcirDevice = 6;
constexpr uint32_t kPcirLength = 0x0A;
constexpr uint32_t kPcirRevisionOfStructure = 0x0C;
constexpr uint32_t kPcirImageLength = 0x10;
constexpr uint32_t kPcirCodeRevision = 0x12;
constexpr uint32_t kPcirCodeType = 0x14;
constexpr uint32_t kPcirIndicator = 0x15;
constexpr uint32_t kPcirMaxRuntime = 0x16;
constexpr uint8_t kCodeTypeEfi = 3;
constexpr uint8_t kLastImage = 0x80;
// The CIVD record.
constexpr uint32_t kCivdSize = 74;
constexpr uint32_t kCivdValue = 5;
constexpr uint32_t kCivdNameLength = 9;
constexpr uint32_t kCivdName = 10;
constexpr uint32_t kCivdSumByte = 4;
// The FLB3 component header.
constexpr uint32_t kFlbMagic = 0x33424C46u; // "FLB3"
constexpr uint32_t kFlbBaseHeader = 151;    // with the terminating device entry
constexpr uint32_t kFlbEntrySize = 12;
constexpr uint32_t kFlbChecksum = 8;
constexpr uint32_t kFlbDataLength = 9;
constexpr uint32_t kFlbVendor = 13;
constexpr uint32_t kFlbName = 15;
constexpr uint32_t kFlbVersion = 95;
constexpr uint32_t kFlbTypeMask = 99;
constexpr uint32_t kFlbEntries = 139;
// Type masks of FLB components.
constexpr uint32_t kMaskPxe = 0x3;
constexpr uint32_t kMaskEfi = 0x8;
constexpr uint32_t kMaskIscsi = 0x10;
constexpr uint32_t kMaskClp = 0x40;
constexpr uint32_t kMaskComboRules = 0x100;
constexpr uint32_t kMaskCivd = 0x1000;
constexpr uint32_t kMaskSignedHead = 0x200000;
constexpr uint32_t kFlbCapabilities = 107;
// A combo rule (32 bytes) and its fields.
constexpr uint32_t kRuleSize = 32;
constexpr uint32_t kRuleMask = 8;

void Put16(std::string *bytes, uint32_t at, uint16_t value)
{
    SimFwPut16(reinterpret_cast<uint8_t *>(bytes->data()), at, value);
}

void Put32(std::string *bytes, uint32_t at, uint32_t value)
{
    SimFwPut32(reinterpret_cast<uint8_t *>(bytes->data()), at, value);
}

// Sets the byte at At so that Length bytes from First sum to 0.
void FixSum(std::string *bytes, uint32_t first, uint32_t length, uint32_t at)
{
    (*bytes)[at] = 0;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; i++) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>((*bytes)[first + i]));
    }
    (*bytes)[at] = static_cast<char>(static_cast<uint8_t>(0x100 - sum));
}

enum class Kind { Directory, Pxe, Iscsi, Efi };

// One image of Blocks 512-byte units with its PCI data structure; its bytes
// sum to 0 (the maker's images through byte 7, the UEFI image through its
// last byte). Covered is the image length its PCI data structure gives: a
// directory's covers the images it names behind it.
std::string Image(Kind kind, uint32_t blocks, const SimOromVersion &v, uint16_t vendorId, uint16_t deviceId,
                   bool last, uint32_t covered = 0)
{
    std::string image(blocks * kBlock, '\0');
    Put16(&image, 0, 0xAA55);
    image[kSizeByte] = static_cast<char>(blocks > 0xFF ? 0xFF : blocks);
    Put16(&image, kPcirPointer, kPcirAt);
    std::memcpy(&image[kPcirAt], "PCIR", 4);
    Put16(&image, kPcirAt + kPcirVendor, vendorId);
    Put16(&image, kPcirAt + kPcirDevice, deviceId);
    Put16(&image, kPcirAt + kPcirLength, 0x18);
    image[kPcirAt + kPcirRevisionOfStructure] = 3;
    Put16(&image, kPcirAt + kPcirImageLength, static_cast<uint16_t>(covered != 0 ? covered : blocks));
    // Revision word: major in bits 15-12, minor in 11-8, build in 7-0 (the
    // UEFI image's build as two decimal digits).
    uint16_t build = v.build;
    if (kind == Kind::Efi) {
        build = static_cast<uint16_t>((v.build / 10) << 4 | (v.build % 10));
    }
    Put16(&image, kPcirAt + kPcirCodeRevision, static_cast<uint16_t>(v.major << 12 | v.minor << 8 | build));
    image[kPcirAt + kPcirIndicator] = static_cast<char>(last ? kLastImage : 0);
    switch (kind) {
    case Kind::Directory:
        std::memcpy(&image[kComponentSignature], "$CLP", 4);
        Put16(&image, kPcirAt + kPcirMaxRuntime, static_cast<uint16_t>(blocks));
        break;
    case Kind::Iscsi:
        std::memcpy(&image[kComponentSignature], "$iSCSI", 6);
        break;
    case Kind::Pxe:
        Put16(&image, kUndiPointer, kUndiAt);
        std::memcpy(&image[kUndiAt], "UNDI", 4);
        Put16(&image, kPxeVersionPointer, kPxeVersionAt);
        image[kPxeVersionAt] = static_cast<char>(v.major);
        image[kPxeVersionAt + 1] = static_cast<char>(v.minor);
        image[kPxeVersionAt + 2] = static_cast<char>(v.build);
        break;
    case Kind::Efi:
        Put32(&image, kEfiSignature, 0x0EF1);
        Put16(&image, kEfiMachine, 0x8664);
        image[kPcirAt + kPcirCodeType] = static_cast<char>(kCodeTypeEfi);
        break;
    }
    const uint32_t summed = (blocks > 0xFF ? 0xFF : blocks) * kBlock;
    FixSum(&image, 0, summed, kind == Kind::Efi ? summed - 1 : kChecksumByte);
    return image;
}

std::string Civd(uint32_t civd)
{
    std::string record(kCivdSize, '\0');
    std::memcpy(&record[0], "$CIV", 4);
    Put32(&record, kCivdValue, civd);
    const char name[] = "SIMCOMBO";
    record[kCivdNameLength] = static_cast<char>(sizeof name - 1);
    for (uint32_t i = 0; i + 1 < sizeof name; i++) {
        record[kCivdName + 2 * i] = name[i]; // 16-bit characters
    }
    // Its bytes sum to 0 through byte 4 (the last two stay 0).
    FixSum(&record, 0, kCivdSize, kCivdSumByte);
    return record;
}

struct Ids {
    uint16_t vendor, device, subvendor, subdevice;
};

// One FLB3 component: its header (with the device entries and the
// terminating entry), then its data.
// Capabilities: the combination a signing structure signs (type masks).
std::string Component(uint32_t mask, const char *name, const SimOromVersion &v, const std::vector<Ids> &devices,
                      const std::string &data, uint32_t capabilities = 0)
{
    const uint32_t header = kFlbBaseHeader + kFlbEntrySize * static_cast<uint32_t>(devices.size());
    std::string bytes(header, '\0');
    Put32(&bytes, 0, kFlbMagic);
    Put32(&bytes, 4, header);
    Put32(&bytes, kFlbDataLength, static_cast<uint32_t>(data.size()));
    Put16(&bytes, kFlbVendor, KEP_VENDOR_ID);
    std::memcpy(&bytes[kFlbName], name, std::strlen(name));
    bytes[kFlbVersion] = static_cast<char>(v.major);
    bytes[kFlbVersion + 1] = static_cast<char>(v.minor);
    Put16(&bytes, kFlbVersion + 2, v.build);
    Put32(&bytes, kFlbTypeMask, mask);
    Put32(&bytes, kFlbCapabilities, capabilities);
    for (size_t i = 0; i < devices.size(); i++) {
        const uint32_t entry = kFlbEntries + kFlbEntrySize * static_cast<uint32_t>(i);
        Put16(&bytes, entry, devices[i].vendor);
        Put16(&bytes, entry + 2, devices[i].device);
        Put16(&bytes, entry + 4, devices[i].subvendor);
        Put16(&bytes, entry + 6, devices[i].subdevice);
    }
    FixSum(&bytes, 0, header, kFlbChecksum);
    return bytes + data;
}
// The signing structure of the option ROM, signed for the adapter: its
// family's emulator builds it (empty when the family signs none).
std::string SigningStructure(const SimAdapter &adapter)
{
    const auto build = SimFamilyEntry(adapter.family, &SimFamilyModel::oromSigningStructure);
    return build != nullptr ? build(adapter) : std::string();
}

// The directory's image length: itself, the PXE image and the iSCSI image.
uint32_t DirectoryCovers(const SimOromSpec &spec)
{
    return 2 + spec.iscsiBlocks;
}
} // namespace

uint16_t SimOromCapabilityWord()
{
    // PXE 0x3, iSCSI 0x10 and UEFI x64 0x8 under the mark 01 of bits 15-14.
    return 0x4000 | 0x3 | 0x10 | 0x8;
}

uint16_t SimOromVersionWord(const SimOromSpec &spec)
{
    const SimOromVersion &v = spec.version;
    return static_cast<uint16_t>(v.major << 12 | v.minor << 8 | v.build);
}

std::vector<std::pair<uint16_t, std::vector<uint16_t>>> SimOromPfaTlvs(const SimOromSpec &spec)
{
    return {{0x132, {static_cast<uint16_t>(spec.civd >> 16), static_cast<uint16_t>(spec.civd)}},
            {0x32, {SimOromCapabilityWord()}},
            {0x33, {SimOromVersionWord(spec)}}};
}

std::string SimBuildOromChain(const SimOromSpec &spec, uint16_t vendorId, uint16_t deviceId)
{
    const std::string pxe = Image(Kind::Pxe, 1, spec.version, vendorId, deviceId, false);
    const std::string iscsi = Image(Kind::Iscsi, spec.iscsiBlocks, spec.version, vendorId, deviceId, false);
    const std::string efi = Image(Kind::Efi, 1, spec.version, vendorId, deviceId, true);
    std::string directory =
        Image(Kind::Directory, 1, spec.version, vendorId, deviceId, false, DirectoryCovers(spec));
    const uint32_t pxeAt = static_cast<uint32_t>(directory.size());
    const uint32_t iscsiAt = pxeAt + static_cast<uint32_t>(pxe.size());
    Put32(&directory, kPxeSlot, pxeAt);
    directory[kPxeSlot + 4] = pxe[kSizeByte];
    Put32(&directory, kIscsiSlot, iscsiAt);
    directory[kIscsiSlot + 4] = iscsi[kSizeByte];
    FixSum(&directory, 0, kBlock, kChecksumByte);
    return directory + pxe + iscsi + efi + Civd(spec.civd);
}

std::string SimBuildOromFlb(const SimAdapter &adapter, const SimOromSpec &spec)
{
    const std::vector<Ids> device = {
        {adapter.vendorId, adapter.deviceId, adapter.subsystemVendorId, adapter.subsystemId}};
    const uint16_t vendor = adapter.vendorId, id = adapter.deviceId;
    // The rule that allows the combination PXE, CLP, iSCSI and UEFI x64 on
    // the adapter (any subsystem), then the rule that ends the list.
    std::string rules(2 * kRuleSize, '\0');
    Put16(&rules, 0, KEP_VENDOR_ID);
    Put16(&rules, 2, id);
    Put16(&rules, 4, 0xFFFF);
    Put16(&rules, 6, 0xFFFF);
    Put32(&rules, kRuleMask, kMaskPxe | kMaskClp | kMaskIscsi | kMaskEfi);
    const SimOromVersion none;
    const SimOromVersion &v = spec.version;
    return Component(kMaskComboRules, "Combo Rules", none, {}, rules) +
           Component(kMaskClp, "CLP", v, device, Image(Kind::Directory, 1, v, vendor, id, false, DirectoryCovers(spec))) +
           Component(kMaskPxe, "PXE", v, device, Image(Kind::Pxe, 1, v, vendor, id, false)) +
           Component(kMaskIscsi, "iSCSI", v, device, Image(Kind::Iscsi, spec.iscsiBlocks, v, vendor, id, false)) +
           Component(kMaskEfi, "UEFI x64", v, device, Image(Kind::Efi, 1, v, vendor, id, true)) +
           Component(kMaskCivd, "civd.bin", none, {}, Civd(spec.civd)) +
           Component(kMaskSignedHead, "signature.bin", none, device, SigningStructure(adapter),
                     kMaskPxe | kMaskClp | kMaskIscsi | kMaskEfi);
}

std::string SimOromConfigEntry(const SimAdapter &adapter, const std::string &flb)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "BEGIN DEVICE\n"
                  "DEVICENAME: 100 Gigabit Ethernet Controller (%04X)\n"
                  "VENDOR: %04X\n"
                  "DEVICE: %04X\n"
                  "SUBVENDOR: %04X\n"
                  "SUBDEVICE: %04X\n"
                  "OROM IMAGE: %s\n"
                  "END DEVICE\n",
                  adapter.deviceId, adapter.vendorId, adapter.deviceId, adapter.subsystemVendorId,
                  adapter.subsystemId, flb.c_str());
    return SimConfigFile({text});
}
