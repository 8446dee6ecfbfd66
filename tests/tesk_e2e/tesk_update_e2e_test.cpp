// flashwright end to end on a simulated J46 and a J47 adapter with the newer
// NVM image simhost image10 builds: the inventory offers it; -u -b writes it
// with a backup of the old flash, keeping the adapter's own words (MAC
// addresses, serial MAC, PBA and the rest its preservation table keeps) and
// taking every other word and every module from the image; the next
// inventory has nothing to update, and -r -m MAC puts the old flash back
// byte for byte but for the FPA, which the module writes go through, and
// the Shadow RAM bank that is not valid, which stay free space. Images the
// adapter must refuse leave the flash untouched, byte for byte.
#include <functional>

#include "sim_fw10_i.h"
#include "tesk_update_host.h"

namespace {

using namespace tesk_e2e;

// The line of an image refused as made for another device.
std::string ForeignLine(const std::string &Own, const std::string &Image)
{
    return "Error:   NVM image is for another device (Device: device ID " + Own + ", vendor ID 0x8086; Image: device ID " +
           Image + ", vendor ID 0x8086).\n";
}

// The words an update derives rather than copies: the checksum, recomputed
// over the merged words; the module pointers and the FPA pointer, which a
// module written through the FPA exchanges; on the J47 family the CRC word
// of the manageability section the CRC table covers (section 4 behind word
// 0x0F).
constexpr uint32_t kManageabilityWord = 0x0F;
constexpr uint32_t kCrcSection = 4;

std::vector<uint32_t> DerivedWords(const Generation &G, const std::vector<const FlashView *> &Flashes)
{
    std::vector<uint32_t> words = {kChecksumWord, G.fpaWord};
    for (uint32_t w : G.moduleWords) {
        if (w != 0) {
            words.push_back(w);
        }
    }
    if (G.moduleSizeWord == 0) {
        return words;
    }
    for (const FlashView *flash : Flashes) {
        const uint32_t block = flash->Word(kManageabilityWord);
        const uint32_t relative = flash->Word(block + kCrcSection);
        if (block == 0 || block >= flash->Words() || relative == 0 || relative == kEmptyPointer) {
            continue;
        }
        const uint32_t section = block + kCrcSection + relative;
        words.push_back(section + flash->Word(section));
    }
    return words;
}

TEST_P(TeskUpdateRun, UpdateKeepsTheAdaptersWordsAndRollsBack)
{
    MakeImage();
    const std::string before = Flash();
    const std::string image = Image();
    const FlashView old(FlashBytes(), m_gen);
    const FlashView offered(image, m_gen);
    ASSERT_EQ(old.Bytes().size(), image.size()) << "the image is the whole flash";
    // The adapter's words are its own, not the image's, so that keeping them
    // is seen.
    ASSERT_EQ(kPba, old.Pba());
    ASSERT_NE(old.Lan(0), offered.Lan(0));
    ASSERT_NE(old.SerialMac(), offered.SerialMac());
    ASSERT_NE(old.ETrack(), offered.ETrack());

    ExpectLines(Inventory(51), {m_gen.adapterLine, "\tETrackId               : " + old.ETrack() + "\n",
                                "\tNVM update             : Update Required\n"});

    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
    ExpectLines(m_work.Read("update.log"), {"\tBackup images created.\n", "\tFlash update successful.\n",
                                            "  Updated from " + old.ETrack() + " to " + offered.ETrack() + "\n"});
    EXPECT_TRUE(old.Bytes() == Backup()) << "the backup is the old flash";

    const FlashView now(FlashBytes(), m_gen);
    const FlashView running(RunningShadowRam(), m_gen);
    for (const FlashView *after : {&now, &running}) {
        SCOPED_TRACE(after == &now ? "flash bank" : "running Shadow RAM");
        const struct {
            const char *name;
            std::string kept, now;
        } kept[] = {
            {"port 0 MAC", old.Lan(0), after->Lan(0)},
            {"port 1 MAC", old.Lan(1), after->Lan(1)},
            {"serial MAC", old.SerialMac(), after->SerialMac()},
            {"PBA", old.Pba(), after->Pba()},
        };
        for (const auto &field : kept) {
            SCOPED_TRACE(field.name);
            EXPECT_EQ(field.kept, field.now);
        }
        EXPECT_EQ(offered.Version(), after->Version());
        EXPECT_EQ(offered.ETrack(), after->ETrack());
        const std::vector<uint32_t> offending =
            WordsNeitherImageNorKept(offered, old, *after, DerivedWords(m_gen, {&offered, &old, after}));
        EXPECT_TRUE(offending.empty()) << offending.size() << " words:" << HexList(offending);
    }
    for (int i = 0; i < 3; i++) {
        if (m_gen.moduleWords[i] == 0) {
            continue;
        }
        SCOPED_TRACE("module behind word " + std::to_string(m_gen.moduleWords[i]));
        const std::string module = offered.Module(i);
        EXPECT_FALSE(module.empty());
        EXPECT_TRUE(module == now.Module(i)) << "the module is not the image's";
    }

    ExpectLines(Inventory(0), {m_gen.adapterLine, "\tETrackId               : " + offered.ETrack() + "\n",
                               "\tNVM update             : Update Not Available\n"});

    ProgramRun rollback = Run({"-r", "-m", kPortMac0, "-l", "rollback.log"});
    EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
    ExpectLines(m_work.Read("rollback.log"), {"  Updated from " + offered.ETrack() + " to " + old.ETrack() + "\n"});
    // The old flash is back byte for byte, the running Shadow RAM with it,
    // but for the FPA and the Shadow RAM bank that is not valid: free space
    // the module road cannot give back.
    const std::string rolled = Flash();
    const std::vector<std::string> differences = RollbackDifferences(before, rolled, m_gen, false);
    EXPECT_TRUE(differences.empty()) << "not restored:" << Joined(differences);
    const FlashView restored(rolled.substr(kFlashBase), m_gen);
    EXPECT_EQ(old.Bank(), restored.Bank()) << "the valid Shadow RAM bank moved";
    EXPECT_NE(0x40, restored.Byte(restored.InactiveBank()) & 0xC0) << "the other bank carries the valid mark";
    // The FPA keeps the last module written through it: on J46 the image's
    // firmware, as the update's pointer exchange made the old firmware's
    // area the FPA, which the rollback's firmware then filled before the
    // exchange back; on J47 the old firmware, the rollback's last module.
    const struct {
        const char *device;
        const FlashView &source;
    } keeps[] = {{kJ46.device, offered}, {kJ47.device, old}};
    for (const auto &k : keeps) {
        if (m_gen.device == std::string(k.device)) {
            ASSERT_GE(restored.FpaOffset(), 0);
            const std::string firmware = k.source.Module(2);
            EXPECT_TRUE(firmware == rolled.substr(kFlashBase + static_cast<size_t>(restored.FpaOffset()),
                                                  firmware.size()))
                << "the FPA does not hold the " << (&k.source == &offered ? "image's" : "old") << " firmware";
        }
    }
}

// Images the adapter must refuse are refused before anything is written:
// the flash stays as it was, byte for byte, and the run names the failure
// by its exit code and its message: 23 an image that does not fit the
// device (on J46 too: a cut image's modules lie past its end), 25 a
// security revision below the device's, 28 an image made for another device
// (the device its option ROM names). J46 has no signed module: a security
// revision is not refused there.
TEST_P(TeskUpdateRun, RefusedImagesLeaveTheFlashAsItWas)
{
    const bool j47 = m_gen.moduleSizeWord != 0;
    struct Case {
        const char *name;
        std::vector<std::string> options;
        size_t keepBytes; // 0: the whole image
        bool checked;     // whether the generation checks it
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"image of another device", {"--device", m_gen.otherDevice}, 0, true, 28, ForeignLine(m_gen.device, m_gen.otherDevice)},
        {"truncated image", {}, m_gen.nvmSize / 4, true, 23, "Error:   Incorrect image tesk.bin.\n"},
        {"lower security revision", {"--srev", "0"}, 0, j47, 25, "Image for update has lower security revision.\n"},
    };
    const std::string before = Flash();
    for (const Case &c : cases) {
        if (!c.checked) {
            continue;
        }
        SCOPED_TRACE(c.name);
        MakeImage(c.options);
        if (c.keepBytes != 0) {
            const std::string whole = Image();
            ASSERT_GT(whole.size(), c.keepBytes);
            std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << whole.substr(0, c.keepBytes);
        }
        ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(c.exitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        EXPECT_NE(std::string::npos, log.find(c.line)) << log;
        EXPECT_EQ(std::string::npos, log.find("Flash update started.")) << log;
        EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
    }
}

// Sets a word of the image's first Shadow RAM bank and the checksum word
// the emulator computes for the bank, so that only the new value can refuse
// the image.
void PutWordKeepingChecksum(std::string *Image, const Generation &G, uint32_t Word, uint16_t Value)
{
    (*Image)[2 * Word] = static_cast<char>(Value & 0xFF);
    (*Image)[2 * Word + 1] = static_cast<char>(Value >> 8);
    std::vector<uint16_t> words(G.bankBytes / 2);
    for (size_t i = 0; i < words.size(); i++) {
        words[i] = static_cast<uint16_t>(static_cast<uint8_t>((*Image)[2 * i]) |
                                         static_cast<uint8_t>((*Image)[2 * i + 1]) << 8);
    }
    const uint16_t checksum =
        SimFw10NvmChecksum(SimFw10MacType(static_cast<uint16_t>(std::stoul(G.device, nullptr, 16))), words);
    (*Image)[2 * kChecksumWord] = static_cast<char>(checksum & 0xFF);
    (*Image)[2 * kChecksumWord + 1] = static_cast<char>(checksum >> 8);
}

// Damaged copies of a good image are refused before anything is written,
// as images that do not fit the device (exit 23): one bit changed in the
// Shadow RAM bank's checksum word, in a word its checksum covers, or in a
// section a pointer word locates (the LAN block behind word 9), an image
// one sector longer than the flash, and a module pointer word (its checksum
// kept right) that places the firmware module past the image's end. The flash
// stays byte for byte.
TEST_P(TeskUpdateRun, DamagedImagesAreRefusedBeforeAnyWrite)
{
    auto flipWord = [](std::string *I, uint32_t Word) { (*I)[2 * Word] = static_cast<char>((*I)[2 * Word] ^ 0x01); };
    auto wordOf = [](const std::string &I, uint32_t Word) {
        return static_cast<uint32_t>(static_cast<uint8_t>(I[2 * Word]) | static_cast<uint8_t>(I[2 * Word + 1]) << 8);
    };
    const struct {
        const char *name;
        std::function<void(std::string *)> damage;
    } cases[] = {
        {"checksum word changed", [&](std::string *I) { flipWord(I, kChecksumWord); }},
        {"NVM version word changed", [&](std::string *I) { flipWord(I, kVersionWord); }},
        {"LAN block word changed", [&](std::string *I) { flipWord(I, wordOf(*I, kLan0Word) + 2); }},
        {"one sector longer than the flash", [](std::string *I) { I->append(kSectorBytes, '\xFF'); }},
        {"firmware module pointer past the image, checksum kept",
         [&](std::string *I) { PutWordKeepingChecksum(I, m_gen, m_gen.moduleWords[2], kSectorUnits | 0x7FF0); }},
    };
    MakeImage();
    const std::string good = Image();
    ASSERT_EQ(0x40, static_cast<uint8_t>(good[0]) & 0xC0) << "the image's first bank is its valid one";
    const std::string before = Flash();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        c.damage(&damaged);
        ASSERT_NE(good, damaged);
        std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << damaged;
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(23, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        ExpectLines(log, {"Error:   Incorrect image tesk.bin.\n"});
        EXPECT_EQ(std::string::npos, log.find("Flash update started.")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
    }
}

// A J46 image names its device only in the option ROM it carries (its
// Shadow RAM keeps no device ID). An image built for another device, a J47
// (another layout) or another J46 device ID, is refused before anything is
// written: exit 28 and the line that names both devices, the flash as it
// was, byte for byte, and no backup taken.
class TeskForeignImageRun : public TeskUpdateRun {};

TEST_P(TeskForeignImageRun, IsRefusedBeforeAnyWrite)
{
    const std::string before = Flash();
    for (const char *device : {m_gen.otherDevice, "0x1560"}) {
        SCOPED_TRACE(device);
        MakeImage({"--device", device});
        ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(28, updated.ExitCode) << updated.Out << updated.Err;
        const std::string log = m_work.Read("update.log");
        ExpectLines(log, {ForeignLine(m_gen.device, device)});
        EXPECT_EQ(std::string::npos, log.find("Flash update started.")) << log;
        EXPECT_EQ(std::string::npos, log.find("Backup images created.")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
    }
}

INSTANTIATE_TEST_SUITE_P(J46, TeskForeignImageRun, ::testing::Values(&kJ46), PrintName);

INSTANTIATE_TEST_SUITE_P(Generations, TeskUpdateRun, ::testing::Values(&kJ46, &kJ47, &kJ47EmA), PrintName);

} // namespace
