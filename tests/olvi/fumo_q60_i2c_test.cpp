// The server family's bit-banged I2C bus against a modelled bus with one
// device: byte reads and writes reach the device's registers, each under
// the port-0 PHY semaphore that is always given back; a busy semaphore, a
// device that never acknowledges, a clock held low and a data line held low
// fail with their statuses, reads after nine attempts 100 ms apart.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_nvm.h"
#include "fumo_q60.h"
#include "fumo_q60_i2c_bus_model.h"
#include "fumo_q60_nvm.h"
#include "kepdebugcategories.h"
#include "sim_control.h"

namespace {

// Drives the I2C byte functions and their lower-level helpers against FumoI2cBusModel, then checks
// both the returned status and what the modelled device saw. The model counts starts, stops,
// address matches and semaphore releases. Each attempt that gets the semaphore gives it back once,
// so Releases counts attempts and Held must end at zero. The fixture runs on the virtual clock,
// which lets the retry test measure its pauses.
constexpr uint8_t kDevice = 0xF8;
constexpr uint64_t kNanosecondsPerMillisecond = 1000000;

class FumoQ60I2cTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    // The clock switch is not tied to the fixture object, so it has to be turned off again here.
    void TearDown() override { SimClockUseVirtual(false); }

    fumo_hw &hw() { return bus_.Hw(); }

    FumoI2cBusModel bus_;
};

TEST_F(FumoQ60I2cTest, ABitBangedReadReturnsTheDevicesRegisterUnderTheSemaphore)
{
    // All bits clear, all set, two alternating mixes, and 0x81, which sets only the first and last
    // bit on the wire and so shows a bit lost at either end.
    const uint8_t values[] = {0x00, 0x5A, 0xA5, 0xFF, 0x81};
    uint8_t reg = 0x10;
    for (uint8_t value : values) {
        SCOPED_TRACE(static_cast<int>(value));
        bus_.DeviceRegisters[reg] = value;
        // A value that is not in the list, so a read that stores nothing cannot pass.
        uint8_t data = 0x33;
        EXPECT_EQ(FUMO_SUCCESS, fumo_read_i2c_byte_generic(&hw(), reg, kDevice, &data));
        EXPECT_EQ(value, data);
        EXPECT_FALSE(bus_.MasterAckedLastByte) << "a single byte ends with no acknowledge";
        // Each value sits in a register of its own, 0x10 to 0x14, so a wrong register pointer
        // returns a different byte.
        reg++;
    }
    EXPECT_EQ(0, bus_.Held);
    EXPECT_EQ(5u, bus_.Releases);
    for (uint16_t mask : bus_.SemaphoreMasks) {
        EXPECT_EQ(FUMO_SWFW_PHY0_SM, mask);
    }
    // A start, the address for the pointer, a repeated start and the
    // address for the read; one stop per byte.
    EXPECT_EQ(10u, bus_.Starts);
    EXPECT_EQ(10u, bus_.AddressMatches);
    EXPECT_EQ(5u, bus_.Stops);
    // The register pointer sent at the start of a read is not a data byte, so the device must have
    // stored nothing.
    EXPECT_TRUE(bus_.DeviceWrites.empty());
}

TEST_F(FumoQ60I2cTest, ABitBangedWriteStoresTheByteInTheDevice)
{
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_i2c_byte_generic(&hw(), 0x20, kDevice, 0x6C));
    // An assertion that stops the test, because the next lines index the first entry.
    ASSERT_EQ(1u, bus_.DeviceWrites.size());
    EXPECT_EQ(0x20, bus_.DeviceWrites[0].first);
    EXPECT_EQ(0x6C, bus_.DeviceWrites[0].second);
    EXPECT_EQ(1u, bus_.Stops);
    EXPECT_EQ(0, bus_.Held);
    EXPECT_EQ(1u, bus_.Releases);

    uint8_t data = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_i2c_byte_generic(&hw(), 0x20, kDevice, &data));
    EXPECT_EQ(0x6C, data);
}

