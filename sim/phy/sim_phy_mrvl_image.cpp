// Images for the MDIO-download PHY ("external_phy = mrvl"), as the update
// tool reads them from files: the helper program it downloads into the
// PHY's RAM (one section that starts the code), and the firmware image it
// writes into the PHY's flash (a chain of two headers; the last holds the
// version bytes, and the running firmware answers the version words the
// model reads at SIM_PHY_MRVL_VERSION_OFFSET).
#include <vector>

#include "sim_fw_common.h"
#include "sim_phy.h"

namespace {

const uint32_t kSectionHeaderSize = 32;
const uint32_t kHelperCodeSize = 480; // the tool refuses helper files of 256 bytes or less
const uint32_t kHelperRamAddress = 0x1000;
const uint32_t kFirmwareImageSize = 0x2000;
const uint32_t kSecondHeader = 0x800;
const uint32_t kNextHeaderOffset = 12;
const uint32_t kVersionBytes = 288;

} // namespace

std::vector<uint8_t> SimPhyMrvlHelperImage(void)
{
    std::vector<uint8_t> image(kSectionHeaderSize + kHelperCodeSize);
    uint16_t dataSum = 0;
    for (uint32_t i = 0; i < kHelperCodeSize; i++) {
        image[kSectionHeaderSize + i] = static_cast<uint8_t>(0x31 + 7 * i);
        dataSum = static_cast<uint16_t>(dataSum + image[kSectionHeaderSize + i]);
    }
    SimFwPut32(image.data(), 0, kHelperCodeSize);
    SimFwPut32(image.data(), 4, kHelperRamAddress);
    SimFwPut16(image.data(), 8, static_cast<uint16_t>(~dataSum));
    // Byte 10 clear: start the code after this last section (next offset 0).
    uint16_t headerSum = 0;
    for (uint32_t i = 0; i < 16; i++) {
        headerSum = static_cast<uint16_t>(headerSum + image[i]);
    }
    SimFwPut16(image.data(), 16, static_cast<uint16_t>(0xFFFF - headerSum));
    return image;
}

std::vector<uint8_t> SimPhyMrvlFirmwareImage(const uint8_t version[4])
{
    std::vector<uint8_t> image(kFirmwareImageSize);
    for (uint32_t i = 0; i < kFirmwareImageSize; i++) {
        image[i] = static_cast<uint8_t>(i * 29 + 3);
    }
    SimFwPut32(image.data(), kNextHeaderOffset, kSecondHeader);
    SimFwPut32(image.data(), kSecondHeader + kNextHeaderOffset, 0);
    for (uint32_t i = 0; i < 4; i++) {
        image[kSecondHeader + kVersionBytes + i] = version[i];
    }
    SimFwPut16(image.data(), SIM_PHY_MRVL_VERSION_OFFSET, static_cast<uint16_t>(version[0] << 8 | version[1]));
    SimFwPut16(image.data(), SIM_PHY_MRVL_VERSION_OFFSET + 2, static_cast<uint16_t>(version[2] << 8 | version[3]));
    return image;
}
