// VPD library: parsing, field access, changes, alignment and saving to arrays.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "vpd_fixture.h"
#include "wyxvpd.h"

namespace {

// A trace routine is a plain function with no context argument, so the captured lines are kept in
// a global.
std::vector<std::string> gTraces;

void CaptureTrace(const char *Format, ...)
{
    char line[2048];
    va_list arguments;
    va_start(arguments, Format);
    // Formats at most 2,047 characters and cuts off the rest, so a longer trace cannot overrun the
    // buffer.
    vsnprintf(line, sizeof(line), Format, arguments);
    va_end(arguments);
    gTraces.push_back(line);
}

bool Traced(const std::string &Line)
{
    for (const std::string &trace : gTraces) {
        // Compares the whole line, so an expected text must include its newline.
        if (trace == Line) {
            return true;
        }
    }
    return false;
}

// Gives each test an empty record and a cleared trace list. Alignment stays at its default, on,
// unless a test turns it off, which matters only to tests that align or save.
class Vpd : public ::testing::Test {
protected:
    void SetUp() override
    {
        _WyxResetVpdStateForTest();
        gTraces.clear();
        SetVPDTraceRoutine(CaptureTrace);
        image = std::make_unique<VPD_IMAGE>();
    }
    void TearDown() override { _WyxResetVpdStateForTest(); }

    // The word array is gone when this returns, so later calls rely on the record holding its own
    // copy of the stream. The stream is passed by value because Words() fills in its checksum.
    uint16_t Load(VpdStream Stream, bool Swapped = false)
    {
        std::vector<uint16_t> words = Stream.Words(Swapped);
        return LoadVPDFromBuffer(words.data(), (uint32_t)words.size(), image.get());
    }
    // Takes 50 bytes: 14 for the string, 28 for VPD-R with its RV, 7 for VPD-W and 1 for the end
    // tag. Several expected numbers below come from this layout.
    static VpdStream Standard()
    {
        return VpdStream()
            .Str("Example NIC")
            .Ro({{"PN", "ABC123"}, {"EC", "A1"}, {"SN", "0001"}})
            .Rw({{"V1", "x"}})
            .End();
    }
    std::string Data(uint32_t Type, const char *Keyword)
    {
        VPD_FIELD field = {};
        uint16_t result = FindVPDField(image.get(), Type, (const uint8_t *)Keyword, &field);
        if (result != VPD_SUCCESS) {
            // Puts the result code in the returned text, so a failed lookup appears in the
            // comparison and differs from a field with empty data.
            return "<" + std::to_string(result) + ">";
        }
        // Callers may treat the data as a C string, so the byte after it has to be 0.
        EXPECT_EQ(0, field.Data[field.Length]);
        return std::string((const char *)field.Data, field.Length);
    }
    uint32_t LengthOfFirst(uint32_t Type)
    {
        for (uint32_t i = 0; i < image->FieldCount; i++) {
            if (image->Fields[i].Type == Type) {
                return image->Fields[i].Length;
            }
        }
        // 0 is a possible length, so a missing field needs another value.
        return 0xFFFFFFFF;
    }

