// Tunnel ports of a 100-gigabit adapter: the tunnel entries a downloaded
// package names for the PF, and ports opened, closed and replayed as boost
// TCAM updates that the simulated firmware takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepbytes.h"
#include "sivo_ddp_package.h"
#include "sivo_pipe_device.h"
#include "sivo_tunnel.h"

namespace {

using namespace ddptest;

const uint8_t kFormat[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 60, 0};
constexpr uint32_t kTunnelLabels = 0x80000018u;
constexpr uint16_t kUpdate = 0x0C42;

// Labels: VXLAN of PF 0 at 0x21 and 0x24, of PF 1 at 0x22, GENEVE of PF 0
// at 0x23 (a letter behind the digit), names that are no tunnel entry; the
// boost TCAM holds 0x21, 0x23, 0x24 (none for 0x22), in two buffers.
std::vector<uint8_t> TunnelPackage()
{
    const std::vector<uint8_t> a =
        Buffer({Metadata(kVersion, "tunnels"),
                Labels(kTunnelLabels, {{0x21, "TNL_VXLAN_PF0"}, {0x22, "TNL_VXLAN_PF1"}, {0x23, "TNL_GENEVE_PF0x"},
                                       {0x30, "TNL_OTHER_PF0"}, {0x31, "XNL_VXLAN_PF0"}}),
                BoostTcam({0x20, 0x21})});
    const std::vector<uint8_t> b =
        Buffer({Labels(kTunnelLabels, {{0x24, "TNL_VXLAN_PF0"}}), BoostTcam({0x23, 0x24, 0x22 + 0x100})});
    return Package({ConfigSegment(16, kFormat, {a, b})});
}

struct SlotWant {
    uint32_t Type;
    uint16_t Address;
    bool Valid;
};

TEST(SivoTunnel, TheLoadedPackageNamesTheTunnelEntriesOfThePf)
{
    struct Case {
        const char *Name;
        uint8_t Pf;
        std::vector<SlotWant> Slots;
    };
    const Case cases[] = {
        {"PF 0", 0, {{SIVO_TNL_VXLAN, 0x21, true}, {SIVO_TNL_GENEVE, 0x23, true}, {SIVO_TNL_VXLAN, 0x24, true}}},
        {"PF 1: an entry without its boost TCAM entry", 1, {{SIVO_TNL_VXLAN, 0x22, false}}},
        {"PF 2", 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoPipeDevice device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        sivo_hw *hw = device.Hw();
        hw->pf_id = c.Pf;
        ASSERT_EQ(KEP_SUCCESS, device.Load(TunnelPackage()));
        ASSERT_EQ(c.Slots.size(), hw->tnl_count);
        for (size_t i = 0; i < c.Slots.size(); i++) {
            SCOPED_TRACE(i);
            const sivo_tunnel_slot &slot = hw->tnl_tbl[i];
            EXPECT_EQ(c.Slots[i].Type, slot.type);
            EXPECT_EQ(c.Slots[i].Address, slot.boost_addr);
            EXPECT_EQ(c.Slots[i].Valid, slot.valid != 0);
            if (c.Slots[i].Valid) {
                ASSERT_NE(nullptr, slot.boost_entry);
                EXPECT_EQ(c.Slots[i].Address, KepGetLe16(slot.boost_entry));
                EXPECT_GE(slot.boost_entry, hw->pkg_image) << "inside the kept copy";
                EXPECT_LT(slot.boost_entry, hw->pkg_image + hw->pkg_image_len);
            }
            EXPECT_FALSE(slot.in_use);
        }
    }
}

TEST(SivoTunnel, SeventeenthLabelIsIgnored)
{
    std::vector<std::pair<uint16_t, std::string>> labels;
    for (uint16_t i = 0; i < 17; i++) {
        labels.push_back({static_cast<uint16_t>(0x40 + i), "TNL_GENEVE_PF0"});
    }
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const std::vector<uint8_t> buffer = Buffer({Metadata(kVersion, "many"), Labels(kTunnelLabels, labels)});
    ASSERT_EQ(KEP_SUCCESS, device.Load(Package({ConfigSegment(16, kFormat, {buffer})})));
    EXPECT_EQ(16u, device.Hw()->tnl_count);
    EXPECT_EQ(0x4Fu, device.Hw()->tnl_tbl[15].boost_addr);
}

// The boost entry of an update section (count, 2 bytes, entries).
std::vector<uint8_t> EntryOf(const SivoSentSection &Section, uint32_t Index)
{
    const auto at = Section.Data.begin() + 4 + 88 * Index;
    return std::vector<uint8_t>(at, at + 88);
}

std::vector<uint8_t> PackageEntry(const sivo_tunnel_slot &Slot)
{
    return std::vector<uint8_t>(Slot.boost_entry, Slot.boost_entry + 88);
}

TEST(SivoTunnel, OpeningAndClosingAPortRewritesItsBoostKey)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    sivo_hw *hw = device.Hw();
    ASSERT_EQ(KEP_SUCCESS, device.Load(TunnelPackage()));

    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4789));
    ASSERT_EQ(1u, device.Updates().size());
    std::vector<SivoSentSection> sections = SivoSectionsOf(device.Updates()[0]);
    ASSERT_EQ(2u, sections.size());
    EXPECT_EQ(56u, sections[0].Type);
    EXPECT_EQ(66u, sections[1].Type);
    EXPECT_EQ(92u, sections[0].Data.size());
    EXPECT_EQ(1u, KepGetLe16(sections[0].Data.data()));
    // The port, low byte first, as an exact match in key bytes 15 and 16:
    // key bits inverted, inverted-key bits as they are; the rest unchanged.
    std::vector<uint8_t> want = PackageEntry(hw->tnl_tbl[0]);
    want[4 + 15] = static_cast<uint8_t>(~0xB5);
    want[4 + 16] = static_cast<uint8_t>(~0x12);
    want[4 + 20 + 15] = 0xB5;
    want[4 + 20 + 16] = 0x12;
    EXPECT_EQ(want, EntryOf(sections[0], 0));
    EXPECT_EQ(want, EntryOf(sections[1], 0));
    EXPECT_TRUE(hw->tnl_tbl[0].in_use);
    EXPECT_EQ(4789u, hw->tnl_tbl[0].port);
    EXPECT_EQ(1u, hw->tnl_tbl[0].ref);

    uint16_t port = 0;
    EXPECT_TRUE(sivo_open_tunnel_port(hw, SIVO_TNL_VXLAN, &port));
    EXPECT_EQ(4789u, port);
    EXPECT_TRUE(sivo_open_tunnel_port(hw, SIVO_TNL_ALL, &port));
    EXPECT_FALSE(sivo_open_tunnel_port(hw, SIVO_TNL_GENEVE, &port));
    uint16_t index = 9;
    EXPECT_TRUE(sivo_tunnel_port_slot(hw, 4789, &index));
    EXPECT_EQ(0u, index);
    uint32_t type = 9;
    EXPECT_TRUE(sivo_tunnel_type_of_port(hw, 4789, &type));
    EXPECT_EQ(SIVO_TNL_VXLAN, type);
    EXPECT_FALSE(sivo_tunnel_type_of_port(hw, 4790, &type));

    // Opened twice: one update, two references; the first close only
    // drops one.
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4789));
    EXPECT_EQ(1u, device.Updates().size());
    EXPECT_EQ(2u, hw->tnl_tbl[0].ref);
    ASSERT_EQ(SIVO_SUCCESS, sivo_destroy_tunnel(hw, 4789, false));
    EXPECT_EQ(1u, device.Updates().size());
    EXPECT_EQ(1u, hw->tnl_tbl[0].ref);

    ASSERT_EQ(SIVO_SUCCESS, sivo_destroy_tunnel(hw, 4789, false));
    ASSERT_EQ(2u, device.Updates().size());
    sections = SivoSectionsOf(device.Updates()[1]);
    ASSERT_EQ(2u, sections.size());
    EXPECT_EQ(PackageEntry(hw->tnl_tbl[0]), EntryOf(sections[0], 0)) << "the entry as the package holds it";
    EXPECT_EQ(PackageEntry(hw->tnl_tbl[0]), EntryOf(sections[1], 0));
    EXPECT_FALSE(hw->tnl_tbl[0].in_use);
    EXPECT_EQ(0u, hw->tnl_tbl[0].port);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_destroy_tunnel(hw, 4789, false)) << "nothing to close";
}

