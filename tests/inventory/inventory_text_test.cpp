// Text inventory: module type names, the short texts, the option-ROM
// checksum rules and the layout of one function's block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../vud/vud_test_support.h"
#include "inventory_fixture.h"
#include "vud_device_inventory.h"
#include "vud_inventory_text.h"

namespace {

TEST(ModuleTypeNames, TableRowsAndGaps)
{
    struct Row {
        uint32_t Id;
        const char *Name;
    } rows[] = {{0, "Shadow RAM"},   {7, "Option ROM"},   {12, "Configuration Metadata"},
                {13, "Netlist"},     {15, "(no name)"},   {20, "(no name)"},
                {26, "Bank B"},      {27, "Bank A"},      {28, "Invalid"},
                {29, "Bank A/B"},    {33, "4TH FREE AREA"}, {36, "PF Allocations"},
                {37, "(no name)"},   {38, "Invalid"},     {39, "Invalid"},
                {40, "Generic Flash Image"}, {41, "Invalid"}, {0xFFFFFFFF, "Invalid"}};
    for (const Row &row : rows) {
        EXPECT_STREQ(VudGetModuleTypeName(row.Id), row.Name) << row.Id;
    }
    // Every id up to 40 has a row of its own: no id falls through to the
    // "Invalid" of the end except the three the table names so.
    uint32_t invalid = 0;
    for (uint32_t id = 0; id <= 40; id++) {
        invalid += std::strcmp(VudGetModuleTypeName(id), "Invalid") == 0 ? 1 : 0;
    }
    EXPECT_EQ(invalid, 3u);
}

TEST(InventoryTexts, ModuleStateChecksumAndVpd)
{
    EXPECT_STREQ(_VudGetModuleUpdateText(VUD_TEXT_MODULE_NVM, 2, true), "Update Required");
    EXPECT_STREQ(_VudGetModuleUpdateText(VUD_TEXT_MODULE_NVM, 1, true), "Update Not Available");
    EXPECT_STREQ(_VudGetModuleUpdateText(VUD_TEXT_MODULE_OROM, 2, false), "No config file entry");
    EXPECT_STREQ(_VudGetModuleUpdateText(VUD_TEXT_MODULE_MINSREV, 2, false), "Update Required");
    EXPECT_STREQ(_VudGetModuleUpdateText(7, 2, true), "Unrecognized module");
    const char *checksums[] = {"N/A", "Valid", "Invalid", "Not Relevant", "None", "N/A"};
    for (uint32_t state = 0; state < 6; state++) {
        EXPECT_STREQ(_VudGetChecksumStatusText(state), checksums[state]);
    }
    EXPECT_STREQ(_VudGetVpdStatusText(0), "Not set");
    EXPECT_STREQ(_VudGetVpdStatusText(1), "Valid");
    EXPECT_STREQ(_VudGetVpdStatusText(7), "Corrupted");
}

VUD_TEXT_OROM_COMPONENT Component(uint32_t Type, const char *Name)
{
    VUD_TEXT_OROM_COMPONENT c{};
    c.Type = Type;
    c.Name = Name;
    c.Presence = 1;
    c.ChecksumState = VUD_CHECKSUM_VALID;
    return c;
}

TEST(InventoryTexts, OromChecksumRules)
{
    VUD_TEXT_INVENTORY_BLOCK block{};
    block.OromComponents[0] = Component(1, "PXE");
    block.OromComponents[1] = Component(7, "EFI");
    block.OromComponents[2] = Component(2, "CLP");
    block.OromComponentCount = 3;
    _VudApplyOromChecksumRules(&block);
    EXPECT_EQ(block.OromComponents[0].ChecksumState, VUD_CHECKSUM_NOT_RELEVANT);
    EXPECT_EQ(block.OromComponents[1].ChecksumState, VUD_CHECKSUM_NONE);
    EXPECT_EQ(block.OromComponents[2].ChecksumState, VUD_CHECKSUM_VALID);

    // Without a CLP image PXE keeps its own state; a CLP loader counts too.
    block.OromComponentCount = 2;
    block.OromComponents[0].ChecksumState = VUD_CHECKSUM_INVALID;
    _VudApplyOromChecksumRules(&block);
    EXPECT_EQ(block.OromComponents[0].ChecksumState, VUD_CHECKSUM_INVALID);
    block.OromComponents[2] = Component(13, "CLP loader");
    block.OromComponentCount = 3;
    _VudApplyOromChecksumRules(&block);
    EXPECT_EQ(block.OromComponents[0].ChecksumState, VUD_CHECKSUM_NOT_RELEVANT);
}

VUD_TEXT_INVENTORY_BLOCK BasicBlock()
{
    VUD_TEXT_INVENTORY_BLOCK b{};
    b.Segment = 0;
    b.Bus = 24;
    b.DeviceNumber = 0;
    b.FunctionNumber = 1;
    b.BrandingName = "Tarvo(R) Ethernet Adapter X710";
    b.VendorId = 0x8086;
    b.DeviceId = 0x1572;
    b.SubVendorId = 0x8086;
    b.SubDeviceId = 0x0001;
    b.Revision = 2;
    const uint8_t mac[6] = {0x00, 0x1B, 0x21, 0xAA, 0xBB, 0x01};
    std::memcpy(b.LanMac, mac, 6);
    b.ETrackId = 0x80001234;
    b.SerialNumber = "N/A";
    b.Pba = "";
    b.VpdSize = 0;
    b.NvmUpdateText = "No config file entry";
    return b;
}

TEST(InventoryTextBlock, DeviceWithoutEntry)
{
    vudtest::LogCapture log;
    VUD_TEXT_INVENTORY_BLOCK b = BasicBlock();
    _VudLogInventoryBlock(&b);
    EXPECT_EQ(log.Text(), "[00:024:00:01]: Tarvo(R) Ethernet Adapter X710\n"
                          "\tVendor                 : 8086\n"
                          "\tDevice                 : 1572\n"
                          "\tSubvendor              : 8086\n"
                          "\tSubdevice              : 0001\n"
                          "\tRevision               : 2\n"
                          "\tLAN MAC                : 001B21AABB01\n"
                          "\tAlt MAC                : 000000000000\n"
                          "\tSAN MAC                : 000000000000\n"
                          "\tETrackId               : 80001234\n"
                          "\tSerialNumber           : N/A\n"
                          "\tNVM Version            : N/A(N/A)\n"
                          "\tPBA                    : N/A\n"
                          "\tVPD status             : Not set\n"
                          "\tVPD size               : 0\n"
                          "\tNVM update             : No config file entry\n"
                          "\t  checksum             : N/A\n");
}

TEST(InventoryTextBlock, UpdateInformationAndModules)
{
    vudtest::LogCapture log;
    VUD_TEXT_INVENTORY_BLOCK b = BasicBlock();
    b.RecoveryMode = false;
    b.PhysicalEeprom = true;
    b.NvmVersionMajor = 1;
    b.NvmVersionMinor = 0x1A;
    b.NvmUpdateText = "Update Required";
    b.ChecksumState = VUD_CHECKSUM_VALID;
    b.OromSupported = true;
    b.OromUpdateText = "Update Required";
    b.DeviceCivd = 0x01020304;
    b.OromComponents[0] = Component(1, "PXE");
    b.OromComponents[0].DeviceVersion[0] = 2;
    b.OromComponents[0].DeviceVersion[1] = 3;
    b.OromComponents[0].DeviceVersion[2] = 4;
    b.OromComponents[0].Presence = 3;
    b.OromComponents[0].ImageVersion[0] = 2;
    b.OromComponents[0].ImageVersion[1] = 4;
    b.OromComponentCount = 1;
    b.MinSrevSupported = true;
    b.MinSrevUpdateText = "Update Required";
    b.SecurityModuleCount = 3;
    b.SecurityMask[1] = 1;
    b.MinSrevValid[1] = true;
    b.MinSrev[1] = 1;
    b.Srev[1] = 2;
    b.SecurityMask[2] = 1;
    b.Srev[2] = 5;
    b.NvmUpdate = true;
    b.ImageETrackId = 0x80005678;
    b.OromUpdate = true;
    b.ImageCivd = 0x02000105;
    b.MinSrevUpdate = true;
    _VudLogInventoryBlock(&b);
    std::string text = log.Text();
    EXPECT_NE(text.find("\tEEPROM Version         : 1.26(1.1A)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tEEPROM update          : Update Required\n\t  checksum             : Valid\n"),
              std::string::npos);
    EXPECT_NE(text.find("\tOROM update            : Update Required\n"
                        "\t  CIVD                 : 1.515.4\n"
                        "\t  PXE                  : 2.3.4, checksum Valid\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\tMinSREV update         : Update Required\n"
                        "\t  PCIe Analog\n"
                        "\t      MinSREV          : 0x1\n"
                        "\t      SREV             : 0x2\n"
                        "\t  PHY Analog\n"
                        "\t      MinSREV          : N/A\n"
                        "\t      SREV             : 0x5\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\tUpdate information\n"
                        "\t  ETrackID             : 80005678\n"
                        "\t  CIVD                 : 2.1.5\n"
                        "\t  PXE                  : 2.4.0\n"
                        "\t  PCIe Analog MinSREV  : 0x2\n"
                        "\t  PHY Analog MinSREV   : 0x5\n"),
              std::string::npos)
        << text;
}

}  // namespace

