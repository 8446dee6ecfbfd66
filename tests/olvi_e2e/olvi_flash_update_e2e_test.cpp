// flashwright end to end on a simulated Q70 (MAC id 70) and Q71 (MAC id 72)
// whose NVM lives in flash modules, with the newer flash image simhost
// image1 builds: -u -b backs the old flash up, writes the new firmware into
// the device's free area, has the firmware authenticate it and writes the
// Shadow RAM bank keeping the device's own words (its MAC address, PBA and
// setup); the next inventory shows the new version with nothing to update;
// a second, still newer image goes behind the running firmware and runs
// from there. -r -m MAC puts the old NVM back through the same firmware
// road: the backup's firmware is staged in the free area and authenticated
// there, so the free area itself is the firmware's and keeps the last image
// staged in it; every other byte comes back. A firmware that rejects the
// staged image, or never finishes checking it, fails the update with its
// status and leaves the device as it was but its free area; -r then
// restores it with the backup's firmware running from the free area (the
// firmware and free-area pointers trade places). A truncated image is
// refused with the flash untouched, and so is one longer than the flash.
// On the real clock the update with its backup runs through as on the
// virtual one.
#include <functional>

#include "olvi_flash_host.h"

namespace {

using namespace olvi_flash;

// Flash with its free area (words 0x40 and 0x41) holding Staged.
std::string WithFreeArea(std::string Flash, const std::string &Staged)
{
    const uint32_t freeArea = PointedOffset(Flash, 0x40);
    const uint32_t freeSize = static_cast<uint32_t>(WordOf(Flash, 0x41)) << 12;
    Flash.replace(freeArea, freeSize, Staged.substr(0, freeSize));
    return Flash;
}

// Flash after its own firmware was staged in its free area and became the
// running one there: the running module's pointer word (RunningWord) and
// the free-area pointer trade places, the free area holds a copy of the
// firmware, and the checksum adds up again.
std::string FirmwareMovedToFreeArea(std::string Flash, uint32_t RunningWord)
{
    const uint32_t running = PointedOffset(Flash, RunningWord);
    const uint32_t size = static_cast<uint32_t>(WordOf(Flash, 0x41)) << 12;
    const uint16_t runningPointer = WordOf(Flash, RunningWord);
    const uint16_t freePointer = WordOf(Flash, 0x40);
    Flash = WithFreeArea(Flash, Flash.substr(running, size));
    PutWord(&Flash, RunningWord, freePointer);
    PutWord(&Flash, 0x40, runningPointer);
    PutWord(&Flash, kChecksumWord, 0);
    PutWord(&Flash, kChecksumWord, static_cast<uint16_t>(kChecksumTarget - Sum(Flash)));
    return Flash;
}

// The first differing byte of two flash ranges, as text (empty when equal).
std::string FirstDifference(const std::string &A, const std::string &B, uint32_t From, uint32_t To)
{
    if (A.size() < To || B.size() < To) {
        return "a flash shorter than 0x" + std::to_string(To);
    }
    for (uint32_t i = From; i < To; i++) {
        if (A[i] != B[i]) {
            char text[64];
            std::snprintf(text, sizeof text, "byte 0x%X: 0x%02X, not 0x%02X", i, static_cast<uint8_t>(B[i]),
                          static_cast<uint8_t>(A[i]));
            return text;
        }
    }
    return std::string();
}

bool Contains(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

class OlviFlashUpdate : public ::testing::TestWithParam<const Generation *> {
protected:
    OlviFlashUpdate() : m_gen(*GetParam()), m_host(HostText(m_gen)) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        SimFw1FirmwareModuleOf(Adapter(), true, &m_firmware, &m_firmwareSize);
    }

    SimAdapter Adapter() const
    {
        SimHost host;
        std::string error;
        EXPECT_TRUE(SimHostParseDescription(HostText(m_gen), &host, &error)) << error;
        return host.adapters.empty() ? SimAdapter() : host.adapters[0];
    }
    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
    // simhost image1 into Name, its entry into Config; More: further options.
    void MakeImage(const std::string &Name = "flash.bin", const std::string &Config = "update.cfg",
                   const std::vector<std::string> &More = {})
    {
        std::vector<std::string> arguments = {"image1",      m_work.Path() + "/" + Name, "--host", m_host.Directory(),
                                              "--adapter",   "nic0",                     "--config",
                                              m_work.Path() + "/" + Config};
        arguments.insert(arguments.end(), More.begin(), More.end());
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, arguments);
        ASSERT_EQ(0, made.ExitCode) << made.Err;
    }
    std::string Image() const { return m_work.Read("flash.bin"); }
    // The adapter's flash now: its NVM file from the flash base on.
    std::string Flash() const
    {
        std::ifstream in(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string all = bytes.str();
        return all.size() > kFlashBase ? all.substr(kFlashBase) : std::string();
    }
    std::string Backup() const { return m_work.Read(std::string(kPortMac0) + "/" + kPortMac0 + ".bin"); }
    std::string Inventory(int ExpectedExit)
    {
        ProgramRun run = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
        EXPECT_EQ(ExpectedExit, run.ExitCode) << run.Out << run.Err;
        return m_work.Read("inventory.log");
    }
    void SetFault(const std::string &Name, const std::string &Value)
    {
        ASSERT_TRUE(m_host.SetFault("nic0." + Name, Value)) << Name;
    }
    // Rolls the adapter back to its backup (-r -m MAC) and expects the
    // flash to be Expected, byte for byte, and the old version to show.
    void RollBackTo(const std::string &Expected)
    {
        ProgramRun rollback = Run({"-r", "-m", kPortMac0, "-l", "rollback.log"});
        const std::string log = m_work.Read("rollback.log");
        EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << log;
        ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});
        const std::string now = Flash();
        EXPECT_EQ(Expected.size(), now.size());
        EXPECT_EQ(kChecksumTarget, Sum(now));
        EXPECT_EQ("", FirstDifference(Expected, now, 0, static_cast<uint32_t>(Expected.size())));
        ExpectLines(Inventory(51), {m_gen.oldVersion, std::string("\tETrackId               : ") + kOldEtrack + "\n",
                                    "\tNVM update             : Update Required\n"});
    }

    const Generation &m_gen;
    TempSimHost m_host;
    TempDirectory m_work;
    uint32_t m_firmware = 0; // where the image carries its firmware (the device's free area)
    uint32_t m_firmwareSize = 0;
};

