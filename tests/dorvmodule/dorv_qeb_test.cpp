// The QEB PHY of a simulated 40-gigabit adapter (device 0x158A) through the
// access layer: firmware uploaded into each of its microcontrollers and its
// versions read back, code whose CRC the PHY rejects, images refused before
// the PHY is touched, the EEPROM taken, written and given back, the resets,
// temperature and threshold, the line, PCS and PMA loopbacks and the FEC
// settings.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "dorv_i_link.h"
#include "dorv_module_fixture.h"
#include "dorv_phy_qeb.h"
#include "kepbytes.h"
#include "kepflash.h"
#include "kepphyeeprom.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "sim_host.h"
#include "sim_phy.h"

namespace {
constexpr uint32_t kUpdateToolFlags = 0x68001020u;
constexpr uint32_t kQeb = 0x1F;

SimPhy *Phy() { return SimPhyOf(SimHostCurrent().adapters.at(0)); }

class DorvQebTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x158A; }
    std::string AdapterLines() const override { return "external_phy = qeb\nphy_firmware = 0x0312\n"; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kUpdateToolFlags));
    }
};

// 32-bit words of SBus or SerDes code: versions in the first word, a check
// word last that makes the sum zero (or, with Broken, not).
std::vector<uint16_t> Code(uint16_t Version, uint16_t Build, uint32_t Words, bool Broken)
{
    std::vector<uint32_t> words = {static_cast<uint32_t>(Build) << 16 | Version};
    for (uint32_t i = 1; i + 1 < Words; i++) {
        words.push_back(0x9A5C0000u + i * 0x10003u);
    }
    uint32_t sum = 0;
    for (uint32_t word : words) {
        sum += word;
    }
    words.push_back(0u - sum + (Broken ? 1u : 0u));
    std::vector<uint16_t> halves;
    for (uint32_t word : words) {
        halves.push_back(static_cast<uint16_t>(word));
        halves.push_back(static_cast<uint16_t>(word >> 16));
    }
    return halves;
}

