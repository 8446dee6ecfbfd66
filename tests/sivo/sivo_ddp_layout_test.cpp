// The DDP package layout: the structural check, the segment lookup and the
// walks over buffers and sections, which stop at the first invalid header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sivo_ddp.h"
#include "sivo_ddp_package.h"

namespace {

using namespace ddptest;

// Builds small packages in memory, overwrites single fields at known byte offsets and checks what
// the layout functions answer; no device is set up. ThreeBuffers is the valid package that most
// cases start from, and kFirstBuffer tells where its buffers begin. WalkTables joins the segment
// lookup and the section walk and returns one byte for each section found. The tables start with
// the bytes 0, 1, 2 and 3 in package order, so that result shows which buffers a walk reached.
const uint8_t kFormat[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 9, 0};
// Byte 68 of a package with one segment: 8 bytes and one 4-byte offset, the segment header, then
// two table counts of 0 and the buffer count.
constexpr size_t kFirstBuffer = 12 + 44 + 12; // header, segment header, tables, buffer count

std::vector<uint8_t> ThreeBuffers()
{
    return Package({ConfigSegment(16, kFormat,
                                  {Buffer({Metadata(kVersion, "P"), Table(12, 8, 0)}), Buffer({Table(12, 8, 1)}),
                                   Buffer({Table(12, 8, 2), Table(13, 8, 3)})})});
}

// The first data byte of every section of the type, in walk order.
std::vector<uint8_t> WalkTables(const std::vector<uint8_t> &Pkg, uint32_t Type)
{
    std::vector<uint8_t> seen;
    const uint8_t *seg = sivo_find_pkg_segment(nullptr, 16, Pkg.data());
    sivo_pkg_iter iter = {};
    // The first call passes the segment and starts the walk. The later ones pass null, so the
    // position comes from iter alone.
    for (const uint8_t *data = sivo_pkg_next_section_of_type(seg, &iter, Type); data != nullptr;
         data = sivo_pkg_next_section_of_type(nullptr, &iter, Type)) {
        seen.push_back(data[0]);
    }
    return seen;
}

} // namespace

TEST(SivoDdpLayout, StructuralCheck)
{
    std::vector<uint8_t> good = ThreeBuffers();
    struct Case {
        const char *Name;
        std::vector<uint8_t> Pkg;
        sivo_status Expected;
    };
    // Long enough for the fixed header, but its segment count is 0.
    std::vector<uint8_t> twelve = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> version = good;
    version[3] = 1;
    std::vector<uint8_t> headerPast = good;
    // From this offset 43 bytes are left, one too few for a 44-byte segment header.
    KepPutLe32(headerPast.data() + 8, static_cast<uint32_t>(good.size() - 43));
    std::vector<uint8_t> sizePast = good;
    // The segment starts at byte 12, so size - 12 bytes are left for it; its size field claims one
    // more.
    KepPutLe32(sizePast.data() + 12 + 8, static_cast<uint32_t>(good.size() - 12 + 1));
    std::vector<uint8_t> tableShort(good.begin(), good.begin() + 11);
    std::vector<uint8_t> twoSegments = Package({ConfigSegment(16, kFormat, {Buffer({Table(12, 8, 0)})}),
                                                ConfigSegment(23, kFormat, {Buffer({Table(12, 8, 0)})})});
    std::vector<uint8_t> unusedBad = twoSegments;
    // Byte 12 of a package with two segments holds the second offset, and 8 bytes into that
    // segment is its size. The first segment stays valid.
    KepPutLe32(unusedBad.data() + KepGetLe32(unusedBad.data() + 12) + 8, 0x10000000u);
    std::vector<Case> cases = {
        {"a good package", good, SIVO_SUCCESS},
        {"12 bytes with no segment", twelve, SIVO_PKG_BAD},
        {"format version 1.0.0.1", version, SIVO_PKG_BAD},
        {"segment header past the end", headerPast, SIVO_PKG_BAD},
        {"segment size past the end", sizePast, SIVO_PKG_BAD},
        {"11 bytes", tableShort, SIVO_PKG_BAD},
        {"two segments", twoSegments, SIVO_SUCCESS},
        {"a bad segment that is never used", unusedBad, SIVO_PKG_BAD},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Expected, sivo_check_pkg_layout(c.Pkg.data(), static_cast<uint32_t>(c.Pkg.size())));
    }
}

