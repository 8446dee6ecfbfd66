// The serial-link cable test of 10-gigabit ports: the analog lane's link
// quality in dB and its grade by the port's physical layers, through the
// diagnostics library's cable-quality entry on emulated J23 ports (each
// with an SR module: physical layer 0x40) whose lane measures the quality
// a fault switch gives.
#include <gtest/gtest.h>

#include <string>

#include "broxapi.h"
#include "broxsupport.h"
#include "debug_capture.h"
#include "diag_host_session.h"
#include "diag_port_host.h"
#include "ieee_link_quality.h"
#include "kepos_time.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "tesk_d_tdr_serial.h"

namespace {

constexpr DiagPort kPorts[] = {
    {0x70, "lane220", "10g", "0x10FB", "teskn"},  // 22.00 dB
    {0x71, "lane185", "10g", "0x10FB", "teskn"},  // 18.50 dB
    {0x72, "lane100", "10g", "0x10FB", "teskn"},  // 10.00 dB
    {0x73, "nolane", "10g", "0x10FB", "teskn"},   // no measurement
};
constexpr const char *kFaults = "lane220.serial_link_centi_db = 2200\nlane185.serial_link_centi_db = 1850\n"
                                "lane100.serial_link_centi_db = 1000\n";

// The J23's link-mode select and serial choice of the SFI link mode (16).
constexpr uint32_t kAutoc = 0x42A0;
constexpr uint32_t kAutoc2 = 0x42A8;
constexpr uint32_t kSelectSerial = 0x6000;
constexpr uint32_t kSerialSfi = 0x20000;

class SerialLinkQualityTest : public ::testing::Test {
protected:
    void Start(const std::string &Link)
    {
        ASSERT_TRUE(host_.Start(DiagPortHostText(kPorts, "link = " + Link + "\nmodule_eeprom = sfp_sr\n", kFaults)));
    }
    void TearDown() override { host_.Stop(); }
    // Opens the port with the test flags and sets its SFI link mode.
    BROX_ADAPTER_NODE *OpenSfi(uint8_t Bus)
    {
        BROX_ADAPTER_NODE *node = host_.Open(Bus);
        if (node != nullptr) {
            EXPECT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kAutoc, kSelectSerial));
            EXPECT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kAutoc2, kSerialSfi));
        }
        return node;
    }

    // The cable-quality entry fails with Status and leaves the quality alone.
    void ExpectFailure(uint8_t Bus, KEP_STATUS Status)
    {
        BROX_ADAPTER_NODE *node = OpenSfi(Bus);
        ASSERT_NE(nullptr, node);
        uint32_t quality = 99;
        BROX_CABLE_QUALITY details = {};
        EXPECT_EQ(Status, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(99u, quality);
    }

    DiagHostSession host_;
};

} // namespace

TEST(SerialLinkGrade, TheThresholdsOfBothPhysicalLayersAreStrict)
{
    struct Row {
        uint64_t Layers;
        double Db;
        uint32_t Grade;
    } rows[] = {
        {TESK_SERIAL_LINK_LAYERS_LOW, 30.0, 5},   {TESK_SERIAL_LINK_LAYERS_LOW, 19.001, 5},
        {TESK_SERIAL_LINK_LAYERS_LOW, 19.0, 4},   {TESK_SERIAL_LINK_LAYERS_LOW, 17.501, 4},
        {TESK_SERIAL_LINK_LAYERS_LOW, 17.5, 3},   {TESK_SERIAL_LINK_LAYERS_LOW, 16.0, 2},
        {TESK_SERIAL_LINK_LAYERS_LOW, 15.0, 1},   {TESK_SERIAL_LINK_LAYERS_LOW, 14.001, 1},
        {TESK_SERIAL_LINK_LAYERS_LOW, 14.0, 0},   {TESK_SERIAL_LINK_LAYERS_LOW, -3.0, 0},
        {0x0008, 19.0, 4},                        {0x2000, 17.6, 4},
        {TESK_SERIAL_LINK_LAYERS_HIGH, 21.001, 5}, {TESK_SERIAL_LINK_LAYERS_HIGH, 21.0, 4},
        {TESK_SERIAL_LINK_LAYERS_HIGH, 19.5, 3},  {TESK_SERIAL_LINK_LAYERS_HIGH, 18.0, 2},
        {TESK_SERIAL_LINK_LAYERS_HIGH, 17.0, 1},  {TESK_SERIAL_LINK_LAYERS_HIGH, 16.001, 1},
        {TESK_SERIAL_LINK_LAYERS_HIGH, 16.0, 0},  {0x0040, 20.0, 4},
        // Both: the first row's thresholds.
        {TESK_SERIAL_LINK_LAYERS_LOW | TESK_SERIAL_LINK_LAYERS_HIGH, 20.0, 5},
        {0x0001, 30.0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.Layers << std::dec << " " << row.Db);
        EXPECT_EQ(row.Grade, _BroxTeskSerialLinkGrade(row.Layers, row.Db));
    }
}

