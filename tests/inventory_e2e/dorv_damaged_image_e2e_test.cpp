// flashwright -u on a simulated 40-gigabit adapter with damaged copies of a
// good image: one byte changed in the Shadow RAM, its pointers, its
// checksum or a signed module's header, a module pointer placing its module
// (in part) past the image's end, or a size that is not the image's.
// A refused image leaves the flash as it was, byte for byte; an image the
// checks accept is written with the adapter's VPD, PBA and MAC addresses
// intact.
#include <functional>

#include "dorv_update_host.h"

namespace {

constexpr uint32_t kVpdPointerWord = 0x2F;
constexpr uint32_t kPbaPointerWord = 0x16;
constexpr uint32_t kEmpPointerWord = 0x0B;
// Fields of the EMP image's signed header, at its start.
constexpr uint32_t kHeaderModuleSize = 24;
constexpr uint32_t kHeaderModuleId = 60;
constexpr uint32_t kHeaderKeyBlock = 128;
constexpr uint32_t kHeaderDeviceId = 644;

uint16_t WordOf(const std::string &Image, uint32_t Word)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(Image[2 * Word]) |
                                 static_cast<uint8_t>(Image[2 * Word + 1]) << 8);
}

void PutWord(std::string *Image, uint32_t Word, uint16_t Value)
{
    (*Image)[2 * Word] = static_cast<char>(Value & 0xFF);
    (*Image)[2 * Word + 1] = static_cast<char>(Value >> 8);
}

// Sets Word and writes the checksum word the Shadow RAM then needs (0xBABA
// less the sum of the other words of the first 64 KiB, the 512 words at
// the words 0x2F and 0x3E left out), so only the new value can refuse the
// image.
void PutWordKeepingChecksum(std::string *Image, uint32_t Word, uint16_t Value)
{
    constexpr uint32_t kShadowRamWords = 0x8000;
    constexpr uint32_t kSkipped = 512;
    PutWord(Image, Word, Value);
    const uint32_t vpd = WordOf(*Image, kVpdPointerWord);
    const uint32_t second = WordOf(*Image, 0x3E);
    uint16_t sum = 0;
    for (uint32_t word = 0; word < kShadowRamWords; word++) {
        if (word != kChecksumWord && !(word >= vpd && word < vpd + kSkipped) &&
            !(word >= second && word < second + kSkipped)) {
            sum = static_cast<uint16_t>(sum + WordOf(*Image, word));
        }
    }
    PutWord(Image, kChecksumWord, static_cast<uint16_t>(0xBABA - sum));
}

// A module pointer word counting 4 KiB sectors that places its module at
// byte Offset.
uint16_t SectorPointer(size_t Offset) { return static_cast<uint16_t>(0x8000u | (Offset >> 12)); }

void FlipByte(std::string *Image, uint32_t Offset) { (*Image)[Offset] = static_cast<char>((*Image)[Offset] ^ 0x01); }

uint32_t EmpHeader(const std::string &Image) { return (WordOf(Image, kEmpPointerWord) & 0x7FFFu) * 0x1000u; }

class DorvDamagedImage : public DorvUpdateRun {};

