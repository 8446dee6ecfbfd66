// flashwright -u on a simulated 100-gigabit adapter whose kept setting
// differs from the new image's: the adapter runs with transmit balancing
// enabled, the package is the flash of the same adapter with it disabled.
// The update asks the firmware to keep the device's settings: it ends well,
// the new NVM bank is the image's byte for byte, and the shadow RAM the
// adapter then runs is the image's but for the kept setting (and the words
// the firmware derives: control word, module pointers, checksum).
#include <set>

#include "sim_fw100_board.h"
#include "sim_fw100_update_image.h"
#include "sim_host.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

const char kEnabledHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                            "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\n"
                            "driver = sivon\ntx_balancing = enabled\n";
constexpr uint16_t kTxBalancingEnabled = 0x0010;

class SivoKeptSettingRun : public SivoUpdateRun {
protected:
    SivoKeptSettingRun() : SivoUpdateRun(kEnabledHost) {}

    // The package of the adapter's flash with transmit balancing disabled,
    // "update.cfg" naming it; the flash it carries in *Flash.
    void MakeDisabledImage(std::string *Flash)
    {
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(kEnabledHost, &host, &error)) << error;
        SimAdapter adapter = host.adapters.at(0);
        adapter.txBalancing = "disabled";
        const SimFw100ImageSpec spec;
        std::vector<uint8_t> package;
        ASSERT_TRUE(SimFw100BuildUpdatePackage(adapter, spec, &package, &error)) << error;
        std::ofstream(m_work.Path() + "/sivo.bin", std::ios::binary) << std::string(package.begin(), package.end());
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary)
            << SimFw100ConfigEntry(adapter, spec, "sivo.bin");
        *Flash = SimFw100BuildVersionedFlash(adapter, spec);
    }
};

TEST_F(SivoKeptSettingRun, UpdateKeepsTheDevicesSettingAndWritesTheImageElsewhere)
{
    std::string image;
    ASSERT_NO_FATAL_FAILURE(MakeDisabledImage(&image));
    const std::string imageCopy = ValidShadowRamCopy(image);
    const std::vector<uint32_t> tlv = PfaTlvWords(imageCopy, SIM_FW100_TLV_TX_BALANCING);
    const std::set<uint32_t> kept(tlv.begin(), tlv.end());
    ASSERT_FALSE(kept.empty()) << "the image carries the setting";
    ASSERT_EQ(std::vector<uint16_t>{kTxBalancingEnabled}, PfaTlv(SIM_FW100_TLV_TX_BALANCING));
    ASSERT_NE(kTxBalancingEnabled, ShadowRamWord(imageCopy, *kept.begin())) << "the image's setting is its own";

    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});

    EXPECT_EQ(std::vector<uint16_t>{kTxBalancingEnabled}, PfaTlv(SIM_FW100_TLV_TX_BALANCING)) << "the kept setting";
    // The shadow RAM the adapter runs: the image's words but the kept
    // setting and the firmware's own words.
    const std::string after = Flash();
    const std::string running = RunningShadowRam();
    std::set<uint32_t> derived = {SIM_FW100_SR_CONTROL, SIM_FW100_SR_CHECKSUM};
    for (uint32_t w = SIM_FW100_SR_NVM_MODULE; w <= SIM_FW100_SR_NETLIST_MODULE + 1; w++) {
        derived.insert(w);
    }
    // The firmware keeps the device's identity too: its VPD still names the
    // NVM version it was made with, while the image's names its own.
    for (uint32_t w : PfaTlvWords(imageCopy, SIM_FW100_TLV_VPD)) {
        derived.insert(w);
    }
    std::vector<uint32_t> wrong;
    for (uint32_t w = 0; w < SIM_FW100_SR_WORDS; w++) {
        const uint16_t expected = kept.count(w) != 0 ? kTxBalancingEnabled : ShadowRamWord(imageCopy, w);
        if (derived.count(w) == 0 && ShadowRamWord(running, w) != expected) {
            wrong.push_back(w);
        }
    }
    std::string list;
    for (size_t i = 0; i < wrong.size() && i < 16; i++) {
        list += " 0x" + std::to_string(wrong[i]);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " shadow RAM words (decimal):" << list;
    // The NVM bank the adapter now runs is the image's.
    const uint32_t size = SIM_FW100_NVM_SIZE * 0x1000u;
    const uint32_t imageBank = (SIM_FW100_NVM_POINTER & 0x7FFFu) * 0x1000u;
    const bool second = (ShadowRamWord(running, SIM_FW100_SR_CONTROL) & SIM_FW100_BANK_NVM) != 0;
    const uint32_t bank = (ShadowRamWord(running, SIM_FW100_SR_NVM_MODULE) & 0x7FFFu) * 0x1000u + (second ? size : 0);
    EXPECT_TRUE(second) << "the update switched the adapter to its other NVM bank";
    ASSERT_LE(bank + size, after.size());
    EXPECT_TRUE(after.substr(bank, size) == image.substr(imageBank, size)) << "the running NVM bank";
}

} // namespace
