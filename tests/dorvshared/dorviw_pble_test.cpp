// Physical buffer list entries on a simulated 40-gigabit adapter: the rows
// of a PBLE range, chunks handed out and backed with host pages on first
// use (the SD programmed into the engine), freed chunks that keep their
// backing, an exhausted row, and the release of the range's backing.
#include <gtest/gtest.h>

#include <vector>

#include "dorviw_engine_fixture.h"
#include "dorviw_hmc.h"
#include "dorviw_layout.h"
#include "dorviw_pble.h"
#include "dorviw_vchnl_pair.h"
#include "sim_moxdriver.h"

namespace {

constexpr uint32_t kPbleType = DORVIW_HMC_OBJECT_TYPES - 1;
constexpr uint64_t kSd = 0x200000;

struct Pool {
    dorviw_pble_info info = {};
    std::vector<dorviw_pble_chunk> chunks256, chunks4k;
};

// A device whose HMC has an SD table, and a PBLE range of a count at a base.
void Sized(DorviwEngine &e, Pool &pool, uint32_t count, uint64_t base)
{
    ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_config_fpm_values(e.dev.get(), 128));
    ASSERT_GE(e.hmc->sd_cnt, 3u);
    e.objects[kPbleType].cnt = count;
    e.objects[kPbleType].base = base;
    e.dev->pble_info = &pool.info;
    ASSERT_EQ(DORVIW_SUCCESS, e.dev->hmc_ops->pf_hmc_init_pble(e.dev.get()));
    pool.chunks256.assign(pool.info.rows[DORVIW_PBLE_ROW_256].max_chunk_cnt, dorviw_pble_chunk{});
    pool.chunks4k.assign(pool.info.rows[DORVIW_PBLE_ROW_4K].max_chunk_cnt, dorviw_pble_chunk{});
    pool.info.rows[DORVIW_PBLE_ROW_256].chunks = pool.chunks256.data();
    pool.info.rows[DORVIW_PBLE_ROW_4K].chunks = pool.chunks4k.data();
}

TEST(DorviwPble, TheRowsOfAnAlignedAndAnUnalignedRange)
{
    struct Row {
        uint32_t count;
        uint64_t base;
        uint32_t first4k, max4k, first256, max256;
    };
    const Row rows[] = {
        {0x80000, 0, 0, 512, 262144, 8192},
        {0x80000, 2 * kSd, 0, 512, 262144, 8192},
        {2048, 2 * kSd + 0x100, 480, 1, 480 + 512, 32},
    };
    for (const Row &row : rows) {
        DorviwEngine e;
        ASSERT_TRUE(e.adapter.Ok());
        ASSERT_EQ(DORVIW_SUCCESS, e.Init());
        hmc_info &hmc = *e.hmc;
        hmc.signature = DORVIW_SIG_HMC;
        e.objects[kPbleType].cnt = row.count;
        e.objects[kPbleType].base = row.base;
        dorviw_pble_info info = {};
        e.dev->pble_info = &info;
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_init_pble(e.dev.get()));
        EXPECT_EQ(DORVIW_SIG_PBLE, info.signature);
        const dorviw_pble_row &r4k = info.rows[DORVIW_PBLE_ROW_4K];
        const dorviw_pble_row &r256 = info.rows[DORVIW_PBLE_ROW_256];
        EXPECT_EQ(row.first4k, r4k.first_fpm_idx);
        EXPECT_EQ(row.max4k, r4k.max_chunk_cnt);
        EXPECT_EQ(512u, r4k.chunk_size);
        EXPECT_EQ(DORVIW_PBLE_NONE, r4k.last_added);
        EXPECT_EQ(row.first256, r256.first_fpm_idx);
        EXPECT_EQ(row.max256, r256.max_chunk_cnt);
        EXPECT_EQ(32u, r256.chunk_size);
        EXPECT_EQ(0u, r256.next_avail);
    }
}

TEST(DorviwPble, ACountThatIsNotAMultipleOf1024AndABadRecordAreRefused)
{
    DorviwEngine e;
    ASSERT_TRUE(e.adapter.Ok());
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    e.hmc->signature = DORVIW_SIG_HMC;
    dorviw_pble_info info = {};
    e.dev->pble_info = &info;
    e.objects[kPbleType].cnt = 1024 + 512;
    EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, dorviw_sc_pf_hmc_init_pble(e.dev.get()));
    e.hmc->signature = 0;
    e.objects[kPbleType].cnt = 1024;
    EXPECT_EQ(DORVIW_ERR_BAD_PTR, dorviw_sc_pf_hmc_init_pble(e.dev.get()));
    EXPECT_EQ(DORVIW_ERR_BAD_PTR, dorviw_sc_pf_hmc_init_pble(nullptr));
    uint32_t chunk = 0;
    EXPECT_EQ(DORVIW_ERR_BAD_PTR, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_4K, &chunk));
}

