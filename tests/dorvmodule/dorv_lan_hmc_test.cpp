// The LAN host-memory cache of a simulated 40-gigabit function: the object
// layout from the counts and the firmware's sizes, the direct and paged
// models with the segment and page descriptors the device is given, queue
// contexts packed into the cache and read back, the fall-back to paged
// segments, reference-counted pages, and the shut-down that gives every
// block back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dorv_lan_hmc.h"
#include "dorv_module_fixture.h"
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_host.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kFirmwareFlags = 0x78001020u;

class DorvLanHmcTest : public DorvModuleTest {
protected:
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kFirmwareFlags));
        m_blocks = SimMoxLiveBlockCount();
    }
    void TearDown() override
    {
        SimMoxLimitBlockSize(0);
        DorvModuleTest::TearDown();
    }
    SimFw40 *Fw() const { return SimFw40Of(SimDeviceOf(SimHostCurrent().adapters.at(0))); }
    struct dorv_hmc_info *Hmc() const { return &Hw()->hmc; }
    const struct dorv_hmc_obj_info &Object(uint32_t Kind) const
    {
        return static_cast<const struct dorv_hmc_obj_info *>(Hmc()->hmc_obj)[Kind];
    }
    struct dorv_hmc_sd_entry &Segment(uint32_t Index) const
    {
        return static_cast<struct dorv_hmc_sd_entry *>(Hmc()->sd_entry)[Index];
    }
    // Shuts the cache down and checks that nothing of it is left.
    void ShutDown()
    {
        EXPECT_EQ(0, dorv_shutdown_lan_hmc(Hw()));
        EXPECT_EQ(nullptr, Hmc()->hmc_obj);
        EXPECT_EQ(nullptr, Hmc()->sd_entry);
        EXPECT_EQ(0u, Hmc()->sd_cnt);
        EXPECT_EQ(m_blocks, SimMoxLiveBlockCount());
    }
    // Device memory as the device sees it.
    static const uint8_t *Bytes(const struct dorv_dma_mem &Memory) { return SimMoxResolveMemory(Memory.pa, Memory.size); }
    size_t m_blocks = 0;
};

TEST_F(DorvLanHmcTest, ObjectsLaidOutFromTheCountsAndTheFirmwareSizes)
{
    const struct {
        const char *name;
        uint32_t tx, rx, fcoeContexts, fcoeFilters;
        uint64_t lanSize;
        uint64_t bases[4];
    } rows[] = {
        {"64 transmit and 64 receive queues", 64, 64, 0, 0, 10240, {0, 8192, 10240, 10240}},
        {"every kind, each aligned to 512 bytes", 10, 3, 2, 1, 3072, {0, 1536, 2048, 2560}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(0, dorv_init_lan_hmc(Hw(), row.tx, row.rx, row.fcoeContexts, row.fcoeFilters));
        EXPECT_EQ(DORV_HMC_SIGNATURE, Hmc()->signature);
        EXPECT_EQ(1u, Hmc()->sd_cnt);
        EXPECT_EQ(row.lanSize, Object(DORV_HMC_LAN_FULL).size);
        EXPECT_EQ(row.tx + row.rx + row.fcoeContexts + row.fcoeFilters, Object(DORV_HMC_LAN_FULL).cnt);
        EXPECT_EQ(64u + 64u + 4096u + 2048u, Object(DORV_HMC_LAN_FULL).max_cnt);
        const uint64_t sizes[] = {128, 32, 64, 64};
        for (uint32_t k = 0; k < 4; k++) {
            EXPECT_EQ(row.bases[k], Object(k + 1).base) << k;
            EXPECT_EQ(sizes[k], Object(k + 1).size) << k;
        }
        ShutDown();
    }
    const struct {
        const char *name;
        uint32_t tx, rx;
    } refused[] = {{"one transmit queue too many", 65, 64}, {"one receive queue too many", 64, 65}};
    for (const auto &row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DORV_ERR_INVALID_HMC_OBJ_COUNT, dorv_init_lan_hmc(Hw(), row.tx, row.rx, 0, 0));
        EXPECT_EQ(nullptr, Hmc()->hmc_obj);
        EXPECT_EQ(nullptr, Hmc()->sd_entry);
        EXPECT_EQ(m_blocks, SimMoxLiveBlockCount());
    }
}

