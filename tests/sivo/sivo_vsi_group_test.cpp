// VSI groups of a pipeline block and the TCAM key builder of the 100-gigabit
// shared code, on a family record whose tables are allocated as bring-up
// leaves them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sivo_flex_pipe.h"
#include "sivo_prof.h"
#include "sivo_type.h"

namespace {

class SivoVsiGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        hw_ = std::make_unique<sivo_hw>();
        ASSERT_EQ(SIVO_SUCCESS, sivo_init_pipe_tables(hw_.get()));
    }
    void TearDown() override { sivo_free_pipe_tables(hw_.get()); }

    std::vector<uint16_t> Members(uint16_t Index)
    {
        const sivo_xlt2 &xlt2 = hw_->blk[SIVO_BLK_RSS].xlt2;
        std::vector<uint16_t> vsis;
        for (const sivo_vsi_member *m = xlt2.vsig_tbl[Index].first_vsi; m != nullptr && vsis.size() < 10;
             m = m->next_vsi) {
            vsis.push_back(static_cast<uint16_t>(m - xlt2.vsis));
        }
        return vsis;
    }

    std::unique_ptr<sivo_hw> hw_;
};

TEST_F(SivoVsiGroups, AllocateClaimAndFree)
{
    sivo_hw *hw = hw_.get();
    hw->pf_id = 2;
    EXPECT_EQ(0x4001u, sivo_vsi_group_alloc(hw, SIVO_BLK_RSS)) << "index 1 with PF 2";
    EXPECT_EQ(0x4003u, sivo_vsi_group_claim(hw, SIVO_BLK_RSS, 3));
    EXPECT_EQ(0x4002u, sivo_vsi_group_alloc(hw, SIVO_BLK_RSS));
    EXPECT_EQ(0x4004u, sivo_vsi_group_alloc(hw, SIVO_BLK_RSS));
    ASSERT_EQ(SIVO_SUCCESS, sivo_vsi_move_to_group(hw, SIVO_BLK_RSS, 10, 0x4003));
    ASSERT_EQ(SIVO_SUCCESS, sivo_vsi_move_to_group(hw, SIVO_BLK_RSS, 11, 0x4003));
    hw->blk[SIVO_BLK_RSS].xlt2.vsis[10].changed = false;

    EXPECT_EQ(SIVO_ERR_PARAM, sivo_vsi_group_free(hw, SIVO_BLK_RSS, 768));
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_vsi_group_free(hw, SIVO_BLK_RSS, 5));
    ASSERT_EQ(SIVO_SUCCESS, sivo_vsi_group_free(hw, SIVO_BLK_RSS, 0x4003));
    const sivo_xlt2 &xlt2 = hw->blk[SIVO_BLK_RSS].xlt2;
    EXPECT_FALSE(xlt2.vsig_tbl[3].in_use);
    EXPECT_EQ(nullptr, xlt2.vsig_tbl[3].first_vsi);
    EXPECT_TRUE(xlt2.vsis[10].changed);
    EXPECT_EQ(nullptr, xlt2.vsis[11].next_vsi);
    EXPECT_EQ(0x4003u, sivo_vsi_group_alloc(hw, SIVO_BLK_RSS)) << "the freed index is the first free one";

    for (uint16_t i = 6; i < 768; i++) {
        (void)sivo_vsi_group_claim(hw, SIVO_BLK_RSS, i);
    }
    EXPECT_EQ(0x4005u, sivo_vsi_group_alloc(hw, SIVO_BLK_RSS));
    EXPECT_EQ(0u, sivo_vsi_group_alloc(hw, SIVO_BLK_RSS)) << "767 in use";
    sivo_free_all_vsi_groups(hw, SIVO_BLK_RSS);
    for (uint16_t i = 0; i < 768; i++) {
        ASSERT_FALSE(xlt2.vsig_tbl[i].in_use) << i;
    }
}

