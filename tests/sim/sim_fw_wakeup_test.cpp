// The emulated ports' wake-up filters: a 1-gigabit, a 10-gigabit and a
// 100-gigabit port receive frames with every filter on; the status each
// port shows names the filters the frame matches (a magic packet for the
// port's address, a directed, multicast or broadcast destination), a write
// of ones clears it, and under wol_false_match every enabled filter reports
// a match whatever the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw100_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw1_queues.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {

constexpr uint8_t kPortAddress[6] = {0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56};
constexpr uint8_t kOtherAddress[6] = {0x00, 0xA0, 0xC9, 0x65, 0x43, 0x21};
constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kMulticast[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};

// A frame to Destination from another port: 200 bytes, with a magic
// packet for Magic (six 0xFF bytes and sixteen copies) in its payload
// when Magic is given.
std::vector<uint8_t> Frame(const uint8_t *Destination, const uint8_t *Magic)
{
    std::vector<uint8_t> frame(200, 0x5A);
    std::memcpy(frame.data(), Destination, 6);
    std::memcpy(frame.data() + 6, kOtherAddress, 6);
    frame[12] = 0x08;
    frame[13] = 0x42;
    if (Magic != nullptr) {
        std::memset(frame.data() + 40, 0xFF, 6);
        for (int i = 1; i <= 16; i++) {
            std::memcpy(frame.data() + 40 + 6 * i, Magic, 6);
        }
    }
    return frame;
}

struct FrameCase {
    const char *Name;
    const uint8_t *Destination;
    const uint8_t *Magic;  // null: no magic packet
    uint32_t Status;       // of the 1- and 10-gigabit ports (0x5810)
    uint32_t Status100g;   // of the 100-gigabit port (0x9DB80)
};
const FrameCase kFrames[] = {
    {"broadcast magic packet", kBroadcast, kPortAddress, 0x12, 0x6},
    {"directed magic packet", kPortAddress, kPortAddress, 0x06, 0x6},
    {"magic packet for another port", kBroadcast, kOtherAddress, 0x10, 0},
    {"multicast", kMulticast, nullptr, 0x08, 0},
    {"plain broadcast", kBroadcast, nullptr, 0x10, 0},
    {"to another port", kOtherAddress, nullptr, 0, 0},
};

constexpr char kHost[] =
    "[host]\nsysname = VMkernel\n"
    "\n[adapter olvi]\nfamily = 1g\nlocation = 0000:51:00.0\ndevice = 0x1F00\ndriver = xoln\n"
    "\n[adapter tesk]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = 0x10FB\ndriver = teskn\n"
    "\n[adapter sivo]\nfamily = 100g\nlocation = 0000:02:00.0\ndevice = 0x1592\ndriver = sivon\n";

class SimWakeUpTest : public ::testing::Test {
protected:
    void Start(const std::string &Faults)
    {
        host_.reset();
        host_ = std::make_unique<TempSimHost>(kHost + (Faults.empty() ? std::string() : "\n[faults]\n" + Faults));
        ASSERT_TRUE(host_->Ok()) << host_->Error();
    }
    static SimDevice *Device(const char *Name)
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.name == Name) {
                return SimDeviceOf(adapter);
            }
        }
        return nullptr;
    }
    static uint32_t Read(SimDevice *Device, uint32_t Offset)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device, Offset, &value));
        return value;
    }
    std::unique_ptr<TempSimHost> host_;
};

// The status a 1- or 10-gigabit port shows for a frame, its receive
// address 0 at AddressLow set to the port's address, every filter on.
uint32_t StatusOfMac(SimDevice *Device, uint32_t AddressLow, void (*Receive)(SimDevice *, const std::vector<uint8_t> &),
                     const std::vector<uint8_t> &Frame)
{
    constexpr uint32_t kFilters = 0x5808, kStatus = 0x5810;
    uint32_t low = 0, high = 0;
    std::memcpy(&low, kPortAddress, 4);
    std::memcpy(&high, kPortAddress + 4, 2);
    EXPECT_TRUE(SimDeviceWriteRegister(Device, AddressLow, low));
    EXPECT_TRUE(SimDeviceWriteRegister(Device, AddressLow + 4, high | 0x80000000u));
    EXPECT_TRUE(SimDeviceWriteRegister(Device, kFilters, 0x000F00FFu));
    EXPECT_TRUE(SimDeviceWriteRegister(Device, kStatus, 0xFFFFFFFFu));
    uint32_t cleared = 0;
    EXPECT_TRUE(SimDeviceReadRegister(Device, kStatus, &cleared));
    EXPECT_EQ(0u, cleared);
    Receive(Device, Frame);
    uint32_t status = 0;
    EXPECT_TRUE(SimDeviceReadRegister(Device, kStatus, &status));
    return status;
}

// The 100-gigabit port's status for a frame sent to its own LAN address
// in place of kPortAddress, every filter selected.
uint32_t StatusOf100g(SimDevice *Device, const FrameCase &Row)
{
    constexpr uint32_t kSelect = 0x9DC00, kStatus = 0x9DB80;
    uint8_t own[6] = {};
    SimFw100CurrentLanAddress(*Device->adapter, own);
    const uint8_t *destination = Row.Destination == kPortAddress ? own : Row.Destination;
    const uint8_t *magic = Row.Magic == kPortAddress ? own : Row.Magic;
    EXPECT_TRUE(SimDeviceWriteRegister(Device, kSelect, 11));
    EXPECT_TRUE(SimDeviceWriteRegister(Device, kStatus, 0xFFFFFFFFu));
    uint32_t status = 0xFFFFFFFFu;
    EXPECT_TRUE(SimDeviceReadRegister(Device, kStatus, &status));
    EXPECT_EQ(0u, status);
    SimFw100WireReceive(Device, Frame(destination, magic));
    EXPECT_TRUE(SimDeviceReadRegister(Device, kStatus, &status));
    return status;
}

TEST_F(SimWakeUpTest, EachPortShowsTheFiltersTheFrameMatches)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    SimDevice *olvi = Device("olvi");
    SimDevice *tesk = Device("tesk");
    SimDevice *sivo = Device("sivo");
    ASSERT_NE(nullptr, olvi);
    ASSERT_NE(nullptr, tesk);
    ASSERT_NE(nullptr, sivo);
    for (const FrameCase &row : kFrames) {
        SCOPED_TRACE(row.Name);
        const std::vector<uint8_t> frame = Frame(row.Destination, row.Magic);
        EXPECT_EQ(row.Status, StatusOfMac(olvi, 0x5400, SimFw1WireReceive, frame));
        EXPECT_EQ(row.Status, StatusOfMac(tesk, 0xA200, SimFw10WireReceive, frame));
        EXPECT_EQ(row.Status100g, StatusOf100g(sivo, row));
    }
}

TEST_F(SimWakeUpTest, UnderWolFalseMatchEveryEnabledFilterReportsAMatch)
{
    ASSERT_NO_FATAL_FAILURE(Start("olvi.wol_false_match = yes\ntesk.wol_false_match = yes\nsivo.wol_false_match = yes\n"));
    const FrameCase &plain = kFrames[5];
    const std::vector<uint8_t> frame = Frame(plain.Destination, plain.Magic);
    EXPECT_EQ(0x1Eu, StatusOfMac(Device("olvi"), 0x5400, SimFw1WireReceive, frame));
    EXPECT_EQ(0x1Eu, StatusOfMac(Device("tesk"), 0xA200, SimFw10WireReceive, frame));
    EXPECT_EQ(0x6u, StatusOf100g(Device("sivo"), plain));
}

} // namespace
