// The simulated host's firmware tables and its PCI Express configuration
// window, through the own kernel access driver's stand-in: the ACPI tables
// in the BIOS area are well formed and name one window for every bus; each
// function's 4 KB configuration space answers in it as the single-dword
// methods answer, writes through it land, and a host described without the
// table keeps the search that finds nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "esxinosstate_i.h"
#include "kepbios.h"
#include "kepbios_i.h"
#include "kepbytes.h"
#include "kepos_debug.h"
#include "osbringup_host.h"
#include "pciexp_i.h"

namespace {
constexpr uint8_t kBus = 0x3B;
constexpr uint64_t kWindow = 0xE0000000ull; // where the host's MCFG table puts it
constexpr char kAdapter[] = "[adapter ten]\nlocation = 0000:3b:00.0\ndevice = 0x10FB\ndriver = teskn\n"
                            "family = 10g\nproc_listed = yes\n";

KEP_DEVICE_LOCATION Location(uint8_t bus, uint8_t device, uint8_t function)
{
    KEP_DEVICE_LOCATION location = {};
    location.Bus = bus;
    location.DeviceFunction = static_cast<uint8_t>(device | (function << 5));
    return location;
}

// Physical memory through the driver: Length bytes at Address, or nothing.
std::vector<uint8_t> Physical(uint64_t Address, uint32_t Length)
{
    std::vector<uint8_t> bytes(Length, 0);
    if (!_KepReadPhysicalMemory(Address, bytes.data(), Length)) {
        bytes.clear();
    }
    return bytes;
}

bool ChecksumIsZero(const std::vector<uint8_t> &bytes)
{
    uint8_t sum = 0;
    for (uint8_t b : bytes) {
        sum = static_cast<uint8_t>(sum + b);
    }
    return !bytes.empty() && sum == 0;
}

class EcamWindow : public ::testing::Test {
protected:
    void Start(const std::string &HostLines)
    {
        ResetOsLayer();
        host_ = std::make_unique<TempSimHost>(RootHost(HostLines) + kAdapter);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        log_ = host_->Directory() + "/debug.log";
        KepInitializeDebugPrint(0x400000u);
        ASSERT_EQ(0u, KepOpenDebugLogFile(log_.c_str()));
        InstallMoxModule(*host_);
        ASSERT_EQ(0u, KepInitializeOsEx(0x00000000u));
    }
    void TearDown() override
    {
        (void)KepExitOs();
        (void)KepCloseDebugLogFile();
        ResetOsLayer();
    }
    std::string Log() { return ReadTextFile(log_); }

