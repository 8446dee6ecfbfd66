// Packages that must not be read: cut at every field boundary, with a wrong
// checksum, with lengths that do not agree, and package data whose TLVs do
// not fit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "kepcrc32.h"
#include "pldm_package.h"
#include "pldm_package_data.h"
#include "pldm_samples.h"

namespace {

using namespace pldmsamples;

// The status of reading Length bytes of Package into a handle, which is
// freed afterwards whatever the status.
uint32_t Deserialize(const std::vector<uint8_t> &Package, size_t Length)
{
    PldmHandle handle;
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a status. It also lets the code run on to the free.
    EXPECT_EQ(pldm_handle_init(&handle), PLDM_SUCCESS);
    uint32_t status = pldm_handle_deserialize_header(Package.data(), Length, &handle);
    EXPECT_EQ(pldm_handle_free(&handle), PLDM_SUCCESS);
    return status;
}

uint32_t DeserializeData(const std::vector<uint8_t> &Data)
{
    PldmPackageData list;
    EXPECT_EQ(pldm_package_data_init(&list), PLDM_SUCCESS);
    // An empty vector may give a null data pointer. This byte supplies a valid address with length
    // 0, so the empty case tests the length and not the handling of null.
    const uint8_t none = 0;
    uint32_t status = pldm_package_data_deserialize_data(Data.empty() ? &none : Data.data(), Data.size(), &list);
    EXPECT_EQ(pldm_package_data_free(&list), PLDM_SUCCESS);
    return status;
}


// A cut right after these fields leaves out something the reader checks
// before it reads on; every other cut leaves out a field (6).
const std::map<std::string, uint32_t> kCutStatus = {
    {"PackageVersionString", PLDM_ERROR_MALFORMED},                   // no DeviceIDRecordCount
    {"DeviceIDRecordCount", PLDM_ERROR_MALFORMED},                    // no first record
    {"record 0 RecordLength", PLDM_ERROR_MALFORMED},
    {"record 0 DescriptorCount", PLDM_ERROR_MALFORMED},
    {"record 0 DeviceUpdateOptionFlags", PLDM_ERROR_MALFORMED},
    {"record 0 ComponentImageSetVersionStringType", PLDM_ERROR_MALFORMED},
    {"record 0 ComponentImageSetVersionStringLength", PLDM_ERROR_MALFORMED},
    {"record 0 FirmwareDevicePackageData", PLDM_ERROR_MALFORMED},     // no ComponentImageCount
    {"component 2 ComponentVersionString", PLDM_ERROR_CHECKSUM_POSITION},
};

TEST(PldmRefusal, APackageCutAtAnyFieldBoundaryIsRefused)
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> package = Build(sample);
    std::vector<std::pair<std::string, size_t>> ends = HeaderFieldEnds(sample);
    size_t headerSize = ends.back().second;
    // The cuts below rely on the computed field ends, so the size stored in the package has to
    // agree with them first.
    ASSERT_EQ(KepGetLe16(package.data() + kHeaderSizeOffset), headerSize);
    // The whole package must be readable, or the refusals below would prove nothing about the
    // cuts.
    ASSERT_EQ(Deserialize(package, package.size()), PLDM_SUCCESS);
    EXPECT_EQ(Deserialize(package, 0), PLDM_ERROR_CHECKSUM_POSITION);

