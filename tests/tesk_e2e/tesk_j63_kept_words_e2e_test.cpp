// flashwright -u on a simulated J63 whose identity words all differ from the
// new image's: the adapter's Shadow RAM and the image's carry the PFA TLVs
// the firmware keeps through an ordinary update (the PBA, the LAN MAC table,
// the serial MAC address) filled from seeds whose bits all differ (the host
// key kept_words_seed). The update writes the image into the inactive banks
// and activates them asking the firmware to keep the device's data: it ends
// well, the device keeps its configuration fields, and the Shadow RAM the
// adapter then runs is the image's but for the kept TLVs, which are the
// device's, and the words the firmware derives.
#include <set>

#include "sim_fw10_j63_update_image.h"
#include "sim_host.h"
#include "tesk_j63_update_host.h"

namespace {

using namespace j63update;

constexpr uint16_t kDeviceSeed = 0xA5C3;
constexpr uint16_t kImageSeed = 0x5A3C; // every bit other than the device's
static_assert((kDeviceSeed ^ kImageSeed) == 0xFFFF, "the seeds differ in every bit");
const std::string kSeededHost = std::string(kHost) + "kept_words_seed = 0xA5C3\n";
const char kConfigField[] = "0x0117 = 0x00000002"; // a setting of the device's own: PF 1's option ROM disabled

std::vector<uint16_t> Words(const std::string &Bytes, uint32_t At, uint32_t Count)
{
    std::vector<uint16_t> words(Count);
    for (uint32_t i = 0; i < Count; i++) {
        words[i] = Word(Bytes, At + 2 * i);
    }
    return words;
}

// The valid Shadow RAM bank's words.
std::vector<uint16_t> ShadowRam(const std::string &Flash)
{
    return Words(Flash, ValidShadowRam(Flash), SIM_FW10_J63_SR_WORDS);
}

class J63KeptWordsRun : public J63UpdateRun {
protected:
    J63KeptWordsRun() : J63UpdateRun(kSeededHost.c_str()) {}

    // The package of the adapter's newer image with the image seed's kept
    // words, "update.cfg" naming it.
    void MakeSeededImage()
    {
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(kSeededHost, &host, &error)) << error;
        SimAdapter adapter = host.adapters.at(0);
        ASSERT_EQ(kDeviceSeed, adapter.keptWordsSeed);
        adapter.keptWordsSeed = kImageSeed;
        const SimFw10J63ImageSpec spec;
        std::vector<uint8_t> package;
        ASSERT_TRUE(SimFw10J63BuildUpdatePackage(adapter, spec, &package, &error)) << error;
        std::ofstream(m_work.Path() + "/j63.bin", std::ios::binary | std::ios::trunc)
            << std::string(package.begin(), package.end());
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc)
            << SimFw10J63ConfigEntry(adapter, spec, "j63.bin");
    }
    // The data words of the kept TLVs the seed fills, in a Shadow RAM.
    static std::set<uint32_t> KeptWords(const std::vector<uint16_t> &Sr)
    {
        std::set<uint32_t> kept;
        for (const SimFwKeptTlv &tlv : SimFw10J63KeptTlvs()) {
            const std::vector<uint32_t> data = SimFwPfaTlvWords(Sr, SIM_FW10_J63_SR_PFA_POINTER, tlv.type);
            EXPECT_FALSE(data.empty()) << "TLV 0x" << std::hex << tlv.type;
            kept.insert(data.begin() + tlv.skip, data.end());
        }
        return kept;
    }
};

