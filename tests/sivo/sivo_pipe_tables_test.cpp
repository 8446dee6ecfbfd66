// The pipeline block tables of a 100-gigabit adapter filled from a package
// downloaded to the simulated firmware, the switch field-vector queries on
// it, and table changes written back as package updates the firmware sees.
#include <gtest/gtest.h>

#include <vector>

#include "kepbytes.h"
#include "sivo_ddp.h"
#include "sivo_ddp_package.h"
#include "sivo_flex_pipe.h"
#include "sivo_osdep.h"
#include "sivo_pipe_device.h"
#include "sivo_prof.h"

namespace {

using namespace ddptest;

const uint8_t kFormat[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 50, 0};

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> List) { return std::vector<uint8_t>(List); }

// A TCAM section: count, then 13-byte entries whose address is First + i
// and profile ID the low byte of it.
Section Tcam(uint32_t Type, uint16_t Count, uint16_t First)
{
    Section section{Type, std::vector<uint8_t>(2 + 13 * Count)};
    KepPutLe16(section.Data.data(), Count);
    for (uint16_t i = 0; i < Count; i++) {
        uint8_t *entry = section.Data.data() + 2 + 13 * i;
        KepPutLe16(entry, static_cast<uint16_t>(First + i));
        entry[12] = static_cast<uint8_t>(First + i);
    }
    return section;
}

// Switch block (sections 12..16): packet types 0..5 in groups 0, 3, 3, 5,
// 0, 3; VSIs 1, 2 in group 2 and VSI 4 in group 7; two TCAM sections of 300
// entries; a redirection table; field vectors of profiles 40..45, 80..83;
// block 3 (42..46) with its own translation and field vectors.
std::vector<uint8_t> PipelinePackage()
{
    const std::vector<std::vector<Word>> sw = {
        {{52, 12}},                  // 40: class 2
        {kEmptyWord, {1, 0}},        // 41: class 16 whatever its words
        {{9, 0x1FF}},                // 42: class 16 too
        {{52, 12}},                  // 43: class 8 whatever its words
        {},                          // 44
        {},                          // 45
    };
    const std::vector<std::vector<Word>> later = {
        {{64, 7}, {52, 12}}, // 80: the first deciding word makes class 4
        {{3, 0x1FF}},        // 81: extracts nothing, no class
        {{5, 2}},            // 82: class 1
        {},                  // 83: empty
    };
    const std::vector<uint8_t> a = Buffer({Metadata(kVersion, "pipeline"), Counted(12, 6, 0, Bytes({0, 3, 3, 5, 0, 3})),
                                           Counted(13, 5, 0, Le16s({0, 2, 2, 0, 7})),
                                           Counted(15, 3, 0, Bytes({9, 8, 7})), FieldVectors(16, 40, 48, sw)});
    const std::vector<uint8_t> b = Buffer({Tcam(14, 300, 0)});
    const std::vector<uint8_t> c = Buffer({Tcam(14, 300, 1000)});
    const std::vector<uint8_t> d = Buffer({FieldVectors(16, 80, 48, later), Counted(42, 2, 0, Bytes({0, 9})),
                                           Counted(43, 1, 0, Le16s({0x2003})),
                                           FieldVectors(46, 0, 24, {{{7, 14}, {8, 16}}})});
    return Package({ConfigSegment(16, kFormat, {a, b, c, d})});
}

std::vector<uint16_t> MembersOf(const sivo_ptype_group &Group, const sivo_ptype_member *Base)
{
    std::vector<uint16_t> ptypes;
    for (const sivo_ptype_member *m = Group.first_ptype; m != nullptr && ptypes.size() < 20; m = m->next_ptype) {
        ptypes.push_back(static_cast<uint16_t>(m - Base));
    }
    return ptypes;
}

std::vector<uint16_t> VsisOf(const sivo_vsi_group &Group, const sivo_vsi_member *Base)
{
    std::vector<uint16_t> vsis;
    for (const sivo_vsi_member *m = Group.first_vsi; m != nullptr && vsis.size() < 20; m = m->next_vsi) {
        vsis.push_back(static_cast<uint16_t>(m - Base));
    }
    return vsis;
}

