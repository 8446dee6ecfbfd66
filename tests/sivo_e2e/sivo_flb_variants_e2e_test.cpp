// flashwright -u on a simulated 100-gigabit adapter with a combo option ROM
// and FLB files that hold simhost orom100's components the way another
// maker's build of an FLB may hold them: in another order, with more device
// entries (another device's first, subsystem and variant wildcards), beside
// the components of other devices and an NVM image, with other names and
// version bytes. Each updates the option ROM's other bank to the very
// combination simhost's FLB gives. FLB files the format does not allow (a
// component cut short, a chain that ends in bytes that are no component) or
// that the tool does not read (a compressed master component) are refused
// and the flash stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "sim_fw100.h"
#include "sim_orom_image.h"
#include "sivo_orom_host.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoorom;
using namespace sivoupdate;

// The FLB component header, as the container format lays it out.
constexpr size_t kLengthAt = 4;
constexpr size_t kChecksumAt = 8;
constexpr size_t kDataLengthAt = 9;
constexpr size_t kNameAt = 15;
constexpr size_t kNameSize = 80;
constexpr size_t kVersionAt = 95;
constexpr size_t kMaskAt = 99;
constexpr size_t kEntriesAt = 139;
constexpr size_t kEntrySize = 12;
constexpr uint32_t kMaskNvm = 0x4002;
constexpr uint32_t kMaskCompressedMaster = 0x1000000;
constexpr uint32_t kMaskPxe = 0x3;
constexpr uint32_t kMaskCivd = 0x1000;
constexpr uint32_t kMaskComboRules = 0x100;

uint32_t Get32(const std::string &B, size_t At)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) {
        v = v << 8 | static_cast<uint8_t>(B.at(At + i));
    }
    return v;
}
void Set32(std::string *B, size_t At, uint32_t V)
{
    for (int i = 0; i < 4; i++) {
        (*B)[At + i] = static_cast<char>(V >> (8 * i));
    }
}
void Set16(std::string *B, size_t At, uint16_t V)
{
    (*B)[At] = static_cast<char>(V & 0xFF);
    (*B)[At + 1] = static_cast<char>(V >> 8);
}

// One component: its header and its data.
struct Component {
    std::string header;
    std::string data;

    uint32_t Mask() const { return Get32(header, kMaskAt); }
    size_t Entries() const { return (header.size() - kEntriesAt) / kEntrySize; }  // with the terminating one
    // The header's bytes sum to 0 modulo 256.
    void Seal()
    {
        Set32(&header, kLengthAt, static_cast<uint32_t>(header.size()));
        Set32(&header, kDataLengthAt, static_cast<uint32_t>(data.size()));
        header[kChecksumAt] = 0;
        uint8_t sum = 0;
        for (char c : header) {
            sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        }
        header[kChecksumAt] = static_cast<char>(0x100 - sum);
    }
    // A device entry put in at position Index of the list.
    void InsertEntry(size_t Index, uint16_t Vendor, uint16_t Device, uint16_t SubVendor, uint16_t SubDevice,
                     uint16_t Variant)
    {
        std::string entry(kEntrySize, '\0');
        Set16(&entry, 0, Vendor);
        Set16(&entry, 2, Device);
        Set16(&entry, 4, SubVendor);
        Set16(&entry, 6, SubDevice);
        Set16(&entry, 8, Variant);
        header.insert(kEntriesAt + kEntrySize * Index, entry);
        Seal();
    }
};

std::vector<Component> Split(const std::string &Flb)
{
    std::vector<Component> list;
    for (size_t at = 0; at < Flb.size();) {
        const uint32_t length = Get32(Flb, at + kLengthAt);
        const uint32_t data = Get32(Flb, at + kDataLengthAt);
        list.push_back({Flb.substr(at, length), Flb.substr(at + length, data)});
        at += length + data;
    }
    return list;
}

std::string Join(const std::vector<Component> &List)
{
    std::string flb;
    for (const Component &c : List) {
        flb += c.header + c.data;
    }
    return flb;
}

// Every component that names devices also names another device first.
void AnotherDeviceFirst(std::vector<Component> *L)
{
    for (Component &c : *L) {
        if (c.Entries() > 1) {
            c.InsertEntry(0, 0x8086, 0x1593, 0x8086, 0x0001, 0);
        }
    }
}

// The adapter's entries name any subsystem and any variant.
void Wildcards(std::vector<Component> *L)
{
    for (Component &c : *L) {
        for (size_t i = 0; i + 1 < c.Entries(); i++) {
            const size_t entry = kEntriesAt + kEntrySize * i;
            Set16(&c.header, entry + 4, 0xFFFF);
            Set16(&c.header, entry + 6, 0xFFFF);
            Set16(&c.header, entry + 8, 0xFFFF);
        }
        c.Seal();
    }
}

// Before every component for the adapter, one of the same type for another
// device, with other version bytes and data.
void OtherDevicesComponentsFirst(std::vector<Component> *L)
{
    std::vector<Component> out;
    for (const Component &c : *L) {
        if (c.Entries() > 1) {
            Component other = c;
            Set16(&other.header, kEntriesAt + 2, 0x1593);
            other.header[kVersionAt] = 9;
            other.header[kVersionAt + 1] = 9;
            std::reverse(other.data.begin(), other.data.end());
            other.Seal();
            out.push_back(other);
        }
        out.push_back(c);
    }
    *L = out;
}