// The combined microcode image: word k (1 SBus, 2 SerDes, 3 NIMB) gives the
// offset of module k's header from word k; headers of 3, 3 and 2 words
// whose first word is the module's length with the header. Padded with
// zero words to at least MinimumBytes.
std::vector<uint8_t> Combined(const std::vector<uint16_t> &Sbus, const std::vector<uint16_t> &Serdes,
                              const std::vector<uint16_t> &Nimb, uint32_t MinimumBytes)
{
    std::vector<uint16_t> words = {0x51EB, 0, 0, 0};
    const std::vector<uint16_t> *modules[] = {&Sbus, &Serdes, &Nimb};
    for (uint32_t k = 1; k <= 3; k++) {
        const std::vector<uint16_t> &module = *modules[k - 1];
        uint16_t header = k == 3 ? 2 : 3;
        words[k] = static_cast<uint16_t>(words.size() - k);
        words.push_back(static_cast<uint16_t>(header + module.size()));
        words.insert(words.end(), header - 1u, 0);
        words.insert(words.end(), module.begin(), module.end());
    }
    if (words.size() * 2 < MinimumBytes) {
        words.resize((MinimumBytes + 1) / 2, 0);
    }
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

std::vector<uint32_t> g_progress;
void Progress(uint32_t Percent) { g_progress.push_back(Percent); }

std::string VersionText(KEP_ADAPTER_HANDLE Handle, uint32_t Kind)
{
    char text[32] = {};
    KEP_STATUS status = KepGetPhyFirmwareVersionExString(Handle, Kind, text, sizeof text);
    return status == KEP_SUCCESS ? std::string(text) : "status " + std::to_string(status);
}

TEST_F(DorvQebTest, FirmwareUploadedIntoEachControllerAndItsVersionReadBack)
{
    // Before any upload the PHY runs its EEPROM's code.
    EXPECT_EQ("0312.0000", VersionText(Handle(), DORV_QEB_MODULE_SBUS));
    EXPECT_EQ("0312.0000", VersionText(Handle(), DORV_QEB_MODULE_SERDES));
    EXPECT_EQ("0312", VersionText(Handle(), DORV_QEB_MODULE_NIMB));

    uint32_t moduleBytes = 0;
    ASSERT_EQ(0u, KepGetFlashModuleSize(Handle(), 9, &moduleBytes));
    std::vector<uint16_t> nimb(600);
    for (size_t i = 0; i < nimb.size(); i++) {
        nimb[i] = static_cast<uint16_t>(0x2A17 + i * 7);
    }
    std::vector<uint8_t> image = Combined(Code(0x1234, 0x0056, 300, false), Code(0x0ABC, 0x00DE, 40, false), nimb,
                                          moduleBytes);
    const struct {
        const char *Name;
        uint32_t Kind;
        std::string Version;
    } rows[] = {
        {"SBus controller", DORV_QEB_MODULE_SBUS, "1234.0056"},
        {"SerDes", DORV_QEB_MODULE_SERDES, "0ABC.00DE"},
        {"NIMB", DORV_QEB_MODULE_NIMB, "2A17"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        g_progress.clear();
        ASSERT_EQ(0u, KepUploadFirmwareModule(Handle(), row.Kind, image.data(), static_cast<uint32_t>(image.size()),
                                              Progress));
        EXPECT_EQ(row.Version, VersionText(Handle(), row.Kind));
        ASSERT_FALSE(g_progress.empty());
        EXPECT_EQ(0u, g_progress.front());
        EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
    }
    // The NIMB RAM holds the module's words, the PHY left its reset.
    EXPECT_EQ(nimb.size(), Phy()->qeb.nimbWords);
    EXPECT_EQ(nimb, std::vector<uint16_t>(Phy()->qeb.nimbRam.begin(), Phy()->qeb.nimbRam.begin() + 600));
    EXPECT_EQ(0u, SimPhyStored(Phy(), kQeb, 0xF404));

    KEP_PHY_FIRMWARE_VERSION version = {};
    ASSERT_EQ(0u, KepGetPhyFirmwareVersionEx(Handle(), DORV_QEB_MODULE_SBUS, &version));
    const uint32_t expected[KEP_PHY_VERSION_FIELD_COUNT] = {KEP_PHY_VERSION_PRESENT | 0x1234, 0,
                                                            KEP_PHY_VERSION_PRESENT | 0x0056, 0, 0};
    for (uint32_t i = 0; i < KEP_PHY_VERSION_FIELD_COUNT; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], version.Field[i]);
    }
}

