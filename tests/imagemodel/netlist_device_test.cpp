// The netlist on a device held in memory: its identifier read from flash
// and from the PHY ID NVM (the same bytes read as an image give the same
// record), the update decision, the report after an update and the backup
// of its flash module.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kepflash.h"
#include "fake_device_test.h"
#include "kepmactypes.h"
#include "vud_netlist.h"
#include "../vud/vud_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kNetlistOffset = 0x1000;

// A netlist of map version Map with Entries 32-bit entries before the ID
// block; words 2 and 6 (bytes 2-3 and 6-7) as given.
Bytes Netlist(uint8_t Map, uint16_t Entries, uint16_t Word2High, uint16_t Word6, const uint16_t *IdBlock)
{
    Bytes b(8 + 4 * Entries + 96, 0);
    uint16_t word2 = static_cast<uint16_t>(Word2High | Entries);
    b[2] = static_cast<uint8_t>(word2);
    b[3] = static_cast<uint8_t>(word2 >> 8);
    b[5] = Map;
    b[6] = static_cast<uint8_t>(Word6);
    b[7] = static_cast<uint8_t>(Word6 >> 8);
    for (uint32_t i = 0; IdBlock != nullptr && i < 48; i++) {
        b[8 + 4 * Entries + 2 * i] = static_cast<uint8_t>(IdBlock[i]);
        b[8 + 4 * Entries + 2 * i + 1] = static_cast<uint8_t>(IdBlock[i] >> 8);
    }
    return b;
}

std::vector<uint8_t> g_phyIdNvm;
uint32_t g_moduleSize = 0;
KEP_STATUS g_moduleSizeStatus = 0;
VUD_NETLIST_VERSION g_deviceVersion = {};
uint32_t g_readStatus = 0;

class NetlistDevice : public FakeDeviceTest {
protected:
    NetlistDevice() : FakeDeviceTest(KEP_MAC_TYPE_100G_W26) {}
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        KEP_ADAPTER_FUNCTION_TABLE &table = adapter_->Record->FunctionTable;
        table.ReadFlashBuffer = [](KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer, uint32_t Length) {
            for (uint32_t i = 0; i < Length; i++) {
                KEP_STATUS status = KepReadFlash8(Handle, Offset + i, static_cast<uint8_t *>(Buffer) + i);
                if (status != 0) {
                    return status;
                }
            }
            return KEP_STATUS(0);
        };
        table.GetFirmwareRecoveryMode = [](KEP_ADAPTER_HANDLE, uint32_t *Mode) {
            *Mode = 0;
            return KEP_STATUS(0);
        };
        table.IsPhyIdNvmSupported = [](KEP_ADAPTER_HANDLE) { return true; };
        table.ReadPhyIdNvm8 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value) {
            if (Offset >= g_phyIdNvm.size()) {
                return KEP_STATUS(0xC86A2052u);
            }
            *Value = g_phyIdNvm[Offset];
            return KEP_STATUS(0);
        };
        table.IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t Module) {
            return Module == VUD_NETLIST_FLASH_MODULE;
        };
        table.GetFlashModuleSize = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *Size) {
            *Size = g_moduleSize;
            return g_moduleSizeStatus;
        };
        table.ReadFlashModule = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t Offset, void *Buffer, uint32_t Length) {
            for (uint32_t i = 0; i < Length; i++) {
                static_cast<uint8_t *>(Buffer)[i] = static_cast<uint8_t>(Offset + i);
            }
            return KEP_STATUS(0);
        };
        g_moduleSizeStatus = 0;
        g_readStatus = 0;
    }

    void PutNetlist(const Bytes &B)
    {
        std::copy(B.begin(), B.end(), adapter_->Flash.begin() + kNetlistOffset);
        g_phyIdNvm = Bytes(kNetlistOffset, 0xFF);
        g_phyIdNvm.insert(g_phyIdNvm.end(), B.begin(), B.end());
    }
};