TEST(DorviwPble, TheFirstChunkBacksTheSdOfTheRangesFirstPageAndProgramsIt)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorviwEngine e;
        Pool pool;
        Sized(e, pool, 4096, 2 * kSd);
        uint32_t chunk = 99;
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_4K, &chunk));
        EXPECT_EQ(0u, chunk);
        // A 2 MiB page is more than one DMA block: the SD falls back to a paged one.
        const dorviw_hmc_sd_entry &sd = e.hmc->sd_entry[2];
        EXPECT_EQ(1u, sd.valid);
        EXPECT_EQ(DORVIW_SD_TYPE_PAGED, sd.entry_type);
        ASSERT_NE(nullptr, sd.pd_entry);
        EXPECT_EQ(1u, sd.pd_entry[0].valid);
        EXPECT_EQ(1u, e.engine->sds.count(2));
        EXPECT_EQ(sd.pd_page.pa | DORVIW_SD_DATA_VALID, e.engine->sds[2] & ~0x800ull);
        uint64_t va = 0;
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_pble_get_va(&pool.info, DORVIW_PBLE_ROW_4K, 0, &va));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(sd.pd_entry[0].bp.va), va);
        uint32_t index = 0;
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_pble_get_first_fpm_idx(&pool.info, DORVIW_PBLE_ROW_4K, 0, &index));
        EXPECT_EQ(0u, index);
        // One 4 KiB chunk per page: the second chunk takes the next page.
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_4K, &chunk));
        EXPECT_EQ(1u, chunk);
        EXPECT_EQ(1u, sd.pd_entry[1].valid);
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_pble_get_first_fpm_idx(&pool.info, DORVIW_PBLE_ROW_4K, 1, &index));
        EXPECT_EQ(512u, index);
        EXPECT_EQ(DORVIW_ERR_INVALID_PBLE_INDEX, dorviw_sc_pf_hmc_pble_get_va(&pool.info, DORVIW_PBLE_ROW_4K, 4, &va));
        EXPECT_EQ(DORVIW_ERR_INVALID_PBLE_INDEX,
                  dorviw_sc_pf_hmc_pble_get_first_fpm_idx(&pool.info, DORVIW_PBLE_ROW_4K, 4, &index));
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_del_pble_objects(e.dev.get(), 0));
        EXPECT_EQ(0u, sd.valid);
        e.Release();
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorviwPble, AFreedChunkKeepsItsBackingAndIsTakenAgainWithoutNewPages)
{
    DorviwEngine e;
    Pool pool;
    Sized(e, pool, 2048, 2 * kSd + 0x100);
    uint32_t chunk = 0;
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &chunk));
    EXPECT_EQ(0u, chunk);
    const dorviw_pble_row &row = pool.info.rows[DORVIW_PBLE_ROW_256];
    // Row 0 starts at PBLE 480 + 512 = 992, byte 0x1F00 + 0x100 of the SD: page 2, offset 0; 16 chunks backed.
    EXPECT_EQ(15u, row.last_added);
    EXPECT_EQ(992u, pool.chunks256[0].fpm_idx);
    EXPECT_EQ(992u + 32u, pool.chunks256[1].fpm_idx);
    EXPECT_EQ(pool.chunks256[0].va + 256, pool.chunks256[1].va);
    const size_t backed = SimMoxLiveBlockCount();
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pfvf_hmc_free_pble(&pool.info, DORVIW_PBLE_ROW_256, 0));
    EXPECT_EQ(0u, pool.chunks256[0].in_use);
    EXPECT_EQ(1u, pool.chunks256[0].backed);
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &chunk));
    EXPECT_EQ(0u, chunk);
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &chunk));
    EXPECT_EQ(1u, chunk);
    EXPECT_EQ(backed, SimMoxLiveBlockCount());
    EXPECT_EQ(DORVIW_ERR_INVALID_PBLE_INDEX, dorviw_sc_pfvf_hmc_free_pble(&pool.info, DORVIW_PBLE_ROW_256, 32));
    EXPECT_EQ(DORVIW_ERR_BAD_PTR, dorviw_sc_pfvf_hmc_free_pble(nullptr, DORVIW_PBLE_ROW_256, 0));
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_del_pble_objects(e.dev.get(), 0));
}

