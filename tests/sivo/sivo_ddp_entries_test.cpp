// Package entries and command buffers of the 100-gigabit shared code: the
// walk of labels, boost TCAM entries and switch field vectors across
// sections and buffers, the label lookup, the builder of command buffers,
// and truncated or inconsistent packages, which are refused or walked only
// as far as they hold (each one held in a block of its exact size, so that
// a read past its end stops the test under the address sanitizer).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "sivo_cmd_buf.h"
#include "sivo_ddp.h"
#include "sivo_ddp_package.h"

namespace {

using namespace ddptest;

const uint8_t kFormat[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 9, 0};
// Two label types stand side by side in one buffer, so a walk for one of them has to skip the
// sections of the other.
constexpr uint32_t kTunnelLabels = 0x80000018u;
constexpr uint32_t kOtherLabels = 0x80000020u;

// The package in a heap block of exactly its size.
struct ExactCopy {
    // An empty vector still gets a block of one byte while size stays 0. The copy is skipped then,
    // because data() of an empty vector may be null and memcpy must not be given a null pointer.
    explicit ExactCopy(const std::vector<uint8_t> &Bytes)
        : size(static_cast<uint32_t>(Bytes.size())), bytes(new uint8_t[Bytes.size() ? Bytes.size() : 1])
    {
        if (!Bytes.empty()) {
            std::memcpy(bytes.get(), Bytes.data(), Bytes.size());
        }
    }
    uint32_t size;
    std::unique_ptr<uint8_t[]> bytes;
};

// Follows the first entry of the segment offset table, which sits at byte 8 behind the 4-byte
// format version and the 4-byte segment count. With one segment the result is pkg + 12. Nothing is
// checked here, so the package must be whole and its first segment must be the wanted one.
const uint8_t *ConfigSegmentOf(const uint8_t *pkg)
{
    return pkg + KepGetLe32(pkg + 8);
}

// Labels of both label types over two buffers, boost entries and switch
// field vectors (profiles 7 and 8, then 20).
std::vector<uint8_t> EntryPackage()
{
    // An entry's key is its first two bytes read as little endian: the word {64, 4} gives 0x0440
    // and {1, 0} gives 0x0001. The empty vector holds only filler and reads as 0xFFFF.
    std::vector<std::vector<Word>> first = {{{1, 0}, {52, 12}}, {}};
    std::vector<std::vector<Word>> second = {{{64, 4}}};
    // The number and order of these five sections matter: the truncation test below patches the
    // second section entry and the label count at fixed distances from the buffer's start. A
    // section added or moved here needs those offsets changed too.
    const std::vector<uint8_t> a = Buffer({Metadata(kVersion, "entries"),
                                           Labels(kTunnelLabels, {{0x11, "TNL_VXLAN_PF0"}, {0x12, "TNL_GENEVE_PF0"}}),
                                           Labels(kOtherLabels, {{0x33, "OTHER"}}), BoostTcam({0x11, 0x12}),
                                           FieldVectors(16, 7, 48, first)});
    // The second buffer repeats the tunnel labels, boost entries and field vectors, so a walk that
    // stopped at the end of the first buffer would miss label 0x13, boost key 0x13 and profile 20.
    const std::vector<uint8_t> b = Buffer({Labels(kTunnelLabels, {{0x13, "TNL_VXLAN_PF1"}}), BoostTcam({0x13}),
                                           FieldVectors(16, 20, 48, second)});
    return Package({ConfigSegment(16, kFormat, {a, b})});
}

TEST(SivoDdpEntries, EntriesAreWalkedAcrossSectionsAndBuffers)
{
    const ExactCopy pkg(EntryPackage());
    ASSERT_EQ(SIVO_SUCCESS, sivo_check_pkg_layout(pkg.bytes.get(), pkg.size));
    const uint8_t *seg = ConfigSegmentOf(pkg.bytes.get());

    // One walk: the section type asked for, the handler that picks entries out of a section, and
    // what must come back in package order.
    struct Case {
        const char *Name;
        uint32_t Type;
        sivo_pkg_entry_fn Handler;
        std::vector<uint32_t> Keys;    // first two bytes of each entry
        std::vector<uint32_t> Offsets; // what the handler tells of it
    };
    // Label and boost handlers report offset 0; the field vector handler reports the section's
    // first index plus the entry's, so 7 + 0, 7 + 1 and then 20 + 0. Through the label handler the
    // first entry starts at byte 2, where a field vector section keeps that first index, hence the
    // keys 7 and 20.
    const Case cases[] = {
        {"tunnel labels", kTunnelLabels, sivo_label_at, {0x11, 0x12, 0x13}, {0, 0, 0}},
        {"other labels", kOtherLabels, sivo_label_at, {0x33}, {0}},
        {"boost TCAM entries", 56, sivo_boost_entry_at, {0x11, 0x12, 0x13}, {0, 0, 0}},
        {"switch field vectors", 16, sivo_field_vector_at, {0x0001, 0xFFFF, 0x0440}, {7, 8, 20}},
        // The label handler reads any type: its labels start behind the count.
        {"field vectors through the label handler", 16, sivo_label_at, {7, 0xFFFF, 20}, {0, 0, 0}},
        {"boost handler on labels", kTunnelLabels, sivo_boost_entry_at, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        sivo_pkg_iter iter = {};
        std::vector<uint32_t> keys, offsets;
        // A start value that no case expects, so a handler that left the offset unwritten would
        // show up.
        uint32_t offset = 0xDEAD;
        // The first call names the segment and the handler; the later ones pass null for both and
        // go on from what the iterator holds. Each walk therefore needs its own zeroed iterator.
        for (const uint8_t *e = sivo_pkg_next_entry(seg, &iter, c.Type, &offset, c.Handler); e != nullptr;
             e = sivo_pkg_next_entry(nullptr, &iter, c.Type, &offset, nullptr)) {
            keys.push_back(KepGetLe16(e));
            offsets.push_back(offset);
            // Stops a walk that would never end; the longest one expected here has three entries.
            ASSERT_LT(keys.size(), 10u);
        }
        EXPECT_EQ(c.Keys, keys);
        EXPECT_EQ(c.Offsets, offsets);
    }
    sivo_pkg_iter iter = {};
    uint32_t offset = 0;
    EXPECT_EQ(nullptr, sivo_pkg_next_entry(seg, &iter, kTunnelLabels, &offset, nullptr)) << "no handler";
}

TEST(SivoDdpEntries, LabelLookup)
{
    const ExactCopy pkg(EntryPackage());
    const uint8_t *seg = ConfigSegmentOf(pkg.bytes.get());
    struct Case {
        const char *Name;
        const uint8_t *Segment;
        uint32_t Type;
        const char *Label;
        sivo_status Status;
        uint16_t Value;
    };
    // A name must match in full, neither shorter nor longer. A type outside the label range is
    // refused with the same status as a name not found, even 56, whose sections are in the
    // package; only the null segment gives the parameter error.
    const Case cases[] = {
        {"in the second buffer", seg, kTunnelLabels, "TNL_VXLAN_PF1", SIVO_SUCCESS, 0x13},
        {"in the first", seg, kTunnelLabels, "TNL_GENEVE_PF0", SIVO_SUCCESS, 0x12},
        {"a prefix is not the name", seg, kTunnelLabels, "TNL_VXLAN", SIVO_ERR_CFG, 0},
        {"a longer name is not it", seg, kTunnelLabels, "TNL_VXLAN_PF00", SIVO_ERR_CFG, 0},
        {"other label type", seg, kOtherLabels, "OTHER", SIVO_SUCCESS, 0x33},
        {"not a label type", seg, 56, "OTHER", SIVO_ERR_CFG, 0},
        {"past the label types", seg, 0x80000039u, "OTHER", SIVO_ERR_CFG, 0},
        {"no segment", nullptr, kTunnelLabels, "OTHER", SIVO_ERR_PARAM, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Set to 0 for each case because a failed lookup is expected to leave 0 behind.
        uint16_t value = 0;
        EXPECT_EQ(c.Status, sivo_lookup_label(c.Segment, c.Type, c.Label, &value));
        EXPECT_EQ(c.Value, value);
    }
}

TEST(SivoDdpEntries, HandlersAnswerOnlyEntriesInsideTheirSection)
{
    // 61 labels fill a section of the largest size; a 62nd label cannot
    // lie inside any section, so index 61 is never answered.
    std::vector<std::pair<uint16_t, std::string>> many;
    // Each label's value equals its index.
    for (uint16_t i = 0; i < 61; i++) {
        many.push_back({i, "L" + std::to_string(i)});
    }
    Section labels = Labels(kTunnelLabels, many);
    // 4084 is the most a section can hold: 4096 bytes less the 4-byte buffer header and one 8-byte
    // section entry.
    ASSERT_LE(labels.Data.size(), 4084u);
    // With a count of 70, indexes 61 and 62 are below the count, so only the check against the
    // section's size can refuse them. The boost section (46 entries, count 60) and the field
    // vectors (3 entries, count 4) are set up the same way.
    KepPutLe16(labels.Data.data(), 70); // the count claims more
    Section boost = BoostTcam(std::vector<uint16_t>(46, 5));
    KepPutLe16(boost.Data.data(), 60);
    Section fv = FieldVectors(16, 100, 48, std::vector<std::vector<Word>>(3));
    KepPutLe16(fv.Data.data(), 4);

    struct Case {
        const char *Name;
        sivo_pkg_entry_fn Handler;
        uint32_t Type;
        const Section *Sect;
        uint32_t Index;
        bool Answered;
        uint32_t Offset;
    };
    const Case cases[] = {
        {"label 60", sivo_label_at, kTunnelLabels, &labels, 60, true, 0},
        {"label 61 beyond the section", sivo_label_at, kTunnelLabels, &labels, 61, false, 0},
        {"label 62", sivo_label_at, kTunnelLabels, &labels, 62, false, 0},
        {"boost entry 45", sivo_boost_entry_at, 56, &boost, 45, true, 0},
        {"boost entry 46 beyond the section", sivo_boost_entry_at, 56, &boost, 46, false, 0},
        {"boost entry 47", sivo_boost_entry_at, 56, &boost, 47, false, 0},
        {"boost handler for type 66", sivo_boost_entry_at, 66, &boost, 0, false, 0},
        {"field vector 2", sivo_field_vector_at, 16, &fv, 2, true, 102},
        {"field vector 3 beyond the section", sivo_field_vector_at, 16, &fv, 3, false, 0},
        {"field vectors of another block", sivo_field_vector_at, 26, &fv, 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The section alone in a block of its size.
        const ExactCopy sect(c.Sect->Data);
        // A refused entry must leave this 0, while field vector 2 gives 100 + 2 = 102.
        uint32_t offset = 0;
        const uint8_t *entry = c.Handler(c.Type, sect.bytes.get(), sect.size, c.Index, &offset);
        EXPECT_EQ(c.Answered, entry != nullptr);
        EXPECT_EQ(c.Offset, offset);
    }
    uint32_t offset = 0;
    // The size of 100 claims bytes that a null section does not have; the handler has to look at
    // the pointer as well.
    EXPECT_EQ(nullptr, sivo_label_at(kTunnelLabels, nullptr, 100, 0, &offset));
}

TEST(SivoDdpCmdBuf, ReservationAndSections)
{
    sivo_cmd_buf *bld = sivo_cmd_buf_new(nullptr);
    ASSERT_NE(nullptr, bld);
    uint8_t *raw = sivo_cmd_buf_data(bld);
    // Bytes 2 and 3 of the buffer hold the data end, the offset behind the last byte used. A new
    // buffer has only its 4-byte header, which leaves 4096 - 4 = 4092 bytes free.
    EXPECT_EQ(4u, KepGetLe16(raw + 2));
    EXPECT_EQ(0u, sivo_cmd_buf_section_count(bld));
    EXPECT_EQ(4092u, sivo_cmd_buf_free_bytes(bld));
    EXPECT_EQ(nullptr, sivo_cmd_buf_add_section(bld, 12, 4)) << "no entry reserved";

    // Each reserved section entry takes 8 bytes behind the header: 4 + 511 * 8 = 4092, and one
    // more would pass 4096. Releasing 509 leaves two entries and a data end of 20.
    EXPECT_EQ(SIVO_SUCCESS, sivo_cmd_buf_reserve_entries(bld, 511));
    EXPECT_EQ(SIVO_ERR_CFG, sivo_cmd_buf_reserve_entries(bld, 1)) << "511 at most";
    EXPECT_EQ(SIVO_ERR_CFG, sivo_cmd_buf_release_entries(bld, 512));
    EXPECT_EQ(SIVO_SUCCESS, sivo_cmd_buf_release_entries(bld, 509));
    EXPECT_EQ(4u + 16u, KepGetLe16(raw + 2));

    EXPECT_EQ(nullptr, sivo_cmd_buf_add_section(bld, 0, 4)) << "type 0";
    EXPECT_EQ(nullptr, sivo_cmd_buf_add_section(bld, 12, 0)) << "size 0";
    // 20 + 4077 = 4097, one byte too many. The refused calls must not use up an entry, since both
    // are still needed below.
    EXPECT_EQ(nullptr, sivo_cmd_buf_add_section(bld, 12, 4077)) << "past byte 4096";
    // The first section starts right behind the two entries, at byte 20, and moves the data end to
    // 25. The next start is rounded up from 25 to 28, and its 3 bytes end at 31.
    uint8_t *first = sivo_cmd_buf_add_section(bld, 12, 5);
    ASSERT_EQ(raw + 20, first);
    EXPECT_EQ(25u, KepGetLe16(raw + 2));
    uint8_t *second = sivo_cmd_buf_add_section(bld, 13, 3);
    EXPECT_EQ(raw + 28, second) << "each section on a 4-byte boundary";
    EXPECT_EQ(2u, sivo_cmd_buf_section_count(bld));
    EXPECT_EQ(nullptr, sivo_cmd_buf_add_section(bld, 14, 1)) << "both entries used";
    // Section data now lies directly behind the entry table, so the table can neither grow nor
    // shrink any more.
    EXPECT_EQ(SIVO_ERR_CFG, sivo_cmd_buf_reserve_entries(bld, 1)) << "after a section";
    EXPECT_EQ(SIVO_ERR_CFG, sivo_cmd_buf_release_entries(bld, 1)) << "after a section";
    // The second section entry starts at 4 + 8 = 12: type in 4 bytes, then offset and size in 2
    // bytes each.
    EXPECT_EQ(13u, KepGetLe32(raw + 12));
    EXPECT_EQ(28u, KepGetLe16(raw + 16));
    EXPECT_EQ(3u, KepGetLe16(raw + 18));
    EXPECT_EQ(4096u - 31u, sivo_cmd_buf_free_bytes(bld));
    sivo_cmd_buf_delete(nullptr, bld);

    // Data end 6 gives the next section offset 8.
    bld = sivo_cmd_buf_new(nullptr);
    ASSERT_EQ(SIVO_SUCCESS, sivo_cmd_buf_reserve_entries(bld, 1));
    // Reserving one entry leaves the data end at 12, already a multiple of 4, so the test writes
    // an uneven value itself to see the rounding.
    KepPutLe16(sivo_cmd_buf_data(bld) + 2, 6);
    EXPECT_EQ(sivo_cmd_buf_data(bld) + 8, sivo_cmd_buf_add_section(bld, 12, 8));
    sivo_cmd_buf_delete(nullptr, bld);

    EXPECT_EQ(SIVO_ERR_PARAM, sivo_cmd_buf_reserve_entries(nullptr, 1));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_cmd_buf_release_entries(nullptr, 1));
    EXPECT_EQ(0u, sivo_cmd_buf_free_bytes(nullptr));
    EXPECT_EQ(0u, sivo_cmd_buf_section_count(nullptr));

    uint8_t *sect = nullptr;
    // Reserves one entry and adds its section in one call: the data starts at 4 + 8 = 12 and ends
    // at 12 + 28 = 40. By the same sum 4085 bytes would end at 4097, so that call gives no buffer.
    bld = sivo_cmd_buf_new_single(nullptr, 58, 28, &sect);
    ASSERT_NE(nullptr, bld);
    EXPECT_EQ(sivo_cmd_buf_data(bld) + 12, sect);
    EXPECT_EQ(1u, sivo_cmd_buf_section_count(bld));
    EXPECT_EQ(40u, KepGetLe16(sivo_cmd_buf_data(bld) + 2));
    sivo_cmd_buf_delete(nullptr, bld);
    EXPECT_EQ(nullptr, sivo_cmd_buf_new_single(nullptr, 58, 4085, &sect));
}

// Every cut of a package and a set of inconsistent counts: the layout check
// refuses what does not hold together, and what passes is walked without a
// read past the package's end.
TEST(SivoDdpEntries, TruncatedAndInconsistentPackages)
{
    const std::vector<uint8_t> good = EntryPackage();
    const uint32_t seg = 12;
    // Behind the 44-byte segment header come the device table count and the NVM table count, 4
    // bytes each. This sum holds only while both tables are empty, and the first buffer then
    // starts at table + 4.
    const uint32_t table = seg + 44 + 8; // the buffer count
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        sivo_status Layout;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // Both patch helpers work on a fresh copy, so each case differs from the good package in one
    // field only.
    auto patch32 = [&](uint32_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        KepPutLe32(bytes.data() + at, value);
        return bytes;
    };
    auto patch16 = [&](uint32_t at, uint16_t value) {
        std::vector<uint8_t> bytes = good;
        KepPutLe16(bytes.data() + at, value);
        return bytes;
    };
    // The layout check covers the header, the offset table and the segment bounds; 0x40000000
    // segments of 4-byte offsets would wrap to a table size of 0 in 32 bits. Wrong counts inside a
    // segment pass it and are left to the walks. The shrunken segment, 44 + 12 + 4096 bytes, has
    // room for only the first of its two buffers.
    std::vector<Case> cases = {
        {"empty", {}, SIVO_PKG_BAD},
        {"inside the header", cut(7), SIVO_PKG_BAD},
        {"inside the offset table", cut(11), SIVO_PKG_BAD},
        {"inside the segment header", cut(seg + 43), SIVO_PKG_BAD},
        {"behind the segment header", cut(seg + 44), SIVO_PKG_BAD},
        {"inside the first buffer", cut(table + 4 + 100), SIVO_PKG_BAD},
        {"one byte short", cut(good.size() - 1), SIVO_PKG_BAD},
        {"segment count past the table", patch32(4, 0x40000000u), SIVO_PKG_BAD},
        {"segment offset past the end", patch32(8, static_cast<uint32_t>(good.size())), SIVO_PKG_BAD},
        {"segment size past the end", patch32(seg + 8, static_cast<uint32_t>(good.size())), SIVO_PKG_BAD},
        {"whole", good, SIVO_SUCCESS},
        {"device table count huge", patch32(seg + 44, 0x20000000u), SIVO_SUCCESS},
        {"NVM table count huge", patch32(seg + 48, 0x3FFFFFFFu), SIVO_SUCCESS},
        {"buffer count past the segment", patch32(table, 3), SIVO_SUCCESS},
        {"segment smaller than its buffers", patch32(seg + 8, 44 + 12 + 4096), SIVO_SUCCESS},
        {"section past the buffer", patch16(table + 4 + 4 + 8 + 4, 4090), SIVO_SUCCESS},
        {"label count huge", patch16(table + 4 + 4 + 5 * 8 + 32, 0xFFFF), SIVO_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const ExactCopy pkg(c.Bytes);
        ASSERT_EQ(c.Layout, sivo_check_pkg_layout(c.Bytes.empty() ? nullptr : pkg.bytes.get(), pkg.size));
        // Refused packages are not walked: the segment search and the walks take no package size
        // and rely on the layout check having passed.
        if (c.Layout != SIVO_SUCCESS) {
            continue;
        }
        const uint8_t *segment = sivo_find_pkg_segment(nullptr, 16, pkg.bytes.get());
        ASSERT_NE(nullptr, segment);
        const uint32_t types[] = {1, kTunnelLabels, kOtherLabels, 56, 16};
        const sivo_pkg_entry_fn handlers[] = {sivo_label_at, sivo_boost_entry_at, sivo_field_vector_at};
        // Every type is walked with every handler, matching or not, since a handler may meet
        // sections laid out for another type.
        for (uint32_t type : types) {
            for (sivo_pkg_entry_fn handler : handlers) {
                sivo_pkg_iter iter = {};
                uint32_t offset = 0;
                uint32_t n = 0;
                for (const uint8_t *e = sivo_pkg_next_entry(segment, &iter, type, &offset, handler); e != nullptr;
                     e = sivo_pkg_next_entry(nullptr, &iter, type, &offset, nullptr)) {
                    ASSERT_LE(e, pkg.bytes.get() + pkg.size);
                    // Bounds the walk when a count lies: a label count of 0xFFFF must be cut short
                    // by the section's size.
                    ASSERT_LT(++n, 200u);
                }
            }
        }
        // The label sits in the second buffer, so the lookup has to go through the damaged parts
        // before it. The result is ignored, as some of the patches may hide the label; only the
        // reads on the way matter.
        uint16_t value = 0;
        (void)sivo_lookup_label(segment, kTunnelLabels, "TNL_VXLAN_PF1", &value);
    }
}

} // namespace