TEST_F(NetlistDevice, IdentifierFromFlashAndPhyIdNvmMatchesTheImageReader)
{
    uint16_t idBlock[48] = {};
    idBlock[2] = 0x5678;
    idBlock[3] = 0x1234;
    idBlock[4] = 0x0002;
    idBlock[6] = 0x0003;
    idBlock[8] = 0xBEEF;
    idBlock[9] = 0xDEAD;
    idBlock[45] = 0x4321;
    idBlock[47] = 0x00AB;
    struct Case {
        const char *Name;
        Bytes Netlist;
        uint32_t Major, Minor, Build, Revision, Type, Map;
    };
    const Case cases[] = {
        {"ID block after three entries", Netlist(2, 3, 0, 0, idBlock), 12345678, 2, 0xDEADBEEF, 0xAB, 3, 2},
        {"ID block after no entries", Netlist(3, 0, 0, 0, idBlock), 12345678, 2, 0xDEADBEEF, 0xAB, 3, 3},
        {"map version 1: revision only", Netlist(1, 1, 0xA000, 0x0123, idBlock), 0, 0, 0, 0x123A, 0, 1},
        {"map version 0: revision only", Netlist(0, 0, 0x5000, 0x0001, nullptr), 0, 0, 0, 0x0015, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PutNetlist(c.Netlist);
        for (uint32_t source : {VUD_NETLIST_SOURCE_FLASH, VUD_NETLIST_SOURCE_PHY_ID_NVM}) {
            SCOPED_TRACE(source);
            VUD_NETLIST_VERSION v = {};
            ASSERT_EQ(_VudReadNetlistIdentifier(device_, source, kNetlistOffset, &v), 0u);
            EXPECT_EQ(v.Words[VUD_NETLIST_MAJOR], c.Major);
            EXPECT_EQ(v.Words[VUD_NETLIST_MINOR], c.Minor);
            EXPECT_EQ(v.Words[VUD_NETLIST_BUILD], c.Build);
            EXPECT_EQ(v.Words[VUD_NETLIST_REVISION], c.Revision);
            EXPECT_EQ(v.Words[VUD_NETLIST_TYPE], c.Type);
            EXPECT_EQ(v.Words[VUD_NETLIST_MAP_VERSION], c.Map);
            VUD_IMAGE_HANDLE image = {};
            image.Kind = VUD_IMAGE_IDEEPROM;
            image.Data = const_cast<uint8_t *>(c.Netlist.data());
            image.DataSize = static_cast<uint32_t>(c.Netlist.size());
            VUD_NETLIST_VERSION fromImage = {};
            ASSERT_EQ(_VudGetNetlistIdentifierFromImage(&image, &fromImage), 0u);
            EXPECT_EQ(std::memcmp(&fromImage, &v, sizeof(v)), 0);
        }
    }
}

TEST_F(NetlistDevice, ReadersRefuseBadArgumentsAndMapFailures)
{
    PutNetlist(Netlist(2, 0, 0, 0, nullptr));
    uint8_t byte = 0;
    uint16_t word = 0;
    EXPECT_EQ(_VudReadNetlist8(device_, 2, 0, &byte), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudReadNetlist8(nullptr, 0, 0, &byte), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudReadNetlist16(device_, 0, 0, nullptr), VUD_INVALID_PARAMETER);
    adapter_->FailingFlashBytes = {kNetlistOffset + 5};
    EXPECT_EQ(_VudReadNetlist8(device_, VUD_NETLIST_SOURCE_FLASH, kNetlistOffset + 5, &byte), VUD_DEVICE_ERROR);
    VUD_NETLIST_VERSION v = {};
    EXPECT_EQ(_VudReadNetlistIdentifier(device_, VUD_NETLIST_SOURCE_FLASH, kNetlistOffset, &v), VUD_DEVICE_ERROR);
    // The PHY ID NVM word is its two bytes, low byte first.
    g_phyIdNvm = {0x34, 0x12};
    EXPECT_EQ(_VudReadNetlist16(device_, VUD_NETLIST_SOURCE_PHY_ID_NVM, 0, &word), 0u);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(_VudReadNetlist16(device_, VUD_NETLIST_SOURCE_PHY_ID_NVM, 1, &word), VUD_DEVICE_ERROR);
    function_->AdapterNode->AdapterHandle = nullptr;
    EXPECT_EQ(_VudReadNetlist8(device_, 0, 0, &byte), VUD_INVALID_PARAMETER);
    function_->AdapterNode->AdapterHandle = adapter_->Handle();
}

VUD_NETLIST_VERSION Version(uint32_t Major, uint32_t Minor, uint32_t Build, uint32_t Revision, uint32_t Type = 1)
{
    VUD_NETLIST_VERSION v = {};
    v.Words[VUD_NETLIST_MAJOR] = Major;
    v.Words[VUD_NETLIST_MINOR] = Minor;
    v.Words[VUD_NETLIST_BUILD] = Build;
    v.Words[VUD_NETLIST_REVISION] = Revision;
    v.Words[VUD_NETLIST_TYPE] = Type;
    v.Words[VUD_NETLIST_MAP_VERSION] = 2;
    return v;
}

TEST_F(NetlistDevice, UpdateAvailability)
{
    struct Case {
        const char *Name;
        bool Supported;
        VUD_NETLIST_VERSION Device, Image;
        uint8_t ImagePresent, Downgrade;
        uint32_t ReadStatus;
        uint32_t Status;
        bool Available;
    };
    const Case cases[] = {
        {"equal, downgrade allowed", true, Version(1, 2, 3, 4), Version(1, 2, 3, 4), 1, 1, 0, 0, false},
        {"newer major", true, Version(1, 2, 3, 4), Version(2, 0, 0, 0), 1, 0, 0, 0, true},
        {"newer revision beats an older build", true, Version(1, 2, 9, 4), Version(1, 2, 1, 5), 1, 0, 0, 0, true},
        {"newer build", true, Version(1, 2, 3, 4), Version(1, 2, 4, 4), 1, 0, 0, 0, true},
        {"older, no downgrade", true, Version(1, 3, 0, 0), Version(1, 2, 0, 0), 1, 0, 0, 0, false},
        {"older, downgrade allowed", true, Version(1, 3, 0, 0), Version(1, 2, 0, 0), 1, 1, 0, 0, true},
        {"other type", true, Version(1, 2, 3, 4, 1), Version(2, 2, 3, 4, 2), 1, 0, 0, 0, false},
        {"no image version", true, Version(1, 2, 3, 4), Version(2, 2, 3, 4), 0, 0, 0, 0, false},
        {"no netlist", false, Version(1, 2, 3, 4), Version(2, 2, 3, 4), 1, 0, 0, 0, false},
        {"revision only", true, Version(0, 0, 0, 0x10, 0), Version(0, 0, 0, 0x11, 0), 1, 0, 0, 0, true},
        {"device version unreadable", true, Version(1, 2, 3, 4), Version(2, 2, 3, 4), 1, 0, VUD_DEVICE_ERROR,
         VUD_DEVICE_ERROR, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        device_->Tdi.VudFuncIsNetlistSupported = c.Supported ? _VudGenTrue : nullptr;
        device_->Tdi.VudFuncReadNetlistVersion = [](VUD_DEVICE *, VUD_NETLIST_VERSION *V) {
            *V = g_deviceVersion;
            return g_readStatus;
        };
        g_deviceVersion = c.Device;
        g_readStatus = c.ReadStatus;
        device_->Netlist.ImageVersion = c.Image;
        device_->Netlist.ImageVersionPresent = c.ImagePresent;
        device_->Netlist.DowngradeAllowed = c.Downgrade;
        device_->Netlist.Action.Action = VUD_ACTION_SKIP;
        bool available = !c.Available;
        EXPECT_EQ(_VudCheckNetlistUpdateAvailability(device_, &available), c.Status);
        EXPECT_EQ(available, c.Available);
        EXPECT_EQ(device_->Netlist.Action.Action, c.Supported ? VUD_ACTION_NONE : VUD_ACTION_SKIP);
    }
}

TEST_F(NetlistDevice, ReportAfterUpdateAndBackup)
{
    EXPECT_EQ(_VudInventoryDeviceNetlistPostUpdate(device_), VUD_INVENTORY_ERROR);  // no reader
    device_->Tdi.VudFuncReadNetlistVersion = [](VUD_DEVICE *, VUD_NETLIST_VERSION *V) {
        *V = g_deviceVersion;
        return g_readStatus;
    };
    g_deviceVersion = Version(5, 6, 7, 8);
    EXPECT_EQ(_VudInventoryDeviceNetlistPostUpdate(device_), 0u);
    EXPECT_EQ(device_->Netlist.DeviceVersion.Words[VUD_NETLIST_MAJOR], 5u);

    vudtest::TempFile file("", "netlist.bin");
    struct Case {
        const char *Name;
        uint32_t Size;
        KEP_STATUS SizeStatus;
        uint32_t Status;
    };
    const Case cases[] = {
        {"whole module saved", 0x20, 0, 0},
        {"module too small", 4, 0, VUD_BACKUP_COPY_FAILED},
        {"size unreadable", 0x20, 0xC86A2052u, VUD_DEVICE_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        g_moduleSize = c.Size;
        g_moduleSizeStatus = c.SizeStatus;
        EXPECT_EQ(_VudBackupDeviceNetlist(device_, file.Path().c_str()), c.Status);
    }
    g_moduleSize = 0x20;
    g_moduleSizeStatus = 0;
    ASSERT_EQ(_VudBackupDeviceNetlist(device_, file.Path().c_str()), 0u);
    std::string saved = vudtest::ReadWhole(file.Path());
    ASSERT_EQ(saved.size(), 0x20u);
    for (uint32_t i = 0; i < 0x20; i++) {
        EXPECT_EQ(static_cast<uint8_t>(saved[i]), i);
    }
    EXPECT_EQ(_VudBackupDeviceNetlist(device_, (file.Directory() + "/missing/x.bin").c_str()), VUD_BACKUP_COPY_FAILED);
}

}  // namespace