TEST(DorviwPble, ARowWithEveryChunkInUseRefusesTheNextAllocation)
{
    DorviwEngine e;
    Pool pool;
    Sized(e, pool, 2048, 2 * kSd);
    uint32_t chunk = 0;
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_4K, &chunk));
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_4K, &chunk));
    EXPECT_EQ(1u, chunk);
    EXPECT_EQ(DORVIW_ERR_PBLE_EXHAUSTED, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_4K, &chunk));
    for (uint32_t i = 0; i < 32; ++i) {
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &chunk));
    }
    EXPECT_EQ(DORVIW_ERR_PBLE_EXHAUSTED, dorviw_sc_pf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &chunk));
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_del_pble_objects(e.dev.get(), 0));
}

} // namespace

namespace {

TEST(DorviwPble, AVfBacksChunksWithItsOwnPagesAndHandsThemOutRoundRobin)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorviwEngine e;
        Pool pool;
        Sized(e, pool, 2048, 2 * kSd);
        dorviw_dma_mem pages[2] = {};
        for (dorviw_dma_mem &page : pages) {
            ASSERT_EQ(DORVIW_SUCCESS, dorviw_allocate_dma_mem(&e.hw, &page, 4096, 4096));
        }
        uint32_t index = 0;
        EXPECT_EQ(DORVIW_ERR_BAD_PTR, dorviw_vf_hmc_add_bp(e.dev.get(), &pages[0], DORVIW_SD_TYPE_PAGED, 0, nullptr));
        EXPECT_EQ(DORVIW_ERR_BAD_PTR, dorviw_vf_hmc_add_bp(e.dev.get(), nullptr, DORVIW_SD_TYPE_PAGED, 0, &index));
        // Row 0 starts at PBLE 1,024: byte 8 KiB of SD 2, page 1,026 of the function.
        ASSERT_EQ(DORVIW_SUCCESS,
                  dorviw_vf_hmc_add_bp(e.dev.get(), &pages[0], DORVIW_SD_TYPE_PAGED, DORVIW_PBLE_ROW_256, &index));
        EXPECT_EQ(2 * 512u + 2, index);
        EXPECT_EQ(15u, pool.info.rows[DORVIW_PBLE_ROW_256].last_added);
        EXPECT_EQ(DORVIW_ERR_INVALID_PBLE_INDEX,
                  dorviw_vf_hmc_add_bp(e.dev.get(), &pages[0], DORVIW_SD_TYPE_DIRECT, DORVIW_PBLE_ROW_256, &index));
        uint32_t first = 0, chunk = 0;
        uint64_t va = 0;
        for (uint32_t i = 0; i < 16; ++i) {
            ASSERT_EQ(DORVIW_SUCCESS, dorviw_vf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &first, &va, &chunk));
            EXPECT_EQ(i, chunk);
            EXPECT_EQ(1024u + 32 * i, first);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(pages[0].va) + 256 * i, va);
        }
        EXPECT_EQ(DORVIW_ERR_PBLE_REMAINDER,
                  dorviw_vf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &first, &va, &chunk));
        ASSERT_EQ(DORVIW_SUCCESS,
                  dorviw_vf_hmc_add_bp(e.dev.get(), &pages[1], DORVIW_SD_TYPE_PAGED, DORVIW_PBLE_ROW_256, &index));
        EXPECT_EQ(2 * 512u + 3, index);
        for (uint32_t i = 16; i < 32; ++i) {
            ASSERT_EQ(DORVIW_SUCCESS, dorviw_vf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &first, &va, &chunk));
            EXPECT_EQ(i, chunk);
        }
        EXPECT_EQ(DORVIW_ERR_PBLE_EXHAUSTED,
                  dorviw_vf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &first, &va, &chunk));
        // A freed chunk is found again by the round robin, wrapping to it.
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pfvf_hmc_free_pble(&pool.info, DORVIW_PBLE_ROW_256, 3));
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_vf_hmc_alloc_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &first, &va, &chunk));
        EXPECT_EQ(3u, chunk);
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_vf_free_pbl_chunk_bp(e.dev.get()));
        EXPECT_EQ(0u, e.hmc->sd_entry[2].valid);
        e.Release();
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

