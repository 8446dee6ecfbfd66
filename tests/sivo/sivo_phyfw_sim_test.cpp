// Firmware download into the simulated MDIO-download PHY of a 100-gigabit
// adapter: helper images section by section (started or not, refused when
// corrupt or too big), the flash written buffer by buffer through the
// helper, the return to normal operation and the firmware version read back
// from the new image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "sim_phy.h"
#include "sivo_phyfw.h"
#include "sivo_sim_adapter.h"

namespace {

const char kMrvlPhy[] = "external_phy = mrvl\n";

struct Section {
    std::vector<uint8_t> Data;
    uint32_t RamAddress;
    bool Start;
};

void PutLe16(uint8_t *At, uint16_t Value)
{
    At[0] = static_cast<uint8_t>(Value);
    At[1] = static_cast<uint8_t>(Value >> 8);
}

void PutLe32(uint8_t *At, uint32_t Value)
{
    PutLe16(At, static_cast<uint16_t>(Value));
    PutLe16(At + 2, static_cast<uint16_t>(Value >> 16));
}

// A helper image: each section a 32-byte header with its checksums, then its data.
std::vector<uint8_t> HelperImage(const std::vector<Section> &Sections)
{
    std::vector<uint8_t> image;
    for (size_t s = 0; s < Sections.size(); s++) {
        const Section &section = Sections[s];
        uint8_t header[32] = {};
        PutLe32(header, static_cast<uint32_t>(section.Data.size()));
        PutLe32(header + 4, section.RamAddress);
        uint16_t sum = 0;
        for (uint8_t b : section.Data) {
            sum = static_cast<uint16_t>(sum + b);
        }
        PutLe16(header + 8, static_cast<uint16_t>(~sum));
        header[10] = section.Start ? 0 : 0x40;
        const bool last = s + 1 == Sections.size();
        PutLe32(header + 12, last ? 0 : static_cast<uint32_t>(image.size() + 32 + section.Data.size()));
        uint16_t headerSum = 0;
        for (int i = 0; i < 16; i++) {
            headerSum = static_cast<uint16_t>(headerSum + header[i]);
        }
        PutLe16(header + 16, static_cast<uint16_t>(0xFFFF - headerSum));
        image.insert(image.end(), header, header + 32);
        image.insert(image.end(), section.Data.begin(), section.Data.end());
    }
    return image;
}

std::vector<uint8_t> Bytes(size_t Count, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Count);
    for (size_t i = 0; i < Count; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 13);
    }
    return bytes;
}

std::vector<uint32_t> g_progress;
void Progress(uint32_t Percent) { g_progress.push_back(Percent); }

