// Devices of the simulated host found from their records and handles on a
// host of many adapters, and an adapter's flash and running shadow RAM
// shared with every other process of the host: what another process writes
// is seen by one that already holds the device.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kepbytes.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_drivers.h"
#include "sim_fw100.h"
#include "sim_fw100_i.h"
#include "sim_fw100_roads.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {
std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs Change in a child process that loads the same host afresh (as
// another tool run would) and waits for it: true when it exited 0.
bool InAnotherProcess(const std::function<bool(SimDevice *)> &Change)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        SimHostReload();
        bool done = !SimHostCurrent().adapters.empty() && Change(SimDeviceOf(SimHostCurrent().adapters.at(0)));
        _exit(done ? 0 : 1);
    }
    int status = -1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A host of Count adapters of the generic device model behind two native
// drivers, alternating.
std::string ManyAdapters(unsigned count)
{
    std::string text = "[host]\nvirtual_clock = yes\n";
    for (unsigned i = 0; i < count; i++) {
        char section[160];
        std::snprintf(section, sizeof section,
                      "[adapter nic%u]\nlocation = 0000:%02x:00.0\ndevice = 0x7E50\ndriver = %s\nfamily = test\n", i,
                      i + 1, i % 2 == 0 ? "teskn" : "xoln");
        text += section;
    }
    return text;
}

// Register access (callback 16, operation 9 read / 10 write) of a native
// driver, as the tools send it: the status word of the record.
int32_t NativeRegister(const char *Driver, uint64_t Handle, bool Write, uint32_t Offset, uint32_t *Value)
{
    uint8_t handle[8];
    KepPutLe64(handle, Handle);
    uint8_t record[128] = {};
    KepPutLe32(record, 3);
    KepPutLe32(record + 4, Write ? 10 : 9);
    KepPutLe32(record + 8, Offset);
    KepPutLe32(record + 12, *Value);
    if (!SimNativeDriverCallback(Driver, SIM_CB_REGISTER, handle, record)) {
        return -1;
    }
    *Value = KepGetLe32(record + 12);
    return static_cast<int32_t>(KepGetLe32(record + 104));
}
} // namespace

TEST(SimDeviceLookup, FirstMiddleAndLastOf128AdaptersFindTheirOwnDevice)
{
    TempSimHost host(ManyAdapters(128));
    ASSERT_TRUE(host.Ok()) << host.Error();
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass == 0 ? "first load" : "after a reload");
        const std::vector<SimAdapter> &adapters = SimHostCurrent().adapters;
        ASSERT_EQ(128u, adapters.size());
        for (size_t index : {size_t{0}, size_t{1}, size_t{64}, size_t{126}, size_t{127}}) {
            SCOPED_TRACE("adapter " + std::to_string(index));
            const SimAdapter &adapter = adapters[index];
            const char *other = adapter.driver == "teskn" ? "xoln" : "teskn";
            EXPECT_EQ(&adapter, SimDeviceFindByHandle(adapter.driver.c_str(), adapter.deviceHandle));
            EXPECT_EQ(nullptr, SimDeviceFindByHandle(other, adapter.deviceHandle)) << "another driver's handle";
            SimDevice *device = SimDeviceOf(adapter);
            ASSERT_NE(nullptr, device);
            EXPECT_EQ(&adapter, device->adapter);
            EXPECT_EQ(device, SimDeviceOf(adapter)) << "the same device at every access";
            // A record that is not the host's (a copy) still finds the device by name.
            SimAdapter copy = adapter;
            EXPECT_EQ(device, SimDeviceOf(copy));
            SimDeviceOf(adapter); // the host's record again, for the accesses that follow

            // A register written through the native driver lands on that
            // adapter only, and the NVM write in its own file.
            uint32_t value = 0xA5000000u | static_cast<uint32_t>(index) << 8 | static_cast<uint32_t>(pass);
            EXPECT_EQ(0, NativeRegister(adapter.driver.c_str(), adapter.deviceHandle, true, 0x10FFC, &value));
            uint32_t read = 0;
            EXPECT_EQ(0, NativeRegister(adapter.driver.c_str(), adapter.deviceHandle, false, 0x10FFC, &read));
            EXPECT_EQ(value, read);
            const uint8_t mark[4] = {0x5A, static_cast<uint8_t>(index), static_cast<uint8_t>(pass), 0xC3};
            ASSERT_TRUE(SimDeviceWriteNvm(device, 0x100, mark, sizeof mark));
            const std::string nvm = ReadWhole(host.Directory() + "/state/" + adapter.name + "/nvm.bin");
            ASSERT_GE(nvm.size(), 0x104u);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(mark), sizeof mark), nvm.substr(0x100, 4));
        }
        // The neighbours of the last adapter kept their own values.
        EXPECT_EQ(0xA5000000u | 126u << 8 | static_cast<uint32_t>(pass),
                  SimDeviceStoredRegister(SimDeviceOf(adapters[126]), 0x10FFC));
        EXPECT_EQ(0u, SimDeviceStoredRegister(SimDeviceOf(adapters[125]), 0x10FFC));
        uint32_t value = 0;
        EXPECT_EQ(-ENODEV, NativeRegister("teskn", 0x4B000000FFFFull, false, 0x10FFC, &value)) << "unknown handle";
        host.Reload();
    }
}