TEST_F(DorvDamagedImage, DamagedImagesAreRefusedBeforeAnyWrite)
{
    const struct {
        const char *name;
        std::function<void(std::string *)> damage;
        // Whether the image check before the update names the image; the
        // module checks of the write itself refuse the others first.
        bool named = true;
        // Whether the damage makes the image name another device (28).
        bool foreign = false;
    } cases[] = {
        {"VPD pointer byte changed", [](std::string *I) { FlipByte(I, 2 * kVpdPointerWord); }},
        {"PBA pointer byte changed", [](std::string *I) { FlipByte(I, 2 * kPbaPointerWord); }},
        {"checksum byte changed", [](std::string *I) { FlipByte(I, 2 * kChecksumWord); }},
        {"PBA block length changed", [](std::string *I) { FlipByte(I, 2 * WordOf(*I, kPbaPointerWord)); }},
        {"MAC table byte changed", [](std::string *I) { FlipByte(I, 2 * 0x0B00 + 1); }},
        {"module pointer byte changed", [](std::string *I) { FlipByte(I, 2 * kEmpPointerWord); }},
        {"VPD pointer not set, checksum kept", [](std::string *I) { PutWordKeepingChecksum(I, kVpdPointerWord, 0xFFFF); }},
        {"VPD pointer past the Shadow RAM, checksum kept",
         [](std::string *I) { PutWordKeepingChecksum(I, kVpdPointerWord, 0x7F00); }},
        {"VPD pointer into the fixed words, checksum kept",
         [](std::string *I) { PutWordKeepingChecksum(I, kVpdPointerWord, 0x0010); }},
        {"VPD area moved, checksum kept", [](std::string *I) { PutWordKeepingChecksum(I, kVpdPointerWord, 0x3000); }},
        {"PBA pointer not set, checksum kept", [](std::string *I) { PutWordKeepingChecksum(I, kPbaPointerWord, 0x0000); }},
        {"PBA pointer past the Shadow RAM, checksum kept",
         [](std::string *I) { PutWordKeepingChecksum(I, kPbaPointerWord, 0x7FFE); }},
        {"EMP module running over the image's end, checksum kept",
         [](std::string *I) { PutWordKeepingChecksum(I, kEmpPointerWord, SectorPointer(I->size() - 0x1000)); }},
        {"module 3 pointer past the image, checksum kept",
         [](std::string *I) { PutWordKeepingChecksum(I, 0x09, SectorPointer(I->size())); }},
        {"module 5 running over the image's end, checksum kept",
         [](std::string *I) { PutWordKeepingChecksum(I, 0x0E, SectorPointer(I->size() - 0x1000)); }},
        {"module 6 pointer past the image, checksum kept",
         [](std::string *I) { PutWordKeepingChecksum(I, 0x0F, SectorPointer(I->size())); }},
        {"EMP header module size", [](std::string *I) { FlipByte(I, EmpHeader(*I) + kHeaderModuleSize); }},
        {"EMP header module id", [](std::string *I) { FlipByte(I, EmpHeader(*I) + kHeaderModuleId); }, false},
        {"EMP header key block", [](std::string *I) { FlipByte(I, EmpHeader(*I) + kHeaderKeyBlock + 7); }},
        {"EMP header device id", [](std::string *I) { FlipByte(I, EmpHeader(*I) + kHeaderDeviceId); }, false, true},
        {"one byte longer", [](std::string *I) { I->push_back('\xFF'); }},
        {"one byte shorter", [](std::string *I) { I->pop_back(); }},
        {"one 4 KiB sector longer", [](std::string *I) { I->append(0x1000, '\xFF'); }},
        {"half the flash", [](std::string *I) { I->resize(I->size() / 2); }},
    };
    MakeImage(kNewerImage, kNewerETrack);
    const std::string good = Image();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        c.damage(&damaged);
        ASSERT_NE(good, damaged);
        std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << damaged;
        const std::string before = Flash();
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(c.foreign ? 28 : 23, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        if (c.named) {
            ExpectLines(log, {"Incorrect image dorv.bin.\n"});
        }
        if (c.foreign) {
            ExpectLines(log, {"Error:   NVM image is for another device (Device: device ID 0x1572, vendor ID 0x8086; "
                              "Image: device ID 0x1573, vendor ID 0x8086).\n"});
        }
        EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
    }
    // The good image still updates the untouched adapter.
    std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << good;
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    ExpectLines(m_work.Read("update.log"), {"  Updated from 80003A2B to 80003A40\n"});
}

// Images the checks accept: the erased tail of the flash left out, or the
// PBA block moved to another free place of the Shadow RAM. The adapter keeps its
// VPD, PBA and MAC addresses, and the inventory afterwards reads them.
TEST_F(DorvDamagedImage, AcceptedImagesKeepTheDeviceData)
{
    const struct {
        const char *name;
        std::function<void(std::string *)> change;
    } cases[] = {
        {"one 4 KiB sector shorter", [](std::string *I) { I->resize(I->size() - 0x1000); }},
        {"PBA block moved, checksum kept",
         [](std::string *I) {
             PutWord(I, 0x3000, WordOf(*I, WordOf(*I, kPbaPointerWord)));
             PutWordKeepingChecksum(I, kPbaPointerWord, 0x3000);
         }},
    };
    MakeImage(kNewerImage, kNewerETrack);
    const std::string good = Image();
    const std::string factory = Flash();
    const Nvm old(factory);
    const std::string serial = old.VpdField("SN");
    ASSERT_FALSE(serial.empty());
    ASSERT_FALSE(old.Pba().empty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary | std::ios::trunc) << factory;
        std::string changed = good;
        c.change(&changed);
        std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << changed;
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err << m_work.Read("update.log");
        const Nvm now(Flash());
        EXPECT_EQ("80003A40", now.ETrack());
        EXPECT_EQ(serial, now.VpdField("SN"));
        EXPECT_EQ(old.Pba(), now.Pba());
        EXPECT_EQ(old.Lan(), now.Lan());
        EXPECT_EQ(old.San(), now.San());
        ProgramRun inventory = Run({"-i", "-l", "inventory.log"});
        EXPECT_EQ(0, inventory.ExitCode) << inventory.Out << inventory.Err;
        ExpectLines(m_work.Read("inventory.log"),
                    {"\tVPD status             : Valid\n", "\tPBA                    : " + old.Pba() + "\n"});
    }
}

} // namespace