TEST(SerialLinkGrade, TheLogarithmIsCloseWithoutTheMathLibrary)
{
    EXPECT_NEAR(2.0, _IeeeLog10(100.0), 1e-6);
    EXPECT_NEAR(-1.5, _IeeeLog10(0.031622776601683794), 1e-6);
    EXPECT_NEAR(5.0, _IeeeLn(148.4131591025766), 1e-6);
    EXPECT_NEAR(0.0, _IeeeLn(1.0), 1e-12);
    EXPECT_EQ(-1e308, _IeeeLog10(0.0));
    EXPECT_EQ(-1e308, _IeeeLn(-2.0));
}

TEST_F(SerialLinkQualityTest, TheCableQualityEntryGradesTheLanesMeasurement)
{
    Start("Up");
    struct Row {
        uint8_t Bus;
        uint32_t Grade;
    } rows[] = {{0x70, 5}, {0x71, 3}, {0x72, 0}};  // SR modules: the 0x70 layers' thresholds
    BROX_ADAPTER_NODE *node = nullptr;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Grade);
        node = OpenSfi(row.Bus);
        ASSERT_NE(nullptr, node);
        uint32_t quality = 99;
        BROX_CABLE_QUALITY details = {};
        ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(row.Grade, quality);
        EXPECT_EQ(5u, details.WorstFault);  // the count output
    }
    // The measurement itself: the lane's dB, after at least 4 s.
    double db = 0;
    const uint64_t before = KepGetTimeStamp();
    ASSERT_EQ(KEP_SUCCESS, _IeeeGetSerialLinkQuality(node, &db));
    EXPECT_GE(KepGetTimeStamp() - before, 4000 * KepGetTimeStampsPerMillisecond());
    EXPECT_NEAR(10.0, db, 0.02);
}

TEST_F(SerialLinkQualityTest, NoMeasurementAndNoLinkAreFailures)
{
    Start("Up");
    ExpectFailure(0x73, KEP_STATUS_INVALID_MAC_REGISTER);
    // Not a serial link mode.
    BROX_ADAPTER_NODE *node = host_.Open(0x70);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kAutoc, 0));
    double db = 0;
    EXPECT_EQ(KEP_STATUS_NO_LINK, _IeeeGetSerialLinkQuality(node, &db));
}

TEST_F(SerialLinkQualityTest, ALinkDownIsNoLink)
{
    Start("Down");
    ExpectFailure(0x70, KEP_STATUS_NO_LINK);
}

// A direct-attach copper module (physical layer 0x0008) takes the lower
// thresholds (19, 17.5, 16, 15, 14 dB). The lane measures within a few
// thousandths of a dB, so the cases lie a tenth off each threshold; the
// strict comparisons themselves are the grade table's above.
TEST(SerialLinkQualityOnCopper, TheDirectAttachThresholdsAreStrictOnTheLanesMeasurement)
{
    constexpr DiagPort kCopperPorts[] = {
        {0x74, "da1890", "10g", "0x10FB", "teskn"},
        {0x75, "da1910", "10g", "0x10FB", "teskn"},
        {0x76, "da1740", "10g", "0x10FB", "teskn"},
        {0x77, "da1390", "10g", "0x10FB", "teskn"},
    };
    DiagHostSession host;
    ASSERT_TRUE(host.Start(DiagPortHostText(kCopperPorts, "link = Up\nmodule_eeprom = sfp_da_passive\nmodule_oui = 0x004076\n",
                                            "da1890.serial_link_centi_db = 1890\nda1910.serial_link_centi_db = 1910\n"
                                            "da1740.serial_link_centi_db = 1740\nda1390.serial_link_centi_db = 1390\n")));
    struct Row {
        uint8_t Bus;
        uint32_t Grade;
    } rows[] = {{0x74, 4}, {0x75, 5}, {0x76, 3}, {0x77, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Bus));
        BROX_ADAPTER_NODE *node = host.Open(row.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kAutoc, kSelectSerial));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kAutoc2, kSerialSfi));
        uint64_t layers = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetSupportedPhysicalLayer(node->AdapterHandle, &layers));
        EXPECT_NE(0u, layers & 0x0008u) << std::hex << layers;
        uint32_t quality = 99;
        uint32_t count = 0;
        std::string text;
        {
            DebugCapture debug(0x100000u);
            ASSERT_EQ(KEP_SUCCESS, _BroxTeskGetCableQualitySerialLink(node, &quality, &count));
            text = debug.Text();
        }
        EXPECT_EQ(row.Grade, quality);
        EXPECT_EQ(5u, count);

        EXPECT_NE(std::string::npos, text.find("Entering function _BroxTeskGetCableQualitySerialLink ...")) << text;
    }
    host.Stop();
}
