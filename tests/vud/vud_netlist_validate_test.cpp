// Netlist identity from image files (TLV header, map versions with and
// without ID block, truncated images) and the check of an entry's netlist
// image, type and version, also inside the whole entry check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepbytes.h"
#include "kepos_memory.h"
#include "vud_config_validate.h"
#include "vud_netlist_validate.h"
#include "vud_test_support.h"

namespace {

// A netlist image: map version, Entries 32-bit entries before the ID block,
// the ID block's words (or none), and an optional TLV header in front.
struct NetlistImage {
    // Stored at byte 5. The cases below expect an ID block to be read for version 2, and for 0 and
    // 1 only a revision built from the header words.
    uint8_t MapVersion = 2;
    // Each entry pushes the ID block 4 bytes back: with none it starts at byte 8, with 3 at 8 + 12
    // = 20. Keep the count below 0x400, because Bytes() ORs it with EntryWordHigh unmasked.
    uint16_t Entries = 0;
    std::vector<uint16_t> IdBlock;
    bool Tlv = false;
    uint16_t Word6 = 0;  // without ID block: the high part of the revision
    uint16_t EntryWordHigh = 0;  // bits 15-10 of the word at byte 2

    // Lays the fields out little-endian at fixed offsets, counted from the end of the TLV header
    // when there is one.
    std::string Bytes() const
    {
        // Zero-filled, so the entries and the header bytes not set below read as 0. The 8 header
        // bytes keep offsets 2, 5 and 6 in range even without entries or ID block.
        std::vector<uint8_t> bytes(8 + 4u * Entries + 2 * IdBlock.size(), 0);
        KepPutLe16(&bytes[2], static_cast<uint16_t>(EntryWordHigh | Entries));
        bytes[5] = MapVersion;
        KepPutLe16(&bytes[6], Word6);
        for (size_t i = 0; i < IdBlock.size(); i++) {
            // With 3 entries, ID block word 47 lands at 8 + 12 + 94 = byte 114.
            KepPutLe16(&bytes[8 + 4u * Entries + 2 * i], IdBlock[i]);
        }
        std::string text(bytes.begin(), bytes.end());
        // The length 4 must be given: the prefix ends in a zero byte, at which a string built from
        // the bare literal would stop after 3 bytes.
        return Tlv ? std::string("\x1B\x01\x10\x00", 4) + text : text;
    }
};

// ID block words for major 12345678 (w3 0x1234, w2 0x5678), minor 1 (w4),
// type 20001 (w7 0x0002, w6 0x0001), build 0xCAFE0001, revision 0x00AB.
std::vector<uint16_t> IdBlockWords()
{
    // In each pair the low word comes first. Major and type are read digit by digit, so 0x1234 and
    // 0x5678 give decimal 12345678, while the build pair 0xCAFE and 0x0001 stays the binary number
    // 0xCAFE0001.
    std::vector<uint16_t> w(VUD_NETLIST_ID_BLOCK_WORDS, 0);
    w[2] = 0x5678;
    w[3] = 0x1234;
    w[4] = 0x0001;
    w[6] = 0x0001;
    w[7] = 0x0002;
    w[8] = 0x0001;
    w[9] = 0xCAFE;
    w[45] = 0x4444;
    w[46] = 0x3333;
    w[47] = 0x00AB;
    return w;
}

// A kind-6 handle over a copy of the bytes; frees itself. The handle refuses
// an image of 19 bytes or less but keeps its bytes, so the readers still
// meet short images.
struct Handle {
    // Copies the bytes into a KEP_ALLOCATE buffer that nothing here releases directly; the
    // destructor leaves that to _VudFreeImageHandle. Keep a Handle as a local, since a copied one
    // would pass the same buffer there twice.
    explicit Handle(const std::string &Bytes, uint32_t Kind = 6)
    {
        // An empty image still allocates one byte, so the request is never for 0 bytes, while the
        // handle is told the true size 0.
        auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(Bytes.empty() ? 1 : Bytes.size()));
        std::copy(Bytes.begin(), Bytes.end(), buffer);
        // Pins the size limit for each handle built: 19 bytes are refused, 20 accepted. It is an
        // EXPECT because gtest's ASSERT macros return and cannot stand in a constructor.
        EXPECT_EQ(Bytes.size() <= 19 ? VUD_INVALID_PARAMETER : 0u,
                  _VudInitializeImageHandle(nullptr, Kind, buffer, static_cast<uint32_t>(Bytes.size()), &Image));
    }
    ~Handle() { _VudFreeImageHandle(&Image); }
    VUD_IMAGE_HANDLE Image{};
};