// The native drivers' lookup of a device by driver and handle: the device
// of the adapter the handle names, whichever adapter the access before
// reached, and none for a handle the driver does not serve; a reload gives
// the new host's devices, never one released with the old host.
TEST(SimDeviceLookup, ADriverAndHandleFindTheDeviceOfTheirAdapter)
{
    TempSimHost host(ManyAdapters(4));
    ASSERT_TRUE(host.Ok()) << host.Error();
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass == 0 ? "first load" : "after a reload");
        const std::vector<SimAdapter> &adapters = SimHostCurrent().adapters;
        ASSERT_EQ(4u, adapters.size());
        struct Case {
            size_t index;
            bool sameText; // the driver's name as another copy of its text
        } const cases[] = {{0, false}, {0, false}, {1, false}, {0, true}, {2, false}, {3, true}, {3, false}};
        for (const Case &c : cases) {
            const SimAdapter &adapter = adapters[c.index];
            SCOPED_TRACE("adapter " + std::to_string(c.index) + (c.sameText ? ", name copied" : ""));
            const std::string copied = adapter.driver;
            const char *driver = c.sameText ? copied.c_str() : adapter.driver.c_str();
            SimDevice *device = SimDeviceOfHandle(driver, adapter.deviceHandle);
            ASSERT_NE(nullptr, device);
            EXPECT_EQ(SimDeviceOf(adapter), device);
            EXPECT_EQ(&adapter, device->adapter);
            const char *other = adapter.driver == "teskn" ? "xoln" : "teskn";
            EXPECT_EQ(nullptr, SimDeviceOfHandle(other, adapter.deviceHandle)) << "another driver's handle";
            EXPECT_EQ(nullptr, SimDeviceOfHandle(nullptr, adapter.deviceHandle)) << "no driver";
            EXPECT_EQ(device, SimDeviceOfHandle(driver, adapter.deviceHandle)) << "again after a miss";
        }
        EXPECT_EQ(nullptr, SimDeviceOfHandle("teskn", 0x4B000000FFFFull)) << "unknown handle";
        // A register written through one adapter's handle is that adapter's.
        uint32_t value = 0x5A5A0000u | static_cast<uint32_t>(pass);
        EXPECT_EQ(0, NativeRegister(adapters[1].driver.c_str(), adapters[1].deviceHandle, true, 0x10FFC, &value));
        EXPECT_EQ(value, SimDeviceStoredRegister(SimDeviceOf(adapters[1]), 0x10FFC));
        EXPECT_EQ(0u, SimDeviceStoredRegister(SimDeviceOf(adapters[3]), 0x10FFC));
        host.Reload();
    }
}