TEST_F(DorvLanHmcTest, DirectModelProgramsOneSegmentAndTheObjectRegisters)
{
    ASSERT_EQ(0, dorv_init_lan_hmc(Hw(), 64, 64, 0, 0));
    ASSERT_EQ(0, dorv_configure_lan_hmc(Hw(), DORV_HMC_MODEL_DIRECT_PREFERRED));
    const struct dorv_hmc_sd_entry &segment = Segment(0);
    ASSERT_EQ(DORV_SD_TYPE_DIRECT, segment.type);
    EXPECT_TRUE(segment.valid);
    EXPECT_EQ(10240u, segment.direct.backing.size);
    ASSERT_EQ(1u, Fw()->hmcSegments.count(0));
    EXPECT_EQ(static_cast<uint32_t>(segment.direct.backing.pa) | 0x803u, Fw()->hmcSegments[0].low);
    EXPECT_EQ(static_cast<uint32_t>(segment.direct.backing.pa >> 32), Fw()->hmcSegments[0].high);
    EXPECT_EQ(m_blocks + 1, SimMoxLiveBlockCount());
    const uint32_t bases[] = {0, 16, 20, 20};
    const uint32_t counts[] = {64, 64, 0, 0};
    for (uint32_t k = 0; k < 4; k++) {
        EXPECT_EQ(bases[k], Register(DORV_GLHMC_OBJ_BASE(k, Hmc()->hmc_fn_id))) << k;
        EXPECT_EQ(counts[k], Register(DORV_GLHMC_OBJ_COUNT(k, Hmc()->hmc_fn_id))) << k;
    }
    uint8_t *address = nullptr;
    ASSERT_EQ(0, dorv_hmc_get_object_va(Hmc(), &address, DORV_HMC_LAN_RX, 63));
    EXPECT_EQ(static_cast<uint8_t *>(segment.direct.backing.va) + 8192 + 63 * 32, address);
    EXPECT_EQ(DORV_ERR_INVALID_HMC_OBJ_INDEX, dorv_hmc_get_object_va(Hmc(), &address, DORV_HMC_LAN_RX, 64));
    ShutDown();
    EXPECT_EQ(0x802u, Fw()->hmcSegments[0].low);
    EXPECT_EQ(0u, Fw()->hmcSegments[0].high);
}

TEST_F(DorvLanHmcTest, QueueContextsPackedIntoTheCacheAndReadBack)
{
    ASSERT_EQ(0, dorv_init_lan_hmc(Hw(), 64, 64, 0, 0));
    ASSERT_EQ(0, dorv_configure_lan_hmc(Hw(), DORV_HMC_MODEL_DIRECT_ONLY));
    const uint8_t *memory = Bytes(Segment(0).direct.backing);
    ASSERT_NE(nullptr, memory);

    struct dorv_hmc_obj_txq tx = {};
    tx.head = 0x1ABC; // 13 bits
    tx.new_context = 1;
    tx.base = 0x123456789ull;
    tx.timesync_ena = 1;
    tx.head_wb_ena = 1;
    tx.qlen = 64;
    tx.head_wb_addr = 0xFEDCBA9876543210ull;
    tx.rdylist = 0x3FF;
    tx.elem_52 = 1;
    tx.elem_53 = 1;
    tx.elem_136 = 0xFFFFFFFFFFFFFull;
    ASSERT_EQ(0, dorv_set_lan_tx_queue_context(Hw(), 3, &tx));
    const uint8_t *context = memory + 3 * 128;
    EXPECT_EQ(0x1ABCu, KepGetLe16(context) & 0x1FFF);
    EXPECT_EQ(0x7u, (context[3] >> 4) & 0x7); // bits 28, 29 and the new-context bit 30
    EXPECT_EQ(0x123456789ull, KepGetLe64(context + 4) & ((1ull << 57) - 1));
    EXPECT_EQ(64u, (KepGetLe16(context + 20) >> 1) & 0x1FFF); // queue length at bit 161
    EXPECT_EQ(1u, context[20] & 1);                           // head write-back enable at bit 160
    EXPECT_EQ(0xFEDCBA9876543210ull, KepGetLe64(context + 24));
    EXPECT_EQ(0x3FFu, (KepGetLe16(context + 122) >> 4) & 0x3FF); // ready list at bit 980
    // The neighbours' contexts stay untouched.
    for (uint32_t i = 0; i < 128; i++) {
        ASSERT_EQ(0u, memory[2 * 128 + i]) << i;
        ASSERT_EQ(0u, memory[4 * 128 + i]) << i;
    }
    struct dorv_hmc_obj_txq back = {};
    ASSERT_EQ(0, dorv_get_lan_tx_queue_context(Hw(), 3, &back));
    EXPECT_EQ(0, std::memcmp(&tx, &back, sizeof(tx)));

    struct dorv_hmc_obj_rxq rx = {};
    rx.head = 0x0FFF;
    rx.base = 0x1000;
    rx.qlen = 64;
    rx.dbuff = 76;
    rx.dsize = 1;
    rx.crcstrip = 1;
    rx.rxmax = 9728;
    ASSERT_EQ(0, dorv_set_lan_rx_queue_context(Hw(), 2, &rx));
    const uint8_t *rxContext = memory + 8192 + 2 * 32;
    EXPECT_EQ(9728u, (KepGetLe32(rxContext + 21) >> 6) & 0x3FFF); // maximum frame at bit 174
    EXPECT_EQ(76u, (KepGetLe16(rxContext + 12) >> 6) & 0x7F);     // data buffer at bit 102
    struct dorv_hmc_obj_rxq rxBack = {};
    ASSERT_EQ(0, dorv_get_lan_rx_queue_context(Hw(), 2, &rxBack));
    EXPECT_EQ(0, std::memcmp(&rx, &rxBack, sizeof(rx)));
    // A field wider than its element keeps only its low bits.
    rx.head = 0xFFFF;
    ASSERT_EQ(0, dorv_set_lan_rx_queue_context(Hw(), 2, &rx));
    ASSERT_EQ(0, dorv_get_lan_rx_queue_context(Hw(), 2, &rxBack));
    EXPECT_EQ(0x1FFFu, rxBack.head);
    EXPECT_EQ(0u, rxBack.elem_2);

    ASSERT_EQ(0, dorv_clear_lan_tx_queue_context(Hw(), 3));
    for (uint32_t i = 0; i < 128; i++) {
        ASSERT_EQ(0u, context[i]) << i;
    }
    EXPECT_EQ(DORV_ERR_INVALID_HMC_OBJ_INDEX, dorv_set_lan_tx_queue_context(Hw(), 64, &tx));
    ShutDown();
    // Without a cache a context has nowhere to go.
    EXPECT_EQ(DORV_ERR_BAD_PTR, dorv_set_lan_tx_queue_context(Hw(), 0, &tx));
}

