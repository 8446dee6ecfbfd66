// Update validation of a simulated 100-gigabit adapter: images with a lower
// security revision, a foreign device ID or a changed signing key are
// refused, and the adapter's NVM stays byte for byte as it was.
#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepflash.h"
#include "kepflashquery.h"
#include "sivo_brought_up.h"
#include "sivo_update_check.h"

namespace {

struct ModuleArea {
    uint32_t Module;
    uint32_t Base;
    uint32_t Size;
};
// The first banks of the simulated flash (pointer words 0x42/0x44/0x46).
constexpr ModuleArea kAreas[] = {
    {SIVO_MODULE_NVM, 0x020000, 0x200000},
    {SIVO_MODULE_OROM, 0x420000, 0x100000},
    {SIVO_MODULE_NETLIST, 0x620000, 0x80000},
};
constexpr uint32_t kFlashSize = 0x1000000;
constexpr uint32_t kCssSize = 660;
constexpr uint32_t kCssSrev = 40;
constexpr uint32_t kCssKey = 128;
constexpr uint32_t kCssDeviceId = 644;

class SivoUpdateCheck : public SivoBroughtUp {
protected:
    std::vector<uint8_t> Flash()
    {
        std::vector<uint8_t> bytes(kFlashSize);
        SimDeviceReadNvm(SivoSimDevice(), 0, bytes.data(), kFlashSize);
        return bytes;
    }
};

void Put32(std::vector<uint8_t> *Bytes, uint32_t Offset, uint32_t Value)
{
    for (uint32_t i = 0; i < 4; i++) {
        (*Bytes)[Offset + i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}

TEST_F(SivoUpdateCheck, RefusedImagesLeaveTheNvmAsItWas)
{
    const std::vector<uint8_t> before = Flash();
    const uint32_t nvmHeader = kAreas[0].Base;
    const uint32_t oromHeader = kAreas[1].Base + kAreas[1].Size - kCssSize;
    struct Case {
        const char *Name;
        uint32_t Offset; // in the image
        uint32_t Value;
        uint32_t Width;
        KEP_STATUS Status;
        const char *Message;
    } cases[] = {
        {"lower NVM security revision", nvmHeader + kCssSrev, 0, 4, KEP_STATUS_LOWER_SECURITY_REVISION,
         "Image Security Revision - 0 is lower than Security Revision on device - 1"},
        {"lower option-ROM security revision", oromHeader + kCssSrev, 0, 4, KEP_STATUS_LOWER_SECURITY_REVISION,
         "Module 7 cannot be updated"},
        {"foreign device ID", nvmHeader + kCssDeviceId, 0x1593, 2, KEP_STATUS_FLASH_IMAGE_BAD,
         "Device ID for module 14 do not match"},
        {"other signing key", nvmHeader + kCssKey + 17, 0x11, 1, KEP_STATUS_FLASH_IMAGE_BAD,
         "RSA Public Key for module 14 do not match"},
    };
    const uint32_t flags = SIVO_VALIDATE_SREV | SIVO_VALIDATE_LAD_MODULE_ID | SIVO_VALIDATE_MODULE_SIZE |
                           SIVO_VALIDATE_DEVICE_ID | SIVO_VALIDATE_RSA_KEY | SIVO_VALIDATE_WITH_OROM;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> image = before;
        if (c.Width == 4) {
            Put32(&image, c.Offset, c.Value);
        } else {
            for (uint32_t i = 0; i < c.Width; i++) {
                image[c.Offset + i] = static_cast<uint8_t>(c.Value >> (8 * i));
            }
        }
        DebugCapture capture(kSivoModuleLogMask);
        EXPECT_EQ(c.Status, KepValidateImageForUpdate(handle_, flags, image.data(), kFlashSize));
        EXPECT_NE(std::string::npos, capture.Text().find(c.Message)) << capture.Text();
        EXPECT_EQ(0, hw_->tools_q_ref_count);
        EXPECT_EQ(0, hw_->flash_owned);
        EXPECT_TRUE(Flash() == before);
    }
    // The device's own image passes every check.
    std::vector<uint8_t> same = before;
    EXPECT_EQ(KEP_SUCCESS, KepValidateImageForUpdate(handle_, flags, same.data(), kFlashSize));
    // A higher revision passes too.
    Put32(&same, nvmHeader + kCssSrev, 2);
    EXPECT_EQ(KEP_SUCCESS, KepValidateImageForUpdate(handle_, flags, same.data(), kFlashSize));
}

TEST_F(SivoUpdateCheck, ModuleOfTheWrongLengthIsRefusedBeforeAnyComparison)
{
    std::vector<uint8_t> module(kAreas[0].Size - 1);
    SimDeviceReadNvm(SivoSimDevice(), kAreas[0].Base, module.data(), static_cast<uint32_t>(module.size()));
    DebugCapture capture(kSivoModuleLogMask);
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepValidateModuleForUpdate(handle_, SIVO_MODULE_NVM, SIVO_VALIDATE_SREV, module.data(),
                                         static_cast<uint32_t>(module.size())));
    EXPECT_NE(std::string::npos, capture.Text().find("Incorrect buffer size"));
    EXPECT_EQ(std::string::npos, capture.Text().find("compared with"));
}

TEST_F(SivoUpdateCheck, OptionRomBelowTheTlvMinimumIsRefused)
{
    std::vector<uint8_t> module(kAreas[1].Size);
    SimDeviceReadNvm(SivoSimDevice(), kAreas[1].Base, module.data(), kAreas[1].Size);
    Put32(&module, kAreas[1].Size - kCssSize + kCssSrev, 0);
    EXPECT_EQ(KEP_STATUS_LOWER_SECURITY_REVISION,
              KepValidateModuleForUpdate(handle_, SIVO_MODULE_OROM, SIVO_VALIDATE_SREV, module.data(), kAreas[1].Size));
}

TEST_F(SivoUpdateCheck, OptInFollowsTheFirmwareVersion)
{
    // The simulated firmware runs 7.x.
    EXPECT_TRUE(KepIsOptInSupported(handle_));
    EXPECT_TRUE(KepIsFlashModuleSigned(handle_, SIVO_MODULE_NVM));
    EXPECT_TRUE(KepIsFlashModuleSigned(handle_, SIVO_MODULE_OROM));
    EXPECT_FALSE(KepIsFlashModuleSigned(handle_, 3));
}

TEST_F(SivoUpdateCheck, RaisingTheMinimumNeedsARevisionNotBelowIt)
{
    // The device's NVM revision (1) is not below the TLV minimum (1): the
    // TLV is written; a minimum above the device's revision writes nothing.
    uint32_t modules = SIVO_MINSREV_NVM;
    SimFwClearCommandLog(SivoSimDevice());
    EXPECT_EQ(KEP_SUCCESS, KepUpdateMinimalSecurityRevision(handle_, &modules));
    EXPECT_EQ(1u, SimFwCommandCount(SivoSimDevice(), 0x0703));
    modules = 0x1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepUpdateMinimalSecurityRevision(handle_, &modules));
    EXPECT_EQ(0, hw_->tools_q_ref_count);
    EXPECT_EQ(0, hw_->flash_owned);
}

} // namespace