TEST_F(FumoQ60I2cTest, ABusySemaphoreIsThirteenAndTheBusIsNotTouched)
{
    bus_.SemaphoreBusy = true;
    uint8_t data = 0x77;
    EXPECT_EQ(FUMO_ERR_I2C_SWFW_SYNC, fumo_read_i2c_byte_generic(&hw(), 0x00, kDevice, &data));
    EXPECT_EQ(FUMO_ERR_I2C_SWFW_SYNC, fumo_write_i2c_byte_generic(&hw(), 0x00, kDevice, 0x01));
    // The read failed before any transfer, so the caller's byte keeps its starting value.
    EXPECT_EQ(0x77, data);
    EXPECT_EQ(0u, bus_.Starts);
    EXPECT_EQ(0u, bus_.Releases) << "a semaphore that was not taken is not given back";
    EXPECT_TRUE(bus_.DeviceWrites.empty());
}

TEST_F(FumoQ60I2cTest, AReadFromADeviceThatNeverAcknowledgesTakesNineAttemptsAndIsNineteen)
{
    bus_.DevicePresent = false;
    uint8_t data = 0;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_ERR_I2C, fumo_read_i2c_byte_generic(&hw(), 0x00, kDevice, &data));
    const uint64_t elapsedMs = (SimClockNow() - start) / kNanosecondsPerMillisecond;
    EXPECT_GE(elapsedMs, 900u) << "nine pauses of 100 ms";
    // Nine pauses make 900 ms. The bit timing has to fit in the remaining 100 ms, and a tenth
    // pause would already break the limit.
    EXPECT_LT(elapsedMs, 1000u);
    EXPECT_EQ(9u, bus_.Releases);
    EXPECT_EQ(0, bus_.Held);

    const std::string text = debug.Text();
    size_t retries = 0;
    // Counts the retry messages; searching on from at + 1 keeps the same match from being found
    // twice.
    for (size_t at = text.find("fumo_read_i2c_byte_generic: I2C byte read error - Retrying.\n");
         at != std::string::npos;
         at = text.find("fumo_read_i2c_byte_generic: I2C byte read error - Retrying.\n", at + 1)) {
        retries++;
    }
    // One fewer than the attempts: the ninth failure logs the final error message instead of a
    // retry.
    EXPECT_EQ(8u, retries);
    EXPECT_NE(std::string::npos, text.find("fumo_read_i2c_byte_generic: I2C byte read error.\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_get_i2c_ack: I2C ack was not received.\n"));
}

TEST_F(FumoQ60I2cTest, AReadThatSucceedsOnALaterAttemptReturnsTheByte)
{
    // The device appears after the first failed attempt's bus clear.
    bus_.DevicePresent = false;
    bus_.DeviceRegisters[0x01] = 0x42;
    bus_.SemaphoreBusy = false;
    // The operation is a plain function pointer, so the lambda cannot capture the fixture; a
    // static pointer gives it access to the bus.
    static FumoI2cBusModel *s_bus = nullptr;
    s_bus = &bus_;
    // Replaces the model's own release, so it has to keep Held and Releases up to date itself.
    hw().mac.ops.release_swfw_sync = [](fumo_hw *, uint16_t) {
        s_bus->Held--;
        s_bus->Releases++;
        s_bus->DevicePresent = true;
    };
    uint8_t data = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_i2c_byte_generic(&hw(), 0x01, kDevice, &data));
    EXPECT_EQ(0x42, data);
    // One release for the failed attempt and one for the attempt that found the device.
    EXPECT_EQ(2u, bus_.Releases);
    EXPECT_EQ(0, bus_.Held);
}

