// Firmware-table discovery: nothing is found in driverless mode; through the
// own kernel access driver's stand-in, a small physical-memory image holds
// the RSDP, RSDT, MCFG, ASF!, SMBIOS, $PIR and iBFT tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "esxinosstate_i.h"
#include "kepbios.h"
#include "kepbytes.h"
#include "kepos_debug.h"
#include "osbringup_host.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint64_t kImageBase = 0xA0000;
constexpr uint64_t kImageSize = 0x60000;

// Physical memory 0xA0000-0xFFFFF with the tables this layer looks for.
class FirmwareImage {
public:
    FirmwareImage() : bytes_(kImageSize, 0)
    {
        Text(0xF0000, "RSD PTR ");
        Put32(0xF0000 + 16, 0xF1000);
        Text(0xF1000, "RSDT");
        Put32(0xF1000 + 4, 52); // four entries
        const uint32_t entries[] = {0xF2100, 0xF2200, 0xF2000, 0xF2300};
        for (uint32_t i = 0; i < 4; i++) {
            Put32(0xF1000 + 36 + 4 * i, entries[i]);
        }
        Text(0xF2100, "APIC");
        Text(0xF2000, "MCFG");
        Put32(0xF2000 + 44, 0xE0000000u);
        Text(0xF2300, "ASF!");
        Put32(0xF2300 + 4, 0x80);
        Text(0xF3000, "_SM_");
        bytes_[0xF3000 + 22 - kImageBase] = 0x40;
        Put32(0xF3000 + 24, 0xF4000);
        for (uint32_t i = 0; i < 0x40; i++) {
            bytes_[0xF4000 + i - kImageBase] = static_cast<uint8_t>(0x80 + i);
        }
        Text(0xE8000, "$PIR");
        bytes_[0xE8000 + 6 - kImageBase] = 40; // not a multiple of 16: skipped
        Text(0xF5000, "$PIR");
        bytes_[0xF5000 + 6 - kImageBase] = 64;
        Text(0xA4000, "iBFT");
        Text(0xA4000 + 10, "OTHER");
        Text(0xA4000 + 16, "OTHERTABLE");
        Text(0xA8000, "iBFT");
        Text(0xA8000 + 10, "TARVO");
        KepPutLe16(&bytes_[0xA8000 + 248 - kImageBase], 0x0301); // bus 3, device 0, function 1
        KepPutLe16(&bytes_[0xA8000 + 408 - kImageBase], 0x0410); // bus 4, device 2, function 0
    }
    void Text(uint64_t address, const char *text)
    {
        std::memcpy(&bytes_[address - kImageBase], text, std::strlen(text));
    }
    void Put32(uint64_t address, uint32_t value) { KepPutLe32(&bytes_[address - kImageBase], value); }
    void Install() const { SimMoxSetPhysicalMemory(kImageBase, bytes_); }
    bool Save() const { return SimMoxSavePhysicalMemory(kImageBase, bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

KEP_DEVICE_LOCATION Location(uint8_t bus, uint8_t device, uint8_t function)
{
    KEP_DEVICE_LOCATION location = {};
    location.Bus = bus;
    location.DeviceFunction = static_cast<uint8_t>(device | (function << 5));
    location.Segment = 7; // plays no part
    return location;
}

class FirmwareTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsLayer();
        ASSERT_TRUE(host_.Ok()) << host_.Error();
        log_ = host_.Directory() + "/debug.log";
        KepInitializeDebugPrint(0x400000u);
        ASSERT_EQ(0u, KepOpenDebugLogFile(log_.c_str()));
    }
    void TearDown() override
    {
        (void)KepExitOs();
        (void)KepCloseDebugLogFile();
        ResetOsLayer();
    }
    void OwnDriver(const FirmwareImage &image)
    {
        InstallMoxModule(host_);
        ASSERT_EQ(0u, KepInitializeOsEx(0x00000000u));
        image.Install();
    }
    std::string Log() { return ReadTextFile(log_); }

    TempSimHost host_{RootHost()};
    std::string log_;
};

TEST_F(FirmwareTables, DriverlessModeFindsNothing)
{
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    KEP_DEVICE_LOCATION location = Location(3, 0, 1);
    uint64_t address = 0;
    EXPECT_EQ(KEP_STATUS_ACPI_TABLE_NOT_FOUND, _KepGetPciExpressConfigAddress(&location, &address));
    EXPECT_EQ(KEP_STATUS_ACPI_TABLE_NOT_FOUND, _KepGetPciExpressConfigAddress(&location, &address));
    EXPECT_EQ(2u, CountOccurrences(Log(), "Mcfg ACPI table not found\n"));
    EXPECT_EQ(KEP_STATUS_RSDP_NOT_FOUND, KepIsMcfgTablePresent());
    EXPECT_EQ(KEP_STATUS_RSDP_NOT_FOUND, KepIsAsfTablePresent());
    uint8_t entry[31];
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetSmbiosTable(entry, nullptr, nullptr));
    uint32_t length = 64;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetPirTable(nullptr, &length));
    EXPECT_EQ(0u, _KepFindIbftTable());
    EXPECT_FALSE(KepIsIscsiBootAdapter(&location));
}

