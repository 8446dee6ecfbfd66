// HMC objects of the RDMA engine on a simulated 40-gigabit adapter: a create
// backs the range with SDs and pages and programs the SDs into the engine,
// a delete takes them back, and nothing stays allocated.
#include <gtest/gtest.h>

#include "debug_capture.h"
#include "dorviw_engine_fixture.h"
#include "dorviw_hmc.h"
#include "dorviw_layout.h"
#include "kepdebugcategories.h"
#include "sim_fw40_i.h"
#include "sim_moxdriver.h"

namespace {

// Leaves the engine sized but with no object backed yet, so each test starts with an empty set of
// programmed SDs.
void Sized(DorviwEngine &e)
{
    ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    // SDs are programmed by the tail-waiting road while no CCQ runs.
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_config_fpm_values(e.dev.get(), 128));
    // The tests below rely on exactly three SDs, indexes 0 to 2.
    ASSERT_EQ(3u, e.hmc->sd_cnt);
}

// Fills a create request for a range of one object type. The kind decides whether an SD points to
// a page of descriptors or directly to one 2 MiB block.
dorviw_hmc_create_obj_info Create(DorviwEngine &e, uint32_t type, uint32_t start, uint32_t count,
                                  uint32_t kind = DORVIW_SD_TYPE_PAGED)
{
    return {e.hmc.get(), type, start, count, 0, kind, true};
}

TEST(DorviwHmcObjects, ACreateBacksItsPagesAndADeleteTakesThemBack)
{
    // Taken outside the inner scope, so the last check also covers what the fixture's destructor
    // has to free.
    const size_t before = SimMoxLiveBlockCount();
    {
        DorviwEngine e;
        Sized(e);
        const size_t sized = SimMoxLiveBlockCount();
        SimFw40 *fw = SimFw40Of(e.adapter.Family().Device());
        // Sizing may have left entries here; clearing them makes the later count that of the
        // create alone.
        fw->hmcPageInvalidations.clear();
        // 128 QP contexts of 512 bytes: 64 KiB at the start of SD 0, pages 0..15.
        dorviw_hmc_create_obj_info create = Create(e, 0, 0, 128);
        ASSERT_EQ(DORVIW_SUCCESS, e.dev->hmc_ops->create_hmc_object(e.dev.get(), &create));
        EXPECT_EQ(1u, create.add_sd_cnt);
        EXPECT_EQ(0u, e.hmc->sd_indexes[0]);
        const dorviw_hmc_sd_entry &sd = e.hmc->sd_entry[0];
        EXPECT_EQ(1u, sd.valid);
        EXPECT_EQ(16u, sd.pd_ref_cnt);
        EXPECT_EQ(1u, e.hmc->valid_sd_cnt);
        // The engine holds the address of the SD's descriptor page, not of a data page; each
        // descriptor in that page then holds one data page's address with bit 0 set.
        EXPECT_EQ(sd.pd_page.pa | 0x801, e.engine->sds.at(0));
        EXPECT_EQ(sd.pd_entry[15].bp.pa | 1, e.Qword(sd.pd_page.va, 15));
        // Descriptor 15 is the last one of the range (65536 / 4096 = 16 pages), so the next must
        // still be zero.
        EXPECT_EQ(0u, e.Qword(sd.pd_page.va, 16));
        ASSERT_EQ(16u, fw->hmcPageInvalidations.size());
        // The 17 new blocks are the 16 data pages and the one descriptor page of the SD.
        EXPECT_EQ(SimMoxLiveBlockCount(), sized + 17);
        dorviw_hmc_del_obj_info del = {e.hmc.get(), 0, 0, 128, 0, true};
        ASSERT_EQ(DORVIW_SUCCESS, e.dev->hmc_ops->delete_hmc_object(e.dev.get(), &del));
        EXPECT_EQ(1u, del.del_sd_cnt);
        EXPECT_EQ(0u, e.hmc->valid_sd_cnt);
        EXPECT_EQ(0u, e.engine->sds.count(0));
        EXPECT_EQ(sized, SimMoxLiveBlockCount());
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorviwHmcObjects, ACreateOverAnSdAlreadyValidRecordsOnlyTheNewOnes)
{
    DorviwEngine e;
    Sized(e);
    dorviw_hmc_create_obj_info qps = Create(e, 0, 0, 128);
    ASSERT_EQ(DORVIW_SUCCESS, Create_hmc_object(e.dev.get(), &qps));
    // The PBLE objects start inside SD 0 and run through SDs 1 and 2; they get no pages here.
    dorviw_hmc_create_obj_info pbles = Create(e, 14, 0, e.objects[14].cnt);
    ASSERT_EQ(DORVIW_SUCCESS, Create_hmc_object(e.dev.get(), &pbles));
    // SD 0 was already valid from the queue pair create, so only SDs 1 and 2 are new. sd_indexes
    // lists just those, which is why its first element is 1.
    EXPECT_EQ(2u, pbles.add_sd_cnt);
    EXPECT_EQ(1u, e.hmc->sd_indexes[0]);
    EXPECT_EQ(2u, e.hmc->sd_indexes[1]);
    EXPECT_EQ(3u, e.engine->sds.size());
    // SDs without page references can be removed by the delete of their own range, while SD 0 is
    // held by 16 of them.
    EXPECT_EQ(0u, e.hmc->sd_entry[1].pd_ref_cnt);
    dorviw_hmc_del_obj_info del = {e.hmc.get(), 14, 0, e.objects[14].cnt, 0, true};
    ASSERT_EQ(DORVIW_SUCCESS, delete_hmc_object(e.dev.get(), &del));
    // SD 0 still holds the QP pages: it stays.
    EXPECT_EQ(2u, del.del_sd_cnt);
    EXPECT_EQ(1u, e.engine->sds.size());
    dorviw_hmc_del_obj_info rest = {e.hmc.get(), 0, 0, 128, 0, true};
    // Removing the last 16 page references frees SD 0 as well.
    ASSERT_EQ(DORVIW_SUCCESS, delete_hmc_object(e.dev.get(), &rest));
    EXPECT_TRUE(e.engine->sds.empty());
}

TEST(DorviwHmcObjects, RefusesRangesBeyondTheObjectCount)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    DorviwEngine e;
    Sized(e);
    // A start equal to the count is the first index outside the range, since valid ones run from 0
    // to 511. This check answers without a message on create, but delete logs its own.
    dorviw_hmc_create_obj_info first = Create(e, 3, e.objects[3].cnt, 1);
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_OBJ_INDEX, Create_hmc_object(e.dev.get(), &first));
    EXPECT_EQ(std::string::npos, capture.Text().find("dorviw_sc_create_hmc_obj"));
    // The start is valid here, but 1 + 512 = 513 runs past the 512 objects, so the count is
    // refused instead.
    dorviw_hmc_create_obj_info count = Create(e, 3, 1, e.objects[3].cnt);
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_OBJ_COUNT, Create_hmc_object(e.dev.get(), &count));
    EXPECT_NE(std::string::npos, capture.Text().find("dorviw_sc_create_hmc_obj: error type 3, start = 1, req cnt 512, cnt = 512\n"));
    dorviw_hmc_del_obj_info del = {e.hmc.get(), 3, 512, 1, 0, true};
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_OBJ_INDEX, delete_hmc_object(e.dev.get(), &del));
    EXPECT_NE(std::string::npos,
              capture.Text().find("dorviw_sc_del_hmc_obj: error start_idx[0512]  >= [type 0003].cnt[0512]\n"));
    EXPECT_EQ(0u, e.hmc->valid_sd_cnt);
}