TEST_F(FumoQ60I2cTest, LineFaultsAreBusErrorsAndAWriteIsNotRetried)
{
    struct Case {
        const char *Name;
        bool ClockLow;
        bool DataLow;
        bool Present;
        const char *Message;
    };
    // The clock row has no message of its own to look for; it names the general write error, which
    // every row must log anyway.
    const Case cases[] = {
        {"no acknowledge", false, false, false, "fumo_get_i2c_ack: I2C ack was not received.\n"},
        {"clock held low", true, false, true, "fumo_write_i2c_byte_generic: I2C byte write error.\n"},
        {"data held low", false, true, true, "fumo_set_i2c_data: Error - I2C data was not set to 1.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new bus for each row, so counts and line faults do not carry over.
        FumoI2cBusModel bus;
        bus.ClockHeldLow = c.ClockLow;
        bus.DataHeldLow = c.DataLow;
        bus.DevicePresent = c.Present;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_I2C, fumo_write_i2c_byte_generic(&bus.Hw(), 0x20, kDevice, 0x11));
        EXPECT_TRUE(bus.DeviceWrites.empty());
        // A single release means a single attempt, unlike the read with its nine.
        EXPECT_EQ(1u, bus.Releases);
        EXPECT_EQ(0, bus.Held);
        const std::string text = debug.Text();
        EXPECT_NE(std::string::npos, text.find(c.Message)) << text;
        EXPECT_NE(std::string::npos, text.find("fumo_write_i2c_byte_generic: I2C byte write error.\n"));
    }
}

TEST_F(FumoQ60I2cTest, ClockingOutABitChecksTheDataLineAndReleasesItAfterAByte)
{
    bus_.DataHeldLow = true;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_I2C, fumo_clock_out_i2c_bit(&hw(), true));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_clock_out_i2c_bit: I2C data was not set to 1\n"));
    EXPECT_EQ(FUMO_SUCCESS, fumo_clock_out_i2c_bit(&hw(), false)) << "a low line is what was asked for";

    bus_.DataHeldLow = false;
    // With 0x00 the last bit leaves the data line driven low, so it is released only if the
    // function does so explicitly after the byte.
    EXPECT_EQ(FUMO_SUCCESS, fumo_clock_out_i2c_byte(&hw(), 0x00));
    EXPECT_NE(0u, bus_.Register(FUMO_I2CPARAMS) & FUMO_I2C_DATA_OE_N) << "the data line is released";
}

TEST_F(FumoQ60I2cTest, TheClockPrimitivesDriveTheClockBits)
{
    // Starts with the clock's OE_N bit set, to show that raising the clock clears it as well as
    // setting the clock-out bit.
    uint32_t i2cctl = FUMO_I2C_CLK_OE_N;
    EXPECT_EQ(FUMO_SUCCESS, fumo_raise_i2c_clk(&hw(), &i2cctl));
    EXPECT_EQ(FUMO_I2C_CLK_OUT, i2cctl);
    EXPECT_EQ(FUMO_I2C_CLK_OUT, bus_.Register(FUMO_I2CPARAMS));
    // Set again so that lowering the clock also has this bit to clear.
    i2cctl |= FUMO_I2C_CLK_OE_N;
    fumo_lower_i2c_clk(&hw(), &i2cctl);
    EXPECT_EQ(0u, i2cctl);
    EXPECT_EQ(0u, bus_.Register(FUMO_I2CPARAMS));

    uint32_t value = FUMO_I2C_DATA_IN;
    EXPECT_TRUE(fumo_get_i2c_data(&value));
    // Every bit except data-in is set, so the answer can depend on that bit alone.
    value = ~FUMO_I2C_DATA_IN;
    EXPECT_FALSE(fumo_get_i2c_data(&value));
}

TEST_F(FumoQ60I2cTest, EnablingBitBangingHandsThePinsToSoftware)
{
    bus_.Register(FUMO_CTRL_EXT) = 0x00000001;
    bus_.Register(FUMO_I2CPARAMS) = 0;
    fumo_set_i2c_bb(&hw());
    EXPECT_EQ(0x00000001u | FUMO_CTRL_EXT_I2C_ENA, bus_.Register(FUMO_CTRL_EXT));
    // Compared whole from a register of 0: the clock-out and data-out bits must not be set here.
    EXPECT_EQ(FUMO_I2C_BB_EN | FUMO_I2C_DATA_OE_N | FUMO_I2C_CLK_OE_N, bus_.Register(FUMO_I2CPARAMS));
}

} // namespace
