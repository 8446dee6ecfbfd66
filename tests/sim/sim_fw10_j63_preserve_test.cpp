// What the simulated J63 firmware keeps of the device's own Shadow RAM when
// a new NVM bank comes into use, by the activation's preservation value:
// the identity TLVs (PBA, LAN MAC table, serial MAC address) unless the
// value is 0, the configuration fields only for 2; the PFA checksum stays
// right. The new bank is another board's flash of the same device ID.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "sim_fw10_j63_i.h"
#include "sim_host.h"

namespace {

const char kHost[] = "[host]\n[adapter nic0]\nfamily = 10g\nlocation = 0000:17:00.0\ndevice = 0x57AE\n"
                     "driver = teskn\nmac_address = 00:1b:21:0a:63:00\neeprom_pba = H63063-002\n";

// The valid Shadow RAM bank (the first) of an adapter's default flash.
std::vector<uint16_t> ShadowRam(const SimAdapter &Adapter)
{
    const std::string flash = SimFw10J63BuildFlash(Adapter);
    std::vector<uint16_t> words(SIM_FW10_J63_SR_WORDS);
    for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; i++) {
        words[i] = KepGetLe16(reinterpret_cast<const uint8_t *>(flash.data()) + 2 * i);
    }
    return words;
}

// The data words of PFA TLV Type.
std::vector<uint16_t> Tlv(const std::vector<uint16_t> &Sr, uint16_t Type)
{
    const uint32_t pfa = Sr[SIM_FW10_J63_SR_PFA_POINTER];
    for (uint32_t at = pfa + 1; at + 1 < pfa + Sr[pfa]; at += 2u + Sr[at + 1]) {
        if (Sr[at] == Type) {
            return std::vector<uint16_t>(Sr.begin() + at + 2, Sr.begin() + at + 2 + Sr[at + 1]);
        }
    }
    return {};
}

uint16_t PfaSum(const std::vector<uint16_t> &Sr)
{
    const uint32_t pfa = Sr[SIM_FW10_J63_SR_PFA_POINTER];
    uint16_t sum = 0;
    for (uint32_t i = pfa; i < pfa + Sr[pfa]; i++) {
        sum = static_cast<uint16_t>(sum + Sr[i]);
    }
    return sum;
}

TEST(Fw10J63Preservation, EachValueKeepsWhatItNamesOfTheDevice)
{
    SimHost host;
    std::string error;
    ASSERT_TRUE(SimHostParseDescription(kHost, &host, &error)) << error;
    const SimAdapter device = host.adapters.at(0);
    SimAdapter foreign = device;
    foreign.bus = 0x5E;
    foreign.macAddresses = {{0x00, 0x1b, 0x21, 0x5e, 0x77, 0x40}};
    foreign.eepromPba = "K12345-007";
    const std::vector<uint16_t> own = ShadowRam(device);
    const std::vector<uint16_t> image = ShadowRam(foreign);
    const uint16_t kIdentity[] = {SIM_FW10_J63_TLV_PBA, SIM_FW10_J63_TLV_LAN_MAC, SIM_FW10_J63_TLV_SERIAL_MAC};
    for (uint16_t type : kIdentity) {
        ASSERT_NE(Tlv(own, type), Tlv(image, type)) << type;
    }
    const struct {
        uint16_t activateFlags;
        bool identity;
        bool settings;
    } kCases[] = {{0x08, false, false}, {0x0A, true, true}, {0x0C, true, false}, {0x0E, true, false}, {0x3A, true, true}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.activateFlags);
        const uint16_t preservation = SimFw10J63Preservation(c.activateFlags);
        std::vector<uint16_t> fresh = image;
        SimFw10J63KeepDeviceData(own, preservation, &fresh);
        for (uint16_t type : kIdentity) {
            SCOPED_TRACE(type);
            EXPECT_EQ(Tlv(c.identity ? own : image, type), Tlv(fresh, type));
        }
        EXPECT_EQ(SIM_FW10_J63_CHECKSUM_GOOD, PfaSum(fresh));
        EXPECT_EQ(Tlv(image, SIM_FW10_J63_TLV_MIN_SREV), Tlv(fresh, SIM_FW10_J63_TLV_MIN_SREV)) << "the image's";
        EXPECT_EQ(c.settings, SimFw10J63KeepsSettings(preservation));
    }
}

} // namespace