// The device's create and delete entries: the routines' answers, and what
// they leave in the SD table.
TEST(DorviwHmcObjects, TheDevicesCreateAndDeleteEntriesRunTheirRoutines)
{
    DorviwEngine e;
    Sized(e);
    dorviw_hmc_create_obj_info beyond = Create(e, 3, e.objects[3].cnt, 1);
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_OBJ_INDEX, dorviw_sc_create_hmc_obj(e.dev.get(), &beyond));
    dorviw_hmc_create_obj_info qps = Create(e, 0, 0, 128);
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_create_hmc_obj(e.dev.get(), &qps));
    EXPECT_EQ(1u, e.engine->sds.size());
    dorviw_hmc_del_obj_info wrong = {e.hmc.get(), 3, 512, 1, 0, true};
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_OBJ_INDEX, dorviw_sc_del_hmc_obj(e.dev.get(), &wrong));
    // The refused delete must leave the SD of the queue pairs programmed.
    EXPECT_EQ(1u, e.engine->sds.size());
    dorviw_hmc_del_obj_info del = {e.hmc.get(), 0, 0, 128, 0, true};
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_del_hmc_obj(e.dev.get(), &del));
    EXPECT_TRUE(e.engine->sds.empty());
}

TEST(DorviwHmcObjects, APageReferencedTwiceStaysMappedAfterOneRemove)
{
    DorviwEngine e;
    Sized(e);
    ASSERT_EQ(DORVIW_SUCCESS, sd_add_entry(&e.hw, e.hmc.get(), 0, DORVIW_SD_TYPE_PAGED, 0x200000));
    // sd_add_entry allocates the descriptor page but leaves the SD unmarked; the create path does
    // that itself, so a test that calls the lower routines has to set it.
    e.hmc->sd_entry[0].valid = 1;
    // Page index 7 is descriptor 7 of SD 0, as each SD covers 512 pages.
    ASSERT_EQ(DORVIW_SUCCESS, pd_add_entry(&e.hw, e.hmc.get(), 7, nullptr));
    ASSERT_EQ(DORVIW_SUCCESS, pd_add_entry(&e.hw, e.hmc.get(), 7, nullptr));
    dorviw_hmc_sd_entry &sd = e.hmc->sd_entry[0];
    EXPECT_EQ(2u, sd.pd_entry[7].ref_cnt);
    // The SD counts distinct pages, not references: page 7 added twice has ref_cnt 2 but adds 1
    // here.
    EXPECT_EQ(1u, sd.pd_ref_cnt);
    ASSERT_EQ(DORVIW_SUCCESS, pd_remove_entry(&e.hw, e.hmc.get(), 7, true));
    EXPECT_EQ(1u, sd.pd_entry[7].valid);
    EXPECT_EQ(sd.pd_entry[7].bp.pa | 1, e.Qword(sd.pd_page.va, 7));
    // An SD with a page still mapped must not go, or the engine would lose the memory behind it.
    EXPECT_EQ(DORVIW_ERR_NOT_READY, sd_prepare_remove_paged(e.hmc.get(), 0));
    ASSERT_EQ(DORVIW_SUCCESS, pd_remove_entry(&e.hw, e.hmc.get(), 7, true));
    EXPECT_EQ(0u, e.Qword(sd.pd_page.va, 7));
    // Dropping the SD's last page also frees the entry array, so pd_entry must not be read from
    // here on.
    EXPECT_EQ(nullptr, sd.pd_entry);
    // The descriptor page outlives this call and is the caller's to free, as the next step does.
    EXPECT_EQ(DORVIW_SUCCESS, sd_prepare_remove_paged(e.hmc.get(), 0));
    (void)dorviw_free_dma_mem(&e.hw, &sd.pd_page);
    // 3 * 512 = 1536 falls in SD 3, the first one past the three that exist.
    EXPECT_EQ(DORVIW_ERR_INVALID_PAGE_DESC_INDEX, pd_remove_entry(&e.hw, e.hmc.get(), 3 * 512, true));
}