    std::unique_ptr<TempSimHost> host_;
    std::string log_;
};

TEST_F(EcamWindow, TheTablesAreWellFormedAndTheBaseIsFoundOnce)
{
    Start("");
    EXPECT_EQ(0u, KepIsMcfgTablePresent());
    const uint64_t rsdp = _KepFindRsdp(KEP_BIOS_AREA_START);
    ASSERT_NE(0u, rsdp);
    const std::vector<uint8_t> pointer = Physical(rsdp, 20);
    ASSERT_TRUE(ChecksumIsZero(pointer));
    const uint32_t rsdtAddress = KepGetLe32(pointer.data() + 16);
    const std::vector<uint8_t> rsdtHeader = Physical(rsdtAddress, 36);
    ASSERT_EQ(0, std::memcmp(rsdtHeader.data(), "RSDT", 4));
    const std::vector<uint8_t> rsdt = Physical(rsdtAddress, KepGetLe32(rsdtHeader.data() + 4));
    EXPECT_TRUE(ChecksumIsZero(rsdt));
    ASSERT_EQ(40u, rsdt.size()); // one entry
    const uint64_t mcfgAddress = KepGetLe32(rsdt.data() + 36);
    const std::vector<uint8_t> mcfgHeader = Physical(mcfgAddress, 36);
    ASSERT_EQ(0, std::memcmp(mcfgHeader.data(), "MCFG", 4));
    // One allocation of 16 bytes after the header and 8 reserved bytes.
    const std::vector<uint8_t> mcfg = Physical(mcfgAddress, KepGetLe32(mcfgHeader.data() + 4));
    ASSERT_EQ(60u, mcfg.size());
    EXPECT_TRUE(ChecksumIsZero(mcfg));
    EXPECT_EQ(kWindow, KepGetLe64(mcfg.data() + 44));
    EXPECT_EQ(0u, KepGetLe16(mcfg.data() + 52)); // segment 0
    EXPECT_EQ(0u, mcfg[54]);                     // buses 0 ...
    EXPECT_EQ(0xFFu, mcfg[55]);                  // ... to 255

    const KEP_DEVICE_LOCATION location = Location(kBus, 0, 0);
    uint64_t address = 0;
    ASSERT_EQ(0u, _KepGetPciExpressConfigAddress(&location, &address));
    EXPECT_EQ(kWindow | static_cast<uint64_t>(kBus) << 20, address);
    const KEP_DEVICE_LOCATION other = Location(0xFF, 31, 7);
    ASSERT_EQ(0u, _KepGetPciExpressConfigAddress(&other, &address));
    EXPECT_EQ(kWindow | 0x0FFFF000ull, address);
    const std::string text = Log();
    EXPECT_EQ(1u, CountOccurrences(text, "Mcfg ACPI table Base Address = E0000000\n")) << text;
    EXPECT_EQ(1u, CountOccurrences(text, "Mcfg ACPI table Base Address was already found = E0000000\n")) << text;
    EXPECT_EQ(0u, CountOccurrences(text, "Mcfg ACPI table not found")) << text;
}

TEST_F(EcamWindow, EachFunctionsWholeSpaceAnswersInTheWindowAndWritesLand)
{
    Start("");
    const KEP_DEVICE_LOCATION location = Location(kBus, 0, 0);
    std::vector<uint8_t> window(KEP_PCI_EX_SPACE_BYTES, 0);
    ASSERT_EQ(0u, KepReadPciExConfigRange(location, 0, KEP_PCI_EX_SPACE_BYTES, window.data()));
    for (uint32_t index = 0; index < KEP_PCI_EX_SPACE_DWORDS; index++) {
        uint32_t dword = 0;
        ASSERT_EQ(0u, KepReadPciExConfigDword(location, index, &dword));
        ASSERT_EQ(dword, KepGetLe32(window.data() + 4 * index)) << "dword " << index;
    }
    EXPECT_EQ(0x10FB8086u, KepGetLe32(window.data()));
    // The extended space holds the capabilities from 0x100 on.
    EXPECT_NE(0u, KepGetLe32(window.data() + 0x100));
    // A word and a byte written through the window, at an unaligned place
    // inside the extended space: the single-dword method reads them back,
    // the bytes beside them unchanged.
    const uint32_t before = KepGetLe32(window.data() + 0x300);
    ASSERT_EQ(0u, KepWritePciExConfigWordAt(location, 0x301, 0xBEEF));
    ASSERT_EQ(0u, KepWritePciExConfigByte(location, 0x304, 0x5A));
    uint32_t dword = 0;
    ASSERT_EQ(0u, KepReadPciExConfigDword(location, 0x300 / 4, &dword));
    EXPECT_EQ((before & 0xFF0000FFu) | 0x00BEEF00u, dword);
    ASSERT_EQ(0u, KepReadPciExConfigDword(location, 0x304 / 4, &dword));
    EXPECT_EQ(0x5Au, dword & 0xFF);
    uint8_t word[2] = {};
    ASSERT_EQ(0u, KepReadPciExConfigRange(location, 0x301, 2, word));
    EXPECT_EQ(0xBEEFu, KepGetLe16(word));
    // A function the host does not have reads all ones, as on a real bus.
    uint32_t absent = 0;
    ASSERT_EQ(0u, KepReadPciExConfig32(Location(kBus, 1, 0), 0, &absent));
    EXPECT_EQ(0xFFFFFFFFu, absent);
}

TEST_F(EcamWindow, AHostWithoutTheTableSearchesAgainEachTime)
{
    Start("mcfg = no\n");
    const KEP_DEVICE_LOCATION location = Location(kBus, 0, 0);
    uint64_t address = 0;
    EXPECT_EQ(KEP_STATUS_ACPI_TABLE_NOT_FOUND, _KepGetPciExpressConfigAddress(&location, &address));
    uint8_t bytes[4] = {};
    EXPECT_EQ(KEP_STATUS_ACPI_TABLE_NOT_FOUND, KepReadPciExConfigRange(location, 0x100, 4, bytes));
    EXPECT_EQ(2u, CountOccurrences(Log(), "Mcfg ACPI table not found\n"));
    EXPECT_EQ(KEP_STATUS_RSDP_NOT_FOUND, KepIsMcfgTablePresent());
}
} // namespace
