// Profiles of the receive-side-scaling block on a simulated 100-gigabit
// adapter: profiles sharing field vectors, VSIs moved between VSI groups as
// their sets of profiles change, TCAM rows and their order, and the package
// updates and firmware resources each step gives the device.
#include <gtest/gtest.h>

#include <vector>

#include "kepbytes.h"
#include "sivo_ddp_package.h"
#include "sivo_pipe_device.h"
#include "sivo_prof.h"

namespace {

using namespace ddptest;

const uint8_t kFormat[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 90, 0};
constexpr uint32_t kBlk = SIVO_BLK_RSS;
constexpr uint16_t kProfileIds = 0x60;
constexpr uint16_t kTcamRows = 0x61;

// Block 3's packet types 0..39 each in a group of its own (1..40).
std::vector<uint8_t> ProfilePackage()
{
    std::vector<uint8_t> groups(40);
    for (uint32_t p = 0; p < groups.size(); p++) {
        groups[p] = static_cast<uint8_t>(p + 1);
    }
    const std::vector<uint8_t> buffer = Buffer({Metadata(kVersion, "profiles"), Counted(42, 40, 0, groups)});
    return Package({ConfigSegment(16, kFormat, {buffer})});
}

struct Ptypes {
    uint8_t Map[128] = {};
    Ptypes(std::initializer_list<uint32_t> List)
    {
        for (uint32_t p : List) {
            Map[p / 8] |= static_cast<uint8_t>(1u << (p % 8));
        }
    }
};

std::vector<sivo_fv_word> Words(uint8_t Seed)
{
    std::vector<sivo_fv_word> words(24, sivo_fv_word{0xFF, 0x1FF});
    words[0] = {Seed, 14};
    words[1] = {Seed, 16};
    return words;
}

class SivoProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device_.Ok()) << device_.Error();
        ASSERT_EQ(KEP_SUCCESS, device_.Load(ProfilePackage()));
        hw_ = device_.Hw();
    }
    size_t InUse(uint16_t Type) { return device_.Firmware()->sharedResources.inUse[Type].size(); }
    uint16_t GroupOf(uint16_t Vsi)
    {
        uint16_t vsig = 0xFFFF;
        EXPECT_EQ(SIVO_SUCCESS, sivo_vsi_group_of(hw_, kBlk, Vsi, &vsig));
        return vsig;
    }
    std::vector<uint64_t> ProfilesOf(uint16_t Vsig)
    {
        std::vector<uint64_t> ids;
        const sivo_list_head *head = &hw_->blk[kBlk].xlt2.vsig_tbl[Vsig & SIVO_VSIG_IDX_M].prop_lst;
        for (const sivo_list_head *l = head->next; l != head && ids.size() < 10; l = l->next) {
            ids.push_back(reinterpret_cast<const sivo_group_profile *>(l)->profile_cookie);
        }
        return ids;
    }
    std::vector<uint32_t> LastUpdateTypes()
    {
        std::vector<uint32_t> types;
        for (const SivoSentSection &s : SivoSectionsOf(device_.Updates().back())) {
            types.push_back(s.Type);
        }
        return types;
    }

    SivoPipeDevice device_;
    sivo_hw *hw_ = nullptr;
};

