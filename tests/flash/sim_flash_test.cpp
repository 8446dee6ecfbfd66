// The simulated flash chip and flash-software controller, driven straight
// through the device model's register file.
#include <gtest/gtest.h>

#include <vector>

#include "sim_control.h"
#include "sim_device.h"
#include "sim_spi_flash.h"
#include "sim_host_fixture.h"

namespace {
const char kHost[] = "[adapter port0]\n"
                     "location = 0000:3b:00.0\n"
                     "device = 0x1533\n"
                     "driver = xoln\n"
                     "family = 1g\n"
                     "nvm_size = 0x30000\n"
                     "flash_jedec = 0xEF4010\n";

// Bit-bangs the pins of register 0x1C as the access layer does.
class Pins {
public:
    explicit Pins(SimDevice *device) : m_device(device) {}
    uint32_t Read() const
    {
        uint32_t value = 0;
        SimDeviceReadRegister(m_device, 0x1C, &value);
        return value;
    }
    void Write(uint32_t value) const { SimDeviceWriteRegister(m_device, 0x1C, value); }
    void Select() const { Write(Read() & ~SIM_FLASH_PIN_SELECT); }
    void Deselect() const { Write(Read() | SIM_FLASH_PIN_SELECT); }
    void Clock() const
    {
        Write(Read() | SIM_FLASH_PIN_CLOCK);
        Write(Read() & ~SIM_FLASH_PIN_CLOCK);
    }
    void Out(uint8_t byte) const
    {
        for (int bit = 7; bit >= 0; bit--) {
            uint32_t v = Read() & ~SIM_FLASH_PIN_DATA_IN;
            Write(v | (((byte >> bit) & 1) != 0 ? SIM_FLASH_PIN_DATA_IN : 0));
            Clock();
        }
    }
    bool DataIn() const { return (Read() & SIM_FLASH_PIN_DATA_OUT) != 0; }
    // The first byte after a command: bit 7 is on the line already.
    uint8_t InFirst() const
    {
        uint8_t byte = DataIn() ? 1 : 0;
        for (int i = 0; i < 7; i++) {
            Clock();
            byte = static_cast<uint8_t>(byte << 1 | (DataIn() ? 1 : 0));
        }
        return byte;
    }
    uint8_t InNext() const
    {
        uint8_t byte = 0;
        for (int i = 0; i < 8; i++) {
            Clock();
            byte = static_cast<uint8_t>(byte << 1 | (DataIn() ? 1 : 0));
        }
        return byte;
    }
    void Command(std::vector<uint8_t> bytes) const
    {
        Select();
        for (uint8_t b : bytes) {
            Out(b);
        }
        Deselect();
    }
    std::vector<uint8_t> Query(std::vector<uint8_t> bytes, size_t count) const
    {
        Select();
        for (uint8_t b : bytes) {
            Out(b);
        }
        std::vector<uint8_t> result;
        for (size_t i = 0; i < count; i++) {
            result.push_back(i == 0 ? InFirst() : InNext());
        }
        Deselect();
        return result;
    }

private:
    SimDevice *m_device;
};

class SimFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host_.Ok()) << host_.Error();
        device_ = SimDeviceOf(SimHostCurrent().adapters.at(0));
    }
    std::vector<uint8_t> Nvm(uint32_t offset, uint32_t length)
    {
        std::vector<uint8_t> data(length);
        EXPECT_TRUE(SimDeviceReadNvm(device_, offset, data.data(), length));
        return data;
    }
    TempSimHost host_{kHost};
    SimDevice *device_ = nullptr;
};
} // namespace

TEST_F(SimFlash, ChipAnswersItsIdAndReadsTheImageFromTheFlashBase)
{
    Pins pins(device_);
    EXPECT_EQ((std::vector<uint8_t>{0xEF, 0x40, 0x10}), pins.Query({0x9F}, 3));
    uint8_t bytes[] = {0x12, 0x34, 0x56};
    ASSERT_TRUE(SimDeviceWriteNvm(device_, 0x20000 + 0x1FF, bytes, 3));
    EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34, 0x56, 0xFF}), pins.Query({0x03, 0x00, 0x01, 0xFF}, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x00}), pins.Query({0x05}, 1));
}

TEST_F(SimFlash, PageProgramNeedsWriteEnableAndWrapsInsideItsPage)
{
    Pins pins(device_);
    pins.Command({0x02, 0x00, 0x00, 0x10, 0x00}); // no write enable: ignored
    EXPECT_EQ(0xFF, Nvm(0x20010, 1)[0]);

    pins.Command({0x06});
    EXPECT_EQ(0x02, pins.Query({0x05}, 1)[0]);
    pins.Command({0x02, 0x00, 0x00, 0xFE, 0xA1, 0xA2, 0xA3}); // crosses 0x100: the third byte wraps to 0x00
    EXPECT_EQ((std::vector<uint8_t>{0xA3}), Nvm(0x20000, 1));
    EXPECT_EQ((std::vector<uint8_t>{0xA1, 0xA2, 0xFF}), Nvm(0x200FE, 3));
    EXPECT_EQ(0x00, pins.Query({0x05}, 1)[0]); // the latch is cleared

    pins.Command({0x06});
    pins.Command({0x02, 0x00, 0x00, 0xFE, 0x0F}); // programming only clears bits
    EXPECT_EQ(0x01, Nvm(0x200FE, 1)[0]);
}