TEST(SivoPipeTables, ALoadedPackageFillsTheTablesAndGroups)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    ASSERT_EQ(KEP_SUCCESS, device.Load(PipelinePackage()));
    sivo_hw *hw = device.Hw();
    const sivo_pipe_block &sw = hw->blk[SIVO_BLK_SW];

    // Packet-type groups: members at the head of their group's list.
    EXPECT_EQ(3, sw.xlt1.t[1]);
    EXPECT_EQ(5, sw.xlt1.t[3]);
    EXPECT_EQ(0, sw.xlt1.t[6]);
    EXPECT_FALSE(sw.xlt1.ptg_tbl[0].in_use);
    EXPECT_TRUE(sw.xlt1.ptg_tbl[3].in_use);
    EXPECT_TRUE(sw.xlt1.ptg_tbl[5].in_use);
    EXPECT_EQ((std::vector<uint16_t>{5, 2, 1}), MembersOf(sw.xlt1.ptg_tbl[3], sw.xlt1.ptypes));
    EXPECT_EQ((std::vector<uint16_t>{3}), MembersOf(sw.xlt1.ptg_tbl[5], sw.xlt1.ptypes));

    // VSI groups.
    EXPECT_TRUE(sw.xlt2.vsig_tbl[2].in_use);
    EXPECT_TRUE(sw.xlt2.vsig_tbl[7].in_use);
    EXPECT_FALSE(sw.xlt2.vsig_tbl[0].in_use);
    EXPECT_EQ((std::vector<uint16_t>{2, 1}), VsisOf(sw.xlt2.vsig_tbl[2], sw.xlt2.vsis));
    EXPECT_EQ(7u, sw.xlt2.vsis[4].vsig);
    EXPECT_FALSE(sw.xlt2.vsis[4].changed);
    uint16_t vsig = 0xFFFF;
    ASSERT_EQ(SIVO_SUCCESS, sivo_vsi_group_of(hw, SIVO_BLK_SW, 1, &vsig));
    EXPECT_EQ(2u, vsig);

    // Two TCAM sections of 300 fill the 512 entries: 300 and 212.
    auto tcamAddress = [&](uint32_t i) { return KepGetLe16(sw.prof.t + 13 * i); };
    EXPECT_EQ(299u, tcamAddress(299));
    EXPECT_EQ(1000u, tcamAddress(300));
    EXPECT_EQ(1211u, tcamAddress(511));
    EXPECT_EQ(0xBBu, sw.prof.t[13 * 511 + 12]);

    EXPECT_EQ(9, sw.prof_redir.t[0]);
    EXPECT_EQ(7, sw.prof_redir.t[2]);

    // Field vectors land at positions in package order (40..45, then
    // 80..83 at 6..9; a section's own first index is not used).
    uint8_t prot = 0;
    uint16_t off = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_fv_word_at(hw, SIVO_BLK_SW, 0, 0, &prot, &off));
    EXPECT_EQ(52, prot);
    EXPECT_EQ(12, off);
    ASSERT_EQ(SIVO_SUCCESS, sivo_fv_word_at(hw, SIVO_BLK_SW, 6, 1, &prot, &off));
    EXPECT_EQ(52, prot);
    ASSERT_EQ(SIVO_SUCCESS, sivo_fv_word_at(hw, SIVO_BLK_SW, 1, 47, &prot, &off));
    EXPECT_EQ(0xFF, prot);
    EXPECT_EQ(0x1FF, off);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_fv_word_at(hw, SIVO_BLK_SW, 256, 0, &prot, &off));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_fv_word_at(hw, SIVO_BLK_SW, 0, 48, &prot, &off));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_fv_word_at(hw, SIVO_BLK_RSS, 0, 24, &prot, &off));

    // The receive-side-scaling block has its own tables; its group value
    // carries a PF number.
    const sivo_pipe_block &rss = hw->blk[SIVO_BLK_RSS];
    EXPECT_EQ(9, rss.xlt1.t[1]);
    EXPECT_TRUE(rss.xlt1.ptg_tbl[9].in_use);
    EXPECT_TRUE(rss.xlt2.vsig_tbl[3].in_use);
    EXPECT_EQ(0x2003u, rss.xlt2.vsis[0].vsig);
    ASSERT_EQ(SIVO_SUCCESS, sivo_fv_word_at(hw, SIVO_BLK_RSS, 0, 1, &prot, &off));
    EXPECT_EQ(8, prot);
    EXPECT_EQ(16, off);

    // The highest switch profile with a word in use: counted in walk
    // order, 40 (index 0) to 82 (index 8); the empty 83 does not count.
    EXPECT_EQ(8u, hw->switch_info->max_prof_index);
}