TEST_F(DorvQebTest, CodeWhoseCrcThePhyRejects)
{
    uint32_t moduleBytes = 0;
    ASSERT_EQ(0u, KepGetFlashModuleSize(Handle(), 9, &moduleBytes));
    std::vector<uint16_t> nimb(4, 0x1111);
    const struct {
        const char *Name;
        uint32_t Kind;
        std::vector<uint8_t> Image;
    } rows[] = {
        {"SBus controller", DORV_QEB_MODULE_SBUS,
         Combined(Code(0x1234, 0x56, 20, true), Code(0x0ABC, 0xDE, 20, false), nimb, moduleBytes)},
        {"SerDes", DORV_QEB_MODULE_SERDES,
         Combined(Code(0x1234, 0x56, 20, false), Code(0x0ABC, 0xDE, 20, true), nimb, moduleBytes)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint8_t> image = row.Image;
        EXPECT_EQ(KEP_STATUS_EEPROM_FW_CRC_MISMATCH,
                  KepUploadFirmwareModule(Handle(), row.Kind, image.data(), static_cast<uint32_t>(image.size()),
                                          nullptr));
        EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
    }
}

TEST_F(DorvQebTest, BareModuleAndRefusedImages)
{
    // An image smaller than NVM module 9 is the module itself.
    std::vector<uint8_t> bare = {0x42, 0x07, 0x01, 0x00, 0x02, 0x00};
    ASSERT_EQ(0u, KepUploadFirmwareModule(Handle(), DORV_QEB_MODULE_NIMB, bare.data(), 6, nullptr));
    EXPECT_EQ("0742", VersionText(Handle(), DORV_QEB_MODULE_NIMB));
    EXPECT_EQ(3u, Phy()->qeb.nimbWords);

    uint32_t moduleBytes = 0;
    ASSERT_EQ(0u, KepGetFlashModuleSize(Handle(), 9, &moduleBytes));
    std::vector<uint8_t> tooLong = Combined({}, {}, std::vector<uint16_t>(DORV_QEB_NIMB_WORDS + 1, 1), moduleBytes);
    std::vector<uint8_t> beyond = Combined({}, {}, {1, 2}, moduleBytes);
    beyond[6] = 0xF0; // NIMB header offset far beyond the image
    beyond[7] = 0xFF;
    std::vector<uint8_t> good = Combined(Code(1, 2, 4, false), Code(1, 2, 4, false), {1, 2}, moduleBytes);
    const struct {
        const char *Name;
        uint32_t Kind;
        std::vector<uint8_t> &Image;
        KEP_STATUS Status;
    } rows[] = {
        {"NIMB module longer than the RAM", DORV_QEB_MODULE_NIMB, tooLong, KEP_STATUS_FLASH_IMAGE_BAD},
        {"header beyond the image", DORV_QEB_MODULE_NIMB, beyond, KEP_STATUS_FLASH_IMAGE_BAD},
        {"module kind 4", 4, good, 1},
        {"module kind 0", 0, good, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Status, KepUploadFirmwareModule(Handle(), row.Kind, row.Image.data(),
                                                      static_cast<uint32_t>(row.Image.size()), nullptr));
        EXPECT_EQ(3u, Phy()->qeb.nimbWords); // nothing more was written
        EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
    }
}

TEST_F(DorvQebTest, VersionRequestsRefused)
{
    char text[16] = {};
    KEP_PHY_FIRMWARE_VERSION version = {};
    EXPECT_EQ(1u, KepGetPhyFirmwareVersionEx(Handle(), 4, &version));
    EXPECT_EQ(1u, _KepDorvQebGetFirmwareVersionExString(Handle(), 0, text, sizeof text));
    EXPECT_EQ(1u, _KepDorvQebGetFirmwareVersionExString(Handle(), 1, nullptr, sizeof text));
    EXPECT_EQ(1u, _KepDorvQebGetFirmwareVersionExString(Handle(), 1, text, 0));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepDorvQebGetFirmwareVersionExString(nullptr, 1, text, 8));
}

TEST_F(DorvQebTest, EepromTakenWrittenAndGivenBack)
{
    SimPhyStore(Phy(), kQeb, 0xF418, 0x0040);
    ASSERT_EQ(0u, KepAcquirePhyFlashOwnership(Handle()));
    EXPECT_EQ(0x0041u, SimPhyStored(Phy(), kQeb, 0xF418));
    EXPECT_EQ(0x2000u, SimPhyStored(Phy(), kQeb, 0xF404));
    EXPECT_EQ(1u, Record()->ApiState.PhyFlashOwned);
    ASSERT_EQ(0u, KepReleasePhyFlashOwnership(Handle()));
    EXPECT_EQ(0x0040u, SimPhyStored(Phy(), kQeb, 0xF418));
    EXPECT_EQ(0u, SimPhyStored(Phy(), kQeb, 0xF404));
    EXPECT_EQ(0u, Record()->ApiState.PhyFlashOwned);
    EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
    // A second release only warns.
    EXPECT_EQ(0u, KepReleasePhyFlashOwnership(Handle()));

    // The image write takes the EEPROM for itself and gives it back.
    std::vector<uint8_t> image(300);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = static_cast<uint8_t>(i * 13 + 5);
    }
    ASSERT_EQ(0u, KepWritePhyEepromImage(Handle(), image.data(), static_cast<uint32_t>(image.size()), 0, nullptr));
    std::vector<uint8_t> held(image.size());
    ASSERT_TRUE(SimPhyReadNvm(Phy(), 0, held.data(), static_cast<uint32_t>(held.size())));
    EXPECT_EQ(image, held);
    uint8_t byte = 0;
    ASSERT_EQ(0u, KepReadPhyEeprom8(Handle(), 299, &byte));
    EXPECT_EQ(image[299], byte);
    EXPECT_EQ(0u, Record()->ApiState.PhyFlashOwned);
    EXPECT_EQ(0x0040u, SimPhyStored(Phy(), kQeb, 0xF418));
    KEP_PHY_EEPROM_INFO info = {};
    ASSERT_EQ(0u, KepGetPhyEepromInfo(Handle(), &info));
    EXPECT_EQ(1u, info.Detected);
    EXPECT_EQ(0x20000u, info.SizeInBytes);
}

