// The netlist inventory of a two-bank device: the adapter's netlist (read
// from the active bank, or from the other one while an update waits)
// against the configured netlist image, decided into the netlist action.
#include <gtest/gtest.h>

#include <fstream>

#include "two_bank_fixture.h"
#include "vud_dbd_netlist.h"
#include "vud_device_runflags.h"
#include "vud_image_cache.h"
#include "vud_netlist.h"
#include "vud_netlist_validate.h"

namespace {

using twobanktest::TwoBankDevice;

constexpr uint32_t kActiveBank = 0x8000;
constexpr uint32_t kOtherBank = 0xA000;
constexpr uint32_t kNetlistBytes = 8 + VUD_NETLIST_ID_BLOCK_BYTES;

struct Version {
    uint16_t Major, Minor;
    uint32_t Build;
    uint16_t Revision;
    uint16_t Type;
    uint32_t Iana;
    uint8_t Map;
};

// A netlist with an ID block right after its first 8 bytes (no entries
// before it). Decimal fields are written as their digits in nibbles.
std::vector<uint8_t> Netlist(const Version &V, uint8_t Fill = 0x5A)
{
    std::vector<uint8_t> bytes(kNetlistBytes, 0);
    auto put16 = [&bytes](size_t At, uint16_t Value) {
        bytes[At] = static_cast<uint8_t>(Value);
        bytes[At + 1] = static_cast<uint8_t>(Value >> 8);
    };
    auto put32 = [&](size_t At, uint32_t Value) {
        put16(At, static_cast<uint16_t>(Value));
        put16(At + 2, static_cast<uint16_t>(Value >> 16));
    };
    auto digits = [](uint16_t Value) {
        return static_cast<uint16_t>((Value / 1000 % 10) << 12 | (Value / 100 % 10) << 8 | (Value / 10 % 10) << 4 |
                                     (Value % 10));
    };
    put16(0, static_cast<uint16_t>((kNetlistBytes - 4) / 4));
    bytes[5] = V.Map;
    bytes[6] = Fill;
    const size_t id = 8;
    put16(id + 2 * 2, digits(V.Major));
    put16(id + 2 * 4, digits(V.Minor));
    put16(id + 2 * 6, digits(V.Type));
    put32(id + 16, V.Build);
    put32(id + 90, V.Iana);
    put16(id + 2 * 47, V.Revision);
    return bytes;
}

const Version kBase = {1, 2, 0x30, 4, 5, 0x157, 2};

Version With(Version V, int Field, uint32_t Value)
{
    switch (Field) {
    case 0: V.Major = static_cast<uint16_t>(Value); break;
    case 1: V.Build = Value; break;
    case 2: V.Iana = Value; break;
    case 3: V.Map = static_cast<uint8_t>(Value); break;
    case 4: V.Revision = static_cast<uint16_t>(Value); break;
    default: break;
    }
    return V;
}

class TwoBankNetlistInventory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Netlist at 8 sectors of 4 KB, banks of 8 KB, the first one active.
        t_.adapter.PutWord(0x00, 0);
        t_.adapter.PutWord(0x46, 0x8008);
        t_.adapter.PutWord(0x47, 2);
        t_.device->Tdi.VudFuncReadNetlistVersion = _VudDoubleBankDeviceReadNetlistVersion;
        t_.device->Tdi.VudFuncValidateNetlistSignature = _VudDoubleBankDeviceValidateNetlistSignature;
        std::strcpy(t_.device->Netlist.ImagePath, file_.Path().c_str());
    }
    void TearDown() override { VudClearFlag(0xFFFFFFFFu); }
    void PutBank(uint32_t Bank, const std::vector<uint8_t> &Netlist)
    {
        const uint8_t header[4] = {0x1B, 0x01, 0x03, 0x00};
        std::memcpy(t_.adapter.Flash.data() + Bank, header, sizeof(header));
        std::memcpy(t_.adapter.Flash.data() + Bank + 4, Netlist.data(), Netlist.size());
    }
    // The image of the next case. A run reads each file once and keeps
    // that copy, so each case is a run of its own: the copies go.
    void WriteFile(const std::vector<uint8_t> &Bytes)
    {
        std::ofstream(file_.Path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        VudReleaseImageFileCache();
    }

    TwoBankDevice t_;
    vudtest::TempFile file_{"", "netlist.bin"};
};

