// flashwright -u on a simulated 100-gigabit adapter of each MAC type (W26,
// W26_2, W27, whose modules carry a larger security header) whose kept
// words all differ from the new image's: the adapter's shadow RAM and the package's
// carry the PFA TLVs the firmware keeps through an ordinary update (the PBA,
// the serial number, the LAN MAC table, transmit balancing and the cage
// power) filled from seeds whose bits all differ (the host key
// kept_words_seed). The update writes the image's banks and asks the
// firmware to keep the device's identity and settings: it ends well, the
// NVM bank the adapter then runs is the image's, and its shadow RAM is the
// image's but for the kept TLVs, which are the device's (its VPD among
// them), and the words the firmware derives.
#include <set>

#include "sim_fw100_board.h"
#include "sim_fw100_update_image.h"
#include "sim_host.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

constexpr uint16_t kDeviceSeed = 0xA5C3;
constexpr uint16_t kImageSeed = 0x5A3C; // every bit other than the device's
static_assert((kDeviceSeed ^ kImageSeed) == 0xFFFF, "the seeds differ in every bit");
#define SIVO_KEPT_WORDS_HOST(Device)                                                                           \
    "[host]\nuid = 0\nvirtual_clock = yes\n"                                                                    \
    "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = " Device "\n"                             \
    "driver = sivon\ntx_balancing = enabled\ncages = 0x11, 0x11\n"                                                \
    "kept_words_seed = 0xA5C3\n"

// One kind of 100-gigabit adapter the emulator makes: a device of each of
// the family's MAC types (their shadow RAM, PFA and the firmware's keeping
// of the TLVs are the same; their identity, flash roads and MAC types
// differ).
struct DeviceKind {
    const char *name;
    const char *host;
};
const DeviceKind kKinds[] = {
    {"W26_1590", SIVO_KEPT_WORDS_HOST("0x1590")},
    {"W26_188A", SIVO_KEPT_WORDS_HOST("0x188A")},
    {"W26_2_1592", SIVO_KEPT_WORDS_HOST("0x1592")},
    {"W27_12D1", SIVO_KEPT_WORDS_HOST("0x12D1")},
};
#undef SIVO_KEPT_WORDS_HOST

std::string KindName(const ::testing::TestParamInfo<DeviceKind> &Info) { return Info.param.name; }
// How the test lists name a kind.
void PrintTo(const DeviceKind &Kind, std::ostream *Out) { *Out << Kind.name; }

class SivoKeptWordsRun : public SivoUpdateRun, public ::testing::WithParamInterface<DeviceKind> {
protected:
    SivoKeptWordsRun() : SivoUpdateRun(GetParam().host) {}

    // The package of the adapter's flash with the image seed's kept words,
    // "update.cfg" naming it; the flash it carries in *Flash.
    void MakeSeededImage(std::string *Flash)
    {
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(GetParam().host, &host, &error)) << error;
        SimAdapter adapter = host.adapters.at(0);
        ASSERT_EQ(kDeviceSeed, adapter.keptWordsSeed);
        adapter.keptWordsSeed = kImageSeed;
        const SimFw100ImageSpec spec;
        std::vector<uint8_t> package;
        ASSERT_TRUE(SimFw100BuildUpdatePackage(adapter, spec, &package, &error)) << error;
        std::ofstream(m_work.Path() + "/sivo.bin", std::ios::binary | std::ios::trunc)
            << std::string(package.begin(), package.end());
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc)
            << SimFw100ConfigEntry(adapter, spec, "sivo.bin");
        *Flash = SimFw100BuildVersionedFlash(adapter, spec);
    }
};