TEST_F(DorvQebTest, ResetsOfThePhyParts)
{
    ASSERT_EQ(0u, KepResetPhy(Handle()));
    EXPECT_EQ(0xE000u, SimPhyStored(Phy(), kQeb, 0xF404));
    const struct {
        uint32_t Flags;
        uint16_t Value;
    } rows[] = {{1, 0x4000}, {2, 0x8000}, {3, 0xC000}, {4, 0x2000}, {5, 0x6000}, {6, 0xA000}, {0xF, 0xE000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Flags);
        SimPhyStore(Phy(), kQeb, 0xF404, 0x1234);
        ASSERT_EQ(0u, _KepDorvQebResetPhyEx(Handle(), row.Flags));
        EXPECT_EQ(row.Value, SimPhyStored(Phy(), kQeb, 0xF404));
    }
    SimPhyStore(Phy(), kQeb, 0xF404, 0x1234);
    EXPECT_EQ(1u, _KepDorvQebResetPhyEx(Handle(), 0));
    // The hardware reset drives the PHY's GPIO pin (16 for MDIO ports 0
    // and 1) only when it is a plain output.
    uint32_t pin = Hw()->func_caps.mdio_port_num < 2 ? 16 : 17;
    SetRegister(0x88100 + 4 * pin, 0x90);
    EXPECT_EQ(KEP_STATUS_ADAPTER_RESET_FAILED, _KepDorvQebResetPhyEx(Handle(), DORV_QEB_RESET_HARDWARE));
    SetRegister(0x88184, 0);
    SetRegister(0x88100 + 4 * pin, 0x10);
    uint64_t before = NowMs();
    ASSERT_EQ(0u, _KepDorvQebResetPhyEx(Handle(), DORV_QEB_RESET_HARDWARE));
    EXPECT_LE(before + 200, NowMs());
    EXPECT_EQ(0x1234u, SimPhyStored(Phy(), kQeb, 0xF404));
}

TEST_F(DorvQebTest, TemperatureAndThreshold)
{
    SimPhyStore(Phy(), kQeb, 0xF706, 0x4123);
    const struct {
        int32_t Degrees;
        uint8_t Byte;
    } rows[] = {{40, 40}, {-5, 0xFB}, {100, 100}, {0, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Degrees);
        Phy()->qeb.temperature = row.Degrees;
        uint8_t record[4] = {0xEE, 0, 0, 0xEE};
        ASSERT_EQ(0u, KepReadThermalData(Handle(), record));
        EXPECT_EQ(0xEEu, record[0]);
        EXPECT_EQ(row.Byte, record[1]);
        EXPECT_EQ(95u, record[2]);
        EXPECT_EQ(0xEEu, record[3]);
        EXPECT_EQ(0x4123u, SimPhyStored(Phy(), kQeb, 0xF706)); // the sensor's mode given back
    }
    EXPECT_EQ(0x4Bu, SimPhyStored(Phy(), kQeb, 0xF707) & 0xFF); // 0 degrees
    ASSERT_EQ(0u, _KepDorvQebSetPhyTemperatureThreshold(Handle(), 100));
    EXPECT_EQ(0x4Bu, SimPhyStored(Phy(), kQeb, 0xF707) & 0xFF);
    int8_t threshold = 0;
    ASSERT_EQ(0u, _KepDorvQebGetPhyTemperatureThreshold(Handle(), &threshold));
    EXPECT_EQ(100, threshold);
    EXPECT_EQ(0xAFu, SimPhyStored(Phy(), kQeb, 0xF707) >> 8);
    EXPECT_EQ(1u, _KepDorvQebSetPhyTemperatureThreshold(Handle(), 181));
    EXPECT_EQ(0xAFu, SimPhyStored(Phy(), kQeb, 0xF707) >> 8);
}