TEST_F(SimFlash, SectorAndChipEraseAndBlockProtection)
{
    std::vector<uint8_t> zeros(0x3000, 0);
    ASSERT_TRUE(SimDeviceWriteNvm(device_, 0x20000, zeros.data(), 0x3000));
    Pins pins(device_);
    pins.Command({0x06});
    pins.Command({0x20, 0x00, 0x12, 0x34}); // the 4 KiB sector 0x1000-0x1FFF
    EXPECT_EQ(0x00, Nvm(0x20FFF, 1)[0]);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF}), (std::vector<uint8_t>{Nvm(0x21000, 1)[0], Nvm(0x21FFF, 1)[0]}));
    EXPECT_EQ(0x00, Nvm(0x22000, 1)[0]);

    pins.Command({0x06});
    pins.Command({0x01, 0xBE}); // protect
    EXPECT_EQ(0xBC, pins.Query({0x05}, 1)[0]);
    pins.Command({0x06});
    pins.Command({0xC7});
    EXPECT_EQ(0x00, Nvm(0x20000, 1)[0]);
    pins.Command({0x50});
    pins.Command({0x01, 0x02}); // unprotect through the status-register write enable
    pins.Command({0x06});
    pins.Command({0xC7});
    EXPECT_EQ(0xFF, Nvm(0x20000, 1)[0]);
    EXPECT_EQ(0xFF, Nvm(0x22000, 1)[0]);
}

TEST_F(SimFlash, BusyFaultsKeepTheStatusBusy)
{
    ASSERT_TRUE(host_.SetFault("port0.flash_busy", "2"));
    device_ = SimDeviceOf(SimHostCurrent().adapters.at(0));
    Pins pins(device_);
    pins.Command({0x06});
    pins.Command({0x02, 0x00, 0x00, 0x00, 0x5A});
    EXPECT_EQ(0x01, pins.Query({0x05}, 1)[0]);
    pins.Command({0x06}); // ignored while busy
    EXPECT_EQ(0x01, pins.Query({0x05}, 1)[0]);
    EXPECT_EQ(0x00, pins.Query({0x05}, 1)[0]);
    EXPECT_EQ(0x5A, Nvm(0x20000, 1)[0]);

    ASSERT_TRUE(host_.SetFault("port0.flash_busy", "always"));
    device_ = SimDeviceOf(SimHostCurrent().adapters.at(0));
    Pins stuck(device_);
    stuck.Command({0x06});
    stuck.Command({0x20, 0x00, 0x00, 0x00});
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(0x01, stuck.Query({0x05}, 1)[0] & 1);
    }
    EXPECT_EQ(0x5A, Nvm(0x20000, 1)[0]); // never finished, nothing erased
}

TEST_F(SimFlash, WordProgramAutoIncrements)
{
    Pins pins(device_);
    pins.Command({0x06});
    pins.Command({0xAD, 0x00, 0x01, 0x00, 0x11, 0x22});
    pins.Command({0xAD, 0x33, 0x44});
    pins.Command({0x04});
    pins.Command({0xAD, 0x55, 0x66}); // after write disable the sequence is over
    EXPECT_EQ((std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0xFF, 0xFF}), Nvm(0x20100, 6));
}

TEST_F(SimFlash, FlashSoftwareControllerReadsWritesAndErases)
{
    auto control = [&](uint32_t value) { SimDeviceWriteRegister(device_, SIM_FLSW_CONTROL, value); };
    auto read = [&](uint32_t offset) {
        uint32_t value = 0;
        SimDeviceReadRegister(device_, offset, &value);
        return value;
    };
    SimDeviceWriteRegister(device_, SIM_FLSW_COUNT, 6);
    control(0x01000102); // write 6 bytes at 0x102
    EXPECT_EQ(0x51000102u, read(SIM_FLSW_CONTROL));
    SimDeviceWriteRegister(device_, SIM_FLSW_DATA, 0x44332211);
    SimDeviceWriteRegister(device_, SIM_FLSW_DATA, 0xAAAA6655);
    EXPECT_EQ((std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF}), Nvm(0x20102, 7));

    SimDeviceWriteRegister(device_, SIM_FLSW_COUNT, 8);
    control(0x00000100);
    EXPECT_EQ(0x2211FFFFu, read(SIM_FLSW_DATA));
    EXPECT_EQ(0x66554433u, read(SIM_FLSW_DATA));

    control(0x02000FFF); // erase the sector 0x0000-0x0FFF
    EXPECT_EQ(0xFF, Nvm(0x20102, 1)[0]);

    ASSERT_TRUE(host_.SetFault("port0.flsw_reject", "yes"));
    device_ = SimDeviceOf(SimHostCurrent().adapters.at(0));
    control(0x03000000);
    EXPECT_EQ(0u, read(SIM_FLSW_CONTROL) & (1u << 28));

    ASSERT_TRUE(host_.SetFault("port0.flsw_reject", "off"));
    ASSERT_TRUE(host_.SetFault("port0.flsw_busy", "1"));
    device_ = SimDeviceOf(SimHostCurrent().adapters.at(0));
    control(0x03000000);
    EXPECT_EQ(0x33000000u, read(SIM_FLSW_CONTROL));
    EXPECT_EQ(0x53000000u, read(SIM_FLSW_CONTROL));
}

TEST_F(SimFlash, AnAdapterWithoutAFlashIdKeepsItsPlainRegisters)
{
    TempSimHost plain("[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1533\ndriver = xoln\nfamily = 1g\n"
                      "nvm_size = 0x30000\n");
    ASSERT_TRUE(plain.Ok()) << plain.Error();
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    SimDeviceWriteRegister(device, 0x1C, 0x1234);
    uint32_t value = 0;
    SimDeviceReadRegister(device, 0x1C, &value);
    EXPECT_EQ(0x1234u, value);
}