TEST(SivoPipeTables, SwitchProfilesByClassAndFreeWords)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    ASSERT_EQ(KEP_SUCCESS, device.Load(PipelinePackage()));
    sivo_hw *hw = device.Hw();
    struct Case {
        const char *Name;
        uint32_t Mask;
        std::vector<uint32_t> Profiles;
    };
    const Case cases[] = {
        {"class 1", SIVO_PROF_CLASS_1, {82}},
        {"class 2", SIVO_PROF_CLASS_2, {40}},
        {"class 4", SIVO_PROF_CLASS_4, {80}},
        {"class 8", SIVO_PROF_CLASS_8, {43}},
        {"class 16", SIVO_PROF_CLASS_16, {41, 42, 44, 45}},
        {"classes 1 and 16", SIVO_PROF_CLASS_1 | SIVO_PROF_CLASS_16, {41, 42, 44, 45, 82}},
        {"profile 81 extracts nothing", SIVO_PROF_CLASS_1 | SIVO_PROF_CLASS_2 | SIVO_PROF_CLASS_4, {40, 80, 82}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        uint64_t bitmap[SIVO_PROFILE_BITMAP_WORDS] = {~0ull, ~0ull, ~0ull, ~0ull};
        sivo_switch_profiles_by_class(hw, c.Mask, bitmap);
        std::vector<uint32_t> set;
        for (uint32_t p = 0; p < 256; p++) {
            if ((bitmap[p / 64] >> (p % 64)) & 1) {
                set.push_back(p);
            }
        }
        EXPECT_EQ(c.Profiles, set);
    }

    hw->switch_info->prof_free_words[200] = 5; // a profile the package lacks
    sivo_switch_free_word_maps(hw);
    const uint64_t allButWord0 = ((1ull << 48) - 1) & ~1ull; // words 1..47
    EXPECT_EQ(allButWord0, hw->switch_info->prof_free_words[44]) << "word 0 is never marked";
    EXPECT_EQ(allButWord0 & ~2ull, hw->switch_info->prof_free_words[41]);
    EXPECT_EQ(allButWord0 & ~2ull, hw->switch_info->prof_free_words[80]);
    EXPECT_EQ(allButWord0, hw->switch_info->prof_free_words[40]);
    EXPECT_EQ(0u, hw->switch_info->prof_free_words[200]);
}

sivo_table_change *Change(sivo_hw *hw, sivo_list_head *list, sivo_table_change Fields)
{
    auto *c = static_cast<sivo_table_change *>(sivo_malloc(hw, sizeof(sivo_table_change)));
    *c = Fields;
    sivo_list_add_tail(&c->list_entry, list);
    return c;
}

void FreeChanges(sivo_hw *hw, sivo_list_head *list)
{
    while (!sivo_list_empty(list)) {
        sivo_list_head *link = list->next;
        sivo_list_del(link);
        sivo_free(hw, link);
    }
}