TEST_F(DorvQebTest, LineLoopbackKeepsTheOtherBits)
{
    SimPhyStore(Phy(), 3, 0xF010, 0x0123);
    ASSERT_EQ(0u, KepSetLineLoopback(Handle(), true));
    EXPECT_EQ(0xF123u, SimPhyStored(Phy(), 3, 0xF010));
    ASSERT_EQ(0u, KepSetLineLoopback(Handle(), false));
    EXPECT_EQ(0x0123u, SimPhyStored(Phy(), 3, 0xF010));
}

TEST_F(DorvQebTest, FecSettingsReadBackAsWritten)
{
    const uint32_t flags[] = {0x00, 0x01, 0x03, 0x05, 0x07, 0x08, 0x09, 0x0F, 0x18, 0x1F};
    for (uint8_t lane = 0; lane < DORV_QEB_FEC_LANES; lane++) {
        for (uint8_t side : {DORV_QEB_SIDE_LINE, DORV_QEB_SIDE_HOST}) {
            for (uint32_t written : flags) {
                SCOPED_TRACE(std::to_string(lane) + "/" + std::to_string(side) + "/" + std::to_string(written));
                ASSERT_EQ(0u, KepSetPhyFecMode(Handle(), lane, side, written));
                uint32_t read = 0xFFFF;
                ASSERT_EQ(0u, KepGetPhyFecMode(Handle(), lane, side, &read));
                EXPECT_EQ(written, read);
            }
        }
    }
    // The control register's bit 0 is cleared; only the abilities the lane has are enabled.
    SimPhyStore(Phy(), 1, 0xD100 + 0x200 * 2, 0x0003);
    SimPhyStore(Phy(), 1, 2 << 13 | 0x10AA, 0x0001);
    ASSERT_EQ(0u, KepSetPhyFecMode(Handle(), 2, DORV_QEB_SIDE_HOST, 0x1F));
    EXPECT_EQ(0x0002u, SimPhyStored(Phy(), 1, 0xD100 + 0x200 * 2));
    uint32_t read = 0;
    ASSERT_EQ(0u, KepGetPhyFecMode(Handle(), 2, DORV_QEB_SIDE_HOST, &read));
    EXPECT_EQ(0x0Fu, read);
    EXPECT_EQ(1u, KepSetPhyFecMode(Handle(), 5, DORV_QEB_SIDE_HOST, 0x1F));
    EXPECT_EQ(1u, KepGetPhyFecMode(Handle(), 5, DORV_QEB_SIDE_LINE, &read));
}
TEST_F(DorvQebTest, CountersAccumulatedAndCleared)
{
    Hw()->link_info.link_speed = 0x80; // 40 gigabit: the 0xA010 blocks
    const uint16_t counter[3] = {0x0001, 0x0002, 0x0003};
    for (uint32_t i = 0; i < 3; i++) {
        SimPhyStore(Phy(), 4, 0xA021 + i, counter[i]);
        SimPhyStore(Phy(), 3, 0xA027 + i, counter[i]);
    }
    SimPhyStore(Phy(), 4, 0xA010, 0x0002);
    ASSERT_EQ(0u, _KepDorvQebGetTxRxStatistics(Handle(), DORV_QEB_STATS_LINE | DORV_QEB_STATS_HOST));
    ASSERT_EQ(0u, _KepDorvQebGetTxRxStatistics(Handle(), DORV_QEB_STATS_HOST));
    EXPECT_EQ(0x0001u, SimPhyStored(Phy(), 4, 0xA010));
    const uint64_t totals[5] = {0x000300020001u, 0, 0, 0, 2 * 0x000300020001u};
    for (uint32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(totals[i], Hw()->qeb_counters[i]);
    }
    SimPhyStore(Phy(), kQeb, 0xF644, 0x1234);
    ASSERT_EQ(0u, _KepDorvQebClearStatiscs(Handle()));
    EXPECT_EQ(0u, SimPhyStored(Phy(), kQeb, 0xF644));
    EXPECT_EQ(0x4040u, SimPhyStored(Phy(), 3, 0xB610) & 0x4040u); // every block was reset
    for (uint64_t total : Hw()->qeb_counters) {
        EXPECT_EQ(0u, total);
    }
}