TEST_F(SivoProfiles, IdenticalFieldVectorsShareOneProfileId)
{
    const std::vector<sivo_fv_word> words = Words(7);
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile(hw_, kBlk, 100, Ptypes({0, 1}).Map, words.data()));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile(hw_, kBlk, 101, Ptypes({2}).Map, words.data()));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile(hw_, kBlk, 102, Ptypes({3}).Map, Words(8).data()));
    uint8_t a = 0, b = 0, c = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_profile_hw_id(hw_, kBlk, 100, &a));
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_profile_hw_id(hw_, kBlk, 101, &b));
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_profile_hw_id(hw_, kBlk, 102, &c));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(2u, InUse(kProfileIds));
    EXPECT_EQ(2u, hw_->blk[kBlk].es.ref_count[a]);
    EXPECT_EQ((std::vector<uint8_t>{1, 2}),
              std::vector<uint8_t>(sivo_find_profile_binding(hw_, kBlk, 100)->ptg,
                                   sivo_find_profile_binding(hw_, kBlk, 100)->ptg + 2));

    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_profile(hw_, kBlk, 100));
    EXPECT_EQ(1u, hw_->blk[kBlk].es.ref_count[a]);
    EXPECT_EQ(7, hw_->blk[kBlk].es.t[24 * a].prot_id) << "the vector stays for the other profile";
    EXPECT_EQ(2u, InUse(kProfileIds));
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_profile(hw_, kBlk, 101));
    EXPECT_EQ(0u, hw_->blk[kBlk].es.ref_count[a]);
    EXPECT_EQ(0, hw_->blk[kBlk].es.t[24 * a].prot_id);
    EXPECT_EQ(1u, InUse(kProfileIds)) << "the ID went back to the firmware";
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_remove_profile(hw_, kBlk, 101));

    void *context = &a;
    EXPECT_EQ(SIVO_SUCCESS, sivo_set_profile_context(hw_, kBlk, 102, context));
    void *back = nullptr;
    EXPECT_EQ(SIVO_SUCCESS, sivo_get_profile_context(hw_, kBlk, 102, &back));
    EXPECT_EQ(context, back);
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_get_profile_context(hw_, kBlk, 100, &back));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_add_profile(hw_, SIVO_BLK_ACL, 1, Ptypes({0}).Map, nullptr)) << "no resources";
}

TEST_F(SivoProfiles, APacketTypeMapOfFortyGroupsKeepsThirtyTwo)
{
    Ptypes all({});
    for (uint32_t p = 0; p < 40; p++) {
        all.Map[p / 8] |= static_cast<uint8_t>(1u << (p % 8));
    }
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile(hw_, kBlk, 7, all.Map, nullptr));
    const sivo_profile_binding *binding = sivo_find_profile_binding(hw_, kBlk, 7);
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(32u, binding->ptg_cnt);
    EXPECT_EQ(32u, binding->ptg[31]);
}

