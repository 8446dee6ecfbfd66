// The read of one host-memory cache page: direct and paged segments, pages
// that are not valid, a buffer only as long as the page, and indexes past
// the cache's limits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dorv_data_services.h"
#include "dorv_hmc.h"
#include "dorv_i.h"

namespace {
constexpr uint32_t kPageSize = 4096;

class DorvHmcPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(static_cast<void *>(m_adapter.get()), 0, sizeof(KEP_ADAPTER_STRUCTURE));
        *m_hw = {};
        m_adapter->AdapterInterface = m_hw.get();
        m_direct.assign(kPageSize, 0xD1);
        m_paged.assign(kPageSize, 0x9A);
        m_pages.assign(DORV_HMC_PAGES_PER_SEGMENT, dorv_hmc_page_record{});
        m_pages[3].valid = true;
        m_pages[3].page = {m_paged.data(), 0, kPageSize};
        m_pages[3].ref_cnt = 2;
        m_segments.assign(3, dorv_hmc_sd_entry{});
        m_segments[0].type = DORV_SD_TYPE_DIRECT;
        m_segments[0].valid = true;
        m_segments[0].direct.backing = {m_direct.data(), 0, kPageSize};
        m_segments[0].direct.ref_cnt = 5;
        m_segments[1].type = DORV_SD_TYPE_PAGED;
        m_segments[1].valid = true;
        m_segments[1].paged.pages = m_pages.data();
        m_hw->hmc.sd_entry = m_segments.data();
        m_hw->hmc.sd_cnt = static_cast<uint32_t>(m_segments.size());
    }
    KEP_STATUS Read(uint32_t Segment, uint32_t Page, uint32_t Length)
    {
        m_buffer.assign(Length, 0x55);
        m_record = {};
        m_record.buffer = m_buffer.data();
        m_record.buffer_length = Length;
        return _KepDorvReadHmcPage(m_adapter.get(), Segment, Page, &m_record);
    }
    std::unique_ptr<KEP_ADAPTER_STRUCTURE> m_adapter = std::make_unique<KEP_ADAPTER_STRUCTURE>();
    std::unique_ptr<dorv_hw> m_hw = std::make_unique<dorv_hw>();
    std::vector<uint8_t> m_direct, m_paged, m_buffer;
    std::vector<dorv_hmc_page_record> m_pages;
    std::vector<dorv_hmc_sd_entry> m_segments;
    dorv_hmc_page m_record = {};
};

TEST_F(DorvHmcPage, PagesOfEachSegmentKind)
{
    const struct {
        const char *Case;
        uint32_t Segment, Page;
        uint32_t Kind, References;
        uint8_t Valid;
        uint64_t PageSize;
    } rows[] = {
        {"direct segment", 0, 0, DORV_HMC_PAGE_KIND_DIRECT, 5, 1, kPageSize},
        {"valid page of a paged segment", 1, 3, DORV_HMC_PAGE_KIND_PAGED, 2, 1, kPageSize},
        {"page not valid", 1, 4, DORV_HMC_PAGE_KIND_NONE, 0, 0, 0},
        {"segment of no type", 2, 0, DORV_HMC_PAGE_KIND_NONE, 0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Case);
        ASSERT_EQ(0u, Read(row.Segment, row.Page, kPageSize + 1));
        EXPECT_EQ(row.Kind, m_record.kind);
        EXPECT_EQ(row.References, m_record.reference_count);
        EXPECT_EQ(row.Valid, m_record.valid);
        EXPECT_EQ(row.PageSize, m_record.page_size);
        // The caller's buffer is cleared first (the copy itself goes through the kernel driver).
        EXPECT_EQ(0u, m_buffer[kPageSize]);
        EXPECT_EQ(3u, m_record.segment_count);
    }
}

TEST_F(DorvHmcPage, BufferAsLongAsThePageIsTooSmall)
{
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, Read(0, 0, kPageSize));
    EXPECT_EQ(std::vector<uint8_t>(kPageSize, 0), m_buffer);
    EXPECT_EQ(kPageSize, m_record.page_size);
}

TEST_F(DorvHmcPage, RefusedReads)
{
    EXPECT_EQ(KEP_STATUS_HMC_PAGE_NOT_VALID, Read(3, 0, kPageSize + 1));
    EXPECT_EQ(KEP_STATUS_HMC_PAGE_NOT_VALID, Read(0, DORV_HMC_PAGES_PER_SEGMENT, kPageSize + 1));
    m_segments[1].paged.pages = nullptr;
    EXPECT_EQ(KEP_STATUS_HMC_PAGE_NOT_ALLOCATED, Read(1, 3, kPageSize + 1));
    m_segments[2].type = 7;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, Read(2, 0, kPageSize + 1));
    m_hw->hmc.sd_entry = nullptr;
    EXPECT_EQ(KEP_STATUS_HMC_NOT_INITIALIZED, Read(0, 0, kPageSize + 1));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvReadHmcPage(m_adapter.get(), 0, 0, nullptr));
}
} // namespace