TEST(NetlistIdBlock, WordsReadAsDecimalDigits)
{
    std::vector<uint16_t> w = IdBlockWords();
    VUD_NETLIST_VERSION version{};
    // Set by the caller, not by the parser: parsing has to leave this word as it is, and the
    // support check further down depends on it.
    version.Words[VUD_NETLIST_MAP_VERSION] = 2;
    ASSERT_EQ(_VudParseNetlistIdBlock(w.data(), &version), 0u);
    EXPECT_EQ(version.Words[VUD_NETLIST_MAJOR], 12345678u);
    EXPECT_EQ(version.Words[VUD_NETLIST_MINOR], 1u);
    EXPECT_EQ(version.Words[VUD_NETLIST_TYPE], 20001u);
    EXPECT_EQ(version.Words[VUD_NETLIST_BUILD], 0xCAFE0001u);
    EXPECT_EQ(version.Words[VUD_NETLIST_REVISION], 0xABu);
    EXPECT_EQ(version.Words[VUD_NETLIST_ID_EXTRA], 0x33334444u);
    EXPECT_EQ(version.Words[VUD_NETLIST_MAP_VERSION], 2u);
    EXPECT_EQ(_VudParseNetlistIdBlock(nullptr, &version), VUD_INVALID_PARAMETER);
    EXPECT_TRUE(_VudIsNetlistIdBlockSupported(&version));
    // Nothing else in the record changes, so the map version alone turns the answer from supported
    // at 2 to unsupported at 1.
    version.Words[VUD_NETLIST_MAP_VERSION] = 1;
    EXPECT_FALSE(_VudIsNetlistIdBlockSupported(&version));
    EXPECT_FALSE(_VudIsNetlistIdBlockSupported(nullptr));
}

TEST(NetlistImage, IdentifierOfImages)
{
    NetlistImage withBlock;
    withBlock.IdBlock = IdBlockWords();
    NetlistImage afterEntries = withBlock;
    afterEntries.Entries = 3;
    // The word at byte 2 becomes 0xFC00 | 3 = 0xFC03. A reader that counted the upper bits too
    // would look for the block far behind the end and fail.
    afterEntries.EntryWordHigh = 0xFC00;  // bits above 9 do not count entries
    NetlistImage revisionOnly;
    revisionOnly.MapVersion = 1;
    // The top digit of this word ends up as the lowest digit of the revision: 0x1ABC shifted by 4
    // and cut to 16 bits is 0xABC0, and the 5 makes it 0xABC5.
    revisionOnly.EntryWordHigh = 0x5000;
    revisionOnly.Word6 = 0x1ABC;  // shifted left by 4, kept to 16 bits
    NetlistImage mapZero = revisionOnly;
    mapZero.MapVersion = 0;
    NetlistImage cutBlock = withBlock;
    // Drops word 47, which holds the revision. The image then ends at byte 8 + 94 = 102, just
    // where that word would begin.
    cutBlock.IdBlock.resize(47);
    // Major and Revision are compared only in rows with status 0; in the failing rows their zeros
    // mean nothing.
    struct Case {
        const char *Name;
        std::string Bytes;
        uint32_t Kind;
        uint32_t Status;
        uint32_t Major;
        uint32_t Revision;
    } cases[] = {
        {"ID block right after the header", withBlock.Bytes(), 6, 0, 12345678, 0xAB},
        {"ID block after three entries", afterEntries.Bytes(), 6, 0, 12345678, 0xAB},
        {"kind 3 handle", withBlock.Bytes(), 3, 0, 12345678, 0xAB},
        {"map version 1: revision only", revisionOnly.Bytes(), 6, 0, 0, 0xABC5},
        {"map version 0: revision only", mapZero.Bytes(), 6, 0, 0, 0xABC5},
        {"ID block cut short", cutBlock.Bytes(), 6, 109, 0, 0},
        {"shorter than the map version", std::string(5, '\0'), 6, 109, 0, 0},
        {"handle of another kind", withBlock.Bytes(), 7, 101, 0, 0},
    };
    for (const Case &c : cases) {
        // A new handle for each case, because reading a version may alter the handle, as the
        // shrinking DataSize in the TLV test shows.
        Handle handle(c.Bytes, c.Kind);
        VUD_NETLIST_VERSION version{};
        EXPECT_EQ(_VudGetNetlistIdentifierFromImage(&handle.Image, &version), c.Status) << c.Name;
        if (c.Status == 0) {
            EXPECT_EQ(version.Words[VUD_NETLIST_MAJOR], c.Major) << c.Name;
            EXPECT_EQ(version.Words[VUD_NETLIST_REVISION], c.Revision) << c.Name;
        }
    }
}