TEST_F(SivoProfiles, VsisMoveBetweenGroupsAsTheirProfilesChange)
{
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile(hw_, kBlk, 100, Ptypes({0, 1}).Map, Words(7).data()));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile(hw_, kBlk, 200, Ptypes({1, 2}).Map, Words(9).data()));

    // The first VSI gets a new group: field vector, two rows, the VSI.
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile_for_vsi(hw_, kBlk, 5, 100));
    const uint16_t g1 = GroupOf(5);
    EXPECT_NE(0u, g1);
    EXPECT_EQ((std::vector<uint32_t>{46, 44, 44, 43}), LastUpdateTypes());
    EXPECT_EQ(2u, InUse(kTcamRows));

    // The second VSI with the same profile joins that group.
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile_for_vsi(hw_, kBlk, 6, 100));
    EXPECT_EQ(g1, GroupOf(6));
    EXPECT_EQ((std::vector<uint32_t>{43}), LastUpdateTypes());
    EXPECT_EQ(SIVO_ERR_ALREADY_EXISTS, sivo_add_profile_for_vsi(hw_, kBlk, 6, 100));

    // A second profile on VSI 6 splits it off; VSI 5's group stays.
    const size_t updates = device_.Updates().size();
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile_for_vsi(hw_, kBlk, 6, 200));
    EXPECT_EQ(updates + 1, device_.Updates().size());
    const uint16_t g2 = GroupOf(6);
    EXPECT_NE(g1, g2);
    EXPECT_EQ(g1, GroupOf(5));
    EXPECT_EQ((std::vector<uint64_t>{100}), ProfilesOf(g1));
    EXPECT_EQ((std::vector<uint64_t>{100, 200}), ProfilesOf(g2));
    // Both profiles cover packet-type group 2: only the first one's row.
    const auto *second = reinterpret_cast<const sivo_group_profile *>(
        hw_->blk[kBlk].xlt2.vsig_tbl[g2 & SIVO_VSIG_IDX_M].prop_lst.prev);
    EXPECT_EQ(2, second->tcam[0].ptg);
    EXPECT_FALSE(second->tcam[0].in_use);
    EXPECT_TRUE(second->tcam[1].in_use);
    EXPECT_EQ(2u + 3u, InUse(kTcamRows));

    // The only member drops the second profile: its group keeps the first
    // one, and the rows of the second go back to the firmware.
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_profile_for_vsi(hw_, kBlk, 6, 200));
    EXPECT_EQ(g2, GroupOf(6));
    EXPECT_EQ((std::vector<uint64_t>{100}), ProfilesOf(g2));
    EXPECT_EQ(4u, InUse(kTcamRows));

    // The last VSI of a group drops its only profile: the group goes, with a
    // kind-4 change for the VSI, and its rows are given back.
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_profile_for_vsi(hw_, kBlk, 5, 100));
    EXPECT_EQ(0u, GroupOf(5));
    EXPECT_FALSE(hw_->blk[kBlk].xlt2.vsig_tbl[g1 & SIVO_VSIG_IDX_M].in_use);
    EXPECT_EQ(2u, InUse(kTcamRows));
    std::vector<SivoSentSection> sections = SivoSectionsOf(device_.Updates().back());
    ASSERT_EQ(1u, sections.size());
    EXPECT_EQ(43u, sections[0].Type);
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 5, 0, 0, 0}), sections[0].Data);
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_remove_profile_for_vsi(hw_, kBlk, 5, 100));

    // A VSI that shares its group and drops its only profile goes to the
    // default group; the group stays for the other.
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile_for_vsi(hw_, kBlk, 7, 100));
    EXPECT_EQ(g2, GroupOf(7)) << "the group that has exactly that profile";
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_profile_for_vsi(hw_, kBlk, 7, 100));
    EXPECT_EQ(0u, GroupOf(7));
    EXPECT_EQ(g2, GroupOf(6));
    sections = SivoSectionsOf(device_.Updates().back());
    ASSERT_EQ(1u, sections.size());
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 7, 0, 0, 0}), sections[0].Data);

    // A VSI whose group was removed can take a profile again.
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile_for_vsi(hw_, kBlk, 5, 200));
    EXPECT_NE(0u, GroupOf(5));
    EXPECT_EQ((std::vector<uint64_t>{200}), ProfilesOf(GroupOf(5)));
}

TEST_F(SivoProfiles, TcamRowsLiveAndReleased)
{
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile(hw_, kBlk, 100, Ptypes({3}).Map, Words(7).data()));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_profile_for_vsi(hw_, kBlk, 9, 100));
    const uint16_t vsig = GroupOf(9);
    const auto *gp = reinterpret_cast<const sivo_group_profile *>(
        hw_->blk[kBlk].xlt2.vsig_tbl[vsig & SIVO_VSIG_IDX_M].prop_lst.next);
    const uint16_t idx = gp->tcam[0].tcam_idx;
    const uint8_t *row = hw_->blk[kBlk].prof.t + 13 * idx;
    // Live row: flags don't care (1/1), the group and group value exact.
    const std::vector<uint8_t> live = {0xFF, 0xFF, static_cast<uint8_t>(~4), static_cast<uint8_t>(~vsig),
                                       static_cast<uint8_t>(~(vsig >> 8)), 0xFF, 0xFF, 4,
                                       static_cast<uint8_t>(vsig), static_cast<uint8_t>(vsig >> 8)};
    EXPECT_EQ(idx, KepGetLe16(row));
    EXPECT_EQ(live, std::vector<uint8_t>(row + 2, row + 12));
    EXPECT_EQ(gp->prof_id, row[12]);

    ASSERT_EQ(SIVO_SUCCESS, sivo_tcam_release(hw_, kBlk, idx));
    const std::vector<uint8_t> released = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(released, std::vector<uint8_t>(row + 2, row + 12));
    EXPECT_EQ(0, row[12]);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_tcam_write_row(hw_, kBlk, 512, 0, 0, 0, nullptr, nullptr, nullptr));
    uint16_t any = 0;
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_tcam_index_alloc(hw_, SIVO_BLK_FD, &any));
}

} // namespace
