// Recognition of a package and the queries on its raw bytes: components,
// version strings, package data, the SPI flash image header after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepbytes.h"
#include "kepcrc32.h"
#include "pldm_package.h"
#include "pldm_samples.h"

namespace {

using namespace pldmsamples;

// The end of the last listed field is the end of the header. That field is the checksum, so
// HeaderSize - 1 is the checksum's last byte and the first component image starts at HeaderSize.
// The size comes from the sample's description and not from the built bytes, so tests can compare
// it with what the library reads.
size_t HeaderSize(const SimPldmPackage &Package)
{
    return HeaderFieldEnds(Package).back().second;
}

TEST(PldmRecognition, OnlyTheExactIdentifierMakesAPackage)
{
    std::vector<uint8_t> package = Build(SamplePackage());
    bool flag = false;
    ASSERT_EQ(pldm_is_correct_format(package.data(), package.size(), &flag), PLDM_SUCCESS);
    EXPECT_TRUE(flag);
    ASSERT_EQ(pldm_is_correct_image(package.data(), package.size(), &flag), PLDM_SUCCESS);
    EXPECT_TRUE(flag);
    // Flips the lowest bit of one identifier byte per pass, so a comparison that skips a byte
    // fails at that index.
    for (size_t i = 0; i < PLDM_HEADER_IDENTIFIER_SIZE; i++) {
        SCOPED_TRACE(i);
        // A fresh copy in each pass keeps exactly one byte wrong; changes must not pile up.
        std::vector<uint8_t> changed = package;
        changed[i] ^= 0x01;
        // The format check treats a foreign identifier as an ordinary answer, success with the
        // flag false, while the two calls below it report the same bytes as an error status.
        ASSERT_EQ(pldm_is_correct_format(changed.data(), changed.size(), &flag), PLDM_SUCCESS);
        EXPECT_FALSE(flag);
        EXPECT_EQ(pldm_is_correct_image(changed.data(), changed.size(), &flag), PLDM_ERROR_NOT_PACKAGE);
        EXPECT_EQ(pldm_validate_header(changed.data(), changed.size()), PLDM_ERROR_NOT_PACKAGE);
    }
    // One byte less than the identifier is again an answer of false and not a short buffer error.
    // Only null pointers are refused as arguments.
    ASSERT_EQ(pldm_is_correct_format(package.data(), 15, &flag), PLDM_SUCCESS);
    EXPECT_FALSE(flag);
    EXPECT_EQ(pldm_is_correct_format(nullptr, 16, &flag), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_is_correct_format(package.data(), 16, nullptr), PLDM_ERROR_INVALID_ARGUMENT);
}

TEST(PldmRecognition, AnImageNeedsItsChecksumAndExactlyOneDeviceIdRecord)
{
    SimPldmPackage twoRecords = SamplePackage();
    // The second record is a copy of the first with another version, so the record count is what
    // should make the image incorrect.
    twoRecords.records.push_back(twoRecords.records[0]);
    twoRecords.records[1].version = "other";
    SimPldmPackage noRecord = SamplePackage();
    noRecord.records.clear();
    struct Case {
        const char *Name;
        std::vector<uint8_t> Package;
        bool Correct;
    };
    std::vector<uint8_t> wrongChecksum = Build(SamplePackage());
    // The header ends with the checksum, so this flips the top bit of the checksum's last byte and
    // leaves all fields it covers unchanged.
    wrongChecksum[HeaderSize(SamplePackage()) - 1] ^= 0x80;
    // All four packages carry the right identifier, so each call must succeed and give its verdict
    // through the flag alone.
    const Case cases[] = {
        {"one record", Build(SamplePackage()), true},
        {"two records", Build(twoRecords), false},
        {"no record", Build(noRecord), false},
        {"wrong checksum", wrongChecksum, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts as the opposite of the expected answer, so a call that returns success without
        // writing the flag fails the test.
        bool correct = !c.Correct;
        ASSERT_EQ(pldm_is_correct_image(c.Package.data(), c.Package.size(), &correct), PLDM_SUCCESS);
        EXPECT_EQ(correct, c.Correct);
    }
}

TEST(PldmRecognition, TheHeaderSizeIsReadFromItsField)
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> package = Build(sample);
    uint16_t size = 0;
    ASSERT_EQ(pldm_get_header_size(package.data(), package.size(), &size), PLDM_SUCCESS);
    EXPECT_EQ(size, HeaderSize(sample));
    // The two-byte size field follows the 16 identifier bytes and the revision byte, so it ends at
    // 19. With 18 bytes its high byte is missing; with 19 the call succeeds although the rest of
    // the header is absent.
    EXPECT_EQ(pldm_get_header_size(package.data(), 18, &size), PLDM_ERROR_SHORT_BUFFER);
    EXPECT_EQ(pldm_get_header_size(package.data(), 19, &size), PLDM_SUCCESS);
}

TEST(PldmComponents, EachComponentIsFoundByIdentifier)
{
    std::vector<uint8_t> package = Build(SamplePackage());
    struct Case {
        uint8_t Identifier;
        uint32_t Status;
        uint32_t Stamp;
        std::string Version;
    };
    // Identifiers 7 and 0 belong to no component in the sample. For them the outputs must still be
    // zero after the call, as they were set before it.
    const Case cases[] = {
        {kNvmComponent, PLDM_SUCCESS, 0x00044000, "4.40"},
        {kOromComponent, PLDM_SUCCESS, 0x01003456, "1.3456.0"},
        {kNetlistComponent, PLDM_SUCCESS, 0x00040102, "4.1.2"},
        {7, PLDM_ERROR_NOT_FOUND, 0, ""},
        {0, PLDM_ERROR_NOT_FOUND, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Identifier));
        uint32_t stamp = 0;
        EXPECT_EQ(pldm_get_component_comparison_stamp(package.data(), package.size(), &stamp, c.Identifier),
                  c.Status);
        EXPECT_EQ(stamp, c.Stamp);
        // A null destination makes the call a size query that needs no length beforehand. The
        // length counts the characters without a terminator, so "4.40" gives 4.
        uint32_t length = 0;
        EXPECT_EQ(pldm_get_component_version_string(package.data(), package.size(), nullptr, &length, c.Identifier),
                  c.Status);
        EXPECT_EQ(length, c.Version.size());
        // The buffer is longer than each version here and filled with zeros. The zero after the
        // copied characters ends the string built below, and for an identifier that is not found
        // the untouched buffer reads as the empty string.
        std::vector<uint8_t> text(32, 0);
        length = 32;
        EXPECT_EQ(pldm_get_component_version_string(package.data(), package.size(), text.data(), &length,
                                                    c.Identifier),
                  c.Status);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(text.data())), c.Version);
    }
}