TEST_P(OlviFlashUpdate, UpdateWritesTheNewFirmwareKeepsTheDevicesWordsAndRollsBack)
{
    MakeImage();
    const std::string old = Flash();
    const std::string image = Image();
    ASSERT_EQ(old.size(), image.size()) << "the image is the whole flash";
    ASSERT_EQ(kChecksumTarget, Sum(image));
    ASSERT_NE(WordOf(old, 5), WordOf(image, 5)) << "a newer version";
    ExpectLines(Inventory(51), {m_gen.oldVersion, std::string("\tETrackId               : ") + kOldEtrack + "\n",
                                "\tNVM update             : Update Required\n"});

    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
    ExpectLines(m_work.Read("update.log"),
                {"\tBackup images created.\n", "\tFlash update started.\n", "\tFlash update successful.\n"});
    EXPECT_EQ("", FirstDifference(old, Backup(), 0, static_cast<uint32_t>(old.size()))) << "the backup is the old flash";

    const std::string now = Flash();
    ASSERT_EQ(old.size(), now.size());
    // The bank: the image's words but the device's MAC address, PBA and
    // setup (word 0x24's kept bits, words 0x30-0x36; the two hold other
    // values), the moved module pointers and a checksum that adds up.
    ASSERT_NE(WordOf(old, kSetupWord) & kSetupKept, WordOf(image, kSetupWord) & kSetupKept);
    ASSERT_NE(WordOf(old, kSetupWord) & ~kSetupKept, WordOf(image, kSetupWord) & ~kSetupKept);
    for (uint32_t i = 0; i < kBankWords; i++) {
        uint16_t expected = WordOf(image, i);
        if (i <= 2 || i == 8 || i == 9 || (i >= kBootSetupFirst && i <= kBootSetupLast)) {
            expected = WordOf(old, i);
        }
        if (i >= kBootSetupFirst && i <= kBootSetupLast) {
            EXPECT_NE(WordOf(image, i), WordOf(old, i)) << "word 0x" << std::hex << i;
        }
        if (i == kSetupWord) {
            expected = static_cast<uint16_t>((WordOf(old, i) & kSetupKept) | (WordOf(image, i) & ~kSetupKept));
        }
        if (m_gen.macType == fumo_Q71 && i == 0x10) {
            expected = WordOf(old, i); // the image writer never writes it there
        }
        for (const Word &moved : m_gen.movedWords) {
            expected = moved.index == i ? moved.value : expected;
        }
        if (i != kChecksumWord) {
            EXPECT_EQ(expected, WordOf(now, i)) << "word 0x" << std::hex << i;
        }
    }
    EXPECT_EQ(kChecksumTarget, Sum(now));
    // The new firmware where the device had its free area; the old one and
    // everything else left as it was.
    EXPECT_EQ("", FirstDifference(image, now, m_firmware, m_firmware + m_firmwareSize)) << "the new firmware";
    EXPECT_EQ("", FirstDifference(old, now, 2 * kBankWords, m_firmware)) << "below the new firmware";
    EXPECT_EQ("", FirstDifference(old, now, m_firmware + m_firmwareSize, static_cast<uint32_t>(old.size())))
        << "above the new firmware";

    const std::string after = Inventory(0);
    ExpectLines(after, {m_gen.newVersion, std::string("\tETrackId               : ") + kNewEtrack + "\n",
                        "\tNVM update             : Update Not Available\n"});
    EXPECT_FALSE(Contains(after, "Update Required")) << after;

    // The old firmware goes back through the free area the update left
    // (where the old flash had its free area) and runs from its own place
    // again: every byte as it was but the free area, which keeps the new
    // firmware staged there, the one the device ran until the rollback.
    RollBackTo(WithFreeArea(old, image.substr(m_firmware, m_firmwareSize)));
}

