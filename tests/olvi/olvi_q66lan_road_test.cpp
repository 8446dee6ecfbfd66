// The server chipset LAN MAC (module MAC id 40) through the access layer on
// a simulated host: the copper and the SerDes device ID open with the update
// tool's flags; EEPROM words written through the generation's NVM write
// (words 25 and 27 fixed on the way) and committed by the checksum update
// read back after the adapter is opened again; the Q67 PHY is identified
// and its paged registers reached; a firmware that keeps the NVM resource
// of SW_FW_SYNC refuses the write with the EEPROM unchanged and no
// software bit left taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_q66lan.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepos_system.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "olvi_sim_open.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_phy.h"
#include "sim_fw1_q66lan.h"
#include "sim_host.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "vud_device_list.h"

namespace {

constexpr uint32_t kUpdateFlags = 0x68001020u;
constexpr uint32_t kBus = 0x40;
constexpr uint32_t kWords = 256;

class OlviQ66lanRoad : public ::testing::Test {
protected:
    void TearDown() override
    {
        Close();
        SimClockUseVirtual(false);
        m_host.reset();
    }

    void MakeHost(uint16_t DeviceId, const std::string &Lines)
    {
        m_host = std::make_unique<TempSimHost>(OlviSimHostText(kBus, DeviceId, Lines));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    }

    // Opens the adapter with the update tool's flags in a fresh OS layer.
    void Open()
    {
        Close();
        bool found = false;
        OlviSimOpenOnBus(kBus, kUpdateFlags, &m_osUp, &m_handle, &found);
        ASSERT_NE(nullptr, m_handle);
    }

    void Close() { OlviSimRelease(&m_handle, &m_osUp); }

    fumo_hw &Hw() const { return _KepOlviInterface(_KepOlviAdapter(m_handle))->Hw; }
    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

    std::vector<uint16_t> FileWords() const
    {
        return OlviSimFileWords(*m_host, kWords);
    }

    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
};

TEST_F(OlviQ66lanRoad, BothDeviceKindsOpenWithTheirEeprom)
{
    const struct {
        const char *Name;
        uint16_t DeviceId;
        const char *Lines;
        uint32_t Media;
    } rows[] = {
        {"copper", 0x1E10, "", FUMO_MEDIA_TYPE_COPPER},
        {"SerDes", FUMO_DEV_ID_Q66LAN_SERDES, "media = serdes\n", FUMO_MEDIA_TYPE_INTERNAL_SERDES},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        MakeHost(row.DeviceId, row.Lines);
        Open();
        EXPECT_EQ(KEP_MAC_TYPE_1G_40, _KepOlviAdapter(m_handle)->MacType);
        EXPECT_EQ(static_cast<uint32_t>(fumo_Q66lan), Hw().mac.type);
        EXPECT_EQ(row.Media, Hw().phy.media_type);
        EXPECT_EQ(fumo_write_nvm_Q66lan, Hw().nvm.ops.write);
        uint32_t words = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(m_handle, &words));
        EXPECT_EQ(kWords, words);
        EXPECT_EQ(KEP_EEPROM_KIND_SPI, _KepOlviAdapter(m_handle)->EepromInfo.Kind);
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
        std::vector<uint16_t> buffer(kWords, 0);
        ASSERT_EQ(KEP_SUCCESS, KepReadEepromBuffer16(m_handle, 0, kWords, buffer.data()));
        EXPECT_EQ(FileWords(), buffer);
        Close();
    }
}

TEST_F(OlviQ66lanRoad, WordsWrittenAndCommittedReadBackAfterAReload)
{
    MakeHost(0x1E10, "");
    Open();
    const std::vector<uint16_t> before = FileWords();
    ASSERT_EQ(kWords, before.size());
    // Words 20-29, 25 and 27 among them, with bit 12 clear and bits 9-6 set.
    std::vector<uint16_t> written(10);
    for (uint16_t i = 0; i < written.size(); i++) {
        written[i] = static_cast<uint16_t>(0x23C0 + i);
    }
    for (uint16_t i = 0; i < written.size(); i++) {
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 20u + i, written[i])) << "word " << 20 + i;
    }
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 0x70, 0xBEEF));
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(m_handle));

    std::vector<uint16_t> expected(before);
    for (uint16_t i = 0; i < written.size(); i++) {
        expected[20 + i] = written[i];
    }
    expected[25] = static_cast<uint16_t>(written[5] | 0x1000);
    expected[27] = static_cast<uint16_t>(written[7] & ~0x03C0);
    expected[0x70] = 0xBEEF;
    uint16_t sum = 0;
    for (uint32_t word = 0; word < OLVI_EEPROM_CHECKSUM_WORD; word++) {
        sum = static_cast<uint16_t>(sum + expected[word]);
    }
    expected[OLVI_EEPROM_CHECKSUM_WORD] = static_cast<uint16_t>(0xBABA - sum);

    // Another opening in a new OS layer over a reloaded simulation reads
    // what the part holds.
    Close();
    m_host->Reload();
    Open();
    EXPECT_EQ(expected, FileWords());
    std::vector<uint16_t> buffer(kWords, 0);
    ASSERT_EQ(KEP_SUCCESS, KepReadEepromBuffer16(m_handle, 0, kWords, buffer.data()));
    EXPECT_EQ(expected, buffer);
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
    uint32_t swsm = 0;
    uint32_t sync = 0;
    ASSERT_TRUE(SimFw1Q66lanSyncPeek(Device(), &swsm, &sync));
    EXPECT_EQ(0u, sync & 0xFFFF) << "no resource left taken";
    EXPECT_EQ(0u, swsm & 0x3);
}