    for (const auto &[field, end] : ends) {
        if (end == headerSize) {
            continue;  // the whole header: cuts in the images follow
        }
        SCOPED_TRACE(testing::Message() << "cut after " << field << " at " << end);
        auto known = kCutStatus.find(field);
        // A field that is not in the table expects the common status, so a new field in the sample
        // needs an entry only if a cut after it is refused differently.
        uint32_t expected = known == kCutStatus.end() ? PLDM_ERROR_PAST_END : known->second;
        EXPECT_EQ(Deserialize(package, end), expected);
        // The validator compares the length with the header size before anything else can matter,
        // so each cut gives the same status whatever field it follows.
        EXPECT_EQ(pldm_validate_header(package.data(), end), PLDM_ERROR_SHORT_BUFFER);
        // Starts as true, so the failing call itself has to clear the flag.
        bool correct = true;
        EXPECT_EQ(pldm_is_correct_image(package.data(), end, &correct),
                  end < PLDM_HEADER_IDENTIFIER_SIZE ? PLDM_ERROR_NOT_PACKAGE : PLDM_ERROR_SHORT_BUFFER);
        EXPECT_FALSE(correct);
    }
    // The header whole, a component image cut: the header is sound, the
    // package is not.
    for (size_t length : {headerSize, headerSize + 1, headerSize + 64, package.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "cut in the images at " << length);
        // Reading into a handle also checks that each image lies within Length, while the
        // validator looks at the header alone. At headerSize + 64 the first image is complete and
        // the other two are absent, which is still refused.
        EXPECT_EQ(Deserialize(package, length), PLDM_ERROR_MALFORMED);
        EXPECT_EQ(pldm_validate_header(package.data(), length), PLDM_SUCCESS);
    }
}

TEST(PldmRefusal, AWrongChecksumIsRefused)
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> good = Build(sample);
    std::vector<std::pair<std::string, size_t>> ends = HeaderFieldEnds(sample);
    size_t headerSize = ends.back().second;
    // The pairs are already name and end offset, so the list converts directly into a lookup by
    // field name.
    std::map<std::string, size_t> at(ends.begin(), ends.end());
    struct Case {
        const char *Name;
        size_t Offset;  // the byte changed
    };
    // The offsets run from the revision byte, right after the identifier, to headerSize - 5, the
    // last byte before the 4-byte checksum. Together with the checksum's own last byte they show
    // that both ends of the covered range count.
    const Case cases[] = {
        {"checksum", headerSize - 1},
        {"format revision", 16},
        {"release date", 20},
        {"package version string", 40},
        {"package data", at["record 0 FirmwareDevicePackageData"] - 10},
        {"last component's version string", headerSize - 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> package = good;
        package[c.Offset] ^= 0x20;
        EXPECT_EQ(pldm_validate_header(package.data(), package.size()), PLDM_ERROR_CHECKSUM_MISMATCH);
        // The reader must report the mismatch itself, even where the changed byte belongs to a
        // field it would parse later.
        EXPECT_EQ(Deserialize(package, package.size()), PLDM_ERROR_CHECKSUM_MISMATCH);
        bool correct = true;
        ASSERT_EQ(pldm_is_correct_image(package.data(), package.size(), &correct), PLDM_SUCCESS);
        EXPECT_FALSE(correct);
    }
}

