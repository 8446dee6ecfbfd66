// Preserving a device's NVM into a new image, for every configuration
// record that carries a preserve array (each family and NVM structure
// version): a device and an image share one pointer layout and differ in
// every other word; the items the records name get the headers their
// handlers expect (section lengths, module attributes, signatures, a VPD),
// and after the preservation and the CRC pass every word of the image is
// compared with what the rules say: taken from the device (under the
// record's mask), kept from the new image, or the recomputed CRC.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../imagehelpers/vpd_fixture.h"
#include "kepmactypes.h"
#include "preserve_config_rows.h"
#include "preserve_rig.h"
#include "vud_device_runflags.h"
#include "vud_dorv_preserve.h"
#include "vud_gen_preserve.h"
#include "vud_nvm_location.h"
#include "vud_preserve.h"
#include "vud_status.h"

namespace {

using preservetest::PreserveRig;

constexpr uint16_t kSectionLength = 0x10;
constexpr uint16_t kModuleAttribute = 0x0040;  // four data words
constexpr uint32_t kModuleWords = 4;
constexpr uint16_t kEmpLength = 200;
constexpr uint16_t kBlockBytes = 0x10;
constexpr uint32_t kFirstRegion = 0x800;
constexpr uint32_t kModuleRegion = 0x400;
constexpr uint32_t kSubRegion = 0x40;

bool Is40G(uint64_t MacType)
{
    return MacType == KEP_MAC_TYPE_40G_GENERATION_1 || MacType == KEP_MAC_TYPE_40G_GENERATION_2;
}

bool IsSectionHandler(VUD_PRESERVE_HANDLER F)
{
    return F == _VudPreserveSection || F == _VudDorvPreservePhyCapability || F == _VudDorvPreservePhyMapping ||
           F == _VudYthPreservePhyCapability || F == _VudDorvPreservePfAllocations;
}

// Lays out the modules, sub-modules and pair-sum tables the records walk,
// identically on both sides.
class Layout {
public:
    explicit Layout(PreserveRig &Rig) : rig_(Rig) {}

    void Walk(const VUD_NVM_LOCATION &L)
    {
        switch (L.Type) {
        case VUD_LOCATION_POINTER:
            Module(L.Offset1);
            break;
        case VUD_LOCATION_SUBMODULE: {
            uint32_t a = Module(L.Offset1) + L.Offset2;
            if (set_.insert(a).second) {
                uint32_t sub = Allocate(kSubRegion);
                rig_.Both(a, static_cast<uint16_t>(sub - a));
                rig_.Both(sub, kSectionLength);
            }
            break;
        }
        case VUD_LOCATION_PAIR_SUM:
        case VUD_LOCATION_PAIR_SUM_HEADER:
            Pair(L.Offset1, L.Offset2);
            break;
        default:
            break;
        }
    }
    void Pair(uint32_t Pointer, uint32_t Offset)
    {
        uint32_t a = Module(Pointer) + Offset;
        if (set_.insert(a).second) {
            uint32_t table = Allocate(kSubRegion) + 3;  // room for a module header before it
            rig_.Both(a, static_cast<uint16_t>(table));
            rig_.Both(a + 1, 0);
        }
    }
    uint32_t PairTarget(uint32_t Pointer, uint32_t Offset) { return rig_.Image.at(modules_.at(Pointer) + Offset); }

private:
    uint32_t Module(uint32_t Pointer)
    {
        auto found = modules_.find(Pointer);
        if (found != modules_.end()) {
            return found->second;
        }
        uint32_t base = Allocate(kModuleRegion);
        rig_.Both(Pointer, static_cast<uint16_t>(base));
        rig_.Both(base, kSectionLength);
        modules_[Pointer] = base;
        return base;
    }
    uint32_t Allocate(uint32_t Words)
    {
        uint32_t at = next_;
        next_ += Words;
        EXPECT_LT(next_, 0x7F00u) << "layout does not fit";
        return at;
    }