TEST(PldmComponents, AVersionStringIsCopiedOnlyIntoADestinationItFits)
{
    std::vector<uint8_t> package = Build(SamplePackage());
    struct Case {
        uint32_t Given;
        uint32_t Status;
        bool Copied;
    };
    // The lengths lie around the 8 bytes needed: nothing, one too few, exact and one spare. A
    // length of 0 with a real destination is refused, unlike the size query with a null one.
    const Case cases[] = {
        {0, PLDM_ERROR_INVALID_ARGUMENT, false},
        {7, PLDM_ERROR_INVALID_ARGUMENT, false},  // "1.3456.0" is 8 bytes
        {8, PLDM_SUCCESS, true},
        {9, PLDM_SUCCESS, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Given);
        // The filler shows which bytes were written. Two bytes lie beyond the string, so a write
        // past its end or an added terminator would be seen.
        std::vector<uint8_t> text(10, 0xEE);
        uint32_t length = c.Given;
        EXPECT_EQ(pldm_get_component_version_string(package.data(), package.size(), text.data(), &length,
                                                    kOromComponent),
                  c.Status);
        // The needed length is written back on refusal as well as on success: a given 7 and a
        // given 9 both become 8. A caller can therefore allocate and retry after a refusal.
        EXPECT_EQ(length, 8u);
        std::string expected = c.Copied ? std::string("1.3456.0\xEE\xEE") : std::string(10, '\xEE');
        EXPECT_EQ(std::string(text.begin(), text.end()), expected);
    }
    uint32_t stamp = 0;
    EXPECT_EQ(pldm_get_component_comparison_stamp(package.data(), package.size(), nullptr, kNvmComponent),
              PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_get_component_comparison_stamp(nullptr, package.size(), &stamp, kNvmComponent),
              PLDM_ERROR_INVALID_ARGUMENT);
}

// The length passed in bounds the search, and a component counts only if its whole record, version
// string included, lies before that bound.
TEST(PldmComponents, TheSearchStopsAtTheEndOfTheSearchableArea)
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> package = Build(sample);
    size_t netlistEnd = HeaderSize(sample) - PLDM_CHECKSUM_SIZE;
    // The netlist component is the last one, and its record is the fixed part plus the 5 bytes of
    // "4.1.2". Its start is also the end of the OROM component's record.
    size_t netlistStart = netlistEnd - PLDM_COMPONENT_FIXED_SIZE - 5;
    uint32_t stamp = 0;
    EXPECT_EQ(pldm_get_component_comparison_stamp(package.data(), netlistEnd, &stamp, kNetlistComponent),
              PLDM_SUCCESS);
    // One byte less cuts the last character of "4.1.2", and the record is then not found although
    // its identifier and stamp are still present.
    EXPECT_EQ(pldm_get_component_comparison_stamp(package.data(), netlistEnd - 1, &stamp, kNetlistComponent),
              PLDM_ERROR_NOT_FOUND);
    // The bound falls exactly between two records: the OROM component is complete and must still
    // be found.
    EXPECT_EQ(pldm_get_component_comparison_stamp(package.data(), netlistStart, &stamp, kOromComponent),
              PLDM_SUCCESS);
}