TEST_F(DorvQebTest, LaneStatusAndKrTrainingLog)
{
    SimPhyStore(Phy(), 1, 0x0008, 0x0800);
    SimPhyStore(Phy(), 3, 0x9002, 0x0C00);
    SimPhyStore(Phy(), 3, 0xA602, 0x0400);
    EXPECT_EQ(1ull | 3ull << 10 | 1ull << 37, _KepDorvQebGetLaneStatusBits(Handle()));

    DORV_QEB_KR_TRAINING_LOG log = {};
    ASSERT_EQ(0u, _KepDorvQebGetKrTrainingLogs(Handle(), 1, &log));
    const struct {
        uint32_t Index;
        uint16_t Address;
    } rows[] = {{0, 0xD008}, {7, 0xD00F}, {8, 0xD108}, {23, 0xD20F}, {24, 0xD300}, {31, 0xD307},
                {32, 0xD004}, {35, 0xD003}, {36, 0xD002}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Index);
        EXPECT_EQ(row.Address, log.Word[row.Index]); // the lane answers with the address it was asked
    }
    EXPECT_EQ(0xD002u, Phy()->sbus[0x0200 | 3] & 0xFFFF); // asked of receiver lane + 1
    EXPECT_EQ(1u, _KepDorvQebGetKrTrainingLogs(Handle(), 5, &log));
}
TEST_F(DorvQebTest, PcsLoopbackOnAndOff)
{
    SimPhyStore(Phy(), 4, 0xF085, 0x8001);
    SimPhyStore(Phy(), 0x1F, 0xF003, 0x4041);
    SimPhyStore(Phy(), 4, 0x2600, 0x0801);
    SimPhyStore(Phy(), 3, 0x3600, 0x0001);
    ASSERT_EQ(1u, _KepDorvQebSetPcsLoopback(Handle(), true));
    const struct {
        uint32_t Device;
        uint32_t Register;
        uint16_t Value;
    } prepared[] = {{4, 0xF085, 0x0001}, {0x1F, 0xF003, 0x0001}, {4, 0x2600, 0x0001}, {7, 0x1011, 0x0100},
                    {7, 0x0000, 0x0000},  {3, 0xF000, 0x8024},   {7, 0x1000, 0x1200}, {3, 0x3600, 0x4001}};
    for (const auto &row : prepared) {
        SCOPED_TRACE(std::to_string(row.Device) + "." + std::to_string(row.Register));
        EXPECT_EQ(row.Value, SimPhyStored(Phy(), row.Device, row.Register));
    }
    EXPECT_EQ(0xA0000002u, Register(0x8C260 + 4u * Hw()->port) & 0xA0000003u); // the MAC side of the loop
    for (uint32_t block : {0x0000u, 0x1000u, 0x2000u, 0x2200u, 0x2400u, 0x2600u, 0x3000u, 0x3200u, 0x3400u}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(0x4000u, SimPhyStored(Phy(), 3, block) & 0x4000u);
    }
    ASSERT_EQ(1u, _KepDorvQebSetPcsLoopback(Handle(), false));
    EXPECT_EQ(0x0001u, SimPhyStored(Phy(), 3, 0x3600));
    EXPECT_EQ(0u, SimPhyStored(Phy(), 3, 0x0000) & 0x4000u);
}

