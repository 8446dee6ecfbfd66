// The thermal sensors of Q73's port 0 against a modelled I2C bus with the
// sensor device at 0xF8 and an NVM sensor table: thresholds written to the
// device and kept per sensor, temperatures read back, and the answers for
// other MACs and ports, a missing table and an emulation-mode table.
#include <gtest/gtest.h>

#include <utility>

#include "fumo_api.h"
#include "fumo_q60_i2c_bus_model.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_word_store.h"
#include "sim_control.h"

namespace {

// The configuration word sits at this offset and the sensor words follow from the next one, all
// inside the 0x200 words the fixture attaches.
constexpr uint16_t kTable = 0x100;

uint16_t SensorWord(uint16_t Location, uint16_t Index, uint16_t Threshold)
{
    // The location goes in from bit 10 up, the index in bits 9-8 and the threshold in bits 7-0:
    // SensorWord(2, 1, 0x50) is 0x0800 | 0x0100 | 0x50 = 0x0950. Nothing is masked, so a threshold
    // above 0xFF would spill into the index.
    return static_cast<uint16_t>((Location << 10) | (Index << 8) | Threshold);
}

// Starts as port 0 of Q73 with the generic I2C byte routines installed and an NVM that reads
// 0xFFFF except for the table pointer; a test fills in the configuration and sensor words it
// needs.
class FumoQ60ThermalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimClockUseVirtual(true);
        // Attach sizes the word vector, so it has to run before anything indexes into it, as the
        // table pointer below does.
        store_.Attach(&hw(), 0x200);
        hw().mac.type = fumo_Q73;
        hw().bus.func = 0;
        hw().phy.ops.read_i2c_byte = fumo_read_i2c_byte_generic;
        hw().phy.ops.write_i2c_byte = fumo_write_i2c_byte_generic;
        // The bits above the low byte are there to be dropped: the tests expect 0x5A, 0x64 and
        // 0x31.
        bus_.Register(FUMO_THERMAL_CAUTION_THRESH) = 0x1234005A;
        bus_.Register(FUMO_THERMAL_MAX_OP_THRESH) = 0x0000AB64;
        bus_.Register(FUMO_THERMAL_STATUS) = 0x00000131;
        store_.Words[FUMO_NVM_ETS_CFG_PTR] = kTable;
    }
    void TearDown() override { SimClockUseVirtual(false); }

    fumo_hw &hw() { return bus_.Hw(); }
    fumo_thermal_diode_data &Sensor(int i) { return hw().mac.thermal_sensor_data.sensor[i]; }
    uint16_t &Word(uint32_t Offset) { return store_.Words[Offset]; }

    FumoI2cBusModel bus_;
    FumoWordStore store_;
};

TEST_F(FumoQ60ThermalTest, ThresholdsGoToTheDeviceAndTheFirstTwoSensorsAreKept)
{
    // The word is 0x143, the count in the low bits and the delta from bit 6. The delta comes off a
    // sensor's threshold to give its second limit: 0x50 - 5 = 0x4B for sensor 1.
    Word(kTable) = static_cast<uint16_t>((5 << 6) | 3);   // three sensors, delta 5
    Word(kTable + 1) = SensorWord(2, 1, 0x50);
    Word(kTable + 2) = SensorWord(0, 2, 0x60);           // no location: not kept
    Word(kTable + 3) = SensorWord(3, 3, 0x70);           // only the device learns it
    // A stale temperature in a record that no table entry fills shows whether the records are
    // cleared.
    hw().mac.thermal_sensor_data.sensor[2].temp = 0x99;
    EXPECT_EQ(FUMO_SUCCESS, fumo_init_thermal_sensor_thresh_generic(&hw()));

    EXPECT_EQ(1, Sensor(0).location);
    EXPECT_EQ(0x5A, Sensor(0).caution_thresh);
    EXPECT_EQ(0x64, Sensor(0).max_op_thresh);
    EXPECT_EQ(2, Sensor(1).location);
    EXPECT_EQ(0x50, Sensor(1).caution_thresh);
    EXPECT_EQ(0x4B, Sensor(1).max_op_thresh);
    EXPECT_EQ(0, Sensor(2).location);
    EXPECT_EQ(0, Sensor(2).temp) << "the records are cleared first";

    // The device gets all three thresholds in table order, even the one without a location. The
    // index picks the register: 1 is 0x19, 2 is 0x1A and 3 is 0x30.
    ASSERT_EQ(3u, bus_.DeviceWrites.size());
    EXPECT_EQ(std::make_pair(uint8_t{0x19}, uint8_t{0x50}), bus_.DeviceWrites[0]);
    EXPECT_EQ(std::make_pair(uint8_t{0x1A}, uint8_t{0x60}), bus_.DeviceWrites[1]);
    EXPECT_EQ(std::make_pair(uint8_t{0x30}, uint8_t{0x70}), bus_.DeviceWrites[2]);
    EXPECT_EQ(0, bus_.Held);
}