// After the adapter's components, another device's PXE image.
void OtherDevicesPxeLast(std::vector<Component> *L)
{
    for (const Component &c : *L) {
        if (c.Mask() == kMaskPxe) {
            Component other = c;
            Set16(&other.header, kEntriesAt + 2, 0x1593);
            other.header[kVersionAt] = 9;
            other.Seal();
            L->push_back(other);
            return;
        }
    }
}

// An NVM image component for the adapter in front of the option ROM's.
void NvmComponentFirst(std::vector<Component> *L)
{
    Component nvm = L->at(1);
    Set32(&nvm.header, kMaskAt, kMaskNvm);
    nvm.data.assign(0x1000, '\xA5');
    nvm.Seal();
    L->insert(L->begin(), nvm);
}

void NamesAndVersionBytes(std::vector<Component> *L)
{
    for (Component &c : *L) {
        std::string name(kNameSize - 1, 'n');
        name.push_back('\0');
        c.header.replace(kNameAt, kNameSize, name);
        c.header[kVersionAt + 3] = 7;
        c.Seal();
    }
}

void MoveToFront(std::vector<Component> *L, uint32_t Mask)
{
    std::stable_partition(L->begin(), L->end(), [Mask](const Component &c) { return c.Mask() == Mask; });
}

struct FlbVariant {
    const char *name;
    std::function<void(std::vector<Component> *)> change;
    int exitCode;      // 0: the option ROM updates
    const char *line;  // of the log, when refused and the run names why
    std::function<void(std::string *)> after = nullptr;  // applied to the joined bytes
};

void PrintTo(const FlbVariant &V, std::ostream *Out) { *Out << V.name; }

const FlbVariant kFlbVariants[] = {
    {"as simhost builds it", [](std::vector<Component> *) {}, 0, nullptr},
    {"components in reverse order", [](std::vector<Component> *L) { std::reverse(L->begin(), L->end()); }, 0, nullptr},
    {"CIVD record first", [](std::vector<Component> *L) { MoveToFront(L, kMaskCivd); }, 0, nullptr},
    {"PXE first, combo rules last",
     [](std::vector<Component> *L) {
         MoveToFront(L, kMaskPxe);
         std::stable_partition(L->begin(), L->end(), [](const Component &c) { return c.Mask() != kMaskComboRules; });
     },
     0, nullptr},
    {"another device's entry before the adapter's", AnotherDeviceFirst, 0, nullptr},
    {"any subsystem and any variant", Wildcards, 0, nullptr},
    {"another device's components before each", OtherDevicesComponentsFirst, 0, nullptr},
    {"another device's PXE image last", OtherDevicesPxeLast, 0, nullptr},
    {"an NVM image component first", NvmComponentFirst, 0, nullptr},
    {"long names and a fourth version byte", NamesAndVersionBytes, 0, nullptr},
    {"the last component cut short", [](std::vector<Component> *) {}, 23, nullptr,
     [](std::string *B) { B->resize(B->size() - 1); }},
    {"bytes after the last component", [](std::vector<Component> *) {}, 23, nullptr,
     [](std::string *B) { B->append(16, '\xFF'); }},
    {"a compressed master component first",
     [](std::vector<Component> *L) {
         Component master = L->at(1);
         Set32(&master.header, kMaskAt, kMaskCompressedMaster);
         master.Seal();
         L->insert(L->begin(), master);
     },
     1, "Error:   Unsupported OROM Combo Image for device 8086-1592-8086-0.\n"},
};

class SivoFlbVariant : public SivoUpdateRun, public ::testing::WithParamInterface<FlbVariant> {
protected:
    SivoFlbVariant() : SivoUpdateRun(kOromHost) {}
};

TEST_P(SivoFlbVariant, UpdatesToTheSameCombinationOrIsRefusedUntouched)
{
    const FlbVariant &v = GetParam();
    MakeFile("orom100", "orom.flb", {});
    const std::string path = m_work.Path() + "/orom.flb";
    std::vector<Component> components = Split(ReadFile(path));
    ASSERT_EQ(ReadFile(path), Join(components));
    v.change(&components);
    std::string bytes = Join(components);
    if (v.after) {
        v.after(&bytes);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const std::string before = Flash();
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    if (v.exitCode != 0) {
        EXPECT_EQ(v.exitCode, run.ExitCode) << run.Out << run.Err << log;
        if (v.line != nullptr) {
            ExpectLines(log, {v.line});
        }
        EXPECT_EQ(std::string::npos, log.find("OROM update started")) << log;
        EXPECT_EQ(std::string::npos, log.find("update successful")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
        return;
    }
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err << log;
    ExpectLines(log, {"\tOROM update successful.\n", "  Updated from 2012C01 to 2013201\n"});
    const std::string chain = SimBuildOromChain(kSimOromUpdate, 0x8086, 0x1592);
    const std::string after = Flash();
    EXPECT_TRUE(after.substr(kSecondBank, chain.size()) == chain) << "the bank holds the FLB's combination";
    EXPECT_EQ("$CSS", after.substr(kSecondBank + kBankBytes - 688, 4));
}

INSTANTIATE_TEST_SUITE_P(Flbs, SivoFlbVariant, ::testing::ValuesIn(kFlbVariants),
                         [](const ::testing::TestParamInfo<FlbVariant> &info) {
                             return "f" + std::to_string(info.index) + "_" + CaseNameOf(info.param.name);
                         });

}  // namespace