TEST_F(DorvLanHmcTest, PagedModelGivesOnePageDescriptorPerPage)
{
    ASSERT_EQ(0, dorv_init_lan_hmc(Hw(), 64, 64, 0, 0));
    ASSERT_EQ(0, dorv_configure_lan_hmc(Hw(), DORV_HMC_MODEL_PAGED_ONLY));
    const struct dorv_hmc_sd_entry &segment = Segment(0);
    ASSERT_EQ(DORV_SD_TYPE_PAGED, segment.type);
    EXPECT_EQ(static_cast<uint32_t>(segment.paged.page_table.pa) | 0x801u, Fw()->hmcSegments[0].low);
    // 10240 bytes: pages 0 to 2.
    EXPECT_EQ(3u, segment.paged.valid_pages);
    const uint8_t *table = Bytes(segment.paged.page_table);
    ASSERT_NE(nullptr, table);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(segment.paged.pages[i].page.pa | 1u, KepGetLe64(table + 8 * i)) << i;
    }
    EXPECT_EQ(0u, KepGetLe64(table + 24));
    EXPECT_EQ(m_blocks + 4, SimMoxLiveBlockCount());
    uint8_t *address = nullptr;
    ASSERT_EQ(0, dorv_hmc_get_object_va(Hmc(), &address, DORV_HMC_LAN_RX, 1));
    EXPECT_EQ(static_cast<uint8_t *>(segment.paged.pages[2].page.va) + 32, address);
    ASSERT_EQ(0, dorv_hmc_get_object_va(Hmc(), &address, DORV_HMC_LAN_TX, 40));
    EXPECT_EQ(static_cast<uint8_t *>(segment.paged.pages[1].page.va) + (40 * 128 - 4096), address);

    // A page added twice goes only with the second removal.
    ASSERT_EQ(0, dorv_add_pd_table_entry(Hw(), Hmc(), 1, nullptr));
    EXPECT_EQ(2u, segment.paged.pages[1].ref_cnt);
    ASSERT_EQ(0, dorv_remove_pd_bp(Hw(), Hmc(), 1));
    EXPECT_TRUE(segment.paged.pages[1].valid);
    EXPECT_TRUE(Fw()->hmcPageInvalidations.empty());
    ASSERT_EQ(0, dorv_remove_pd_bp(Hw(), Hmc(), 1));
    EXPECT_FALSE(segment.paged.pages[1].valid);
    EXPECT_EQ(0u, KepGetLe64(table + 8));
    ASSERT_EQ(1u, Fw()->hmcPageInvalidations.size());
    EXPECT_EQ(1u << 16, Fw()->hmcPageInvalidations[0]);
    // A segment that still has pages is not released.
    EXPECT_EQ(DORV_ERR_NOT_READY, dorv_hmc_release_pd_segment(Hw(), Hmc(), 0));

    ShutDown();
    EXPECT_EQ((std::vector<uint32_t>{1u << 16, 0u, 2u << 16}), Fw()->hmcPageInvalidations);
    EXPECT_EQ(0x800u, Fw()->hmcSegments[0].low);
}