    PreserveRig &rig_;
    std::map<uint32_t, uint32_t> modules_;
    std::set<uint32_t> set_;
    uint32_t next_ = kFirstRegion;
};

struct Resolved {
    uint32_t Image;
    uint32_t Device;
};

Resolved Resolve(PreserveRig &Rig, VUD_IMAGE_HANDLE *Image, const VUD_NVM_LOCATION &Location)
{
    VUD_NVM_OFFSET image = {};
    VUD_NVM_OFFSET device = {};
    EXPECT_EQ(_VudGetNvmLocationFromBuffer(Rig.Handle(), Image, &image, Location), 0u);
    EXPECT_EQ(_VudGetNvmLocation(Rig.Handle(), &device, Location), 0u);
    return {image.Offset, device.Offset};
}

// Gives the item at the resolved place what its handler expects.
void PrepareItem(PreserveRig &Rig, Layout &L, const VUD_PRESERVE_RECORD &R, uint32_t At)
{
    VUD_PRESERVE_HANDLER f = R.Function;
    if (IsSectionHandler(f)) {
        Rig.Both(At, kSectionLength);
    } else if (f == _VudPreserveModule2 || f == _VudPreserveModule2DataLow) {
        Rig.Both(At + 2, kModuleAttribute);
    } else if (f == _VudDorvPreserveModuleOuiBytes) {
        Rig.Both(At, kEmpLength);
    } else if (f == _VudPreserveIscsi) {
        Rig.Both(At, 0x5369);
        Rig.Both(At + 1, kBlockBytes);
    } else if (f == _VudPreserveVlanConf) {
        Rig.Both(At, 0x4C56);
        Rig.Both(At + 1, kBlockBytes << 8);
    } else if (f == _VudPreservePba) {
        Rig.Device().at(At) = 0x1234;
        Rig.Image.at(At) = 0x4321;
    } else if (f == _VudPreserveVPD) {
        std::vector<uint16_t> device = VpdStream().Str("DEVICE").Ro({{"PN", "D-123"}}).End().Words();
        std::vector<uint16_t> image = VpdStream().Str("NEW IMAGE").Ro({{"PN", "N-9"}}).End().Words();
        std::copy(device.begin(), device.end(), Rig.Device().begin() + At);
        std::copy(image.begin(), image.end(), Rig.Image.begin() + At);
    } else if (f == _VudDorvPreservePortMacAddress) {
        L.Pair(R.Location.Offset1, R.Location.Offset2 + 2);
        L.Pair(R.Location.Offset1, 0x15);
        uint32_t table = L.PairTarget(R.Location.Offset1, 0x15);
        for (uint32_t pf = 0; pf < 16; pf++) {
            Rig.Both(table + 2 * pf, static_cast<uint16_t>(pf % 4));
            Rig.Both(table + 2 * pf + 1, 0);
        }
    }
}

void Merge(std::vector<uint16_t> &Expected, const std::vector<uint16_t> &Device, uint32_t To, uint32_t From,
           uint32_t Count, uint16_t Mask)
{
    for (uint32_t i = 0; i < Count; i++) {
        Expected.at(To + i) = static_cast<uint16_t>((Mask & Device.at(From + i)) | (~Mask & Expected.at(To + i)));
    }
}

// What one record does to the expected image.
void ApplyRule(PreserveRig &Rig, Layout &L, VUD_IMAGE_HANDLE *Image, const VUD_PRESERVE_RECORD &R, uint32_t Version,
               std::vector<uint16_t> &E)
{
    const std::vector<uint16_t> &d = Rig.Device();
    VUD_PRESERVE_HANDLER f = R.Function;
    if (f == _VudDorvPreserveCustom3 || f == _VudDorvPreserveFeatureConfig || f == _VudTeskPreserveLesm) {
        return;  // outside OEM flow 3; no family feature data; not that OEM's adapter
    }
    if (f == _VudDorvPreservePortMacAddress) {
        uint32_t first = L.PairTarget(R.Location.Offset1, R.Location.Offset2);
        uint32_t second = L.PairTarget(R.Location.Offset1, R.Location.Offset2 + 2);
        for (uint32_t p = 0; p < 4; p++) {
            const auto &mac = Rig.Port[p];
            E.at(first + 2 * p) = static_cast<uint16_t>(mac[1] << 8 | mac[0]);
            E.at(first + 2 * p + 1) = static_cast<uint16_t>(mac[3] << 8 | mac[2]);
            E.at(second + 2 * p) = static_cast<uint16_t>(mac[5] << 8 | mac[4]);
        }
        return;
    }
    Resolved at = Resolve(Rig, Image, R.Location);
    if (IsSectionHandler(f)) {
        std::vector<uint16_t> before = E;
        if (R.Attribute == VUD_PRESERVE_ATTRIBUTE_DATA_AFTER_LENGTH) {
            Merge(E, d, at.Image + 1, at.Device + 1, kSectionLength, R.Mask);
        } else {
            Merge(E, d, at.Image, at.Device, kSectionLength + 1u, R.Mask);
        }
        // Rules in force when device and image hold the same version: the
        // PHY capability bit 0x0080 of word 1 always, and from 0x4000 on the
        // low 12 bits of the last word of each PF allocation entry.
        auto restore = [&](uint32_t Word, uint16_t Mask) {
            E.at(at.Image + Word) = static_cast<uint16_t>((E[at.Image + Word] & ~Mask) | (before[at.Image + Word] & Mask));
        };
        if (f == _VudDorvPreservePhyCapability) {
            restore(1, 0x0080);
        }
        if (f == _VudDorvPreservePfAllocations && Version >= 0x4000) {
            for (uint32_t w = 11; w <= kSectionLength; w += 11) {
                restore(w, 0x0FFF);
            }
        }
        return;
    }
    if (f == _VudPreserveModule2) {
        Merge(E, d, at.Image + 3, at.Device + 3, kModuleWords, R.Mask);
    } else if (f == _VudPreserveModule2DataLow) {
        for (uint32_t i = 0; i < kModuleWords; i += 2) {
            Merge(E, d, at.Image + 3 + i, at.Device + 3 + i, 1, R.Mask);
        }
    } else if (f == _VudDorvPreserveModuleOuiBytes) {
        for (uint32_t entry = 0; entry < 16; entry++) {
            Merge(E, d, at.Image + 2 + 12 * entry, at.Device + 2 + 12 * entry, 2, R.Mask);
        }
    } else if (f == _VudPreserveIscsi || f == _VudPreserveVlanConf) {
        Merge(E, d, at.Image, at.Device, kBlockBytes / 2, R.Mask);
    } else if (f == _VudDorvPreserveETrackId) {
        Merge(E, d, at.Image, at.Device, 2, 0xFFFF);
    } else {
        // Plain copies, and the handlers that copy as plainly here: the part
        // number in its two-word form, the VPD (valid on the device), the
        // alternate MAC address, the setup words, the guarded records.
        Merge(E, d, at.Image, at.Device, R.Size, R.Mask);
    }
}

void ApplyCrc(PreserveRig &Rig, VUD_IMAGE_HANDLE *Image, uint64_t MacType, const VUD_NVM_LOCATION *Areas,
              uint32_t Count, std::vector<uint16_t> &E)
{
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t s = Resolve(Rig, Image, Areas[i]).Image;
        uint32_t n = E.at(s);
        uint8_t crc = preservetest::Crc8(&E.at(s), n);
        uint16_t &word = E.at(s + n);
        word = Is40G(MacType) ? static_cast<uint16_t>((word & 0xFF00) | crc) : static_cast<uint16_t>(crc << 8 | (word & 0xFF));
    }
}

