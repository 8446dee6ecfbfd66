// Whole-image updates of a second-generation 40-gigabit adapter (0x37D0)
// that involve a flat NVM: flat onto flat, structured to flat (the transition
// firmware written, the flash rearranged, the flat bank written, the ETrack
// ID checked) and flat to structured (the transition firmware brought by a
// flat bank, the flash rearranged back, the structured image written), each
// checked in the adapter's NVM bytes; a transition the firmware state does
// not allow leaves the flash untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dorv_aq_cmds.h"
#include "dorv_module_fixture.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_image_support.h"
#include "dorv_nvm_update.h"
#include "kepbytes.h"
#include "kepflash.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kFlashSize = 0x800000;
constexpr uint16_t kNvmVersionWord = 0x18;

std::vector<uint32_t> g_progress;
void Progress(uint32_t Percent) { g_progress.push_back(Percent); }

uint16_t Word(const std::vector<uint8_t> &Nvm, uint32_t Index) { return KepGetLe16(Nvm.data() + 2 * Index); }

std::vector<uint8_t> Bytes(const std::vector<uint8_t> &Nvm, uint32_t Offset, uint32_t Length)
{
    return std::vector<uint8_t>(Nvm.begin() + Offset, Nvm.begin() + Offset + Length);
}

SimFw40NvmImageSpec Spec(bool Flat, uint16_t NvmVersion, uint32_t ETrack)
{
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    spec.deviceId = 0x37D0;
    spec.flat = Flat;
    spec.versions.nvmVersion = NvmVersion;
    spec.versions.etrack = ETrack;
    return spec;
}

class DorvImageTransitionTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x37D0; }
    // Puts the image Device describes on the adapter and opens it.
    void Start(const SimFw40NvmImageSpec &Device)
    {
        m_before = SimFw40BuildNvmImage(Device);
        ASSERT_TRUE(SimDeviceWriteNvm(DorvImageTestDevice(), 0, m_before.data(), kFlashSize));
        ASSERT_EQ(0u, Open(kDorvImageTestInitFlags));
        g_progress.clear();
    }
    std::vector<uint8_t> Nvm() { return DorvImageTestDeviceBytes(0, kFlashSize); }
    uint32_t Type(std::vector<uint8_t> &Image)
    {
        uint32_t type = 0;
        EXPECT_EQ(0u, _KepDorvGetRequiredUpdateType(Handle(), &type, Image.data(), kFlashSize));
        return type;
    }
    KEP_STATUS Write(std::vector<uint8_t> &Image)
    {
        return Record()->FunctionTable.WriteSharedFlashImageEx(Handle(), Image.data(),
                                                              static_cast<uint32_t>(Image.size()),
                                                              DORV_FLAGS_TO_STRUCTURED, Progress);
    }
    // The flat NVM the image brings: its bank (both Shadow RAM banks) and its
    // option ROM, the rest of the flash as it was.
    void ExpectFlatImageWritten(const std::vector<uint8_t> &Image)
    {
        std::vector<uint8_t> after = Nvm();
        EXPECT_NE(0u, Word(after, 0) & DORV_CONTROL_FLAT);
        EXPECT_EQ(Word(Image, kNvmVersionWord), Word(after, kNvmVersionWord));
        EXPECT_EQ(Word(Image, DORV_SR_ETRACK_LOW), Word(after, DORV_SR_ETRACK_LOW));
        EXPECT_TRUE(Bytes(Image, 0, SIM_FW40_FLAT_BANK_SIZE) == Bytes(after, 0, SIM_FW40_FLAT_BANK_SIZE));
        EXPECT_TRUE(Bytes(Image, SIM_FW40_FLAT_OPTION_ROM, SIM_FW40_FLAT_OPTION_ROM_SIZE) ==
                    Bytes(after, SIM_FW40_FLAT_OPTION_ROM, SIM_FW40_FLAT_OPTION_ROM_SIZE));
    }
    std::vector<uint8_t> m_before;
};

TEST_F(DorvImageTransitionTest, FlatImageOntoFlatNvmWritesTheBankAndTheOptionRom)
{
    Start(Spec(true, 0x6001, 0x80003A2Bu));
    std::vector<uint8_t> image = SimFw40BuildNvmImage(Spec(true, 0x7003, 0x80004444u));
    ASSERT_EQ(DORV_UPDATE_FLAT_TO_FLAT, Type(image));
    ASSERT_EQ(0u, Write(image));
    Close();
    ExpectFlatImageWritten(image);
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(100u, g_progress.back());
}