TEST(SivoPhyFw, HelperImages)
{
    std::vector<uint8_t> corrupt = HelperImage({{Bytes(64, 1), 0x1000, true}});
    corrupt[16]++;
    std::vector<uint8_t> tooManySections;
    {
        std::vector<Section> sections(9, Section{Bytes(8, 3), 0x1000, false});
        tooManySections = HelperImage(sections);
    }
    struct Case {
        const char *Name;
        std::vector<uint8_t> Image;
        KEP_STATUS Status;
        const char *Log;
    } cases[] = {
        {"one started section", HelperImage({{Bytes(64, 1), 0x1000, true}}), KEP_SUCCESS,
         "Helper code uploaded successfully.\n"},
        {"a loaded section, then the started one",
         HelperImage({{Bytes(40, 2), 0x2000, false}, {Bytes(64, 1), 0x1000, true}}), KEP_SUCCESS,
         "Processing section 1 at offset 72\n"},
        {"two started sections, back to download mode between",
         HelperImage({{Bytes(40, 2), 0x2000, true}, {Bytes(64, 1), 0x1000, true}}), KEP_SUCCESS,
         "Helper code uploaded successfully.\n"},
        {"header checksum off by one", corrupt, KEP_INVALID_PARAMETER, "ERROR: Header is corrupted\n"},
        {"odd size", std::vector<uint8_t>(33, 0), KEP_INVALID_PARAMETER, "ERROR: Size of the helper code is not even.\n"},
        {"nine sections", tooManySections, KEP_INVALID_PARAMETER,
         "ERROR: Max sections reached but more data is coming. Error in input data.\n"},
        {"largest image", HelperImage({{Bytes(51200 - 32, 5), 0x1000, true}}), KEP_SUCCESS,
         "Helper code uploaded successfully.\n"},
        {"one byte too big", std::vector<uint8_t>(51201, 0), KEP_INVALID_PARAMETER,
         "ERROR: Helper image is size is too large.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SivoSimAdapter device("", kMrvlPhy);
        ASSERT_TRUE(device.Ok()) << device.Error();
        DebugCapture capture(0x90000u);
        std::vector<uint8_t> image = c.Image;
        EXPECT_EQ(c.Status, _KepSivoMrvlProgramPhyHelperImage(device.Handle(), image.data(),
                                                              static_cast<uint32_t>(image.size()), nullptr));
        const std::string log = capture.Text();
        EXPECT_NE(std::string::npos, log.find(c.Log)) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
        uint8_t started = 0;
        EXPECT_EQ(KEP_SUCCESS, _KepSivoMtdDidHelperCodeStart(device.Handle(), &started));
        EXPECT_EQ(c.Status == KEP_SUCCESS, started == 1);
    }
}

TEST(SivoPhyFw, FlashImageWrittenAndItsVersionReadBack)
{
    SivoSimAdapter device("", kMrvlPhy);
    ASSERT_TRUE(device.Ok()) << device.Error();
    // The PHY's flash is blank: its version is the adapter's phy_firmware word.
    uint16_t version = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoMrvlGetPhyFwVersion(device.Handle(), &version));
    EXPECT_EQ(0x0100, version);

    std::vector<uint8_t> helper = HelperImage({{Bytes(64, 1), 0x1000, true}});
    ASSERT_EQ(KEP_SUCCESS, _KepSivoMrvlProgramPhyHelperImage(device.Handle(), helper.data(),
                                                             static_cast<uint32_t>(helper.size()), nullptr));
    // While the helper runs the firmware gives no version.
    SIVO_MTD_PHY_VERSION record = {};
    EXPECT_EQ(KEP_STATUS_HARDWARE_FAILURE, _KepSivoMrvlGetPhyFwVersionEx(device.Handle(), 0, &record));

    std::vector<uint8_t> image = Bytes(1000, 9);
    PutLe16(&image[SIM_PHY_MRVL_VERSION_OFFSET], 0x0302);
    PutLe16(&image[SIM_PHY_MRVL_VERSION_OFFSET + 2], 0x0105);
    g_progress.clear();
    DebugCapture capture(0x80000u);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoMrvlWritePhyFlashImage(device.Handle(), image.data(),
                                                          static_cast<uint32_t>(image.size()), 0, Progress));
    // The helper's buffer holds 128 words: three full buffers, then 232 bytes at 768.
    EXPECT_EQ((std::vector<uint32_t>{10, 26, 42, 59, 60, 90, 95, 98, 100}), g_progress);
    const std::string log = capture.Text();
    EXPECT_NE(std::string::npos, log.find("Writing last buffer...\n"));
    EXPECT_NE(std::string::npos, log.find("Flash image had 4 sections\n")) << log;

    std::vector<uint8_t> flash(image.size());
    SimPhy *phy = SimPhyFind("port0");
    ASSERT_NE(nullptr, phy);
    ASSERT_TRUE(SimPhyReadNvm(phy, 0, flash.data(), static_cast<uint32_t>(flash.size())));
    EXPECT_EQ(image, flash);

    ASSERT_EQ(KEP_SUCCESS, _KepSivoMrvlGetPhyFwVersion(device.Handle(), &version));
    EXPECT_EQ(0x0302, version);
    record.Field[1] = 0x80000000u;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoMrvlGetPhyFwVersionEx(device.Handle(), 0, &record));
    EXPECT_EQ(3u, record.Field[0]);
    EXPECT_EQ(0x80000002u, record.Field[1]);
    EXPECT_EQ(1u, record.Field[2]);
    EXPECT_EQ(5u, record.Field[3]);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoMrvlGetPhyFwVersionEx(device.Handle(), 1, &record));
}

TEST(SivoPhyFw, FlashImageRefusals)
{
    SivoSimAdapter device("", kMrvlPhy);
    ASSERT_TRUE(device.Ok()) << device.Error();
    std::vector<uint8_t> image(0x60101, 0);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoMrvlWritePhyFlashImage(device.Handle(), image.data(), 0x60101, 0,
                                                                    nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoMrvlWritePhyFlashImage(device.Handle(), nullptr, 16, 0, nullptr));
    // Without a running helper nothing answers the erase.
    EXPECT_NE(KEP_SUCCESS, _KepSivoMrvlWritePhyFlashImage(device.Handle(), image.data(), 16, 0, nullptr));
    EXPECT_EQ(KEP_SUCCESS, _KepSivoMrvlGetPhyFlashInfo(device.Handle(), nullptr));
    EXPECT_EQ(0x60100u, device.Record()->ApiState.PhyFlashInfo.SizeInBytes);
}

TEST(SivoPhyFw, RegisterFieldsOfAWord)
{
    struct Case {
        uint16_t Word, Field;
        uint8_t Offset, Length;
        uint16_t Inserted, Extracted;
    } cases[] = {
        {0x0000, 1, 5, 1, 0x0020, 0},
        {0xFFFF, 0, 12, 1, 0xEFFF, 1},
        {0x1234, 0xA, 12, 4, 0xA234, 0x1},
        {0x0ABC, 0xBFF, 0, 12, 0x0BFF, 0xABC},
        {0x0006, 1, 1, 2, 0x0002, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Word);
        uint16_t out = 0;
        EXPECT_EQ(KEP_SUCCESS, _KepSivoMtdHwSetRegFieldToWord(c.Word, c.Field, c.Offset, c.Length, &out));
        EXPECT_EQ(c.Inserted, out);
        EXPECT_EQ(KEP_SUCCESS, _KepSivoMtdHwGetRegFieldFromWord(c.Word, c.Offset, c.Length, &out));
        EXPECT_EQ(c.Extracted, out);
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoMtdHwSetRegFieldToWord(0, 0, 0, 1, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoMtdHwGetRegFieldFromWord(0, 0, 1, nullptr));
}

} // namespace
