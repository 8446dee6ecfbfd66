// flashwright -u on a simulated J63 adapter with a package built for another
// adapter of the same device ID: other LAN and serial MAC addresses, other
// PBA. The device also carries an NVM configuration field of its own. The
// update asks the firmware to keep the device's identity and settings: it
// ends well, the adapter runs the image's NVM version with its own MAC
// addresses, PBA and configuration field, and the next inventory shows the
// new version beside the old MAC address and PBA.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sim_fw10_j63_update_image.h"
#include "sim_host.h"
#include "tesk_j63_update_host.h"

namespace {

using namespace j63update;

const char kConfigField[] = "0x0117 = 0x00000002"; // PF 1's option ROM disabled
const uint16_t kIdentity[] = {SIM_FW10_J63_TLV_PBA, SIM_FW10_J63_TLV_LAN_MAC, SIM_FW10_J63_TLV_SERIAL_MAC};

// The data words of PFA TLV Type in the valid Shadow RAM bank of Flash.
std::vector<uint16_t> Tlv(const std::string &Flash, uint16_t Type)
{
    const uint32_t sr = ValidShadowRam(Flash);
    auto word = [&](uint32_t Index) { return Word(Flash, sr + 2 * Index); };
    const uint32_t pfa = word(SIM_FW10_J63_SR_PFA_POINTER);
    for (uint32_t at = pfa + 1; at + 1 < pfa + word(pfa); at += 2u + word(at + 1)) {
        if (word(at) == Type) {
            std::vector<uint16_t> value;
            for (uint32_t i = 0; i < word(at + 1); i++) {
                value.push_back(word(at + 2 + i));
            }
            return value;
        }
    }
    return {};
}

class J63ForeignImageRun : public J63UpdateRun {
protected:
    // The package of another adapter's flash, "update.cfg" naming it; the
    // flash it carries in m_image.
    void MakeForeignImage()
    {
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(kHost, &host, &error)) << error;
        SimAdapter foreign = host.adapters.at(0);
        foreign.bus = 0x5E;
        foreign.macAddresses = {{0x00, 0x1b, 0x21, 0x5e, 0x77, 0x40}};
        foreign.eepromPba = "K12345-007"; // as long as the device's
        std::vector<uint8_t> package;
        ASSERT_TRUE(SimFw10J63BuildUpdatePackage(foreign, m_spec, &package, &error)) << error;
        std::ofstream(m_work.Path() + "/j63.bin", std::ios::binary) << std::string(package.begin(), package.end());
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary) << SimFw10J63ConfigEntry(foreign, m_spec, "j63.bin");
        m_image = ImageFlash(host.adapters.at(0).nvmSize);
    }

    const SimFw10J63ImageSpec m_spec;
    std::string m_image;
};

TEST_F(J63ForeignImageRun, UpdateKeepsTheDevicesIdentityAndSettingAndRunsTheImagesVersion)
{
    ASSERT_NO_FATAL_FAILURE(MakeForeignImage());
    ASSERT_FALSE(m_image.empty());
    const std::string before = Flash();
    for (uint16_t type : kIdentity) {
        SCOPED_TRACE(type);
        ASSERT_FALSE(Tlv(before, type).empty());
        ASSERT_EQ(Tlv(before, type).size(), Tlv(m_image, type).size());
        ASSERT_NE(Tlv(before, type), Tlv(m_image, type)) << "the image's identity is its own";
    }
    std::ofstream(m_host.Directory() + "/state/nic0/j63_nvm_config.txt", std::ios::binary)
        << kConfigField << "\n";

    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, update.ExitCode) << update.Out << update.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});

    const std::string after = Flash();
    EXPECT_NE(ValidShadowRam(before), ValidShadowRam(after)) << "the new NVM bank runs";
    for (uint16_t type : kIdentity) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Tlv(before, type), Tlv(after, type)) << "the device's own identity";
    }
    EXPECT_NE(std::string::npos, State("j63_nvm_config.txt").find(kConfigField)) << "the device's own setting";
    EXPECT_EQ(Word(m_image, ValidShadowRam(m_image) + 2 * SIM_FW10_J63_SR_NVM_VERSION),
              Word(after, ValidShadowRam(after) + 2 * SIM_FW10_J63_SR_NVM_VERSION));

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"),
                {"\tETrackId               : 80005E2F\n", "\tNVM Version            : 1.66(1.42)\n",
                 "\t  checksum             : Valid\n", std::string("\tLAN MAC                : ") + kMac + "\n",
                 "\tPBA                    : H63063-002\n"});
}

} // namespace