TEST_F(FumoQ60ThermalTest, TemperaturesComeFromTheRegisterAndTheDevice)
{
    bus_.DeviceRegisters[0x01] = 0x2C;
    bus_.DeviceRegisters[0x2A] = 0x3D;
    bus_.DeviceRegisters[0x00] = 0x4E;
    Word(kTable + 1) = SensorWord(2, 1, 0x50);
    Word(kTable + 2) = SensorWord(1, 3, 0x60);
    struct Case {
        const char *Name;
        uint16_t Config;
        uint8_t Sensor1;
        uint8_t Sensor2;
    };
    // The count includes sensor 0 here, so 2 reads sensor 1 only and 3 reads sensors 1 and 2; 4
    // gives the same result as 3.
    const Case cases[] = {
        {"all sensors", 0x0004, 0x2C, 0x3D},
        {"count of 3", 0x0003, 0x2C, 0x3D},
        {"count of 2", 0x0002, 0x2C, 0x00},
        {"count of 1: sensor 0 only", 0x0001, 0x00, 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Word(kTable) = c.Config;
        // Cleared for each case, or a temperature from the case before would hide a sensor that
        // was not read.
        hw().mac.thermal_sensor_data = fumo_thermal_sensor_data{};
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_thermal_sensor_data_generic(&hw()));
        EXPECT_EQ(0x31, Sensor(0).temp);
        EXPECT_EQ(c.Sensor1, Sensor(1).temp);
        EXPECT_EQ(c.Sensor2, Sensor(2).temp);
    }
    // A sensor without a location is not read.
    Word(kTable) = 0x0004;
    Word(kTable + 1) = SensorWord(0, 0, 0x50);
    hw().mac.thermal_sensor_data = fumo_thermal_sensor_data{};
    const uint32_t starts = bus_.Starts;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_thermal_sensor_data_generic(&hw()));
    EXPECT_EQ(0, Sensor(1).temp);
    // An I2C register read takes two starts, one to send the register number and a repeated one to
    // turn to reading, so a single read adds 2.
    EXPECT_EQ(starts + 2, bus_.Starts) << "one read, of sensor 2";
}

TEST_F(FumoQ60ThermalTest, OnlyQ73sFirstPortHasTheSensors)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint16_t Function;
    };
    const Case cases[] = {
        {"Q64", fumo_Q64, 0},
        {"Q74", fumo_Q74, 0},
        {"Q73 port 1", fumo_Q73, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        hw().mac.type = c.MacType;
        hw().bus.func = c.Function;
        // A marker value: it survives only if both calls return before they clear or fill the
        // records.
        hw().mac.thermal_sensor_data.sensor[0].location = 7;
        EXPECT_EQ(FUMO_NOT_SUPPORTED_THERMAL, fumo_init_thermal_sensor_thresh_generic(&hw()));
        EXPECT_EQ(FUMO_NOT_SUPPORTED_THERMAL, fumo_get_thermal_sensor_data_generic(&hw()));
        EXPECT_EQ(7, Sensor(0).location) << "nothing is touched";
    }
    // The MAC and port are checked before the NVM is consulted.
    EXPECT_EQ(0u, store_.Reads);
}

TEST_F(FumoQ60ThermalTest, WithoutATableOnlySensorZeroIsSet)
{
    // Both 0 and the erased value 0xFFFF mean that there is no table; this is a success, not an
    // error.
    const uint16_t pointers[] = {0x0000, 0xFFFF};
    for (uint16_t pointer : pointers) {
        SCOPED_TRACE(pointer);
        Word(FUMO_NVM_ETS_CFG_PTR) = pointer;
        EXPECT_EQ(FUMO_SUCCESS, fumo_init_thermal_sensor_thresh_generic(&hw()));
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_thermal_sensor_data_generic(&hw()));
        EXPECT_EQ(1, Sensor(0).location);
        EXPECT_EQ(0x31, Sensor(0).temp);
        EXPECT_EQ(0u, bus_.Starts);
    }
    // A table with no sensors.
    Word(FUMO_NVM_ETS_CFG_PTR) = kTable;
    // Here the pointer is valid but the count is 0, so no threshold is sent to the device.
    Word(kTable) = 0x0000;
    EXPECT_EQ(FUMO_SUCCESS, fumo_init_thermal_sensor_thresh_generic(&hw()));
    EXPECT_EQ(0u, bus_.Starts);
}

TEST_F(FumoQ60ThermalTest, AnEmulationModeTableIsNotSupportedAfterSensorZeroIsSet)
{
    // The 1 at bit 3 is what makes the table unsupported; the other tests leave that bit clear.
    // The count and sensor word are otherwise usable, so sensor 1 staying empty is due to the mode
    // alone.
    Word(kTable) = static_cast<uint16_t>((1 << 3) | 3);
    Word(kTable + 1) = SensorWord(2, 1, 0x50);
    bus_.DeviceRegisters[0x01] = 0x2C;
    EXPECT_EQ(FUMO_NOT_SUPPORTED_THERMAL, fumo_init_thermal_sensor_thresh_generic(&hw()));
    EXPECT_EQ(1, Sensor(0).location);
    EXPECT_EQ(0x5A, Sensor(0).caution_thresh);
    EXPECT_EQ(0x64, Sensor(0).max_op_thresh);
    EXPECT_EQ(0, Sensor(1).location);
    EXPECT_EQ(FUMO_NOT_SUPPORTED_THERMAL, fumo_get_thermal_sensor_data_generic(&hw()));
    EXPECT_EQ(0x31, Sensor(0).temp);
    EXPECT_EQ(0, Sensor(1).temp);
    EXPECT_EQ(0u, bus_.Starts);
}

TEST_F(FumoQ60ThermalTest, AFailingTableReadIsReturned)
{
    // The pointer word is needed before any table word, so its failure ends both calls with the
    // NVM's own error code.
    store_.FailingReads.insert(FUMO_NVM_ETS_CFG_PTR);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_init_thermal_sensor_thresh_generic(&hw()));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_get_thermal_sensor_data_generic(&hw()));
}

} // namespace