// A second update, to a still newer image of the same layout: its firmware
// does not fit below the one the first update left running, so it goes
// behind it, into the place the first update freed, and the device runs it
// from there while the image keeps it elsewhere. The bank names the place
// the firmware runs it from, the free area the other one (holding the
// first update's firmware), and the flash verifies.
TEST_P(OlviFlashUpdate, ASecondUpdateRunsItsFirmwareFromWhereTheFirstOneFreed)
{
    MakeImage();
    ProgramRun first = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(0, first.ExitCode) << first.Out << first.Err << m_work.Read("update.log");
    const std::string once = Flash();
    char version[16];
    std::snprintf(version, sizeof version, "0x%04X", WordOf(Image(), 5) + 0x10u);
    MakeImage("flash2.bin", "update2.cfg", {"--version", version, "--etrack", "0x80000B07"});
    const std::string image = m_work.Read("flash2.bin");

    ProgramRun second = Run({"-u", "-c", "update2.cfg", "-l", "update2.log"});
    ASSERT_EQ(0, second.ExitCode) << second.Out << second.Err << m_work.Read("update2.log");
    ExpectLines(m_work.Read("update2.log"), {"\tFlash update successful.\n"});
    const std::string now = Flash();
    ASSERT_EQ(once.size(), now.size());
    EXPECT_EQ(WordOf(once, 0x40), WordOf(now, m_gen.runningWord)) << "runs from the free area the first update left";
    EXPECT_EQ(WordOf(once, m_gen.runningWord), WordOf(now, 0x40)) << "frees the place the first update's ran from";
    const uint32_t running = PointedOffset(now, m_gen.runningWord);
    const uint32_t freeArea = PointedOffset(now, 0x40);
    ASSERT_NE(m_firmware, running);
    EXPECT_TRUE(now.substr(running, m_firmwareSize) == image.substr(m_firmware, m_firmwareSize))
        << "the second image's firmware runs";
    EXPECT_TRUE(now.substr(freeArea, m_firmwareSize) == once.substr(m_firmware, m_firmwareSize))
        << "the first update's firmware is in the free area";
    EXPECT_EQ(kChecksumTarget, Sum(now));
    ProgramRun inventory = Run({"-i", "-c", "update2.cfg", "-l", "inventory2.log"});
    EXPECT_EQ(0, inventory.ExitCode) << inventory.Out << inventory.Err;
    ExpectLines(m_work.Read("inventory2.log"), {"\tETrackId               : 80000B07\n",
                                                "\tNVM update             : Update Not Available\n"});
}