TEST(SivoPipeTables, ChangesGoToTheDeviceInOneUpdate)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    ASSERT_EQ(KEP_SUCCESS, device.Load(PipelinePackage()));
    sivo_hw *hw = device.Hw();
    sivo_pipe_block &rss = hw->blk[SIVO_BLK_RSS];
    rss.es.t[24 * 5 + 0] = {33, 0x0102};
    uint8_t *row = rss.prof.t + 13 * 17;
    for (uint32_t i = 2; i < 12; i++) {
        row[i] = static_cast<uint8_t>(0xA0 + i);
    }

    sivo_list_head list;
    sivo_list_init_head(&list);
    // Listed out of order: the sections still go field vectors, TCAM,
    // packet types, VSIs.
    Change(hw, &list, {{}, SIVO_CHG_VSI_MOVE, 0, 0, 0, 0, 0, 0, 9, 0x2004, 0, 0});
    Change(hw, &list, {{}, SIVO_CHG_PTG_FV, 1, 0, 1, 300, 4, 5, 0, 0, 0, 0});
    Change(hw, &list, {{}, SIVO_CHG_TCAM, 0, 1, 0, 0, 4, 5, 0, 0, 0, 17});
    Change(hw, &list, {{}, SIVO_CHG_VSIG_ADD, 0, 0, 0, 0, 0, 0, 10, 0x2005, 0, 0});
    ASSERT_EQ(SIVO_SUCCESS, sivo_write_table_changes(hw, SIVO_BLK_RSS, &list));
    FreeChanges(hw, &list);

    ASSERT_EQ(1u, device.Updates().size());
    const std::vector<uint8_t> &sent = device.Updates()[0];
    std::vector<SivoSentSection> sections = SivoSectionsOf(sent);
    ASSERT_EQ(5u, sections.size());
    EXPECT_EQ(KepGetLe16(sent.data() + 2), sent.size()) << "sent up to its data end";
    struct Want {
        uint32_t Type;
        std::vector<uint8_t> Data;
    };
    std::vector<uint8_t> fv = {1, 0, 5, 0, 33, 0x02, 0x01, 0};
    for (uint32_t w = 1; w < 24; w++) {
        fv.insert(fv.end(), {0, 0, 0, 0});
    }
    const Want wants[] = {
        {46, fv},
        {44, {1, 0, 17, 0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 5}},
        {42, {1, 0, 0x2C, 0x01, 4}},
        {43, {1, 0, 9, 0, 0x04, 0x20}},
        {43, {1, 0, 10, 0, 0x05, 0x20}},
    };
    for (size_t i = 0; i < sections.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wants[i].Type, sections[i].Type);
        EXPECT_EQ(wants[i].Data, sections[i].Data);
    }
    EXPECT_EQ(1u, device.Firmware()->ddp.updateRuns);
}

TEST(SivoPipeTables, ChangeListsThatSendNothing)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    ASSERT_EQ(KEP_SUCCESS, device.Load(PipelinePackage()));
    sivo_hw *hw = device.Hw();
    struct Case {
        const char *Name;
        std::vector<sivo_table_change> Changes;
        sivo_status Status;
    };
    const std::vector<Case> cases = {
        {"no changes", {}, SIVO_SUCCESS},
        {"a kind-1 change with neither flag", {{{}, SIVO_CHG_PTG_FV, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}}, SIVO_SUCCESS},
        {"a TCAM change without its index flag", {{{}, SIVO_CHG_TCAM, 0, 0, 0, 0, 1, 1, 0, 0, 0, 3}},
         SIVO_ERR_INVAL_SIZE},
        {"a TCAM index past the table", {{{}, SIVO_CHG_TCAM, 0, 1, 0, 0, 1, 1, 0, 0, 0, 512}}, SIVO_ERR_PARAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        sivo_list_head list;
        sivo_list_init_head(&list);
        for (const sivo_table_change &change : c.Changes) {
            Change(hw, &list, change);
        }
        EXPECT_EQ(c.Status, sivo_write_table_changes(hw, SIVO_BLK_RSS, &list));
        FreeChanges(hw, &list);
        EXPECT_EQ(0u, device.Updates().size());
    }
}