TEST_F(TwoBankNetlistInventory, DecisionTable)
{
    struct Case {
        const char *Name;
        Version Adapter, Image;
        uint8_t ImageFill;  // a different fill: same version, other bytes
        bool Force, Downgrade, Skip, NoPath, DevicePending, ForceUpdate, TypeMismatch;
        uint32_t Status, Action, Comment;
    };
    const Version newer = With(kBase, 0, 2);
    const Version older = With(kBase, 4, 3);
    const Version otherIana = With(kBase, 2, 0x158);
    const Version oldMap = With(kBase, 3, 1);
    const Case cases[] = {
        {"newer image", kBase, newer, 0x5A, false, false, false, false, false, false, false, 0, 2, 0},
        {"same version and bytes", kBase, kBase, 0x5A, false, false, false, false, false, false, false, 0, 3, 2},
        {"same version, other bytes", kBase, kBase, 0x11, false, false, false, false, false, false, false, 0, 2, 0},
        {"older image", kBase, older, 0x5A, false, false, false, false, false, false, false, 0, 3, 3},
        {"older image, downgrade allowed", kBase, older, 0x5A, false, true, false, false, false, false, false, 0, 2,
         0},
        {"build alone decides last", kBase, With(kBase, 1, 0x29), 0x5A, false, false, false, false, false, false,
         false, 0, 3, 3},
        {"IANA mismatch", kBase, otherIana, 0x5A, false, false, false, false, false, false, false, 0, 3, 11},
        {"IANA mismatch with -f", kBase, otherIana, 0x5A, true, false, false, false, false, false, false, 0, 2, 0},
        {"-f writes an older image", kBase, older, 0x5A, true, false, false, false, false, false, false, 0, 2, 0},
        {"configured type differs", kBase, newer, 0x5A, false, false, false, false, false, false, true, 0, 3, 11},
        {"SKIP NETLIST", kBase, newer, 0x5A, false, false, true, false, false, false, false, 0, 3, 4},
        {"no netlist image", kBase, newer, 0x5A, false, false, false, true, false, false, false, 0, 0, 0},
        {"update pending on the device", kBase, newer, 0x5A, false, false, false, false, true, false, false, 0, 3,
         9},
        {"update pending, FORCE UPDATE", kBase, newer, 0x5A, false, false, false, false, true, true, false, 0, 2, 0},
        {"adapter map without version", oldMap, kBase, 0x5A, false, false, false, false, false, false, false, 0, 2,
         0},
        {"image map without version", kBase, oldMap, 0x5A, false, false, false, false, false, false, false, 0, 0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VudClearFlag(0xFFFFFFFFu);
        VudSetFlag(c.Force ? VUD_RUN_SKIP_BINARY_COMPARE : 0);
        PutBank(kActiveBank, Netlist(c.Adapter));
        WriteFile(Netlist(c.Image, c.ImageFill));
        VUD_NETLIST_INFO &netlist = t_.device->Netlist;
        netlist.Action = {};
        netlist.DowngradeAllowed = c.Downgrade;
        netlist.Skip = c.Skip;
        netlist.Kind = c.TypeMismatch ? 1 : 0;
        netlist.Type = 99;
        if (c.NoPath) {
            netlist.ImagePath[0] = '\0';
        } else {
            std::strcpy(netlist.ImagePath, file_.Path().c_str());
        }
        t_.device->NvmUpdatePending = c.DevicePending;
        t_.device->ForceUpdate = c.ForceUpdate;
        EXPECT_EQ(_VudDoubleBankDeviceInventoryNetlist(t_.device), c.Status);
        EXPECT_EQ(netlist.Action.Action, c.Action);
        if (c.Action == VUD_ACTION_SKIP) {
            EXPECT_EQ(netlist.Action.ActionComment, c.Comment);
        }
        EXPECT_EQ(netlist.DeviceVersion.Words[VUD_NETLIST_MAJOR], c.Adapter.Map > 1 ? c.Adapter.Major : 0u);
        EXPECT_EQ(0, std::memcmp(&t_.device->Previous.Netlist, &netlist.DeviceVersion, sizeof(VUD_NETLIST_VERSION)));
        EXPECT_EQ(t_.adapter.ModuleWrites, 0u);
    }
}

// While a netlist update waits, the adapter's version is the other bank's.
// An image of that same version is compared with the active bank, so it
// needs writing and waits for the reboot; with -f an image equal to the
// pending one is compared with the other bank, which holds it.
TEST_F(TwoBankNetlistInventory, PendingNetlistIsComparedWithTheOtherBank)
{
    const Version pending = With(kBase, 0, 3);
    PutBank(kActiveBank, Netlist(kBase));
    PutBank(kOtherBank, Netlist(pending));
    WriteFile(Netlist(pending));
    t_.device->Netlist.UpdatePending = 1;
    t_.device->Netlist.PendingVersion = {};
    t_.device->Netlist.PendingVersion.Words[VUD_NETLIST_MAJOR] = 3;
    t_.device->Netlist.PendingVersion.Words[VUD_NETLIST_MINOR] = 2;
    t_.device->Netlist.PendingVersion.Words[VUD_NETLIST_BUILD] = 0x30;
    t_.device->Netlist.PendingVersion.Words[VUD_NETLIST_REVISION] = 4;
    EXPECT_EQ(_VudDoubleBankDeviceInventoryNetlist(t_.device), 0u);
    EXPECT_EQ(t_.device->Netlist.DeviceVersion.Words[VUD_NETLIST_MAJOR], 3u);
    EXPECT_EQ(t_.device->Netlist.Action.Action, VUD_ACTION_SKIP);
    EXPECT_EQ(t_.device->Netlist.Action.ActionComment, VUD_COMMENT_PENDING_REBOOT);

    VudSetFlag(VUD_RUN_SKIP_BINARY_COMPARE);
    t_.device->Netlist.Action = {};
    EXPECT_EQ(_VudDoubleBankDeviceInventoryNetlist(t_.device), 0u);
    EXPECT_EQ(t_.device->Netlist.Action.Action, VUD_ACTION_SKIP);
    EXPECT_EQ(t_.device->Netlist.Action.ActionComment, VUD_COMMENT_SAME_IMAGE);
}

// A signed netlist's image goes through the signature check once it needs
// writing: a lower security revision skips it, another refusal fails.
TEST_F(TwoBankNetlistInventory, SignedNetlistImageIsChecked)
{
    struct Case {
        KEP_STATUS Answer;
        uint32_t Status, Action, Comment;
    };
    const Case cases[] = {
        {0, 0, VUD_ACTION_UPDATE_REQUIRED, 0},
        {0xC86A205Au, 0, VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED},
        {0xC86A2052u, 23, VUD_ACTION_SKIP, VUD_COMMENT_VALIDATION_FAILED},
    };
    PutBank(kActiveBank, Netlist(kBase));
    std::vector<uint8_t> image = Netlist(With(kBase, 0, 2));
    image.resize(t_.adapter.NetlistModuleSize, 0);
    WriteFile(image);
    t_.adapter.NetlistSigned = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Answer);
        t_.adapter.ValidateAnswer = c.Answer;
        t_.device->Netlist.Action = {};
        EXPECT_EQ(_VudDoubleBankDeviceInventoryNetlist(t_.device), c.Status);
        EXPECT_EQ(t_.device->Netlist.Action.Action, c.Action);
        EXPECT_EQ(t_.device->Netlist.Action.ActionComment, c.Comment);
    }
}

TEST_F(TwoBankNetlistInventory, UnreadableImageOrAdapter)
{
    PutBank(kActiveBank, Netlist(kBase));
    std::strcpy(t_.device->Netlist.ImagePath, "/nonexistent/netlist.bin");
    EXPECT_EQ(_VudDoubleBankDeviceInventoryNetlist(t_.device), VUD_INVENTORY_ERROR);

    t_.device->Tdi.VudFuncReadNetlistVersion = nullptr;
    t_.device->Netlist.Action = {};
    EXPECT_EQ(_VudDoubleBankDeviceInventoryNetlist(t_.device), VUD_INVENTORY_ERROR);
    EXPECT_EQ(t_.device->Netlist.Action.Action, VUD_ACTION_NONE);
}

}  // namespace