TEST(PreserveFamilies, EveryWordFollowsTheRules)
{
    uint32_t runs = 0;
    for (uint32_t row = 0; row < preservetest::ConfigRecords().size(); row++) {
        const VUD_DEVICE_CONFIG_RECORD &config = preservetest::ConfigRecord(row);
        if (config.PreserveArraySize == 0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "row " << row << ", MAC type 0x" << std::hex << config.MacType
                                        << ", version 0x" << config.NvmStructureVersion);
        runs++;
        PreserveRig rig(config.MacType);
        for (uint32_t i = 0; i < rig.Image.size(); i++) {
            rig.Device()[i] = static_cast<uint16_t>(0xA5C3u ^ (i * 0x9E37u));
            rig.Image[i] = static_cast<uint16_t>(~rig.Device()[i]);
        }
        if (Is40G(config.MacType)) {
            rig.Both(0x2B, static_cast<uint16_t>(config.NvmStructureVersion));
            rig.Both(0x70, 0x7FFF);  // no preservation rules module
        }
        Layout layout(rig);
        const VUD_PRESERVE_RECORD *records = config.PreserveArray.Records;
        for (uint32_t i = 0; i < config.PreserveArraySize; i++) {
            layout.Walk(records[i].Location);
        }
        for (uint32_t i = 0; i < config.CrcArraySize; i++) {
            layout.Walk(config.CrcArray[i]);
        }
        VUD_IMAGE_HANDLE *image = rig.Ready();
        for (uint32_t i = 0; i < config.PreserveArraySize; i++) {
            if (records[i].Function != _VudDorvPreservePortMacAddress) {
                PrepareItem(rig, layout, records[i], Resolve(rig, image, records[i].Location).Image);
            } else {
                PrepareItem(rig, layout, records[i], 0);
            }
        }
        image = rig.Ready();
        std::vector<uint16_t> expected = rig.Image;
        for (uint32_t i = 0; i < config.PreserveArraySize; i++) {
            SCOPED_TRACE(testing::Message() << "record " << std::dec << i << " id " << records[i].Id);
            ApplyRule(rig, layout, image, records[i], config.NvmStructureVersion, expected);
        }
        ApplyCrc(rig, image, config.MacType, config.CrcArray, config.CrcArraySize, expected);
        size_t fromDevice = 0;
        for (size_t i = 0; i < expected.size(); i++) {
            fromDevice += expected[i] != rig.Image[i] ? 1 : 0;
        }
        EXPECT_GT(fromDevice, config.PreserveArraySize) << "the device's identity words reach the image";

        VUD_PRESERVE_ARRAY imageArray = {};
        VUD_PRESERVE_ARRAY deviceArray = {};
        uint32_t imageCount = 0;
        uint32_t deviceCount = 0;
        ASSERT_EQ(_VudValidateNvmStructureVersion(rig.Handle(), image), 0u);
        ASSERT_EQ(_VudGetNvmPreserveArray(rig.Handle(), image, &imageArray, &imageCount, &deviceArray, &deviceCount), 0u);
        ASSERT_EQ(imageCount, config.PreserveArraySize);
        ASSERT_EQ(deviceCount, config.PreserveArraySize);
        EXPECT_EQ(_VudPreserveNvm(rig.Handle(), image, imageArray.Records, imageCount, deviceArray.Records, deviceCount),
                  0u);
        VUD_NVM_LOCATION *areas = nullptr;
        uint32_t areaCount = 0;
        ASSERT_EQ(_VudGetDefaultCrcCalculationArray(rig.Handle(), image, &areas, &areaCount), 0u);
        EXPECT_EQ(areaCount, config.CrcArraySize);
        EXPECT_EQ(_VudCalculateNvmCrc(rig.Handle(), image, areas, areaCount), 0u);
        preservetest::ExpectWords(expected, rig.Result());
        _VudFreeNvmPreserveArrays(&imageArray, &deviceArray);
    }
    EXPECT_EQ(runs, 28u);
}

}  // namespace