TEST_F(OlviQ66lanRoad, TheQ67IsIdentifiedAndItsPagesReached)
{
    MakeHost(0x1E10, "");
    Open();
    fumo_hw &hw = Hw();
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_phy_params(&hw));
    EXPECT_EQ(FUMO_PHY_ID_Q67, hw.phy.id);
    EXPECT_EQ(FUMO_PHY_TYPE_Q67, hw.phy.type);
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg(&hw, FUMO_Q67_PAGE194_REG18, 0x1234));
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg(&hw, fumo_q67_address(194, 31), 0x4321));
    uint16_t value = 0;
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 1, 194, 18, &value));
    EXPECT_EQ(0x1234u, value);
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 1, 194, 31, &value));
    EXPECT_EQ(0x4321u, value);
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg(&hw, FUMO_Q67_PAGE194_REG18, &value));
    EXPECT_EQ(0x1234u, value);
}

TEST_F(OlviQ66lanRoad, AFirmwareHoldingTheNvmRefusesTheWrite)
{
    MakeHost(0x1E10, "");
    Open();
    const std::vector<uint16_t> before = FileWords();
    std::string error;
    ASSERT_TRUE(m_host->SetFault("port0.swfw_held", "always", &error)) << error;
    SimHostReload();
    const uint64_t start = SimClockNow();
    const KEP_STATUS status = KepWriteEeprom16(m_handle, 0x70, 0xBEEF);
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, status);
    EXPECT_GE(SimClockNow() - start, 49u * 5u * 1000000u) << "the SW_FW_SYNC attempts ran on the virtual clock";
    EXPECT_EQ(before, FileWords());
    uint32_t swsm = 0;
    uint32_t sync = 0;
    ASSERT_TRUE(SimFw1Q66lanSyncPeek(Device(), &swsm, &sync));
    EXPECT_EQ(0u, sync & 0xFFFF) << "no software bit left taken";
    EXPECT_EQ(0u, swsm & 0x3);
}

} // namespace

namespace {

// flashwright -i -l LOG on a host with one copper and one SerDes adapter
// of this generation. The update library keeps no device configuration
// record for MAC id 40, so the run names both devices unsupported, shows
// no EEPROM lines for them and ends with the code of an empty inventory.
TEST(OlviQ66lanInventory, FlashwrightNamesTheGenerationUnsupported)
{
    ASSERT_FALSE(_VudHasDeviceConfigurationRecord(KEP_MAC_TYPE_1G_40));
    TempSimHost host("[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter a0]\nfamily = 1g\ndriver = xoln\nlocation = 0000:40:00.0\ndevice = 0x1E10\n"
                     "mac_address = 00:aa:bb:cc:dd:40\neeprom_version = 0x1050\n"
                     "[adapter a1]\nfamily = 1g\ndriver = xoln\nlocation = 0000:41:00.0\ndevice = 0x1E13\n"
                     "media = serdes\nmac_address = 00:aa:bb:cc:dd:41\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log"}, FlashwrightOptions(work.Path()));
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error"}) {
        EXPECT_EQ(std::string::npos, run.Err.find(report)) << run.Err;
    }
    EXPECT_EQ(19, run.ExitCode) << run.Out << run.Err;
    const std::string log = work.Read("run.log");
    EXPECT_NE(std::string::npos, log.find("Unsupported device found - DeviceId: 1E10.\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Unsupported device found - DeviceId: 1E13.\n")) << log;
    EXPECT_NE(std::string::npos, log.find("No devices to inventory.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("EEPROM")) << log;
}

} // namespace