TEST_F(J63KeptWordsRun, UpdateKeepsTheDevicesIdentityAndSettingsAndRunsTheImage)
{
    ASSERT_NO_FATAL_FAILURE(MakeSeededImage());
    const std::string before = Flash();
    const std::string image = ImageFlash(before.size());
    ASSERT_EQ(before.size(), image.size());
    const std::vector<uint16_t> old = ShadowRam(before);
    const std::vector<uint16_t> offered = ShadowRam(image);
    const std::set<uint32_t> kept = KeptWords(offered);
    ASSERT_EQ(kept, KeptWords(old)) << "the TLVs lie at the same places";
    for (uint32_t w : kept) {
        EXPECT_EQ(0xFFFF, old[w] ^ offered[w]) << "word 0x" << std::hex << w;
    }

    std::ofstream(m_host.Directory() + "/state/nic0/j63_nvm_config.txt", std::ios::binary) << kConfigField << "\n";

    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});
    EXPECT_EQ(std::string::npos, log.find("Difference found")) << log;
    EXPECT_NE(std::string::npos, State("j63_nvm_config.txt").find(kConfigField)) << "the device's own setting";

    // The banks the update wrote are the image's.
    const std::string after = Flash();
    for (const ModuleBanks &module : Modules(after)) {
        SCOPED_TRACE(module.name);
        const uint32_t first = module.active < module.inactive ? module.active : module.inactive;
        EXPECT_TRUE(after.substr(module.active, module.size) == image.substr(first, module.size));
    }
    // The Shadow RAM the adapter runs: the image's, the kept TLVs the
    // device's, but for the control word, the checksum and the PFA's
    // checksum TLV the firmware makes right.
    const std::vector<uint16_t> now = ShadowRam(after);
    std::set<uint32_t> derived = {SIM_FW10_J63_SR_CONTROL, SIM_FW10_J63_SR_CHECKSUM};
    for (uint32_t w : SimFwPfaTlvWords(offered, SIM_FW10_J63_SR_PFA_POINTER, SIM_FW10_J63_TLV_CHECKSUM)) {
        derived.insert(w);
    }
    std::string wrong;
    for (uint32_t w = 0; w < SIM_FW10_J63_SR_WORDS; w++) {
        const uint16_t expected = kept.count(w) != 0 ? old[w] : offered[w];
        if (derived.count(w) == 0 && now[w] != expected) {
            wrong += " 0x" + std::to_string(w) + (kept.count(w) != 0 ? " (kept)" : "");
        }
    }
    EXPECT_EQ("", wrong) << "Shadow RAM words (decimal) not as the firmware keeps them";
    EXPECT_EQ(SimFw10J63Checksum(now.data(), SIM_FW10_J63_SR_WORDS), now[SIM_FW10_J63_SR_CHECKSUM]);
    uint16_t sum = 0;
    const uint32_t pfa = now[SIM_FW10_J63_SR_PFA_POINTER];
    for (uint32_t i = pfa; i < pfa + now[pfa]; i++) {
        sum = static_cast<uint16_t>(sum + now[i]);
    }
    EXPECT_EQ(SIM_FW10_J63_CHECKSUM_GOOD, sum) << "the PFA's checksum";

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"), {"\tNVM update             : Update Not Available\n"});
}

} // namespace

namespace {

using namespace j63update;

// One page of the update's inactive banks lands damaged: the firmware's
// authentication of the bank refuses its activation, the run ends as a
// failed update of the device, the adapter still runs its old banks,
// and once the flash writes well again the same update succeeds.
class J63DamagedWriteRun : public J63KeptWordsRun {};

TEST_F(J63DamagedWriteRun, TheFirmwareRefusesTheDamagedBankAndTheOldImageRuns)
{
    ASSERT_NO_FATAL_FAILURE(MakeSeededImage());
    const std::string before = Flash();
    const std::string running = RunningImage(before);
    const std::string etrack = LineOf(Inventory(51), "\tETrackId");
    ASSERT_NE("", etrack);
    constexpr uint32_t kPages =
        (SIM_FW10_J63_NVM_BANK_BYTES + SIM_FW10_J63_OROM_BANK_BYTES + SIM_FW10_J63_NETLIST_BANK_BYTES) / 4096u;
    ASSERT_TRUE(m_host.SetFault("nic0.write_corrupt", std::to_string(kPages / 2)));

    ProgramRun damaged = Run({"-u", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(6, damaged.ExitCode) << damaged.Out << damaged.Err << log;
    ExpectLines(log, {"\tFlash update started.\n", "\tDevice update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    // The banks were written; their activation is what fails, and the
    // report says the NVM still runs its old version.
    ExpectLines(m_work.Read("update.xml"),
                {"\t\t<Module type=\"NVM\" version=\"80004C1D\" previous_version=\"80004C1D\">\n"
                 "\t\t\t<Status result=\"Fail\" id=\"6\">An error occurred when updating a firmware module.</Status>\n",
                 "\t<RebootRequired> 0 </RebootRequired>\n"});

    // The damaged bank was not activated: the adapter runs its old image.
    ASSERT_TRUE(m_host.SetFault("nic0.write_corrupt", "off"));
    EXPECT_TRUE(running == RunningImage(Flash()));
    const std::string inventory = Inventory(51);
    EXPECT_EQ(etrack, LineOf(inventory, "\tETrackId")) << inventory;
    ExpectLines(inventory, {"\tNVM update             : Update Required\n"});

    ProgramRun clean = Run({"-u", "-c", "update.cfg", "-l", "clean.log"});
    const std::string cleanLog = m_work.Read("clean.log");
    ASSERT_EQ(0, clean.ExitCode) << clean.Out << clean.Err << cleanLog;
    ExpectLines(cleanLog, {"\tFlash update successful.\n", "\tDevice update successful.\n"});
    ExpectLines(Inventory(0), {"\tNVM update             : Update Not Available\n"});
}

} // namespace