TEST(DorviwHmcObjects, ADirectSdThatCannotBeAllocatedEndsTheCreateWithNothingLeft)
{
    DorviwEngine e;
    Sized(e);
    // The kernel access driver hands out no block of 2 MiB (a direct SD's
    // backing page); a PBLE range over SDs 0..2 fails on the first.
    const size_t sized = SimMoxLiveBlockCount();
    dorviw_hmc_create_obj_info create = Create(e, 14, 0, e.objects[14].cnt, DORVIW_SD_TYPE_DIRECT);
    EXPECT_EQ(DORVIW_ERR_NO_MEMORY, Create_hmc_object(e.dev.get(), &create));
    // The failure comes on the first SD, so nothing was added, marked valid or programmed, and the
    // live block count is back at its start.
    EXPECT_EQ(0u, create.add_sd_cnt);
    EXPECT_EQ(0u, e.hmc->valid_sd_cnt);
    EXPECT_EQ(sized, SimMoxLiveBlockCount());
    EXPECT_TRUE(e.engine->sds.empty());
    // Paged SDs over the same range still work.
    dorviw_hmc_create_obj_info paged = Create(e, 14, 0, e.objects[14].cnt);
    ASSERT_EQ(DORVIW_SUCCESS, Create_hmc_object(e.dev.get(), &paged));
    // Unlike the earlier test, SD 0 is not valid yet, so all three SDs are new.
    EXPECT_EQ(3u, paged.add_sd_cnt);
    dorviw_hmc_del_obj_info del = {e.hmc.get(), 14, 0, e.objects[14].cnt, 0, true};
    ASSERT_EQ(DORVIW_SUCCESS, delete_hmc_object(e.dev.get(), &del));
    EXPECT_EQ(sized, SimMoxLiveBlockCount());
}

} // namespace

namespace {

TEST(DorviwVfHmc, SetsUpOnlyVfFunctionsAndFailsWithoutTheVfBuffers)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    // Ids 15 and 48 lie just outside the VF range and are refused before any device is looked up;
    // 20 lies inside it.
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_FCN, dorviw_pf_init_vfhmc(e.dev.get(), 15, nullptr));
    EXPECT_NE(std::string::npos, capture.Text().find("dorviw_pf_init_vfhmc: invalid vf_hmc_fn_id  0xf\n"));
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_FCN, dorviw_pf_init_vfhmc(e.dev.get(), 48, nullptr));
    // No VF device of that function.
    EXPECT_EQ(DORVIW_ERR_BAD_PTR, dorviw_pf_init_vfhmc(e.dev.get(), 20, nullptr));
    // A VF device is found by its function id; its FPM hooks have no body,
    // so nothing is parsed and nothing is posted.
    dorviw_vf_dev vf = {};
    vf.vf_hmc_fn_id = 20;
    // The slot number differs from the function id on purpose: the search compares vf_hmc_fn_id
    // and does not use 20 as an index.
    e.dev->vf_dev[3] = &vf;
    EXPECT_EQ(&vf, vf_device_find(e.dev.get(), 20));
    EXPECT_EQ(&vf.vf_hmc_info, vf_hmc_info_find(e.dev.get(), 20));
    EXPECT_EQ(nullptr, vf_hmc_info_find(e.dev.get(), 21));
    EXPECT_EQ(DORVIW_ERR_NOT_READY, dorviw_pf_init_vfhmc(e.dev.get(), 20, nullptr));
    EXPECT_NE(std::string::npos, capture.Text().find("vf_dev 0x"));
    EXPECT_EQ(0u, e.engine->doorbellWrites);
    // vf is a local that is destroyed before the fixture, so the device must not keep its address.
    e.dev->vf_dev[3] = nullptr;
}

} // namespace