// The firmware's verdict on the staged image: a rejection, or a check that
// never ends, fails the update with the module write's status; the device
// keeps its running firmware and its Shadow RAM (only the free area holds
// the image staged there). The backup then restores it: its firmware is
// staged in the free area and accepted there, so the device runs the old
// firmware from the old free area and the free area moves to where the old
// firmware lay (its bytes untouched). The second case starts from that
// traded layout, where the backup's firmware no longer fits below the
// running one and goes behind it. Once the fault is gone the update runs
// through.
TEST_P(OlviFlashUpdate, AFailedAuthenticationFailsTheUpdateAndTheBackupRestoresTheDevice)
{
    const struct {
        const char *fault;
        const char *status; // what the shared write returned
    } cases[] = {
        {"auth_reject", "KepWriteSharedFlashImageEx error [0xC86A2039]"},
        {"auth_timeout", "KepWriteSharedFlashImageEx error [0xC86A203B]"},
    };
    MakeImage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string before = Flash();
        const uint32_t freeArea = PointedOffset(before, 0x40);
        const uint32_t freeSize = static_cast<uint32_t>(WordOf(before, 0x41)) << 12;
        SetFault(c.fault, "yes");
        ProgramOptions options = FlashwrightOptions(m_work.Path(), false);
        options.SetVariables.push_back({"VUD_DEBUGLOG", "FFFFFFFF"});
        ProgramRun updated = RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-b", "-c", "update.cfg", "-l", "update.log"},
                                        options);
        EXPECT_EQ(6, updated.ExitCode) << updated.Out << updated.Err;
        const std::string log = m_work.Read("update.log");
        EXPECT_TRUE(Contains(log, "\tFlash update failed.\n")) << log;
        EXPECT_TRUE(Contains(log, c.status)) << log;
        EXPECT_FALSE(Contains(log, "Flash update successful.")) << log;
        EXPECT_EQ("", FirstDifference(before, Backup(), 0, static_cast<uint32_t>(before.size())))
            << "the backup is the flash before the run";
        const std::string failed = Flash();
        EXPECT_EQ("", FirstDifference(before, failed, 0, freeArea)) << "below the free area";
        EXPECT_EQ("", FirstDifference(before, failed, freeArea + freeSize, static_cast<uint32_t>(before.size())))
            << "above the free area";
        ExpectLines(Inventory(51), {m_gen.oldVersion, "\tNVM update             : Update Required\n"});
        SetFault(c.fault, "off");
        RollBackTo(FirmwareMovedToFreeArea(before, m_gen.runningWord));
    }
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
    ExpectLines(Inventory(0), {m_gen.newVersion, "\tNVM update             : Update Not Available\n"});
}

// An image cut short inside its firmware module is refused before
// anything is written.
TEST_P(OlviFlashUpdate, ATruncatedImageLeavesTheFlashUnchanged)
{
    MakeImage();
    const std::string old = Flash();
    const std::string image = Image();
    std::ofstream(m_work.Path() + "/flash.bin", std::ios::binary | std::ios::trunc)
        << image.substr(0, m_firmware + m_firmwareSize / 2);
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_NE(0, updated.ExitCode) << updated.Out << updated.Err;
    const std::string log = m_work.Read("update.log");
    EXPECT_FALSE(Contains(log, "Flash update successful.")) << log;
    EXPECT_EQ("", FirstDifference(old, Flash(), 0, static_cast<uint32_t>(old.size()))) << "the flash changed";
}

