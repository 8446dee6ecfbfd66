// The family's OS layer and tables: status texts, list links, the default
// descriptor, copies by direction and the local answers of emulation
// platforms.
#include <gtest/gtest.h>

#include <cstring>

#include "sivo_controlq.h"
#include "sivo_fake_csr.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"
#include "sivo_status.h"

namespace {

TEST(SivoStatusTexts, SharedCodeAndFirmwareRows)
{
    struct Case {
        sivo_status Status;
        const char *Text;
    };
    // Known shared codes are zero or negative. The unknown rows cover a gap between known codes
    // (-20), the value just past -104 (-105) and a positive number (1).
    const Case shared[] = {{0, "Success"},
                           {-1, "Invalid Parameter"},
                           {-19, "HW Table error"},
                           {-20, "Unknown Status returned"},
                           {-53, "NVM Blank mode"},
                           {-104, "Admin Queue is empty"},
                           {-105, "Unknown Status returned"},
                           {1, "Unknown Status returned"}};
    for (const Case &c : shared) {
        SCOPED_TRACE(c.Status);
        EXPECT_STREQ(c.Text, _KepSivoGetSharedCodeStatusText(c.Status));
    }
    struct Code {
        uint32_t Value;
        const char *Text;
    };
    // Firmware codes are positive and have their own table; 30 is one past the last row tested and
    // falls back to the unknown text.
    const Code codes[] = {{0, "Success"},
                          {12, "Device or resource busy"},
                          {13, "object already exists"},
                          {29, "BMC Update in progress"},
                          {30, "Unknown SIVO AQ error"}};
    for (const Code &c : codes) {
        SCOPED_TRACE(c.Value);
        EXPECT_STREQ(c.Text, _KepSivoGetAqErrorText(c.Value));
    }
    // A null hardware pointer is accepted and reads as no error.
    EXPECT_STREQ("Success", _KepSivoGetLastAqErrorText(nullptr));
}

TEST(SivoLists, LinksStayCircular)
{
    // Only head is initialised by hand. The nodes get their links when they are inserted, and
    // other gets its links from sivo_list_replace_init.
    sivo_list_head head, a, b, c, other;
    sivo_list_init_head(&head);
    EXPECT_TRUE(sivo_list_empty(&head));
    sivo_list_add_tail(&a, &head);
    sivo_list_add_tail(&c, &head);
    // Inserting b before c, the current tail, gives the order a, b, c. The checks then follow next
    // all the way round to head.
    sivo_list_add_before(&b, &c);
    EXPECT_EQ(&a, head.next);
    EXPECT_EQ(&b, a.next);
    EXPECT_EQ(&c, b.next);
    EXPECT_EQ(&head, c.next);
    EXPECT_EQ(&c, head.prev);
    // Deleting joins the neighbours a and c and clears b's next link, so a removed node can be
    // told from a linked one.
    sivo_list_del(&b);
    EXPECT_EQ(nullptr, b.next);
    EXPECT_EQ(&c, a.next);
    EXPECT_EQ(&a, c.prev);
    // The nodes move to a new head. The first node's prev and the last node's next pointed at the
    // old head, so both must be redirected, and the old head must be left empty.
    sivo_list_replace_init(&head, &other);
    EXPECT_TRUE(sivo_list_empty(&head));
    EXPECT_EQ(&a, other.next);
    EXPECT_EQ(&other, a.prev);
    EXPECT_EQ(&other, c.next);
    // The deleted b can be inserted again. sivo_list_add puts it at the front, giving b, a, c.
    sivo_list_add(&b, &other);
    EXPECT_EQ(&b, other.next);
    EXPECT_EQ(&a, b.next);
}

TEST(SivoOsLayer, DefaultDescriptorCopiesAndBitCounts)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    // The 0xAB fill ensures that the zeros checked below were written by the function and weren't
    // there by chance.
    std::memset(&desc, 0xAB, sizeof desc);
    sivo_fill_default_cmd_desc(&desc, 0x0701);
    EXPECT_EQ(0x0701, KepAdminQGetOpcode(&desc));
    EXPECT_EQ(SIVO_AQ_FLAG_SI, KepAdminQGetFlags(&desc));
    // Bytes 0 to 3 hold the flags and the opcode checked above; everything after them must be
    // cleared.
    for (uint32_t i = 4; i < KEP_ADMINQ_DESCRIPTOR_SIZE; i++) {
        EXPECT_EQ(0, desc.Bytes[i]) << i;
    }
    uint8_t from[4] = {1, 2, 3, 4};
    uint8_t to[4] = {};
    EXPECT_EQ(to, sivo_memcpy(to, from, 4, SIVO_NONDMA_TO_NONDMA));
    EXPECT_EQ(0, std::memcmp(from, to, 4));
    // An unknown direction returns null instead of the destination, so callers can detect it; the
    // same holds for sivo_memdup with direction 9 below.
    EXPECT_EQ(nullptr, sivo_memcpy(to, from, 4, 7));
    EXPECT_EQ(nullptr, sivo_memcpy(nullptr, from, 4, SIVO_NONDMA_TO_NONDMA));
    EXPECT_EQ(nullptr, sivo_memset(nullptr, 0, 4, SIVO_NONDMA_MEM));
    EXPECT_EQ(to, sivo_memset(to, 0x5A, 4, SIVO_NONDMA_MEM));
    EXPECT_EQ(0x5A, to[3]);
    EXPECT_EQ(nullptr, sivo_memdup(nullptr, from, 4, 9));
    // The duplicate is a separate allocation that the caller owns and must release with sivo_free.
    // Both calls take a null hardware pointer here.
    void *copy = sivo_memdup(nullptr, from, 4, SIVO_NONDMA_TO_NONDMA);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, std::memcmp(copy, from, 4));
    sivo_free(nullptr, copy);
    sivo_dma_mem mem = {};
    // Without a hardware structure no DMA memory can be allocated, and the call reports this by
    // returning null.
    EXPECT_EQ(nullptr, sivo_alloc_dma_mem(nullptr, &mem, 64));
    // 0x0B is binary 1011, so three bits are set.
    EXPECT_EQ(3, sivo_count_set_bits8(0x0B));
    EXPECT_EQ(8, sivo_count_set_bits8(0xFF));
    EXPECT_EQ(32, sivo_count_set_bits32(0xFFFFFFFFu));
}