TEST(SivoDdpLayout, SegmentLookupTakesTheFirstOfItsType)
{
    const uint8_t other[4] = {1, 2, 0, 0};
    std::vector<uint8_t> pkg = Package({ConfigSegment(32, kFormat, {Buffer({Table(12, 8, 0)})}),
                                        ConfigSegment(16, kFormat, {Buffer({Table(12, 8, 0)})}),
                                        ConfigSegment(16, other, {Buffer({Table(12, 8, 0)})})});
    const uint8_t *seg = sivo_find_pkg_segment(nullptr, 16, pkg.data());
    ASSERT_NE(nullptr, seg);
    // Byte 5 of a segment is the second byte of its format version: 3 in kFormat, 2 in other.
    EXPECT_EQ(3, seg[5]) << "the first segment of type 16, not the second";
    EXPECT_EQ(nullptr, sivo_find_pkg_segment(nullptr, 23, pkg.data()));
    EXPECT_EQ(23u, sivo_get_pkg_segment_id(3));
    EXPECT_EQ(16u, sivo_get_pkg_segment_id(2));
}

TEST(SivoDdpLayout, WalksEndAtTheFirstInvalidHeader)
{
    struct Case {
        const char *Name;
        size_t Offset; // from the second buffer
        uint16_t Value;
        std::vector<uint8_t> Seen;
    };
    // The second buffer holds one 8-byte section at byte 12. A size of 4085 would end it at 12 +
    // 4085 = 4097, one past the buffer, and offset 4096 leaves no room for its 8 bytes. {0} means
    // the walk stopped there and did not skip ahead to the valid third buffer, whose table starts
    // with 2.
    const Case cases[] = {
        {"all valid", 0, 1, {0, 1, 2}},
        {"section count 0", 0, 0, {0}},
        {"section count 512", 0, 512, {0}},
        {"data end 11", 2, 11, {0}},
        {"data end 4097", 2, 4097, {0}},
        {"data end 4096", 2, 4096, {0, 1, 2}},
        {"section size 4085", 10, 4085, {0}},
        {"section offset 4096", 8, 4096, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> pkg = ThreeBuffers();
        KepPutLe16(pkg.data() + kFirstBuffer + 4096 + c.Offset, c.Value);
        EXPECT_EQ(c.Seen, WalkTables(pkg, 12));
    }
    // Type 13 is the second section of the third buffer, so the walk must pass two buffers without
    // a match.
    EXPECT_EQ(std::vector<uint8_t>{3}, WalkTables(ThreeBuffers(), 13));
}

TEST(SivoDdpLayout, TablesReachingPastTheSegmentGiveNoBuffers)
{
    std::vector<uint8_t> pkg = ThreeBuffers();
    uint8_t *seg = pkg.data() + 12;
    // The unchanged segment gives a table, so the null below comes from the patched count.
    ASSERT_NE(nullptr, sivo_find_buf_table(seg));
    KepPutLe32(seg + 44, 0x1000000u); // device table count far past the segment
    EXPECT_EQ(nullptr, sivo_find_buf_table(seg));
    EXPECT_TRUE(WalkTables(pkg, 12).empty());
    pkg = ThreeBuffers();
    // Byte 52 is the buffer count, behind the table counts at 44 and 48. The segment size stays,
    // so a fourth buffer would begin where the segment ends.
    KepPutLe32(pkg.data() + 12 + 52, 4); // four buffers in a segment of three
    EXPECT_EQ(nullptr, sivo_find_buf_table(pkg.data() + 12));
}