TEST(SivoTunnel, CloseAllAndNoFreeSlot)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    sivo_hw *hw = device.Hw();
    ASSERT_EQ(KEP_SUCCESS, device.Load(TunnelPackage()));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_GENEVE, 6081));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4789));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4790));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4790));
    EXPECT_EQ(3u, device.Updates().size());
    EXPECT_EQ(SIVO_ERR_OUT_OF_RANGE, sivo_create_tunnel(hw, SIVO_TNL_GENEVE, 6082)) << "the GENEVE entry is taken";
    EXPECT_EQ(SIVO_ERR_OUT_OF_RANGE, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4791));
    EXPECT_EQ(3u, device.Updates().size()) << "a refused open sends nothing";

    ASSERT_EQ(SIVO_SUCCESS, sivo_destroy_tunnel(hw, 0, true));
    ASSERT_EQ(4u, device.Updates().size());
    std::vector<SivoSentSection> sections = SivoSectionsOf(device.Updates()[3]);
    ASSERT_EQ(2u, sections.size());
    ASSERT_EQ(4u + 3u * 88u, sections[0].Data.size());
    EXPECT_EQ(3u, KepGetLe16(sections[1].Data.data()));
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PackageEntry(hw->tnl_tbl[i]), EntryOf(sections[0], i)) << "in slot order";
        EXPECT_FALSE(hw->tnl_tbl[i].in_use);
        EXPECT_EQ(0u, hw->tnl_tbl[i].ref);
    }
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_destroy_tunnel(hw, 0, true));
}