namespace {

TEST(InventoryTextReport, KindsAndSelectedDevices)
{
    HandMadeDeviceList devices;
    VUD_DEVICE *device = devices.Add(1, VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED);
    ASSERT_NE(device, nullptr);
    vudtest::LogCapture log;
    EXPECT_EQ(VudLogInventory(nullptr, nullptr, VUD_REPORT_TEXT), VUD_INVALID_PARAMETER);
    EXPECT_EQ(VudLogInventory(devices.List(), nullptr, 9), VUD_GENERIC_ERROR);
    // A device without configuration entry: every module says so, and there
    // is no update information.
    EXPECT_EQ(VudLogInventory(devices.List(), nullptr, VUD_REPORT_TEXT), 0u);
    EXPECT_TRUE(log.Contains("[00:001:00:00]: ")) << log.Text();
    EXPECT_TRUE(log.Contains("\tDevice                 : 1572\n"));
    EXPECT_TRUE(log.Contains("\tNVM update             : No config file entry\n"));
    EXPECT_FALSE(log.Contains("Update information"));
    EXPECT_EQ(_VudLogInventoryDeviceText(nullptr), VUD_INVALID_PARAMETER);
    // Devices that are not selected are left out.
    size_t length = log.Text().size();
    device->Flags = VUD_FLAG_INITIALIZED;
    EXPECT_EQ(VudLogInventory(devices.List(), nullptr, VUD_REPORT_TEXT), 0u);
    EXPECT_EQ(log.Text().size(), length);
}

bool OptInSupported(VUD_DEVICE *, uint64_t *) { return true; }

uint64_t ModuleTwoMask(VUD_DEVICE *, uint32_t Module) { return Module == 2 ? 0x4 : 0; }

TEST(InventoryTextReport, VpdSizeAndMinSrevBlockFromTheDevice)
{
    HandMadeDeviceList devices;
    VUD_DEVICE *device = devices.Add(1, VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED);
    ASSERT_NE(device, nullptr);
    device->Eeprom.Vpd.End = 128;
    {
        vudtest::LogCapture log;
        EXPECT_EQ(_VudLogInventoryDeviceText(device), 0u);
        EXPECT_TRUE(log.Contains("\tVPD size               : 128\n")) << log.Text();
        EXPECT_FALSE(log.Contains("MinSREV update"));
    }
    // Extended security and the entry's MINSREV: the MinSREV block shows.
    device->Tdi.VudFuncIsOptInSupported = OptInSupported;
    device->Tdi.VudFuncGetMaskForExtendedSecurityModule = ModuleTwoMask;
    device->RaiseMinSrev = 1;
    device->Security.HasMinSrev[2] = 1;
    device->Security.MinSrev[2] = 3;
    device->Security.CurrentSrev[2] = 4;
    vudtest::LogCapture log;
    EXPECT_EQ(_VudLogInventoryDeviceText(device), 0u);
    EXPECT_TRUE(log.Contains("\tMinSREV update         : Update Not Available\n")) << log.Text();
    EXPECT_TRUE(log.Contains("\t  PHY Analog\n\t      MinSREV          : 0x3\n\t      SREV             : 0x4\n"))
        << log.Text();
}

}  // namespace