TEST_F(DorvImageTransitionTest, StructuredToFlatRunsTheTransitionFirmwareAndChecksTheETrack)
{
    Start(Spec(false, 0x6001, 0x80003A2Bu));
    ASSERT_FALSE(_KepDorvIsTransitionFwLoaded(Handle()));
    std::vector<uint8_t> image = SimFw40BuildNvmImage(Spec(true, 0x7003, 0x80004444u));
    ASSERT_EQ(DORV_UPDATE_STRUCTURED_TO_FLAT, Type(image));
    ASSERT_EQ(0u, Write(image));
    EXPECT_FALSE(_KepDorvIsTransitionFwLoaded(Handle())); // the flat bank's own firmware runs now
    EXPECT_EQ(DORV_UPDATE_FLAT_TO_FLAT, Type(image));
    Close();
    ExpectFlatImageWritten(image);
    const std::vector<uint32_t> steps = {5, 10, 15};
    for (uint32_t step : steps) {
        SCOPED_TRACE(step);
        EXPECT_NE(g_progress.end(), std::find(g_progress.begin(), g_progress.end(), step));
    }
}

TEST_F(DorvImageTransitionTest, FlatToStructuredNeedsTheTransitionFirmwareOfAFlatBank)
{
    Start(Spec(true, 0x6001, 0x80003A2Bu));
    SimFw40NvmImageSpec bridge = Spec(true, 0x6002, 0x80003A2Cu);
    bridge.tfwToStructured = true;
    std::vector<uint8_t> bridgeImage = SimFw40BuildNvmImage(bridge);
    ASSERT_EQ(DORV_UPDATE_FLAT_TO_FLAT, Type(bridgeImage));
    ASSERT_EQ(0u, Write(bridgeImage));
    ASSERT_TRUE(_KepDorvIsTransitionFwLoaded(Handle()));
    std::vector<uint8_t> image = SimFw40BuildNvmImage(Spec(false, 0x7003, 0x80004444u));
    ASSERT_EQ(DORV_UPDATE_FLAT_TO_STRUCTURED, Type(image));
    ASSERT_EQ(0u, Write(image));
    EXPECT_FALSE(_KepDorvIsTransitionFwLoaded(Handle()));
    EXPECT_EQ(DORV_UPDATE_STRUCTURED_TO_STRUCTURED, Type(image));
    Close();
    std::vector<uint8_t> after = Nvm();
    EXPECT_EQ(0u, Word(after, 0) & DORV_CONTROL_FLAT);
    EXPECT_EQ(0x7003u, Word(after, kNvmVersionWord));
    EXPECT_EQ(0x4444u, Word(after, DORV_SR_ETRACK_LOW));
    for (uint32_t word = 0x40; word <= 0x47; word++) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Word(image, word), Word(after, word)); // the structured layout's pointer words
    }
}

TEST_F(DorvImageTransitionTest, TransitionsTheFirmwareStateForbidsLeaveTheFlashUntouched)
{
    struct Case {
        const char *name;
        bool deviceRunsTransitionFirmware;
        bool imageFlat;
        bool imageAsksBankSwitch;
    };
    const Case cases[] = {
        {"structured image without a transition firmware", false, false, false},
        {"bank switch while the transition firmware runs", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimFw40NvmImageSpec device = Spec(true, 0x6001, 0x80003A2Bu);
        device.tfwToStructured = c.deviceRunsTransitionFirmware;
        Start(device);
        SimFw40NvmImageSpec newer = Spec(c.imageFlat, 0x7003, 0x80004444u);
        newer.tfwToStructured = c.imageAsksBankSwitch;
        std::vector<uint8_t> image = SimFw40BuildNvmImage(newer);
        EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, Write(image));
        Close();
        EXPECT_TRUE(Nvm() == m_before);
    }
}
// Before a transition the tool checks a flat image against the structured
// device's signed modules, and cuts the option ROM from the copy the image's
// word 0x05 names (the first: the one the structured map points at).
TEST_F(DorvImageTransitionTest, FlatImagePassesTheChecksOfAStructuredDevice)
{
    Start(Spec(false, 0x6001, 0x80003A2Bu));
    std::vector<uint8_t> image = SimFw40BuildNvmImage(Spec(true, 0x7003, 0x80004444u));
    EXPECT_EQ(0u, KepValidateImageForUpdate(Handle(), DORV_CHECK_ALL, image.data(), kFlashSize));
    void *module = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(0u, KepGetModuleFromComboImage(Handle(), DORV_MODULE_OPTION_ROM, image.data(), kFlashSize, &module,
                                             &size));
    const uint16_t pointer = Word(image, 0x05);
    EXPECT_EQ(image.data() + (pointer & 0x7FFFu) * 0x1000u, module);
}
} // namespace