TEST(NetlistImage, TlvHeaderMovesTheStart)
{
    HandMadeDevices devices;
    devices.Add("0000:3b:00.0");
    VUD_DEVICE *device = devices.Device(0);
    NetlistImage image;
    image.IdBlock = IdBlockWords();
    // The same image is read without and with the 4-byte prefix and has to give the same version.
    for (bool tlv : {false, true}) {
        image.Tlv = tlv;
        std::string bytes = image.Bytes();
        Handle handle(bytes);
        bool contained = false;
        // Asked before the version is read, since that read takes the 4 header bytes off the
        // handle.
        EXPECT_EQ(_VudIsTlvContainedInNetlistImage(device, &handle.Image, &contained), 0u);
        EXPECT_EQ(contained, tlv);
        // Cleared in each round, so that the second one cannot pass on the version left by the
        // first.
        device->Netlist.ImageVersion = {};
        device->Netlist.ImageVersionPresent = 0;
        ASSERT_EQ(_VudReadNetlistVersionFromBuffer(device, &handle.Image), 0u) << tlv;
        EXPECT_EQ(device->Netlist.ImageVersion.Words[VUD_NETLIST_TYPE], 20001u) << tlv;
        EXPECT_EQ(device->Netlist.ImageVersionPresent, 1u) << tlv;
        EXPECT_EQ(handle.Image.DataSize, bytes.size() - (tlv ? 4 : 0));
        // Without a handle the device's netlist file is read.
        vudtest::TempFile file(bytes, "netlist.bin");
        // The file holds the full bytes, header included, so this answer does not depend on the
        // handle that was shortened above.
        std::snprintf(device->Netlist.ImagePath, sizeof(device->Netlist.ImagePath), "%s", file.Path().c_str());
        contained = false;
        EXPECT_EQ(_VudIsTlvContainedInNetlistImage(device, nullptr, &contained), 0u);
        EXPECT_EQ(contained, tlv);
    }
    Handle empty("");
    // Size 0 counts as a bad parameter, whereas an image that has bytes but too few of them gives
    // 109.
    EXPECT_EQ(_VudReadNetlistVersionFromBuffer(device, &empty.Image), VUD_INVALID_PARAMETER);
    Handle oneByte("\x1B");
    bool contained = false;
    // The single byte matches the start of a TLV header, yet the answer is an error and not a
    // plain "no TLV".
    EXPECT_EQ(_VudIsTlvContainedInNetlistImage(device, &oneByte.Image, &contained), 109u);
    // A TLV header and nothing after it.
    Handle bare(std::string("\x1B\x01\x00\x00", 4));
    // Taking the 4 header bytes off leaves nothing from which a map version could be read.
    EXPECT_EQ(_VudReadNetlistVersionFromBuffer(device, &bare.Image), 109u);
    // The last round of the loop had set this to 1, so the failed read must have cleared it.
    EXPECT_EQ(device->Netlist.ImageVersionPresent, 0u);
    std::snprintf(device->Netlist.ImagePath, sizeof(device->Netlist.ImagePath), "/nonexistent/netlist.bin");
    EXPECT_EQ(_VudIsTlvContainedInNetlistImage(device, nullptr, &contained), VUD_FILE_ACCESS_FAILED);
}

// Prepares a device, an initialized entry and a valid netlist file of type 20001. The entry names
// no netlist until a test calls Name(), so each test chooses the file that the check meets.
class NetlistEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devices_.Add("0000:3b:00.0");
        device_ = devices_.Device(0);
        ASSERT_NE(device_, nullptr);
        entry_ = std::make_unique<VUD_CONFIG_DEVICE>();
        _VudInitConfigDevice(entry_.get());
        NetlistImage image;
        image.IdBlock = IdBlockWords();
        // With the TLV header in front, each check against this file also goes through the step
        // that removes it.
        image.Tlv = true;
        file_ = std::make_unique<vudtest::TempFile>(image.Bytes(), "netlist.bin");
    }
    void Name(const std::string &Path)
    {
        std::snprintf(entry_->NetlistImagePath, sizeof(entry_->NetlistImagePath), "%s", Path.c_str());
    }
    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
    std::unique_ptr<VUD_CONFIG_DEVICE> entry_;
    std::unique_ptr<vudtest::TempFile> file_;
};