TEST(SivoTunnel, ARefusedUpdateLeavesTheSlots)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    sivo_hw *hw = device.Hw();
    ASSERT_EQ(KEP_SUCCESS, device.Load(TunnelPackage()));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4789));
    ASSERT_TRUE(device.Device().SetFault("fw_fault_opcode", "0x0C42"));
    ASSERT_TRUE(device.Device().SetFault("fw_busy", "always"));
    const size_t taken = device.Updates().size();
    const uint64_t sent = device.Device().Commands(kUpdate);
    EXPECT_NE(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_GENEVE, 6081));
    EXPECT_FALSE(hw->tnl_tbl[1].in_use);
    EXPECT_NE(SIVO_SUCCESS, sivo_destroy_tunnel(hw, 4789, false));
    EXPECT_TRUE(hw->tnl_tbl[0].in_use);
    EXPECT_EQ(4789u, hw->tnl_tbl[0].port);
    EXPECT_FALSE(hw->tnl_tbl[0].marked);
    EXPECT_EQ(taken, device.Updates().size());
    EXPECT_GE(device.Device().Commands(kUpdate), sent + 2) << "both updates were tried";
}

TEST(SivoTunnel, ReplayClosesAndReopensEveryPortKeepingItsCount)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    sivo_hw *hw = device.Hw();
    ASSERT_EQ(KEP_SUCCESS, device.Load(TunnelPackage()));
    // 4789 on the second VXLAN slot (three opens), the first slot left free.
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 1000));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4789));
    ASSERT_EQ(SIVO_SUCCESS, sivo_destroy_tunnel(hw, 1000, false));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4789));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4789));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_GENEVE, 6081));
    ASSERT_EQ(3u, hw->tnl_tbl[2].ref);
    const size_t before = device.Updates().size();

    ASSERT_EQ(SIVO_SUCCESS, sivo_replay_tunnels(hw));
    EXPECT_EQ(before + 4, device.Updates().size()) << "a close and an open per port";
    // The reopened 4789 went to the free first slot; its three references
    // went with it.
    uint16_t index = 9;
    ASSERT_TRUE(sivo_tunnel_port_slot(hw, 4789, &index));
    EXPECT_EQ(0u, index);
    EXPECT_EQ(3u, hw->tnl_tbl[0].ref);
    EXPECT_FALSE(hw->tnl_tbl[2].in_use);
    EXPECT_EQ(0u, hw->tnl_tbl[2].ref);
    EXPECT_EQ(1u, hw->tnl_tbl[1].ref);
    EXPECT_EQ(6081u, hw->tnl_tbl[1].port);
}

TEST(SivoTunnel, AFailedLoadKeepsTheEarlierEntries)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    sivo_hw *hw = device.Hw();
    ASSERT_EQ(KEP_SUCCESS, device.Load(TunnelPackage()));
    ASSERT_EQ(SIVO_SUCCESS, sivo_create_tunnel(hw, SIVO_TNL_VXLAN, 4789));
    const uint8_t *entry = hw->tnl_tbl[0].boost_entry;

    // Another package whose download the firmware refuses.
    ASSERT_TRUE(device.Device().SetFault("fw_fault_opcode", "0x0C40"));
    ASSERT_TRUE(device.Device().SetFault("fw_busy", "always"));
    const uint8_t v2[4] = {1, 3, 61, 0};
    const std::vector<uint8_t> buffer =
        Buffer({Metadata(v2, "other"), Labels(kTunnelLabels, {{0x50, "TNL_GENEVE_PF0"}}), BoostTcam({0x50})});
    EXPECT_NE(KEP_SUCCESS, device.Load(Package({ConfigSegment(16, kFormat, {buffer})})));
    ASSERT_EQ(3u, hw->tnl_count);
    EXPECT_EQ(entry, hw->tnl_tbl[0].boost_entry);
    EXPECT_TRUE(hw->tnl_tbl[0].in_use);
    EXPECT_EQ(0x21u, KepGetLe16(hw->tnl_tbl[0].boost_entry)) << "still inside the kept copy";
}

} // namespace
