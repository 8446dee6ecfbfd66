// The simulated 1-gigabit packet buffer: the allocation and buffer size
// registers read their power-on values per generation and get them back
// at a device reset, the Q31's transmit half is what its receive part
// leaves, and the indirect window's lines hold what a write command stores
// (only the dwords written since the last command), per region, and lose
// the dword the fifo_drop switch names.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_register_host.h"

namespace {

constexpr uint16_t kQ31Device = 0x1D40;
constexpr uint16_t kQ61Device = 0x1EF0;
constexpr uint16_t kQ70Device = 0x1F30;
constexpr uint16_t kQ70FlashlessDevice = 0x1F40;
constexpr uint16_t kQ71Device = 0x1F50;

constexpr uint32_t kCtrl = 0x0000;
constexpr uint32_t kReset = 0x04000000u; // CTRL bit 26, the reset of the whole device
constexpr uint32_t kPba = 0x1000;
constexpr uint32_t kRxSizes = 0x2404;
constexpr uint32_t kTxSizes = 0x3404;
constexpr uint32_t kWindowControl = 0x3100;
constexpr uint32_t kWindowData = 0x3110;
constexpr uint32_t kReadLine = 0x40000000u;
constexpr uint32_t kWriteLine = 0x80000000u;
constexpr uint32_t kTransmitRegion = 1u << 19;

class SimFw1PktbufTest : public SimFw1RegisterHost {
protected:
    void Start(uint16_t DeviceId, const std::string &Faults = std::string())
    {
        SimFw1RegisterHost::Start(DeviceId, Faults.empty() ? std::string() : "[faults]\n" + Faults);
    }
    // One dword of a line through the window, as the module reaches it.
    static void WriteDword(uint32_t Line, uint32_t Index, uint32_t Value)
    {
        Write(kWindowControl, Line | kReadLine);
        Write(kWindowData + 4 * Index, Value);
        Write(kWindowControl, Line | kWriteLine);
    }
    static uint32_t ReadDword(uint32_t Line, uint32_t Index)
    {
        Write(kWindowControl, Line | kReadLine);
        return Read(kWindowData + 4 * Index);
    }
};

TEST_F(SimFw1PktbufTest, SizeRegistersReadTheirPowerOnValuesAndAResetPutsThemBack)
{
    struct Case {
        const char *Name;
        uint16_t DeviceId;
        uint32_t Offset;
        uint32_t PowerOn;
        uint32_t Written;
        uint32_t ReadAfterWrite;
    };
    const Case cases[] = {
        // 64 KB: 40 KB receive, the transmit half what the receive part leaves.
        {"Q31 PBA", kQ31Device, kPba, 0x00180028, 0x30, 0x00100030},
        // 104 KB: 64 KB receive, 40 KB transmit.
        {"Q61 receive", kQ61Device, kRxSizes, 0x40, 0x00200020, 0x00200020},
        {"Q61 transmit", kQ61Device, kTxSizes, 0x28, 0x00140014, 0x00140014},
        // 60 KB: 34 + 2 KB receive, 20 KB transmit on queue 0 and 4 KB.
        {"Q70 receive", kQ70Device, kRxSizes, 34u | 2u << 6, 36, 36},
        {"Q70 transmit", kQ70Device, kTxSizes, 20u | 4u << 24, 5u | 5u << 6, 5u | 5u << 6},
        {"flashless Q70 receive", kQ70FlashlessDevice, kRxSizes, 34u | 2u << 6, 36, 36},
        {"flashless Q70 transmit", kQ70FlashlessDevice, kTxSizes, 20u | 4u << 24, 10, 10},
        {"Q71 receive", kQ71Device, kRxSizes, 34u | 2u << 6, 36, 36},
        {"Q71 transmit", kQ71Device, kTxSizes, 20u | 4u << 24, 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Start(c.DeviceId));
        EXPECT_EQ(c.PowerOn, Read(c.Offset));
        Write(c.Offset, c.Written);
        EXPECT_EQ(c.ReadAfterWrite, Read(c.Offset));
        // The value written stays for the next process, as on the adapter.
        m_host->Reload();
        EXPECT_EQ(c.ReadAfterWrite, Read(c.Offset));
        Write(kCtrl, kReset);
        EXPECT_EQ(c.PowerOn, Read(c.Offset));
    }
}

TEST_F(SimFw1PktbufTest, TheQ31TransmitHalfIsReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(Start(kQ31Device));
    Write(kPba, 0xFFFF0008);  // the receive minimum: 8 KB, 56 KB left to transmit
    EXPECT_EQ(0x00380008u, Read(kPba));
    Write(kPba, 0x38);        // the receive maximum keeps 8 KB for transmit
    EXPECT_EQ(0x00080038u, Read(kPba));
    Write(kPba, 0x50);        // more than the buffer: nothing left to transmit
    EXPECT_EQ(0x00000050u, Read(kPba));
}

TEST_F(SimFw1PktbufTest, TheWindowStoresTheDwordsWrittenInTheirLineAndRegion)
{
    for (uint16_t deviceId : {kQ61Device, kQ70Device, kQ71Device}) {
        SCOPED_TRACE(deviceId);
        ASSERT_NO_FATAL_FAILURE(Start(deviceId));
        // The memory starts as zeros.
        EXPECT_EQ(0u, ReadDword(0x48D0, 1));
        WriteDword(0x48D0, 1, 0xCAFEF00D);
        WriteDword(0x48D0, 3, 0x5A5A5A5A);
        // The control register reads back without its command bits.
        EXPECT_EQ(0x48D0u, Read(kWindowControl));
        // A dword written alone changed only its own place of the line.
        EXPECT_EQ(0u, ReadDword(0x48D0, 0));
        EXPECT_EQ(0xCAFEF00Du, ReadDword(0x48D0, 1));
        EXPECT_EQ(0u, ReadDword(0x48D0, 2));
        EXPECT_EQ(0x5A5A5A5Au, ReadDword(0x48D0, 3));
        // Another line, and the same address in the transmit region, are other memory.
        EXPECT_EQ(0u, ReadDword(0x48E0, 1));
        EXPECT_EQ(0u, ReadDword(0x48D0 | kTransmitRegion, 1));
        WriteDword(0x48D0 | kTransmitRegion, 1, 0x12345678);
        EXPECT_EQ(0xCAFEF00Du, ReadDword(0x48D0, 1));
        EXPECT_EQ(0x12345678u, ReadDword(0x48D0 | kTransmitRegion, 1));
        // A data register written without a write command stores nothing.
        Write(kWindowControl, 0x100 | kReadLine);
        Write(kWindowData, 0x77);
        EXPECT_EQ(0u, ReadDword(0x100, 0));
    }
}

TEST_F(SimFw1PktbufTest, FifoDropLosesTheNthStoredDword)
{
    ASSERT_NO_FATAL_FAILURE(Start(kQ70Device, "a0.fifo_drop = 2\n"));
    WriteDword(0x0, 0, 0x11111111);
    WriteDword(0x10, 2, 0x22222222);  // the second dword stored: lost
    WriteDword(0x20, 1, 0x33333333);
    EXPECT_EQ(0x11111111u, ReadDword(0x0, 0));
    EXPECT_EQ(0u, ReadDword(0x10, 2));
    EXPECT_EQ(0x33333333u, ReadDword(0x20, 1));
    // The line keeps what it held: the lost dword's earlier value.
    WriteDword(0x10, 2, 0x44444444);
    EXPECT_EQ(0x44444444u, ReadDword(0x10, 2));
}

} // namespace