// On a VF device the chunks a backing page gives become PBLE objects of
// the VF's function on its PF first; the PF's refusal is the result and
// leaves the chunks unbacked.
TEST(DorviwPble, AVfAsksItsPfToAddThePblesOfNewChunks)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorviwEngine e;
        Pool pool;
        Sized(e, pool, 4096, 2 * kSd);
        // The PF: a second device record on the same engine.
        dorviw_sc_dev pf = {};
        pf.signature = DORVIW_SIG_DEVICE;
        pf.is_pf = 1;
        pf.hw = &e.hw;
        pf.cqp = &e.cqp;
        {
            DorviwVchnlPair pair(&pf);
            pair.AddVf(e.dev.get(), 11);
            uint16_t function = 0;
            ASSERT_EQ(DORVIW_SUCCESS, dorviw_vchnl_vf_get_hmc_fcn(e.dev.get(), &function));
            const dorviw_pble_row &row = pool.info.rows[DORVIW_PBLE_ROW_4K];
            EXPECT_EQ(DORVIW_ERR_NOT_READY,
                      dorviw_pf_hmc_add_bp_for_pble(e.dev.get(), e.dev->hmc_fn_id, DORVIW_PBLE_ROW_4K));
            EXPECT_EQ(DORVIW_PBLE_NONE, row.last_added);
            EXPECT_EQ(0u, pool.chunks4k[0].backed);
            // The request: type 14, the row's first FPM index, one chunk of 512 PBLEs.
            ASSERT_EQ(2u, pair.answers.size());
            const uint8_t *request = pf.vf_dev[0]->vf_msg_buffer;
            EXPECT_EQ(DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE, request[0]);
            EXPECT_EQ(kPbleType, request[16]);
            EXPECT_EQ(row.first_fpm_idx, static_cast<uint32_t>(request[20] | request[21] << 8));
            EXPECT_EQ(512u, static_cast<uint32_t>(request[24] | request[25] << 8));
        }
        e.dev->is_pf = 1;
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_del_pble_objects(e.dev.get(), 0));
        e.Release();
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorviwPble, ThePfProgramsAndClearsTheSdsOfAVfsBackingPages)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorviwEngine e;
        Pool pool;
        Sized(e, pool, 0x80000, kSd);
        dorviw_sc_dev *dev = e.dev.get();
        EXPECT_EQ(DORVIW_ERR_INVALID_HMC_FCN, dorviw_pf_configure_vf_bp_for_pbles(dev, 47, 1, 0, 0));
        EXPECT_EQ(DORVIW_ERR_INVALID_HMC_FCN, dorviw_pf_configure_vf_bp_for_pbles(dev, 5, 1, 0, 0));
        EXPECT_EQ(DORVIW_ERR_INVALID_HMC_FCN, dorviw_pf_configure_vf_bp_for_pbles(dev, 20, 1, 0, 0)); // no such VF
        EXPECT_EQ(DORVIW_ERR_INVALID_HMC_FCN, dorviw_pf_unconfigure_vf_pble_bp(dev, 47));
        // A page of SD 2 (page index 1,030), and SD 1 as a direct SD.
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_pf_configure_vf_bp_for_pbles(dev, 0, DORVIW_SD_TYPE_PAGED, 1030, 0xAB000));
        const dorviw_hmc_sd_entry &paged = e.hmc->sd_entry[2];
        EXPECT_EQ(1u, paged.valid);
        EXPECT_EQ(DORVIW_SD_TYPE_PAGED, paged.entry_type);
        EXPECT_EQ(0xAB000u, paged.pd_entry[6].bp.pa);
        EXPECT_EQ(0xAB001u, e.Qword(paged.pd_page.va, 6));
        EXPECT_EQ(1u, e.engine->sds.count(2));
        EXPECT_EQ(DORVIW_ERR_INVALID_PAGE_DESC_INDEX,
                  dorviw_pf_configure_vf_bp_for_pbles(dev, 0, DORVIW_SD_TYPE_PAGED, 1030, 0xAB000));
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_pf_configure_vf_bp_for_pbles(dev, 0, DORVIW_SD_TYPE_DIRECT, 1, 0x400000));
        EXPECT_EQ(0x400000u | DORVIW_SD_DATA_DIRECT | DORVIW_SD_DATA_VALID, e.engine->sds[1] & ~0x800ull);
        EXPECT_EQ(DORVIW_ERR_INVALID_SD_INDEX,
                  dorviw_pf_configure_vf_bp_for_pbles(dev, 0, DORVIW_SD_TYPE_DIRECT, 1, 0x400000));
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_pf_unconfigure_vf_pble_bp(dev, 0));
        EXPECT_EQ(0u, e.hmc->sd_entry[1].valid);
        EXPECT_EQ(0u, e.hmc->sd_entry[2].valid);
        EXPECT_EQ(0u, e.engine->sds.count(1));
        e.Release();
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

} // namespace