TEST(PldmRefusal, LengthsThatDisagreeWithTheHeaderAreRefused)
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> good = Build(sample);
    std::map<std::string, size_t> at;
    for (const auto &[field, end] : HeaderFieldEnds(sample)) {
        at[field] = end;
    }
    // The map holds where a field ends, so its start is that end minus its width: 2 bytes for the
    // 16-bit lengths here and 4 for the location and size below.
    size_t recordLength = at["record 0 RecordLength"] - 2;
    size_t descriptorLength = at["record 0 descriptor 0 length"] - 2;
    size_t dataLength = at["record 0 FirmwareDevicePackageDataLength"] - 2;
    size_t firstLocation = at["component 0 ComponentLocationOffset"] - 4;
    size_t lastSize = at["component 2 ComponentSize"] - 4;
    struct Case {
        const char *Name;
        size_t Offset;
        int Delta;  // added to the 16-bit (Wide false) or 32-bit field
        bool Wide;
        uint32_t Status;
    };
    // The deltas are mostly a single byte, to test the exact limits. The first image starts at
    // headerSize, so -1 puts it on the last checksum byte. The last image is 24 bytes and ends
    // with the package, so a size of 25 reaches one byte past it.
    const Case cases[] = {
        {"RecordLength one longer", recordLength, 1, false, PLDM_ERROR_MALFORMED},
        {"RecordLength one shorter", recordLength, -1, false, PLDM_ERROR_MALFORMED},
        {"header size one longer", kHeaderSizeOffset, 1, false, PLDM_ERROR_MALFORMED},
        {"header size one shorter", kHeaderSizeOffset, -1, false, PLDM_ERROR_MALFORMED},
        {"descriptor past the header", descriptorLength, 0x7000, false, PLDM_ERROR_PAST_END},
        {"package data one longer", dataLength, 1, false, PLDM_ERROR_MALFORMED},
        {"first image inside the header", firstLocation, -1, true, PLDM_ERROR_MALFORMED},
        {"last image past the end", lastSize, 1, true, PLDM_ERROR_MALFORMED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> package = good;
        if (c.Wide) {
            // A Delta of -1 converts to the largest unsigned value, and the sum wraps round to one
            // less than the stored number.
            KepPutLe32(package.data() + c.Offset, KepGetLe32(package.data() + c.Offset) + c.Delta);
        } else {
            KepPutLe16(package.data() + c.Offset, static_cast<uint16_t>(KepGetLe16(package.data() + c.Offset) + c.Delta));
        }
        if (c.Offset != kHeaderSizeOffset) {  // a changed header size moves the checksum
            // Without a new checksum these cases would stop at a mismatch and never reach the
            // length checks. The header size cases keep the old one and must still be reported as
            // malformed.
            FixChecksum(&package);
        }
        EXPECT_EQ(Deserialize(package, package.size()), c.Status);
    }
}

TEST(PldmRefusal, PackageDataWhoseTlvsDoNotFitIsRefused)
{
    std::vector<uint8_t> good = SamplePackageData();
    // The sample's TLVs start at: pair 2, PFA 78, PFA 94, value 106; it ends at 118.
    ASSERT_EQ(good.size(), 118u);
    struct Case {
        const char *Name;
        std::vector<uint8_t> Data;
        uint32_t Status;
    };
    // Overwrites one 16-bit field in a copy and keeps the size of the data, so the field disagrees
    // with the bytes around it. For example, changed(106 + 2, 5) sets the length field of the
    // value TLV.
    auto changed = [&](size_t Offset, uint16_t Value) {
        std::vector<uint8_t> data = good;
        KepPutLe16(data.data() + Offset, Value);
        return data;
    };
    auto cut = [&](size_t Length) { return std::vector<uint8_t>(good.begin(), good.begin() + Length); };
    // The two leading bytes alone are valid, as a list without TLVs. The cut at 80 leaves 2 bytes
    // of the TLV that starts at 78, not enough for its type and length; the cut at 92 keeps its
    // header but drops the last 2 bytes before 94.
    const Case cases[] = {
        {"the sample", good, PLDM_SUCCESS},
        {"leading bytes only", cut(2), PLDM_SUCCESS},
        {"one byte", cut(1), PLDM_ERROR_PAST_END},
        {"empty", {}, PLDM_ERROR_PAST_END},
        {"pair of length 35", changed(4, 35), PLDM_ERROR_MALFORMED},
        {"unknown type", changed(78, 2), PLDM_ERROR_MALFORMED},
        {"TLV header cut", cut(80), PLDM_ERROR_PAST_END},
        {"TLV cut", cut(92), PLDM_ERROR_PAST_END},
        {"length past the end", changed(106 + 2, 5), PLDM_ERROR_PAST_END},
        {"PFA words past their TLV", changed(82 + 4, 4), PLDM_ERROR_PAST_END},
        {"PFA length below its fixed words", changed(94 + 2, 2), PLDM_ERROR_PAST_END},
        {"value bytes past their TLV", changed(106 + 6, 5), PLDM_ERROR_PAST_END},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DeserializeData(c.Data), c.Status);
    }
}

}  // namespace