TEST(PldmComponents, LocationsAreGivenByIndexFromOne)
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> package = Build(sample);
    uint32_t headerSize = HeaderSize(sample);
    uint16_t count = 0;
    ASSERT_EQ(pldm_get_component_image_count(package.data(), package.size(), &count), PLDM_SUCCESS);
    EXPECT_EQ(count, 3);
    struct Case {
        uint16_t Index;
        uint32_t Length;
        uint32_t Status;
        uint32_t Location;
        uint32_t Size;
        uint16_t Identifier;
    };
    uint32_t whole = package.size();
    // The images of 64, 32 and 24 bytes lie back to back after the header, so the third starts at
    // headerSize + 64 + 32 = headerSize + 96. Index 0 is an invalid argument, while 4 is merely
    // not found. A cut of headerSize - 5 drops the 4 checksum bytes and the last byte of the third
    // record.
    const Case cases[] = {
        {0, whole, PLDM_ERROR_INVALID_ARGUMENT, 0, 0, 0},
        {1, whole, PLDM_SUCCESS, headerSize, 64, kNvmComponent},
        {2, whole, PLDM_SUCCESS, headerSize + 64, 32, kOromComponent},
        {3, whole, PLDM_SUCCESS, headerSize + 96, 24, kNetlistComponent},
        {4, whole, PLDM_ERROR_NOT_FOUND, 0, 0, 0},
        {3, whole - 1, PLDM_ERROR_PAST_END, 0, 0, 0},  // the netlist image is cut
        {3, headerSize - 5, PLDM_ERROR_SHORT_BUFFER, 0, 0, 0},  // its record is cut
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.Index << " length " << c.Length);
        // The outputs start at zero and must still be zero after each failing call, so no
        // half-read location reaches the caller.
        uint32_t location = 0;
        uint32_t size = 0;
        uint16_t identifier = 0;
        EXPECT_EQ(pldm_get_component_location(package.data(), c.Length, c.Index, &location, &size, &identifier),
                  c.Status);
        EXPECT_EQ(location, c.Location);
        EXPECT_EQ(size, c.Size);
        EXPECT_EQ(identifier, c.Identifier);
    }
    // With no components even the first index is not found.
    SimPldmPackage empty = SamplePackage();
    empty.components.clear();
    std::vector<uint8_t> none = Build(empty);
    uint32_t location = 0;
    uint32_t size = 0;
    uint16_t identifier = 0;
    EXPECT_EQ(pldm_get_component_location(none.data(), none.size(), 1, &location, &size, &identifier),
              PLDM_ERROR_NOT_FOUND);
}

TEST(PldmRecord, TheImageSetVersionAndPackageDataOfTheFirstRecord)
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> package = Build(sample);
    uint32_t length = 0;
    ASSERT_EQ(pldm_get_component_image_set_version_string(package.data(), package.size(), nullptr, &length),
              PLDM_SUCCESS);
    EXPECT_EQ(length, 15u);
    std::vector<uint8_t> text(15);
    ASSERT_EQ(pldm_get_component_image_set_version_string(package.data(), package.size(), text.data(), &length),
              PLDM_SUCCESS);
    EXPECT_EQ(std::string(text.begin(), text.end()), "4.40 0x8001B2C3");
    // One byte short of the 15 needed, which must be refused and not cut to fit.
    length = 14;
    EXPECT_EQ(pldm_get_component_image_set_version_string(package.data(), package.size(), text.data(), &length),
              PLDM_ERROR_INVALID_ARGUMENT);
    // The 60 bytes hold the identifier but not the whole header. This query reports such a cut as
    // not a package, where the location query reports a short buffer.
    EXPECT_EQ(pldm_get_component_image_set_version_string(package.data(), 60, nullptr, &length),
              PLDM_ERROR_NOT_PACKAGE);

    std::vector<uint8_t> expected = SamplePackageData();
    ASSERT_EQ(pldm_get_fw_dev_package_data(package.data(), package.size(), nullptr, &length), PLDM_SUCCESS);
    ASSERT_EQ(length, expected.size());
    std::vector<uint8_t> data(length);
    // One byte too few for the package data, which is refused like a short version string.
    length -= 1;
    EXPECT_EQ(pldm_get_fw_dev_package_data(package.data(), package.size(), data.data(), &length),
              PLDM_ERROR_INVALID_ARGUMENT);
    length += 1;
    ASSERT_EQ(pldm_get_fw_dev_package_data(package.data(), package.size(), data.data(), &length), PLDM_SUCCESS);
    EXPECT_EQ(data, expected);

    // A first record without descriptors makes the package data query fail, even with a
    // destination supplied.
    SimPldmPackage noDescriptors = SamplePackage();
    noDescriptors.records[0].descriptors.clear();
    std::vector<uint8_t> bare = Build(noDescriptors);
    EXPECT_EQ(pldm_get_fw_dev_package_data(bare.data(), bare.size(), data.data(), &length),
              PLDM_ERROR_INVALID_ARGUMENT);
}