// The PMA loopback closes the loop on all four lanes and waits for the MAC
// to see its own signal; turned off, the lanes keep their other bits.
TEST_F(DorvQebTest, PmaLoopbackOnAndOff)
{
    SimPhyStore(Phy(), 1, 0x4000, 0x0042);
    uint8_t state[DORV_LINK_STATE_SIZE] = {};
    ASSERT_EQ(0u, _KepDorvGetLinkStateFromRegisters(Handle(), state));
    EXPECT_EQ(0u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP)); // no module, no loop
    EXPECT_EQ(DORV_LINK_STATE_SIZE, KepGetLe32(state + DORV_LINK_STATE_OFFSET_SIZE));

    const uint64_t before = NowMs();
    ASSERT_EQ(1u, _KepDorvQebSetPmaLoopback(Handle(), true));
    EXPECT_LT(NowMs() - before, 200u); // the link was there at the first read
    for (uint32_t lane : {0x0000u, 0x2000u, 0x4000u, 0x6000u}) {
        SCOPED_TRACE(lane);
        EXPECT_EQ(1u, SimPhyStored(Phy(), 1, lane) & 1u);
    }
    EXPECT_EQ(0x0043u, SimPhyStored(Phy(), 1, 0x4000));
    EXPECT_EQ(0xA0000002u, Register(0x8C260 + 4u * Hw()->port) & 0xA0000003u); // the MAC side prepared too
    EXPECT_EQ(0u, SimPhyStored(Phy(), 3, 0x0000) & 0x4000u);                   // no PCS loopback
    ASSERT_EQ(0u, _KepDorvGetLinkStateFromRegisters(Handle(), state));
    EXPECT_EQ(1u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP));
    EXPECT_EQ(1u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_INDICATOR));
    EXPECT_EQ(0x80u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_SPEED)); // 40 gigabit

    ASSERT_EQ(1u, _KepDorvQebSetPmaLoopback(Handle(), false));
    EXPECT_EQ(0x0042u, SimPhyStored(Phy(), 1, 0x4000));
    EXPECT_EQ(0u, SimPhyStored(Phy(), 1, 0x6000) & 1u);
    ASSERT_EQ(0u, _KepDorvGetLinkStateFromRegisters(Handle(), state));
    EXPECT_EQ(0u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP));
}

// A lane left in low power does not loop back: the MAC link never comes up,
// and the loopback gives up after 200 reads 200 ms apart.
TEST_F(DorvQebTest, PmaLoopbackWithoutMacLink)
{
    ASSERT_EQ(1u, _KepDorvQebSetPmaLoopback(Handle(), true));
    ASSERT_EQ(1u, _KepDorvQebSetPmaLoopback(Handle(), false));
    uint64_t start = NowMs();
    ASSERT_EQ(1u, _KepDorvQebSetPmaLoopback(Handle(), true));
    const uint64_t linked = NowMs() - start;
    ASSERT_EQ(1u, _KepDorvQebSetPmaLoopback(Handle(), false));

    SimPhyStore(Phy(), 1, 0x6000, 0x0800);
    start = NowMs();
    EXPECT_EQ(0u, _KepDorvQebSetPmaLoopback(Handle(), true));
    const uint64_t waited = NowMs() - start - linked;
    EXPECT_GE(waited, 199u * 200u);
    EXPECT_LT(waited, 200u * 200u);
    uint8_t state[DORV_LINK_STATE_SIZE] = {};
    ASSERT_EQ(0u, _KepDorvGetLinkStateFromRegisters(Handle(), state));
    EXPECT_EQ(0u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP));
}
} // namespace