// An image longer than the flash is refused before the firmware is staged
// or the Shadow RAM written (the image does not fit: exit code 23): the
// flash is left byte for byte as it was, and the inventory still offers the
// update.
TEST_P(OlviFlashUpdate, ATooLongImageLeavesTheFlashUnchanged)
{
    MakeImage();
    const std::string old = Flash();
    std::ofstream(m_work.Path() + "/flash.bin", std::ios::binary | std::ios::app) << std::string(0x1000, '\xFF');
    ASSERT_EQ(old.size() + 0x1000, Image().size());
    ProgramOptions options = FlashwrightOptions(m_work.Path(), false);
    options.SetVariables.push_back({"VUD_DEBUGLOG", "FFFFFFFF"});
    ProgramRun updated = RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-c", "update.cfg", "-l", "update.log"}, options);
    EXPECT_EQ(23, updated.ExitCode) << updated.Out << updated.Err;
    const std::string log = m_work.Read("update.log");
    EXPECT_TRUE(Contains(log, "\tFlash update failed.\n")) << log;
    EXPECT_TRUE(Contains(log, "KepWriteSharedFlashImageEx error [0xC86A2010]")) << log;
    EXPECT_FALSE(Contains(log, "Flash update successful.")) << log;
    EXPECT_EQ("", FirstDifference(old, Flash(), 0, static_cast<uint32_t>(old.size()))) << "the flash changed";
    ExpectLines(Inventory(51), {m_gen.oldVersion, "\tNVM update             : Update Required\n"});
}

// Sets a word of the image's first Shadow RAM bank and the checksum word
// its words 0 to 0x3E call for, so that only the new value can refuse the
// image (a word past 0x3F leaves the checksum as it was).
void PutWordKeepingChecksum(std::string *Image, uint32_t Index, uint16_t Value)
{
    PutWord(Image, Index, Value);
    PutWord(Image, kChecksumWord, 0);
    PutWord(Image, kChecksumWord, static_cast<uint16_t>(kChecksumTarget - Sum(*Image)));
}