// An NVM component that begins with an SPI flash image header.
std::vector<uint8_t> WithSpiHeader()
{
    SimPldmPackage sample = SamplePackage();
    // The zeros matter: a header is recognised only if the bytes before its signature are zero, as
    // the case with one of them set shows. The 16 bytes past the header stand for the NVM image
    // itself.
    std::vector<uint8_t> image(PLDM_SPI_HEADER_SIZE + 16, 0);
    KepPutLe32(image.data() + PLDM_SPI_SIGNATURE_OFFSET, PLDM_SPI_SIGNATURE);
    image[PLDM_SPI_HEADER_SIZE] = 0x5A;
    sample.components[0].image = image;
    return Build(sample);
}

TEST(PldmImageOffsets, AnSpiFlashImageHeaderAfterThePackageHeaderIsSteppedOver)
{
    SimPldmPackage sample = SamplePackage();
    uint32_t headerSize = HeaderSize(sample);
    std::vector<uint8_t> plain = Build(sample);
    std::vector<uint8_t> spi = WithSpiHeader();
    std::vector<uint8_t> otherSignature = spi;
    // Changes one bit of the signature. The component then has to be taken as a plain NVM image
    // that starts right at headerSize.
    otherSignature[headerSize + PLDM_SPI_SIGNATURE_OFFSET] ^= 1;
    std::vector<uint8_t> nonzero = spi;
    nonzero[headerSize + 3] = 1;
    struct Case {
        const char *Name;
        // Holds a reference, so the vectors above must outlive the table; several cases share one
        // package and differ only in Length.
        const std::vector<uint8_t> &Package;
        uint32_t Length;
        uint32_t SpiStatus;
        uint32_t SpiOffset;
        uint32_t NvmStatus;
        uint32_t NvmOffset;
    };
    // Without a recognised SPI header the NVM offset is the end of the package header. With one it
    // moves on by PLDM_SPI_HEADER_SIZE. At headerSize + 19 too little is left to recognise it, so
    // the plain offset is given; at headerSize + 100 it is recognised, but the image behind it
    // lies past the end.
    const Case cases[] = {
        {"no SPI header", plain, (uint32_t)plain.size(), PLDM_ERROR_NOT_FOUND, 0, PLDM_SUCCESS, headerSize},
        {"SPI header", spi, (uint32_t)spi.size(), PLDM_SUCCESS, headerSize, PLDM_SUCCESS,
         headerSize + PLDM_SPI_HEADER_SIZE},
        {"other signature", otherSignature, (uint32_t)spi.size(), PLDM_ERROR_NOT_FOUND, 0, PLDM_SUCCESS, headerSize},
        {"a byte before the signature set", nonzero, (uint32_t)spi.size(), PLDM_ERROR_NOT_FOUND, 0, PLDM_SUCCESS,
         headerSize},
        {"SPI header cut", spi, headerSize + 19, PLDM_ERROR_NOT_FOUND, 0, PLDM_SUCCESS, headerSize},
        {"SPI header without its 4 KB", spi, headerSize + 100, PLDM_SUCCESS, headerSize, PLDM_ERROR_PAST_END, 0},
        {"header cut", spi, headerSize - 1, PLDM_ERROR_NOT_FOUND, 0, PLDM_ERROR_SHORT_BUFFER, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        uint32_t offset = 0;
        EXPECT_EQ(pldm_get_spi_image_offset(c.Package.data(), c.Length, &offset), c.SpiStatus);
        EXPECT_EQ(offset, c.SpiOffset);
        // Cleared so that the SPI offset just found cannot pass for the NVM offset.
        offset = 0;
        EXPECT_EQ(pldm_get_nvm_image_offset(c.Package.data(), c.Length, &offset), c.NvmStatus);
        EXPECT_EQ(offset, c.NvmOffset);
    }
}

}  // namespace