    std::unique_ptr<VPD_IMAGE> image;
};

TEST_F(Vpd, ParsesTheStandardStructure)
{
    std::vector<uint8_t> bytes = Standard().Finish();
    ASSERT_EQ(VPD_SUCCESS, Load(Standard()));
    // In order: string, VPD-R header, three VPD-R keywords, the RV checksum, VPD-W header, one
    // VPD-W keyword and the end tag.
    const uint32_t types[] = {1, 2, 4, 4, 4, 6, 3, 5, 7};
    ASSERT_EQ(9u, image->FieldCount);
    for (uint32_t i = 0; i < 9; i++) {
        EXPECT_EQ(types[i], image->Fields[i].Type) << i;
    }
    EXPECT_EQ(bytes.size(), image->End);
    EXPECT_EQ(1u, image->NotInEeprom);
    EXPECT_EQ(0u, IsVPDByteSwapped(image.get()));
    // A string resource has no keyword, so the one passed is ignored.
    EXPECT_EQ("Example NIC", Data(VPD_TYPE_STRING, "??"));
    EXPECT_EQ("ABC123", Data(VPD_TYPE_VPDR_KEY, "PN"));
    EXPECT_EQ("x", Data(VPD_TYPE_VPDW_KEY, "V1"));
    // PN exists, but in VPD-R: a lookup has to match the type as well as the keyword. The RV
    // cannot be found as a field either, even with its own type.
    EXPECT_EQ("<7>", Data(VPD_TYPE_VPDW_KEY, "PN"));
    EXPECT_EQ("<7>", Data(VPD_TYPE_CHECKSUM, "RV"));
    EXPECT_EQ(0, VpdSumThroughChecksum(*image));
    EXPECT_EQ(image->Fields[5].Checksum, GetVPDChecksum(image.get()));
    // The string takes 3 + 11 = 14 bytes and the VPD-R header 3 more, so the first keyword starts
    // at 17.
    EXPECT_TRUE(Traced("Dissected VPDR Key at offset 17: PN Len=6\n"));
    EXPECT_TRUE(Traced("Dissected END at offset " + std::to_string(bytes.size() - 1) + "\n"));
}

TEST_F(Vpd, FirstAndNextSkipHeadersChecksumAndEnd)
{
    ASSERT_EQ(VPD_SUCCESS, Load(Standard()));
    VPD_FIELD field;
    std::vector<std::string> seen;
    // The record keeps the position between these calls, and only the string and the keywords come
    // out of its nine fields.
    for (uint16_t r = GetFirstVPDField(image.get(), &field); r == VPD_SUCCESS; r = GetNextVPDField(image.get(), &field)) {
        seen.push_back(std::string((const char *)field.Data, field.Length));
    }
    EXPECT_EQ((std::vector<std::string>{"Example NIC", "ABC123", "A1", "0001", "x"}), seen);
    // Asking again after the end gives the same result and does not start over.
    EXPECT_EQ(VPD_NO_ERROR_END, GetNextVPDField(image.get(), &field));
    // Index 1 is the VPD-R header: it exists but has no data of its own to give. Index 9 is one
    // past the last field.
    EXPECT_EQ(VPD_NO_ERROR_DATA, GetVPDField(image.get(), 1, &field));
    EXPECT_EQ(VPD_NO_ERROR_END, GetVPDField(image.get(), 9, &field));
}

TEST_F(Vpd, BlankPatternsAreReportedAsBlank)
{
    // In each of these words all four hex digits are equal, and the whole buffer repeats the word.
    // This is reported as blank, not as a decoding error.
    for (uint16_t pattern : {0x0000, 0x1111, 0xAAAA, 0xFFFF}) {
        std::vector<uint16_t> words(512, pattern);
        EXPECT_EQ(VPD_ERROR_BLANK, LoadVPDFromBuffer(words.data(), 512, image.get())) << pattern;
    }
}

TEST_F(Vpd, SwappedVpdParsesAndIsWrittenBackInNormalOrder)
{
    ASSERT_EQ(VPD_SUCCESS, Load(Standard(), true));
    // The tag 0x82 is still in the high half, so loading does not reorder the words; lookups cope
    // with the swapped order.
    EXPECT_EQ(0x8200, image->Words[0] & 0xFF00);
    EXPECT_EQ(1u, IsVPDByteSwapped(image.get()));
    EXPECT_EQ("ABC123", Data(VPD_TYPE_VPDR_KEY, "PN"));
    VPD_FIELD pn = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", "ABC124");
    ASSERT_EQ(VPD_SUCCESS, ModifyVPDField(image.get(), &pn));
    // A change rewrites the stream in normal order, so the swapped state ends here.
    EXPECT_EQ(0u, IsVPDByteSwapped(image.get()));
    EXPECT_EQ(1u, IsVPDModified(image.get()));
    std::vector<uint8_t> expected =
        VpdStream().Str("Example NIC").Ro({{"PN", "ABC124"}, {"EC", "A1"}, {"SN", "0001"}}).Rw({{"V1", "x"}}).End().Finish();
    EXPECT_EQ(expected, VpdImageBytes(*image));
}

TEST_F(Vpd, KeywordsAcceptedAndRefused)
{
    struct Case {
        const char *Keyword;
        bool InReadOnly;
        // The value 6 is the decoding error: one bad keyword refuses the whole VPD.
        uint16_t Result;
    } cases[] = {
        {"MN", true, 0}, {"CP", true, 0}, {"RW", false, 0}, {"PG", true, 0}, {"LC", true, 0}, {"FG", true, 0},
        {"V9", true, 0}, {"Yb", false, 0}, {"ZZ", true, 0}, {"Va", true, 0}, {"XX", true, 6}, {"V-", true, 6},
        {"pn", true, 6}, {"RV", false, 6},
    };
    for (const Case &c : cases) {
        VpdStream stream = VpdStream().Str("N");
        if (c.InReadOnly) {
            stream.Ro({{c.Keyword, "12"}});
        } else {
            // An empty keyword list still gives a VPD-R with an RV, so only the VPD-W keyword can
            // cause a refusal.
            stream.Ro({}).Rw({{c.Keyword, "12"}});
        }
        EXPECT_EQ(c.Result, Load(stream.End())) << c.Keyword;
    }
    EXPECT_TRUE(Traced("Checksum encountered in VPDW!\n"));
}

TEST_F(Vpd, MalformedStreamsAreDecodingErrors)
{
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        // The line the parser must trace for this case, or null when none is checked.
        const char *Trace;
    } cases[] = {
        {"string past the end", {0x82, 0xFF, 0x03, 'a'}, "Error: DissectString: SIZE (1)\n"},
        {"hive past the end", {0x82, 0x01, 0x00, 'a', 0x90, 0xFF, 0x03, 'P', 'N'}, "Error: DissectString: SIZE (1)\n"},
        {"key past its hive", {0x90, 0x04, 0x00, 'P', 'N', 0x05, 'a', 0x78}, "byteoffset does not match hive_end (11 7)\n"},
        {"key shorter than its hive", {0x90, 0x05, 0x00, 'P', 'N', 0x00, 0x78}, nullptr},
        {"unknown tag", {0x82, 0x00, 0x00, 0x55}, "In DissectField, byteoffset 3, tag is 85\n"},
        {"no end tag", {0x82, 0x01, 0x00, 'a'}, "In DissectField, byteoffset 4, tag is 0\n"},
        {"empty RV", {0x90, 0x03, 0x00, 'R', 'V', 0x00, 0x78}, nullptr},
    };
    for (const Case &c : cases) {
        // Clears the lines of the previous case, which could otherwise satisfy this one.
        gTraces.clear();
        std::vector<uint8_t> bytes = c.Bytes;
        bytes.resize(1024, 0);
        std::vector<uint16_t> words(512);
        for (uint32_t i = 0; i < 512; i++) {
            words[i] = (uint16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
        }
        EXPECT_EQ(VPD_ERROR_DECODING, LoadVPDFromBuffer(words.data(), 512, image.get())) << c.Name;
        if (c.Trace != nullptr) {
            EXPECT_TRUE(Traced(c.Trace)) << c.Name;
        }
        // Every refusal also dumps the raw stream to the trace.
        EXPECT_TRUE(Traced("   Raw VPD view\n")) << c.Name;
    }
}

TEST_F(Vpd, StreamFillingTheWholeCapacityWithoutEndIsRefused)
{
    // A string whose data runs to the last byte of the 1,024-byte stream.
    std::vector<uint8_t> bytes = {0x82, 0xFD, 0x03};
    bytes.resize(1024, 'a');
    std::vector<uint16_t> words(512);
    for (uint32_t i = 0; i < 512; i++) {
        words[i] = (uint16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    EXPECT_EQ(VPD_ERROR_DECODING, LoadVPDFromBuffer(words.data(), 512, image.get()));
    EXPECT_TRUE(Traced("Error: reached VPD end without seeing SMALL_RESOURCE_END\n"));
}

TEST_F(Vpd, BufferWordCountsOutsideOneTo512AreRefused)
{
    // Holds 513 words, so the count that is one too large still describes memory that exists.
    std::vector<uint16_t> words(513, 0x0082);
    EXPECT_EQ(VPD_ERROR_INTERNAL, LoadVPDFromBuffer(words.data(), 0, image.get()));
    EXPECT_EQ(VPD_ERROR_INTERNAL, LoadVPDFromBuffer(words.data(), 513, image.get()));
    EXPECT_EQ(VPD_ERROR_INTERNAL, LoadVPDFromBuffer(nullptr, 4, image.get()));
}

TEST_F(Vpd, ModifyLengthensTheResourceAndKeepsTheChecksum)
{
    ASSERT_EQ(VPD_SUCCESS, Load(Standard()));
    uint32_t vpdr = LengthOfFirst(VPD_TYPE_VPDR);
    VPD_FIELD pn = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", "ABC12345");
    ASSERT_EQ(VPD_SUCCESS, ModifyVPDField(image.get(), &pn));
    // Two more data bytes lengthen the enclosing VPD-R by two. The resource length comes before
    // the RV, so the checksum has to be computed again.
    EXPECT_EQ(vpdr + 2, LengthOfFirst(VPD_TYPE_VPDR));
    EXPECT_EQ("ABC12345", Data(VPD_TYPE_VPDR_KEY, "PN"));
    EXPECT_EQ("0001", Data(VPD_TYPE_VPDR_KEY, "SN"));
    EXPECT_EQ(0, VpdSumThroughChecksum(*image));
    VPD_FIELD v1 = VpdMakeField(VPD_TYPE_VPDW_KEY, "V1", "");
    ASSERT_EQ(VPD_SUCCESS, ModifyVPDField(image.get(), &v1));
    // Empty data keeps the keyword: its 3-byte header remains in VPD-W.
    EXPECT_EQ(3u, LengthOfFirst(VPD_TYPE_VPDW));
    // The explicit size keeps the embedded zero and the text after it in the field.
    VPD_FIELD name = VpdMakeField(VPD_TYPE_STRING, nullptr, std::string("New\0zz", 6));
    ASSERT_EQ(VPD_SUCCESS, ModifyVPDField(image.get(), &name));
    // The length stays 6, but the bytes after the first zero are cleared, so "zz" is not stored.
    EXPECT_EQ(std::string("New\0\0\0", 6), Data(VPD_TYPE_STRING, nullptr));
}

TEST_F(Vpd, FailedChangesLeaveTheRecordAlone)
{
    ASSERT_EQ(VPD_SUCCESS, Load(Standard()));
    // The comparison at the end covers the whole record, including its flags and position, so a
    // refused change must not leave even a partial edit.
    auto before = std::make_unique<VPD_IMAGE>(*image);
    VPD_FIELD missing = VpdMakeField(VPD_TYPE_VPDR_KEY, "MN", "1");
    EXPECT_EQ(VPD_NO_ERROR_END, ModifyVPDField(image.get(), &missing));
    // Replacing 11 bytes with 1,000 would grow the 50-byte stream to 1,039, beyond the capacity of
    // 1,024.
    VPD_FIELD huge = VpdMakeField(VPD_TYPE_STRING, nullptr, std::string(1000, 'a'));
    EXPECT_EQ(VPD_ERROR_NO_SPACE, ModifyVPDField(image.get(), &huge));
    // There is room in the stream, but a keyword's length is a single byte and cannot hold 256.
    VPD_FIELD longKey = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", std::string(256, 'a'));
    EXPECT_EQ(VPD_ERROR_NO_SPACE, ModifyVPDField(image.get(), &longKey));
    VPD_FIELD existing = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", "other");
    EXPECT_EQ(VPD_ERROR_FIELD_EXISTS, CreateVPDField(image.get(), &existing));
    VPD_FIELD tooLong = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", "");
    // Set by hand, because the Length check must refuse the field before its data is used.
    tooLong.Length = 1024;
    EXPECT_EQ(VPD_ERROR_INTERNAL, ModifyVPDField(image.get(), &tooLong));
    VPD_FIELD unknown = VpdMakeField(VPD_TYPE_VPDR_KEY, "XX", "1");
    EXPECT_EQ(VPD_ERROR_INTERNAL, CreateVPDField(image.get(), &unknown));
    // The library maintains the checksum itself, so a caller may not create an RV.
    VPD_FIELD checksum = VpdMakeField(VPD_TYPE_VPDW_KEY, "RV", "1");
    EXPECT_EQ(VPD_ERROR_INTERNAL, CreateVPDField(image.get(), &checksum));
    // Deleting reports a keyword that is not there as not found, where creating the same one is an
    // internal error.
    EXPECT_EQ(VPD_NO_ERROR_END, DeleteVPDField(image.get(), &unknown));
    EXPECT_EQ(0, memcmp(before.get(), image.get(), sizeof(VPD_IMAGE)));
}

TEST_F(Vpd, CreateAddsAMissingReadOnlyResourceWithChecksum)
{
    ASSERT_EQ(VPD_SUCCESS, Load(VpdStream().Str("N").Rw({{"V1", "x"}}).End()));
    VPD_FIELD pn = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", "P1");
    ASSERT_EQ(VPD_SUCCESS, CreateVPDField(image.get(), &pn));
    EXPECT_TRUE(Traced("VPDR header doesn't exist: creating it and RV checksum now\n"));
    // The new VPD-R goes between the string and VPD-W, with PN before its RV. Creating a field
    // does not pad, although alignment is on.
    std::vector<uint8_t> expected = VpdStream().Str("N").Ro({{"PN", "P1"}}).Rw({{"V1", "x"}}).End().Finish();
    EXPECT_EQ(expected, VpdImageBytes(*image));
    EXPECT_EQ(0, VpdSumThroughChecksum(*image));
}

TEST_F(Vpd, CreatePlacesKeywordsAtTheEndOfTheirResource)
{
    ASSERT_EQ(VPD_SUCCESS, Load(Standard()));
    // MN belongs after SN but before the RV, so that the checksum covers it; VPD-W has no RV, and
    // V2 simply goes last.
    VPD_FIELD mn = VpdMakeField(VPD_TYPE_VPDR_KEY, "MN", "8086");
    VPD_FIELD v2 = VpdMakeField(VPD_TYPE_VPDW_KEY, "V2", "yy");
    ASSERT_EQ(VPD_SUCCESS, CreateVPDField(image.get(), &mn));
    ASSERT_EQ(VPD_SUCCESS, CreateVPDField(image.get(), &v2));
    std::vector<uint8_t> expected = VpdStream()
                                        .Str("Example NIC")
                                        .Ro({{"PN", "ABC123"}, {"EC", "A1"}, {"SN", "0001"}, {"MN", "8086"}})
                                        .Rw({{"V1", "x"}, {"V2", "yy"}})
                                        .End()
                                        .Finish();
    EXPECT_EQ(expected, VpdImageBytes(*image));
}

TEST_F(Vpd, CreateWithoutRvKeepsTheKeywordInsideTheResource)
{
    // A length of 0 leaves out the RV, so there is no RV to insert before and the end of the
    // resource is the only guide.
    ASSERT_EQ(VPD_SUCCESS, Load(VpdStream().Str("N").Ro({{"PN", "P1"}}, 0).End()));
    VPD_FIELD sn = VpdMakeField(VPD_TYPE_VPDR_KEY, "SN", "S1");
    ASSERT_EQ(VPD_SUCCESS, CreateVPDField(image.get(), &sn));
    EXPECT_EQ("S1", Data(VPD_TYPE_VPDR_KEY, "SN"));
    // The resource grows from 5 to 10 bytes. No RV is added to an existing VPD-R that lacks one.
    std::vector<uint8_t> expected = VpdStream().Str("N").Ro({{"PN", "P1"}, {"SN", "S1"}}, 0).End().Finish();
    EXPECT_EQ(expected, VpdImageBytes(*image));
}

TEST_F(Vpd, CreateStringAndWritableResourceWhenMissing)
{
    ASSERT_EQ(VPD_SUCCESS, Load(VpdStream().Ro({{"PN", "P1"}}).End()));
    VPD_FIELD name = VpdMakeField(VPD_TYPE_STRING, nullptr, "Name");
    VPD_FIELD v1 = VpdMakeField(VPD_TYPE_VPDW_KEY, "V1", "x");
    ASSERT_EQ(VPD_SUCCESS, CreateVPDField(image.get(), &name));
    ASSERT_EQ(VPD_SUCCESS, CreateVPDField(image.get(), &v1));
    // The missing string goes to the front and the missing VPD-W after VPD-R, whatever the order
    // of the calls.
    std::vector<uint8_t> expected = VpdStream().Str("Name").Ro({{"PN", "P1"}}).Rw({{"V1", "x"}}).End().Finish();
    EXPECT_EQ(expected, VpdImageBytes(*image));
}

TEST_F(Vpd, DeleteShrinksTheResource)
{
    ASSERT_EQ(VPD_SUCCESS, Load(Standard()));
    // Only the type and the keyword select the field to delete, so its data can be empty.
    VPD_FIELD ec = VpdMakeField(VPD_TYPE_VPDR_KEY, "EC", "");
    ASSERT_EQ(VPD_SUCCESS, DeleteVPDField(image.get(), &ec));
    std::vector<uint8_t> expected =
        VpdStream().Str("Example NIC").Ro({{"PN", "ABC123"}, {"SN", "0001"}}).Rw({{"V1", "x"}}).End().Finish();
    EXPECT_EQ(expected, VpdImageBytes(*image));
    EXPECT_EQ(VPD_NO_ERROR_END, DeleteVPDField(image.get(), &ec));
}

TEST_F(Vpd, EncodeDecodeRoundTripThroughTheArray)
{
    // Padding would change the resource lengths, and the saved words would no longer equal the
    // original ones.
    SetVPDAlignment(0);
    ASSERT_EQ(VPD_SUCCESS, Load(Standard()));
    std::vector<uint16_t> words(512, 0xBEEF);
    // On input this is the size of the array; on success it becomes the number of words used, 25
    // here.
    uint32_t count = 512;
    ASSERT_EQ(VPD_SUCCESS, SaveVPDToArray(image.get(), words.data(), &count));
    std::vector<uint16_t> original = Standard().Words();
    EXPECT_EQ(original.size(), count);
    words.resize(count);
    EXPECT_EQ(original, words);
    auto reloaded = std::make_unique<VPD_IMAGE>();
    ASSERT_EQ(VPD_SUCCESS, LoadVPDFromBuffer(words.data(), count, reloaded.get()));
    EXPECT_EQ(image->FieldCount, reloaded->FieldCount);
}

TEST_F(Vpd, SaveToArrayRefusesASmallArrayAndCopiesNothing)
{
    SetVPDAlignment(0);
    ASSERT_EQ(VPD_SUCCESS, Load(Standard()));
    uint32_t needed = ((uint32_t)image->End + 1) / 2;
    std::vector<uint16_t> words(needed, 0xBEEF);
    // One word short of the 25 needed. The refusal must leave both the count and the array alone,
    // not give a partial copy.
    uint32_t count = needed - 1;
    EXPECT_EQ(VPD_ERROR_NO_SPACE, SaveVPDToArray(image.get(), words.data(), &count));
    EXPECT_EQ(needed - 1, count);
    for (uint16_t word : words) {
        EXPECT_EQ(0xBEEF, word);
    }
    EXPECT_EQ(VPD_ERROR_INTERNAL, SaveVPDToArray(image.get(), nullptr, &count));
}

TEST_F(Vpd, ARefusedVpdIsNeverHandedOut)
{
    SetVPDAlignment(0);
    // Everything before the 0x55 byte is valid, so fields may already have been parsed. Saving and
    // changing must still be refused with the decoding error.
    ASSERT_EQ(VPD_ERROR_DECODING, Load(VpdStream().Str("N").Ro({{"PN", "P1"}}).Raw({0x55})));
    std::vector<uint16_t> words(512, 0xBEEF);
    uint32_t count = 512;
    EXPECT_EQ(VPD_ERROR_DECODING, SaveVPDToArray(image.get(), words.data(), &count));
    EXPECT_EQ(0xBEEF, words[0]);
    VPD_FIELD pn = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", "P2");
    EXPECT_EQ(VPD_ERROR_DECODING, ModifyVPDField(image.get(), &pn));
}

TEST_F(Vpd, AlignmentPadsResourcesBeforeSaving)
{
    ASSERT_TRUE(GetVPDAlignment());
    // String of 6 -> 9; VPD-R of 4 + 9 + 4 = 17 is already 1 mod 4; VPD-W of 4 -> 5.
    ASSERT_EQ(VPD_SUCCESS, Load(VpdStream().Str("ABCDEF").Ro({{"PN", "123456"}}).Rw({{"V1", "x"}}).End()));
    std::vector<uint16_t> words(512);
    uint32_t count = 512;
    ASSERT_EQ(VPD_SUCCESS, SaveVPDToArray(image.get(), words.data(), &count));
    // Saving pads the record itself, not only the copy in the array, so these checks read the
    // record after the save.
    EXPECT_EQ(9u, LengthOfFirst(VPD_TYPE_STRING));
    EXPECT_EQ(std::string("ABCDEF\0\0\0", 9), Data(VPD_TYPE_STRING, nullptr));
    EXPECT_EQ(13u, LengthOfFirst(VPD_TYPE_VPDR));
    EXPECT_EQ(5u, LengthOfFirst(VPD_TYPE_VPDW));
    // A VPD-W has no RV to take the padding, so its last keyword grows by a zero byte.
    EXPECT_EQ(std::string("x\0", 2), Data(VPD_TYPE_VPDW_KEY, "V1"));
    EXPECT_EQ(0, VpdSumThroughChecksum(*image));
    // Resource lengths of 1 modulo 4 make each resource, with its 3-byte header, a multiple of 4:
    // 12 + 16 puts VPD-W at byte 28.
    EXPECT_EQ(0u, (3u + 9u + 3u + 13u) % 4u);
}

TEST_F(Vpd, AlignmentFillsVpdrThroughRv)
{
    ASSERT_EQ(VPD_SUCCESS, Load(VpdStream().Str("ABCDE").Ro({{"PN", "1234"}}).End()));
    ASSERT_EQ(VPD_SUCCESS, AlignVPD(image.get()));
    EXPECT_EQ(5u, LengthOfFirst(VPD_TYPE_STRING));
    EXPECT_EQ(13u, LengthOfFirst(VPD_TYPE_VPDR));   // 7 + 4 -> 13
    // The two padding bytes go into the RV after its checksum byte. The lengths before that byte
    // change, so the checksum must change with them.
    EXPECT_EQ(3u, LengthOfFirst(VPD_TYPE_CHECKSUM)); // 1 + 2
    EXPECT_EQ(0, VpdSumThroughChecksum(*image));
}

TEST_F(Vpd, ModifyWorksOnASwappedInMemoryCreation)
{
    // 13 is one byte less than the new record takes, as End shows below. 2048 is above the
    // 1,024-byte limit and gives a different error.
    EXPECT_EQ(VPD_ERROR_NO_SPACE, CreateVPDInMemory(13, image.get()));
    EXPECT_EQ(VPD_ERROR_INTERNAL, CreateVPDInMemory(2048, image.get()));
    ASSERT_EQ(VPD_SUCCESS, CreateVPDInMemory(64, image.get()));
    EXPECT_EQ(1u, image->Modified);
    EXPECT_EQ(64u, image->Capacity);
    EXPECT_EQ(14u, image->End);
    EXPECT_EQ(0, VpdSumThroughChecksum(*image));
    VPD_FIELD name = VpdMakeField(VPD_TYPE_STRING, nullptr, std::string(40, 'n'));
    ASSERT_EQ(VPD_SUCCESS, ModifyVPDField(image.get(), &name));
    // The string takes 43 bytes and this keyword would take 23. Those 66 bytes alone exceed the
    // chosen capacity of 64, which applies rather than the 1,024-byte maximum.
    VPD_FIELD tooBig = VpdMakeField(VPD_TYPE_VPDR_KEY, "PN", std::string(20, 'p'));
    EXPECT_EQ(VPD_ERROR_NO_SPACE, CreateVPDField(image.get(), &tooBig));
}

TEST_F(Vpd, ResultTextsTable)
{
    EXPECT_STREQ("No error", GetVPDErrorText(0));
    EXPECT_STREQ("VPD decoding error", GetVPDErrorText(6));
    EXPECT_STREQ("No error [Data]", GetVPDErrorText(8));
    EXPECT_STREQ("VPD is blank/empty", GetVPDErrorText(13));
    // 13 is the last code with a text; 14 and the largest 16-bit value check that the lookup stays
    // inside its table.
    EXPECT_STREQ("Unknown error code", GetVPDErrorText(14));
    EXPECT_STREQ("Unknown error code", GetVPDErrorText(0xFFFF));
}

}  // namespace