TEST(SivoPipeTables, WholeTableWritersAndClearing)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    ASSERT_EQ(KEP_SUCCESS, device.Load(PipelinePackage()));
    sivo_hw *hw = device.Hw();

    ASSERT_EQ(SIVO_SUCCESS, sivo_write_ptype_table(hw, SIVO_BLK_SW));
    ASSERT_EQ(1u, device.Updates().size());
    std::vector<SivoSentSection> sections = SivoSectionsOf(device.Updates()[0]);
    ASSERT_EQ(1u, sections.size());
    EXPECT_EQ(12u, sections[0].Type);
    ASSERT_EQ(1028u, sections[0].Data.size());
    EXPECT_EQ(1024u, KepGetLe16(sections[0].Data.data()));
    EXPECT_EQ(0u, KepGetLe16(sections[0].Data.data() + 2));
    EXPECT_EQ(Bytes({0, 3, 3, 5, 0, 3, 0}), std::vector<uint8_t>(sections[0].Data.begin() + 4, sections[0].Data.begin() + 11));

    // Two VSIs moved: one update each, in VSI order, and their flags cleared.
    (void)sivo_vsi_group_claim(hw, SIVO_BLK_SW, 9);
    ASSERT_EQ(SIVO_SUCCESS, sivo_vsi_move_to_group(hw, SIVO_BLK_SW, 30, 9));
    ASSERT_EQ(SIVO_SUCCESS, sivo_vsi_move_to_group(hw, SIVO_BLK_SW, 4, 0));
    ASSERT_EQ(SIVO_SUCCESS, sivo_write_changed_vsi_entries(hw, SIVO_BLK_SW));
    ASSERT_EQ(3u, device.Updates().size());
    sections = SivoSectionsOf(device.Updates()[1]);
    ASSERT_EQ(1u, sections.size());
    EXPECT_EQ(13u, sections[0].Type);
    EXPECT_EQ(Bytes({1, 0, 4, 0, 0, 0}), sections[0].Data);
    EXPECT_EQ(Bytes({1, 0, 30, 0, 9, 0}), SivoSectionsOf(device.Updates()[2])[0].Data);
    EXPECT_FALSE(hw->blk[SIVO_BLK_SW].xlt2.vsis[30].changed);
    ASSERT_EQ(SIVO_SUCCESS, sivo_write_changed_vsi_entries(hw, SIVO_BLK_SW));
    EXPECT_EQ(3u, device.Updates().size()) << "nothing changed since";

    sivo_clear_pipe_tables(hw);
    const sivo_pipe_block &sw = hw->blk[SIVO_BLK_SW];
    EXPECT_EQ(0, sw.xlt1.t[1]);
    EXPECT_FALSE(sw.xlt1.ptg_tbl[3].in_use);
    EXPECT_FALSE(sw.xlt2.vsig_tbl[2].in_use);
    EXPECT_EQ(0u, sw.xlt2.vsis[1].vsig);
    EXPECT_EQ(0u, KepGetLe16(sw.prof.t + 13 * 299));
    EXPECT_TRUE(sw.is_list_init) << "the tables stay allocated";
}

TEST(SivoPipeTables, WithoutAPackageNothingIsFilled)
{
    SivoPipeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    sivo_hw *hw = device.Hw();
    sivo_fill_pipe_tables(hw);
    EXPECT_EQ(0, hw->blk[SIVO_BLK_SW].xlt1.t[1]);
    uint64_t bitmap[SIVO_PROFILE_BITMAP_WORDS] = {1, 1, 1, 1};
    sivo_switch_profiles_by_class(hw, 0xFF, bitmap);
    EXPECT_EQ(0u, bitmap[0] | bitmap[1] | bitmap[2] | bitmap[3]);

    // A package whose translation puts every packet type in group 0 and a
    // VSI group index past the table leaves every group out of use.
    std::vector<uint8_t> zeros(64, 0);
    const std::vector<uint8_t> buffer = Buffer(
        {Metadata(kVersion, "zeros"), Counted(12, 64, 0, zeros), Counted(13, 2, 0, Le16s({0x0300, 0x1FFF}))});
    ASSERT_EQ(KEP_SUCCESS, device.Load(Package({ConfigSegment(16, kFormat, {buffer})})));
    for (uint32_t g = 0; g < SIVO_MAX_PTGS; g++) {
        ASSERT_FALSE(hw->blk[SIVO_BLK_SW].xlt1.ptg_tbl[g].in_use) << g;
    }
    for (uint32_t g = 0; g < 768; g++) {
        ASSERT_FALSE(hw->blk[SIVO_BLK_SW].xlt2.vsig_tbl[g].in_use) << g;
    }
    EXPECT_EQ(0u, hw->switch_info->max_prof_index);
}

} // namespace