TEST_F(NetlistEntryTest, TypeAndVersionAgainstTheImage)
{
    // Version holds major, minor, build and revision. All four zero means that no version was
    // asked for; a single non-zero part, as in "only a minor given", makes all four count.
    struct Case {
        const char *Name;
        bool TypeSet;
        uint32_t Type;
        uint32_t Version[4];
        uint32_t Status;
        const char *Message;
    } cases[] = {
        {"type, no version", true, 20001, {0, 0, 0, 0}, 0, ""},
        {"type and matching version", true, 20001, {12345678, 1, 0xCAFE0001, 0xAB}, 0, ""},
        {"no type", false, 20001, {0, 0, 0, 0}, 2,
         "Error:   Missing keyword NETLIST TYPE required by keyword NETLIST IMAGE.\n"},
        {"other type", true, 7, {0, 0, 0, 0}, 2,
         "Error:   Config file Netlist Type doesn't match Netlist image version [config: 7, image: 20001].\n"},
        {"other revision", true, 20001, {12345678, 1, 0xCAFE0001, 0xAC}, 2,
         "Error:   Config file Netlist version doesn't match Netlist image version [config: "
         "12345678.1.-889323519.172, image: 12345678.1.-889323519.171].\n"},
        {"only a minor given", true, 20001, {0, 1, 0, 0}, 2,
         "Error:   Config file Netlist version doesn't match Netlist image version [config: 0.1.0.0, image: "
         "12345678.1.-889323519.171].\n"},
    };
    Name(file_->Path());
    // The messages print the build as a signed number: 0xCAFE0001 is 3405643777, and less 2^32
    // that is -889323519. The revisions 0xAB and 0xAC appear as 171 and 172.
    for (const Case &c : cases) {
        entry_->NetlistTypeSet = c.TypeSet;
        entry_->NetlistType = c.Type;
        entry_->NetlistVersionMajor = c.Version[0];
        entry_->NetlistVersionMinor = c.Version[1];
        entry_->NetlistVersionBuild = c.Version[2];
        entry_->NetlistVersionRevision = static_cast<uint16_t>(c.Version[3]);
        // A capture per case, so the exact comparison sees no text from the case before; the
        // matching rows must log nothing.
        vudtest::LogCapture log;
        EXPECT_EQ(_VudValidateNetlistConfigDevice(device_, entry_.get()), c.Status) << c.Name;
        EXPECT_EQ(log.Text(), c.Message) << c.Name;
        // The image's version is kept in the device record.
        EXPECT_EQ(device_->Netlist.ImageVersion.Words[VUD_NETLIST_MAJOR], 12345678u) << c.Name;
    }
}

TEST_F(NetlistEntryTest, FilesThatCannotBeUsed)
{
    // The type is given and right, so the failures below come from the files and not from the
    // missing-keyword or type check.
    entry_->NetlistTypeSet = 1;
    entry_->NetlistType = 20001;
    EXPECT_EQ(_VudValidateNetlistConfigDevice(device_, entry_.get()), 0u);  // no netlist named
    {
        vudtest::LogCapture log;
        Name("/nonexistent/netlist.bin");
        EXPECT_EQ(_VudValidateNetlistConfigDevice(device_, entry_.get()), VUD_CONFIG_FILE_ERROR);
        EXPECT_EQ(log.Text(), "Error:   Can't open Netlist file [/nonexistent/netlist.bin].\n");
    }
    vudtest::TempFile empty("", "empty.bin");
    Name(empty.Path());
    EXPECT_EQ(_VudValidateNetlistConfigDevice(device_, entry_.get()), VUD_INVALID_PARAMETER);
    // An image of 19 bytes or less is no image; a longer one cut short of
    // its identifier block cannot be read.
    vudtest::TempFile tiny(std::string("\x1B\x01\x00\x00\x00\x00\x00", 7), "tiny.bin");
    Name(tiny.Path());
    EXPECT_EQ(_VudValidateNetlistConfigDevice(device_, entry_.get()), VUD_INVALID_PARAMETER);
    // Map version 2 at byte 5 and 0x3FF entries put the identifier block
    // far beyond the 20 bytes.
    vudtest::TempFile cut(std::string("\x00\x00\xFF\x03\x00\x02", 6) + std::string(14, '\0'), "cut.bin");
    // 20 bytes are just enough for the handle to be accepted. With 0x3FF entries the block would
    // start at 8 + 4 * 1023 = byte 4100, so the failure comes from reading the identifier.
    Name(cut.Path());
    EXPECT_EQ(_VudValidateNetlistConfigDevice(device_, entry_.get()), 109u);
    EXPECT_EQ(_VudValidateNetlistConfigDevice(nullptr, entry_.get()), VUD_INVALID_PARAMETER);
}

TEST_F(NetlistEntryTest, EntryCheckRunsItAlsoInRecoveryMode)
{
    Name("/nonexistent/netlist.bin");
    for (uint32_t flags : {VUD_FLAG_NORMAL_MODE, VUD_FLAG_RECOVERY_MODE}) {
        // Assigned and not ORed in, so the mode bit of the previous round is gone.
        device_->Flags = VUD_FLAG_SELECTED | flags;
        vudtest::LogCapture log;
        // The missing file serves as a probe: its status and message can only appear if the whole
        // entry check got as far as the netlist check.
        EXPECT_EQ(_VudValidateConfigDevice(device_, entry_.get(), 1), VUD_CONFIG_FILE_ERROR) << flags;
        EXPECT_TRUE(log.Contains("Can't open Netlist file [/nonexistent/netlist.bin].\n")) << flags;
    }
}

}  // namespace