TEST_F(SivoVsiGroups, MovingAVsi)
{
    sivo_hw *hw = hw_.get();
    (void)sivo_vsi_group_claim(hw, SIVO_BLK_RSS, 1);
    (void)sivo_vsi_group_claim(hw, SIVO_BLK_RSS, 2);
    struct Step {
        const char *Name;
        uint16_t Vsi;
        uint16_t Vsig;
        sivo_status Status;
        std::vector<uint16_t> In1, In2;
    };
    const Step steps[] = {
        {"into group 1", 5, 1, SIVO_SUCCESS, {5}, {}},
        {"another into group 1, at the head", 6, 1, SIVO_SUCCESS, {6, 5}, {}},
        {"already there", 6, 1, SIVO_SUCCESS, {6, 5}, {}},
        {"over to group 2", 5, 2, SIVO_SUCCESS, {6}, {5}},
        {"a group not in use", 6, 9, SIVO_ERR_DOES_NOT_EXIST, {6}, {5}},
        {"VSI 768", 768, 1, SIVO_ERR_PARAM, {6}, {5}},
        {"group index 768", 6, 768, SIVO_ERR_PARAM, {6}, {5}},
        {"to the default group", 6, 0, SIVO_SUCCESS, {}, {5}},
        {"from the default group", 6, 2, SIVO_SUCCESS, {}, {6, 5}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Name);
        EXPECT_EQ(s.Status, sivo_vsi_move_to_group(hw, SIVO_BLK_RSS, s.Vsi, s.Vsig));
        EXPECT_EQ(s.In1, Members(1));
        EXPECT_EQ(s.In2, Members(2));
    }
    const sivo_xlt2 &xlt2 = hw->blk[SIVO_BLK_RSS].xlt2;
    EXPECT_EQ(2u, xlt2.t[6]);
    EXPECT_TRUE(xlt2.vsis[6].changed);
    uint16_t vsig = 0;
    EXPECT_EQ(SIVO_SUCCESS, sivo_vsi_group_of(hw, SIVO_BLK_RSS, 5, &vsig));
    EXPECT_EQ(2u, vsig);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_vsi_group_of(hw, SIVO_BLK_RSS, 768, &vsig));

    // A member list that lost the VSI is refused rather than walked past.
    hw->blk[SIVO_BLK_RSS].xlt2.vsig_tbl[2].first_vsi = nullptr;
    EXPECT_EQ(SIVO_ERR_CFG, sivo_vsi_move_to_group(hw, SIVO_BLK_RSS, 6, 1));
    hw->blk[SIVO_BLK_RSS].xlt2.vsig_tbl[2].first_vsi = &hw->blk[SIVO_BLK_RSS].xlt2.vsis[5];
    hw->blk[SIVO_BLK_RSS].xlt2.vsis[5].next_vsi = nullptr;
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_vsi_move_to_group(hw, SIVO_BLK_RSS, 6, 1));
}

TEST_F(SivoVsiGroups, APacketTypeGroupFreedLosesItsMembers)
{
    sivo_hw *hw = hw_.get();
    sivo_xlt1 &xlt1 = hw->blk[SIVO_BLK_SW].xlt1;
    xlt1.ptg_tbl[4].in_use = true;
    xlt1.ptypes[7] = {nullptr, 4};
    xlt1.ptypes[8] = {&xlt1.ptypes[7], 4};
    xlt1.ptg_tbl[4].first_ptype = &xlt1.ptypes[8];
    sivo_free_ptype_group(hw, SIVO_BLK_SW, 4);
    EXPECT_FALSE(xlt1.ptg_tbl[4].in_use);
    EXPECT_EQ(nullptr, xlt1.ptg_tbl[4].first_ptype);
    EXPECT_EQ(0, xlt1.ptypes[7].ptg);
    EXPECT_EQ(nullptr, xlt1.ptypes[8].next_ptype);
}

TEST(SivoTcamKey, KeyBitsFromTheInputAndMasks)
{
    struct Case {
        const char *Name;
        std::vector<uint8_t> Input, Upd, Dc, Nm;
        uint16_t Offset, Length;
        sivo_status Status;
        std::vector<uint8_t> Key; // 10 bytes: key half, inverted-key half
    };
    const std::vector<uint8_t> start = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
    const std::vector<Case> cases = {
        {"exact match", {0xB5, 0x12}, {}, {}, {}, 3, 2, SIVO_SUCCESS,
         {0x11, 0x22, 0x33, 0x4A, 0xED, 0x66, 0x77, 0x88, 0xB5, 0x12}},
        {"don't care and never match", {0x00}, {}, {0xF0}, {0x01}, 0, 1, SIVO_SUCCESS,
         // bits 4-7 1/1, bit 0 0/0, bits 1-3 exact 0: 1/0
         {0xFE, 0x22, 0x33, 0x44, 0x55, 0xF0, 0x77, 0x88, 0x99, 0xAA}},
        {"bits outside the update mask kept", {0xFF}, {0x0F}, {}, {}, 0, 1, SIVO_SUCCESS,
         {0x10, 0x22, 0x33, 0x44, 0x55, 0x6F, 0x77, 0x88, 0x99, 0xAA}},
        {"past the key half", {0, 0}, {}, {}, {}, 4, 2, SIVO_ERR_CFG, start},
        {"two never-match bits", {0, 0}, {}, {}, {0x01, 0x80}, 0, 2, SIVO_ERR_CFG, start},
        {"never match also don't care", {0}, {}, {0x01}, {0x01}, 0, 1, SIVO_ERR_CFG, start},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> key = start;
        EXPECT_EQ(c.Status, sivo_build_tcam_key(key.data(), 10, c.Input.data(), c.Upd.empty() ? nullptr : c.Upd.data(),
                                                c.Dc.empty() ? nullptr : c.Dc.data(),
                                                c.Nm.empty() ? nullptr : c.Nm.data(), c.Offset, c.Length));
        EXPECT_EQ(c.Key, key);
    }
}

} // namespace