// Damaged copies of a good image are refused with the configuration, before
// anything is written, as images that do not fit the device (exit 23): one
// bit changed in the Shadow RAM bank's checksum word or in a word it covers,
// and (the checksum kept right) a module pointer word placing its module at
// or past the image's end, or a free area too large for the image. Word
// 0x12's signature bits other than 01 leave the image with no valid bank,
// refused as such (exit 1). The flash stays byte for byte.
TEST_P(OlviFlashUpdate, DamagedImagesAreRefusedBeforeAnyWrite)
{
    constexpr uint32_t kBankControlWord = 0x12;
    constexpr uint32_t kFirmwarePointerWord = 0x10;
    constexpr uint32_t kFreeAreaPointerWord = 0x40;
    constexpr uint32_t kFreeAreaSizeWord = 0x41;
    constexpr uint16_t kSectorUnits = 0x8000;
    auto flipWord = [](std::string *I, uint32_t Index) { (*I)[2 * Index] = static_cast<char>((*I)[2 * Index] ^ 0x01); };
    MakeImage();
    const std::string good = Image();
    const uint16_t pastTheEnd = static_cast<uint16_t>(kSectorUnits | (good.size() >> 12));
    const uint16_t control = WordOf(good, kBankControlWord);
    // A bank whose signature bits are not 01 is no bank: the image reads as
    // one without a Shadow RAM, as it always did.
    const std::string noBank = "Error:   No valid Shadow RAM bank found in image!\n";
    const struct {
        const char *name;
        std::function<void(std::string *)> damage;
        int exitCode = 23;
        std::string line = "Error:   Incorrect image flash.bin.\n";
    } cases[] = {
        {"checksum word changed", [&](std::string *I) { flipWord(I, kChecksumWord); }},
        {"NVM version word changed", [&](std::string *I) { flipWord(I, 5); }},
        {"word 0x12 signature bits 00, checksum kept",
         [&](std::string *I) { PutWordKeepingChecksum(I, kBankControlWord, control & 0x3FFF); }, 1, noBank},
        {"word 0x12 signature bits 10, checksum kept",
         [&](std::string *I) { PutWordKeepingChecksum(I, kBankControlWord, (control & 0x3FFF) | 0x8000); }, 1,
         noBank},
        {"firmware pointer past the image, checksum kept",
         [&](std::string *I) { PutWordKeepingChecksum(I, kFirmwarePointerWord, pastTheEnd); }},
        {"free area pointer past the image, checksum kept",
         [&](std::string *I) { PutWordKeepingChecksum(I, kFreeAreaPointerWord, pastTheEnd); }},
        {"free area larger than the image, checksum kept",
         [&](std::string *I) {
             PutWordKeepingChecksum(I, kFreeAreaSizeWord, static_cast<uint16_t>(good.size() >> 12));
         }},
        {"running module's pointer past the image, checksum kept",
         [&](std::string *I) { PutWordKeepingChecksum(I, m_gen.runningWord, pastTheEnd); }},
    };
    ASSERT_EQ(0x40, WordOf(good, kBankControlWord) >> 14 << 6) << "the image's first bank is its valid one";
    const std::string before = Flash();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        c.damage(&damaged);
        ASSERT_NE(good, damaged);
        std::ofstream(m_work.Path() + "/flash.bin", std::ios::binary | std::ios::trunc) << damaged;
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(c.exitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        ExpectLines(log, {c.line});
        EXPECT_FALSE(Contains(log, "Flash update started.")) << log;
        EXPECT_EQ("", FirstDifference(before, Flash(), 0, static_cast<uint32_t>(before.size()))) << "the flash changed";
    }
    // The good image itself is still taken.
    std::ofstream(m_work.Path() + "/flash.bin", std::ios::binary | std::ios::trunc) << good;
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
}

// On the real clock (no virtual_clock in the host) the flash controller's
// work ends in real time as it does in virtual time: -u -b backs the flash
// up whole, writes the new image and the next inventory shows it.
TEST_P(OlviFlashUpdate, OnTheRealClockTheUpdateWithItsBackupRunsThrough)
{
    std::string text = HostText(m_gen);
    const std::string virtualClock = "virtual_clock = yes\n";
    ASSERT_NE(std::string::npos, text.find(virtualClock));
    text.erase(text.find(virtualClock), virtualClock.size());
    TempSimHost host(text);
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image1", work.Path() + "/flash.bin", "--host", host.Directory(),
                                                    "--adapter", "nic0", "--config", work.Path() + "/update.cfg"});
    ASSERT_EQ(0, made.ExitCode) << made.Err;
    auto flash = [&host] {
        std::ifstream in(host.Directory() + "/state/nic0/nvm.bin", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str().substr(kFlashBase);
    };
    const std::string old = flash();
    ProgramRun updated = RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-b", "-c", "update.cfg", "-l", "update.log"},
                                    FlashwrightOptions(work.Path(), false));
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << work.Read("update.log");
    ExpectLines(work.Read("update.log"), {"\tBackup images created.\n", "\tFlash update successful.\n"});
    const std::string backup = work.Read(std::string(kPortMac0) + "/" + kPortMac0 + ".bin");
    EXPECT_EQ("", FirstDifference(old, backup, 0, static_cast<uint32_t>(old.size()))) << "the backup is the old flash";
    EXPECT_NE(old, flash()) << "the update wrote the flash";
    ProgramRun inventory = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-c", "update.cfg", "-l", "inventory.log"},
                                      FlashwrightOptions(work.Path(), false));
    EXPECT_EQ(0, inventory.ExitCode) << inventory.Out << inventory.Err;
    ExpectLines(work.Read("inventory.log"), {m_gen.newVersion, "\tNVM update             : Update Not Available\n"});
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviFlashUpdate, ::testing::Values(&kQ70, &kQ71), PrintName);

} // namespace