TEST_F(FirmwareTables, McfgBaseIsFoundOnceAndCached)
{
    OwnDriver(FirmwareImage());
    KEP_DEVICE_LOCATION location = Location(3, 0, 1);
    uint64_t address = 0;
    ASSERT_EQ(0u, _KepGetPciExpressConfigAddress(&location, &address));
    EXPECT_EQ(0xE0301000u, address);
    std::string text = Log();
    EXPECT_NE(std::string::npos, text.find("max entries in hex 4\n"));
    EXPECT_EQ(1u, CountOccurrences(text, "The physical address of Entry no. 2 is 0x000f2000\n"));
    EXPECT_EQ(0u, CountOccurrences(text, "Entry no. 3"));
    location = Location(0, 31, 7);
    ASSERT_EQ(0u, _KepGetPciExpressConfigAddress(&location, &address));
    EXPECT_EQ(0xE00FF000u, address);
    EXPECT_NE(std::string::npos, Log().find("Mcfg ACPI table Base Address was already found = E0000000\n"));
    EXPECT_EQ(0u, KepIsMcfgTablePresent());
    EXPECT_EQ(0u, KepIsAsfTablePresent());
    uint32_t asfLength = 0;
    EXPECT_EQ(0xF2300u, _KepFindAsfTable(&asfLength, 0xE0000));
    EXPECT_EQ(0x80u, asfLength);
    EXPECT_EQ(0xF0000u, _KepFindRsdp(0xE0000));
}

TEST_F(FirmwareTables, AnXsdtInsteadOfTheRsdtIsNotFound)
{
    FirmwareImage image;
    image.Text(0xF1000, "XSDT");
    OwnDriver(image);
    KEP_DEVICE_LOCATION location = Location(3, 0, 1);
    uint64_t address = 0;
    EXPECT_EQ(KEP_STATUS_ACPI_TABLE_NOT_FOUND, _KepGetPciExpressConfigAddress(&location, &address));
    EXPECT_EQ(KEP_STATUS_ACPI_TABLE_NOT_FOUND, KepIsMcfgTablePresent());
}

TEST_F(FirmwareTables, SmbiosTableLengthsAndContent)
{
    OwnDriver(FirmwareImage());
    EXPECT_EQ(0xF3000u, _KepFindSmbiosEntryPoint());
    uint8_t entry[31] = {};
    EXPECT_EQ(0u, KepGetSmbiosTable(entry, nullptr, nullptr));
    EXPECT_EQ(0, std::memcmp(entry, "_SM_", 4));
    uint8_t table[0x40] = {};
    uint32_t length = 0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetSmbiosTable(entry, table, &length));
    EXPECT_EQ(0x40u, length);
    length = 0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetSmbiosTable(entry, nullptr, &length));
    EXPECT_EQ(0x40u, length);
    EXPECT_EQ(1u, KepGetSmbiosTable(entry, table, nullptr));
    EXPECT_EQ(1u, KepGetSmbiosTable(nullptr, table, &length));
    EXPECT_EQ(0u, KepGetSmbiosTable(entry, table, &length));
    EXPECT_EQ(0x80, table[0]);
    EXPECT_EQ(0xBF, table[0x3F]);
}

TEST_F(FirmwareTables, PirTableSkipsABadSize)
{
    OwnDriver(FirmwareImage());
    uint32_t length = 16;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetPirTable(nullptr, &length));
    EXPECT_EQ(64u, length);
    EXPECT_NE(std::string::npos, Log().find("IRQ table size of 40 bytes not valid.\n"));
    uint8_t table[64] = {};
    EXPECT_EQ(1u, KepGetPirTable(nullptr, &length));
    EXPECT_EQ(0u, KepGetPirTable(table, &length));
    EXPECT_EQ(0, std::memcmp(table, "$PIR", 4));
    EXPECT_EQ(1u, KepGetPirTable(table, nullptr));
}

TEST_F(FirmwareTables, IscsiBootTableOfTheMaker)
{
    OwnDriver(FirmwareImage());
    EXPECT_EQ(0xA8000u, _KepFindIbftTable());
    EXPECT_NE(std::string::npos, Log().find("OEM ID did not match (OTHERTABLE)\n"));
    KEP_DEVICE_LOCATION first = Location(3, 0, 1);
    KEP_DEVICE_LOCATION second = Location(4, 2, 0);
    KEP_DEVICE_LOCATION other = Location(5, 0, 0);
    EXPECT_TRUE(KepIsIscsiBootAdapter(&first));
    EXPECT_TRUE(KepIsIscsiBootAdapter(&second));
    EXPECT_FALSE(KepIsIscsiBootAdapter(&other));
    EXPECT_NE(std::string::npos, Log().find("Testing against nic 2 @ b/d/f = 4/2/0\n"));
    EXPECT_NE(std::string::npos, Log().find("iSCSI table was Not Found\n"));
    EXPECT_EQ(0u, _KepFindIbftInChunk(0xA8000, KEP_IBFT_SIZE));
}
} // namespace

namespace {
TEST_F(FirmwareTables, AnImageSavedInTheHostServesLaterRuns)
{
    ASSERT_TRUE(FirmwareImage().Save());
    InstallMoxModule(host_);
    ASSERT_EQ(0u, KepInitializeOsEx(0x00000000u));
    KEP_DEVICE_LOCATION location = Location(3, 0, 1);
    uint64_t address = 0;
    ASSERT_EQ(0u, _KepGetPciExpressConfigAddress(&location, &address));
    EXPECT_EQ(0xE0301000u, address);
}
} // namespace