TEST_P(SivoKeptWordsRun, UpdateKeepsTheDevicesWordsAndRunsTheImagesBank)
{
    std::string image;
    ASSERT_NO_FATAL_FAILURE(MakeSeededImage(&image));
    const std::string imageCopy = ValidShadowRamCopy(image);
    const std::string old = RunningShadowRam();
    // Every seeded word differs in every bit; the TLVs lie at the same
    // places on both.
    std::set<uint32_t> seeded;
    for (const SimFwKeptTlv &tlv : SimFw100KeptTlvs()) {
        SCOPED_TRACE(tlv.type);
        const std::vector<uint32_t> words = PfaTlvWords(imageCopy, tlv.type);
        ASSERT_FALSE(words.empty()) << "the image carries the TLV";
        ASSERT_EQ(words, PfaTlvWords(old, tlv.type));
        for (size_t i = tlv.skip; i < words.size(); i++) {
            seeded.insert(words[i]);
            EXPECT_EQ(0xFFFF, ShadowRamWord(old, words[i]) ^ ShadowRamWord(imageCopy, words[i]))
                << "word " << words[i];
        }
    }
    // The VPD, kept too, is the device's own.
    std::set<uint32_t> kept(seeded);
    for (uint32_t w : PfaTlvWords(imageCopy, SIM_FW100_TLV_VPD)) {
        kept.insert(w);
    }

    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});

    const std::string after = Flash();
    const std::string running = RunningShadowRam();
    std::set<uint32_t> derived = {SIM_FW100_SR_CONTROL, SIM_FW100_SR_CHECKSUM};
    for (uint32_t w = SIM_FW100_SR_NVM_MODULE; w <= SIM_FW100_SR_NETLIST_MODULE + 1; w++) {
        derived.insert(w);
    }
    std::string wrong;
    for (uint32_t w = 0; w < SIM_FW100_SR_WORDS; w++) {
        const bool keep = kept.count(w) != 0;
        const uint16_t expected = keep ? ShadowRamWord(old, w) : ShadowRamWord(imageCopy, w);
        if (derived.count(w) == 0 && ShadowRamWord(running, w) != expected) {
            wrong += " " + std::to_string(w) + (keep ? " (kept)" : "");
        }
    }
    EXPECT_EQ("", wrong) << "shadow RAM words (decimal) not as the firmware keeps them";
    EXPECT_EQ(SimFw100ShadowRamChecksum(std::vector<uint16_t>(
                  reinterpret_cast<const uint16_t *>(running.data()),
                  reinterpret_cast<const uint16_t *>(running.data()) + SIM_FW100_SR_WORDS)),
              ShadowRamWord(running, SIM_FW100_SR_CHECKSUM));
    // The NVM bank the adapter now runs is the image's.
    const uint32_t size = SIM_FW100_NVM_SIZE * 0x1000u;
    const uint32_t imageBank = (SIM_FW100_NVM_POINTER & 0x7FFFu) * 0x1000u;
    const bool second = (ShadowRamWord(running, SIM_FW100_SR_CONTROL) & SIM_FW100_BANK_NVM) != 0;
    const uint32_t bank = (ShadowRamWord(running, SIM_FW100_SR_NVM_MODULE) & 0x7FFFu) * 0x1000u + (second ? size : 0);
    EXPECT_TRUE(second) << "the update switched the adapter to its other NVM bank";
    ASSERT_LE(bank + size, after.size());
    EXPECT_TRUE(after.substr(bank, size) == image.substr(imageBank, size)) << "the running NVM bank";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SivoKeptWordsRun, ::testing::ValuesIn(kKinds), KindName);

} // namespace

namespace {

using namespace sivoupdate;

// One page of the update's inactive banks lands damaged: the firmware's
// authentication of the bank refuses its activation, the run ends as a
// failed update, the adapter still runs its old NVM bank, and once the
// flash writes well again the same update succeeds.
class SivoDamagedWriteRun : public SivoKeptWordsRun {};

TEST_P(SivoDamagedWriteRun, TheFirmwareRefusesTheDamagedBankAndTheOldBankRuns)
{
    std::string image;
    ASSERT_NO_FATAL_FAILURE(MakeSeededImage(&image));
    const std::string running = RunningShadowRam();
    const std::string etrack = LineOf(Inventory(51), "\tETrackId");
    ASSERT_NE("", etrack);
    // The first page of the first bank the update writes (its header: no
    // page of zeros, which the damage would leave as it is).
    ASSERT_TRUE(m_host.SetFault("nic0.write_corrupt", "1"));

    ProgramRun damaged = Run({"-u", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(6, damaged.ExitCode) << damaged.Out << damaged.Err << log;
    ExpectLines(log, {"\tFlash update started.\n", "\tDevice update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    // The banks were written; their activation is what fails, and the
    // report says the NVM still runs its old version.
    ExpectLines(m_work.Read("update.xml"),
                {"\t\t<Module type=\"NVM\" version=\"8001A2B3\" previous_version=\"8001A2B3\">\n"
                 "\t\t\t<Status result=\"Fail\" id=\"6\">An error occurred when updating a firmware module.</Status>\n"});

    // The damaged bank was not activated: the adapter runs its old NVM bank.
    ASSERT_TRUE(m_host.SetFault("nic0.write_corrupt", "off"));
    EXPECT_TRUE(running == RunningShadowRam());
    const std::string inventory = Inventory(51);
    EXPECT_EQ(etrack, LineOf(inventory, "\tETrackId")) << inventory;

    ProgramRun clean = Run({"-u", "-c", "update.cfg", "-l", "clean.log"});
    const std::string cleanLog = m_work.Read("clean.log");
    ASSERT_EQ(0, clean.ExitCode) << clean.Out << clean.Err << cleanLog;
    ExpectLines(cleanLog, {"\tFlash update successful.\n", "\tDevice update successful.\n"});
    EXPECT_NE(etrack, LineOf(Inventory(0), "\tETrackId"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SivoDamagedWriteRun, ::testing::ValuesIn(kKinds), KindName);

} // namespace
