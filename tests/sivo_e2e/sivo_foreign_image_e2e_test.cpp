// flashwright -u on a simulated 100-gigabit adapter with a package built for
// another adapter of the same device ID: other LAN MAC table, serial number,
// part number, VPD and transmit-balancing setting. The update asks the
// firmware to keep the device's identity and settings: it ends well, the
// adapter runs the image's NVM version with its own MAC addresses, PBA,
// serial number, VPD and setting, and the next inventory shows the new
// version beside the old MAC address.
#include "sim_fw100_board.h"
#include "sim_fw100_update_image.h"
#include "sim_host.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

const char kEnabledHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                            "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\n"
                            "driver = sivon\ntx_balancing = enabled\n";
const std::string kLanMacLine = std::string("\tLAN MAC                : ") + kMac + "\n";
const char kForeignPba[] = "K98765-004"; // as long as the factory's

class SivoForeignImageRun : public SivoUpdateRun {
protected:
    SivoForeignImageRun() : SivoUpdateRun(kEnabledHost) {}

    // The package of another adapter's flash (other location and serial,
    // its own PBA, transmit balancing disabled), "update.cfg" naming it.
    void MakeForeignImage()
    {
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(kEnabledHost, &host, &error)) << error;
        m_device = host.adapters.at(0);
        m_foreign = m_device;
        m_foreign.bus = 0x5E;
        m_foreign.serialNumber = m_device.serialNumber ^ 0x0102030405060708ull;
        m_foreign.eepromPba = kForeignPba;
        m_foreign.txBalancing = "disabled";
        std::vector<uint8_t> package;
        ASSERT_TRUE(SimFw100BuildUpdatePackage(m_foreign, m_spec, &package, &error)) << error;
        std::ofstream(m_work.Path() + "/sivo.bin", std::ios::binary) << std::string(package.begin(), package.end());
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary)
            << SimFw100ConfigEntry(m_foreign, m_spec, "sivo.bin");
        m_image = SimFw100BuildVersionedFlash(m_foreign, m_spec);
    }

    // The data words of PFA TLV Type in the valid shadow RAM copy of Flash.
    static std::vector<uint16_t> FlashTlv(const std::string &Flash, uint16_t Type)
    {
        const std::string sr = ValidShadowRamCopy(Flash);
        std::vector<uint16_t> value;
        for (uint32_t w : PfaTlvWords(sr, Type)) {
            value.push_back(ShadowRamWord(sr, w));
        }
        return value;
    }

    SimAdapter m_device, m_foreign;
    const SimFw100ImageSpec m_spec;
    std::string m_image;
};

const uint16_t kIdentity[] = {SIM_FW100_TLV_PBA, SIM_FW100_TLV_SERIAL, SIM_FW100_TLV_LAN_MAC, SIM_FW100_TLV_VPD};

TEST_F(SivoForeignImageRun, UpdateKeepsTheDevicesIdentityAndSettingAndRunsTheImagesVersion)
{
    ASSERT_NO_FATAL_FAILURE(MakeForeignImage());
    // Every kept TLV of the device differs from the image's, with the same length.
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> own;
    for (uint16_t type : kIdentity) {
        SCOPED_TRACE(type);
        own.push_back({type, PfaTlv(type)});
        const std::vector<uint16_t> image = FlashTlv(m_image, type);
        ASSERT_FALSE(own.back().second.empty());
        ASSERT_EQ(own.back().second.size(), image.size());
        ASSERT_NE(own.back().second, image);
    }
    const std::vector<uint16_t> setting = PfaTlv(SIM_FW100_TLV_TX_BALANCING);
    ASSERT_NE(setting, FlashTlv(m_image, SIM_FW100_TLV_TX_BALANCING));
    ProgramRun before = Run({"-i", "-c", "update.cfg", "-l", "before.log"});
    ASSERT_EQ(51, before.ExitCode) << before.Out << before.Err; // update available
    ExpectLines(m_work.Read("before.log"), {"\tNVM Version            : 4.40(4.28)\n", kLanMacLine});

    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});

    for (const auto &[type, words] : own) {
        SCOPED_TRACE(type);
        EXPECT_EQ(words, PfaTlv(type)) << "the device's own identity";
    }
    EXPECT_EQ(setting, PfaTlv(SIM_FW100_TLV_TX_BALANCING)) << "the device's own setting";
    const std::string flash = Flash();
    const uint16_t version = ShadowRamWord(ValidShadowRamCopy(flash), SIM_FW100_SR_NVM_VERSION);
    EXPECT_EQ(m_spec.nvmVersion, version) << "the image's NVM version runs";
    // The NVM bank the adapter switched to is the image's.
    const uint32_t size = SIM_FW100_NVM_SIZE * 0x1000u;
    const uint32_t first = (SIM_FW100_NVM_POINTER & 0x7FFFu) * 0x1000u;
    EXPECT_TRUE(flash.substr(first + size, size) == m_image.substr(first, size)) << "the new NVM bank";

    ProgramRun after = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, after.ExitCode) << after.Out << after.Err;
    ExpectLines(m_work.Read("after.log"), {"\tETrackId               : 8001B2C3\n",
                                           "\tNVM Version            : 4.50(4.32)\n", kLanMacLine});
}

} // namespace