// The register_read_fail switch answers through the native driver on a host
// that has it, and a host without switches reads the register.
TEST(SimDeviceLookup, RegisterReadFailSwitchFollowsTheLoadedHost)
{
    const std::string plain = ManyAdapters(2);
    const std::string failing = plain + "[faults]\nnic1.register_read_fail = 0x10FFC\n";
    struct Case {
        const char *name;
        const std::string *description;
        int32_t status; // of a read of nic1's register 0x10FFC
    } const cases[] = {{"no switch", &plain, 0}, {"switch on nic1", &failing, -EIO}, {"no switch again", &plain, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempSimHost host(*c.description);
        ASSERT_TRUE(host.Ok()) << host.Error();
        const std::vector<SimAdapter> &adapters = SimHostCurrent().adapters;
        ASSERT_EQ(2u, adapters.size());
        uint32_t value = 0;
        EXPECT_EQ(c.status, NativeRegister(adapters[1].driver.c_str(), adapters[1].deviceHandle, false, 0x10FFC,
                                           &value));
        EXPECT_EQ(0, NativeRegister(adapters[1].driver.c_str(), adapters[1].deviceHandle, false, 0x10FF8, &value))
            << "another register";
        EXPECT_EQ(0, NativeRegister(adapters[0].driver.c_str(), adapters[0].deviceHandle, false, 0x10FFC, &value))
            << "another adapter";
    }
}

namespace {
const char kFw100Host[] = "[host]\nvirtual_clock = yes\n"
                          "[adapter port0]\nlocation = 0000:5e:00.1\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\n";
// A word of the running shadow RAM the tests change (no pointer, nothing
// the firmware keeps to itself).
constexpr uint32_t kWord = 0x1800;

Fw100Answer ReadShadowRamWord(SimDevice *Device, uint32_t Word, uint8_t Flags)
{
    uint8_t d[32];
    Fw100Descriptor(d, 0x0701);
    KepPutLe16(d + 16, static_cast<uint16_t>(Word * 2));
    d[18] = static_cast<uint8_t>((Word * 2) >> 16);
    d[19] = Flags;
    KepPutLe16(d + 20, 0);
    KepPutLe16(d + 22, 2);
    return Fw100CsrSend(Device, d, std::vector<uint8_t>(2, 0));
}

uint16_t RunningWord(SimDevice *Device)
{
    Fw100Answer answer = ReadShadowRamWord(Device, kWord, 1);
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(0u, Fw100Code(answer));
    return answer.data.size() == 2 ? KepGetLe16(answer.data.data()) : 0;
}

bool PutFlashWord(SimDevice *Device, uint32_t Offset, uint16_t Value)
{
    uint8_t bytes[2];
    KepPutLe16(bytes, Value);
    return SimDeviceWriteNvm(Device, Offset, bytes, 2);
}
} // namespace

TEST(SimDeviceSharing, AnotherProcessesChangesReachAHeldFlashAndRunningShadowRam)
{
    struct Row {
        const char *name;
        // The other process's change of the running word to Value.
        std::function<bool(SimDevice *, uint16_t)> change;
    };
    const Row rows[] = {
        {"the flash's valid shadow RAM copy written in place",
         [](SimDevice *device, uint16_t value) { return PutFlashWord(device, kWord * 2, value); }},
        {"the running shadow RAM saved by the firmware of the other process",
         [](SimDevice *device, uint16_t value) {
             SimFw100 *firmware = SimFw100Of(device);
             if (firmware == nullptr || !SimFw100LoadFlash(firmware)) {
                 return false;
             }
             firmware->shadowRam[kWord] = value;
             return SimFw100SaveShadowRam(firmware);
         }},
        {"the saved running shadow RAM committed to the flash",
         [](SimDevice *device, uint16_t value) {
             SimFw100 *firmware = SimFw100Of(device);
             if (firmware == nullptr || !SimFw100LoadFlash(firmware)) {
                 return false;
             }
             firmware->shadowRam[kWord] = value;
             return SimFw100SaveShadowRam(firmware) && SimFw100CommitShadowRam(firmware);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TempSimHost host(kFw100Host);
        ASSERT_TRUE(host.Ok()) << host.Error();
        SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
        const uint16_t before = RunningWord(device);
        std::vector<uint8_t> far(4);
        ASSERT_TRUE(SimDeviceReadNvm(device, 0x700000, far.data(), 4)); // the flash file is open now
        uint16_t running = before;
        // Changed a moment after the last load, and changed once the flash
        // file's times lay well before that load (a load then trusts a stat).
        for (bool settled : {false, true}) {
            SCOPED_TRACE(settled ? "the flash's times settled" : "the flash written a moment ago");
            for (uint16_t value : {static_cast<uint16_t>(before ^ 0x5AA5), static_cast<uint16_t>(before ^ 0x0FF0)}) {
                SCOPED_TRACE(value);
                if (settled) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    EXPECT_EQ(running, RunningWord(device)) << "the running shadow RAM before the change";
                }
                ASSERT_TRUE(InAnotherProcess([&](SimDevice *other) {
                    return row.change(other, value) && PutFlashWord(other, 0x700000, value);
                }));
                EXPECT_EQ(value, RunningWord(device)) << "the running shadow RAM";
                running = value;
                uint8_t bytes[2] = {};
                ASSERT_TRUE(SimDeviceReadNvm(device, 0x700000, bytes, 2));
                EXPECT_EQ(value, KepGetLe16(bytes)) << "a flash byte beyond the shadow RAM";
            }
        }
    }
}

TEST(SimDeviceSharing, AFlashFileRewrittenInPlaceIsReadAsItIsNow)
{
    TempSimHost host(kFw100Host);
    ASSERT_TRUE(host.Ok()) << host.Error();
    SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    const std::string path = host.Directory() + "/state/port0/nvm.bin";
    const std::string original = ReadWhole(path);
    const uint16_t before = RunningWord(device);
    std::string edited = original;
    edited[kWord * 2] = static_cast<char>(edited[kWord * 2] ^ 0x33);
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << edited; }
    EXPECT_EQ(before ^ 0x33, RunningWord(device));
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << original; }
    EXPECT_EQ(before, RunningWord(device));
}