TEST(SivoSendPolicy, EmulationPlatformsAnswerLinkCommandsLocally)
{
    FakeCsrDevice d;
    // These two fields together select the road on which link commands are answered by the driver
    // itself.
    d.Hw()->tools_q_in_csr = 0;
    d.Hw()->platform_type = 6;
    uint8_t link[40];
    // The 0xEE fill shows which bytes the local answer writes: those it skips, such as byte 12,
    // keep this value.
    std::memset(link, 0xEE, sizeof link);
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, 0x0607);
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_send_cmd_sc(d.Hw(), &desc, link, sizeof link, nullptr));
    EXPECT_EQ(0x41, link[2]);                          // link up
    // Fields are little-endian: 9728 is 0x2600, so byte 6 holds 0x00 and byte 7 holds 0x26.
    EXPECT_EQ(9728, link[6] | (link[7] << 8));         // maximum frame
    EXPECT_EQ(0x0020, link[10] | (link[11] << 8));     // link speed
    EXPECT_EQ(0x40, link[17]);                         // PHY types low 0x4000
    EXPECT_EQ(0xEE, link[12]);                         // not part of the answer
    uint8_t caps[40];
    std::memset(caps, 0xEE, sizeof caps);
    sivo_fill_default_cmd_desc(&desc, 0x0600);
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_send_cmd_sc(d.Hw(), &desc, caps, sizeof caps, nullptr));
    EXPECT_EQ(0x40, caps[1]);
    EXPECT_EQ(0x08, caps[16]);
    // The answer doesn't cover the buffer without gaps: byte 21 is cleared, byte 22 keeps the
    // fill, and byte 36 is cleared again.
    EXPECT_EQ(0, caps[21]);
    EXPECT_EQ(0xEE, caps[22]);
    EXPECT_EQ(0, caps[36]);
    sivo_fill_default_cmd_desc(&desc, 0x06E0);
    // This command takes no buffer, so its answer lands in the descriptor. The fill must come
    // after sivo_fill_default_cmd_desc, which would zero it; afterwards byte 22 is cleared and
    // byte 23 is untouched.
    std::memset(desc.Bytes + 16, 0x77, 16);
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_send_cmd_sc(d.Hw(), &desc, nullptr, 0, nullptr));
    EXPECT_EQ(0, desc.Bytes[22]);
    EXPECT_EQ(0x77, desc.Bytes[23]);
    EXPECT_TRUE(d.Commands.empty()); // none of it reached the firmware
}

} // namespace