TEST_F(DorvLanHmcTest, DirectPreferredFallsBackToPagedSegments)
{
    ASSERT_EQ(0, dorv_init_lan_hmc(Hw(), 64, 64, 0, 0));
    SimMoxLimitBlockSize(4096); // no block as large as the 10240-byte direct segment
    EXPECT_EQ(DORV_ERR_NO_MEMORY, dorv_configure_lan_hmc(Hw(), DORV_HMC_MODEL_DIRECT_ONLY));
    EXPECT_TRUE(Fw()->hmcSegments.empty());
    EXPECT_FALSE(Segment(0).valid);
    EXPECT_EQ(m_blocks, SimMoxLiveBlockCount());
    ASSERT_EQ(0, dorv_configure_lan_hmc(Hw(), DORV_HMC_MODEL_DIRECT_PREFERRED));
    EXPECT_EQ(DORV_SD_TYPE_PAGED, Segment(0).type);
    EXPECT_EQ(0x801u, Fw()->hmcSegments[0].low & 0xFFFu);
    ShutDown();
}

TEST_F(DorvLanHmcTest, RequestsOutsideTheCacheAreRefused)
{
    EXPECT_EQ(DORV_ERR_BAD_PTR, dorv_create_lan_hmc_object(Hw(), nullptr));
    ASSERT_EQ(0, dorv_init_lan_hmc(Hw(), 64, 64, 0, 0));
    const struct {
        const char *name;
        uint32_t kind, start, count;
        dorv_status expected;
    } rows[] = {
        {"first index at the maximum", DORV_HMC_LAN_TX, 64, 1, DORV_ERR_INVALID_HMC_OBJ_INDEX},
        {"range past the maximum", DORV_HMC_LAN_TX, 60, 5, DORV_ERR_INVALID_HMC_OBJ_COUNT},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        struct dorv_hmc_lan_create_obj_info info = {Hmc(), row.kind, row.start, row.count, DORV_SD_TYPE_DIRECT, 0};
        EXPECT_EQ(row.expected, dorv_create_lan_hmc_object(Hw(), &info));
    }
    struct dorv_hmc_lan_create_obj_info other = {Hmc(), DORV_HMC_LAN_FULL, 0, 1, 7, 0};
    EXPECT_EQ(DORV_ERR_INVALID_SD_TYPE, dorv_create_lan_hmc_object(Hw(), &other));
    EXPECT_EQ(DORV_ERR_INVALID_SD_TYPE, dorv_configure_lan_hmc(Hw(), 3));
    EXPECT_EQ(DORV_ERR_INVALID_SD_INDEX, dorv_add_sd_table_entry(Hw(), Hmc(), 1, DORV_SD_TYPE_PAGED, 0));
    EXPECT_EQ(DORV_ERR_INVALID_PD_INDEX, dorv_add_pd_table_entry(Hw(), Hmc(), 512, nullptr));
    EXPECT_TRUE(Fw()->hmcSegments.empty());
    ASSERT_EQ(0, dorv_configure_lan_hmc(Hw(), DORV_HMC_MODEL_DIRECT_ONLY));
    EXPECT_EQ(DORV_ERR_INVALID_SD_TYPE, dorv_remove_pd_bp(Hw(), Hmc(), 0));
    Hmc()->signature = 0;
    struct dorv_hmc_lan_create_obj_info unsigned_ = {Hmc(), DORV_HMC_LAN_TX, 0, 1, DORV_SD_TYPE_DIRECT, 0};
    EXPECT_EQ(DORV_ERR_BAD_PTR, dorv_create_lan_hmc_object(Hw(), &unsigned_));
    uint8_t *address = nullptr;
    EXPECT_EQ(DORV_ERR_BAD_PTR, dorv_hmc_get_object_va(Hmc(), &address, DORV_HMC_LAN_TX, 0));
    Hmc()->signature = DORV_HMC_SIGNATURE;
    ShutDown();
}
} // namespace
