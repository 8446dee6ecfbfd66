// Whole-image updates of the 40-gigabit module on the simulated adapter: the
// structured update writes the new image's modules and versions while the
// device keeps its MAC addresses, pointer words, PF allocation and OEM word
// (checked in the adapter's NVM bytes); images for another device, damaged
// or too small are refused before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv_module_fixture.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_image_support.h"
#include "dorv_nvm_update.h"
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kInitShadowRamAndFlash = kDorvImageTestInitFlags;
constexpr uint32_t kFlashSize = 0x800000;
// Module 3 of the layout: 8 KB at 0x074000.
constexpr uint32_t kModule3Offset = 0x074000;

SimDevice *Device() { return DorvImageTestDevice(); }

std::vector<uint32_t> g_progress;
void Progress(uint32_t Percent) { g_progress.push_back(Percent); }

class DorvImageUpdateTest : public DorvModuleTest {
protected:
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        DorvImageTestSpecs(&m_device, &m_new);
        m_before = SimFw40BuildNvmImage(m_device);
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, m_before.data(), kFlashSize));
        ASSERT_EQ(0u, Open(kInitShadowRamAndFlash));
        g_progress.clear();
    }
    std::vector<uint8_t> Nvm()
    {
        std::vector<uint8_t> bytes(kFlashSize);
        EXPECT_TRUE(SimDeviceReadNvm(Device(), 0, bytes.data(), kFlashSize));
        return bytes;
    }
    KEP_STATUS Write(std::vector<uint8_t> &Image, uint32_t Flags)
    {
        return Record()->FunctionTable.WriteSharedFlashImageEx(Handle(), Image.data(),
                                                              static_cast<uint32_t>(Image.size()), Flags, Progress);
    }
    SimFw40NvmImageSpec m_device;
    SimFw40NvmImageSpec m_new;
    std::vector<uint8_t> m_before;
};

uint16_t Word(const std::vector<uint8_t> &Nvm, uint32_t Index) { return KepGetLe16(Nvm.data() + 2 * Index); }

TEST_F(DorvImageUpdateTest, StructuredUpdateWritesTheImageAndKeepsTheDeviceFields)
{
    std::vector<uint8_t> image = SimFw40BuildNvmImage(m_new);
    for (uint32_t i = 0; i < 0x100; i++) {
        image[kModule3Offset + i] = static_cast<uint8_t>(0xC3 ^ i);
    }
    uint32_t type = 0;
    ASSERT_EQ(0u, _KepDorvGetRequiredUpdateType(Handle(), &type, image.data(), kFlashSize));
    EXPECT_EQ(DORV_UPDATE_STRUCTURED_TO_STRUCTURED, type);
    ASSERT_EQ(0u, Write(image, 0));
    Close();
    std::vector<uint8_t> after = Nvm();
    EXPECT_EQ(0x7003u, Word(after, DORV_SR_NVM_VERSION));
    EXPECT_EQ(0x4444u, Word(after, DORV_SR_ETRACK_LOW));
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + kModule3Offset, image.begin() + kModule3Offset + 0x100),
              std::vector<uint8_t>(after.begin() + kModule3Offset, after.begin() + kModule3Offset + 0x100));
    // The device's own fields: every MAC kind, PF allocation, OEM word.
    for (uint32_t pf = 0; pf < SIM_FW40_NVM_PFS; pf++) {
        SCOPED_TRACE("PF " + std::to_string(pf));
        SimMac lan = SimFw40NvmImageMac(m_device, 0, pf);
        EXPECT_EQ(lan[2] | lan[3] << 8, Word(after, SIM_FW40_NVM_LAN_TABLE + 4 * pf + 1));
        SimMac san = SimFw40NvmImageMac(m_device, 1, pf);
        EXPECT_EQ(san[4] | san[5] << 8, Word(after, SIM_FW40_NVM_SAN_TABLE + 1 + 3 * pf + 2));
        SimMac bmc = SimFw40NvmImageMac(m_device, 2, pf);
        EXPECT_EQ(bmc[2] | bmc[3] << 8, Word(after, SIM_FW40_NVM_BMC_TABLE + 3 * pf + 1));
    }
    for (uint32_t port = 0; port < SIM_FW40_NVM_PORTS; port++) {
        SimMac mac = SimFw40NvmImageMac(m_device, 3, port);
        EXPECT_EQ(mac[2] | mac[3] << 8, Word(after, SIM_FW40_NVM_PORT_MAC_FIRST + 2 * port + 1));
    }
    SimMac serial = SimFw40NvmImageMac(m_device, 5, 0);
    EXPECT_EQ(serial[2] | serial[3] << 8, Word(after, SIM_FW40_NVM_SERIAL_MAC + 1));
    EXPECT_EQ(0x0100u, Word(after, SIM_FW40_NVM_PF_ALLOCATION + 1));
    EXPECT_EQ(0x0005u, Word(after, SIM_FW40_NVM_EMP_SETTINGS + 4));
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(100u, g_progress.back());
}

TEST_F(DorvImageUpdateTest, WithoutPfAllocationTheImagesSectionLands)
{
    std::vector<uint8_t> image = SimFw40BuildNvmImage(m_new);
    ASSERT_EQ(0u, Write(image, DORV_FLAG_NO_PF_ALLOCATION | DORV_FLAG_KEEP_IMAGE_MACS));
    Close();
    std::vector<uint8_t> after = Nvm();
    EXPECT_EQ(0x0200u, Word(after, SIM_FW40_NVM_PF_ALLOCATION + 1));
    SimMac lan = SimFw40NvmImageMac(m_new, 0, 0);
    EXPECT_EQ(lan[2] | lan[3] << 8, Word(after, SIM_FW40_NVM_LAN_TABLE + 1));
}

TEST_F(DorvImageUpdateTest, RefusedImagesLeaveTheFlashUntouched)
{
    SimFw40NvmImageSpec other = m_new;
    other.deviceId = 0x37D0; // a second-generation device: another device ID in the signed headers
    std::vector<uint8_t> otherDevice = SimFw40BuildNvmImage(other);
    std::vector<uint8_t> damaged = SimFw40BuildNvmImage(m_new);
    KepPutLe16(damaged.data() + 2 * 0x0B, 0x7FFF); // the EMP image's pointer word lost
    KepPutLe16(damaged.data() + 0x10000 + 2 * 0x0B, 0x7FFF);
    std::vector<uint8_t> small = SimFw40BuildNvmImage(m_new);
    small.resize(DORV_MIN_IMAGE_SIZE - 1);
    const struct {
        const char *name;
        std::vector<uint8_t> *image;
    } rows[] = {{"other device", &otherDevice}, {"damaged structure", &damaged}, {"too small", &small}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(0u, Write(*row.image, 0));
        EXPECT_TRUE(Nvm() == m_before);
    }
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, Write(small, 0));
}
} // namespace
