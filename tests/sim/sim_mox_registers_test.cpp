// The simulated own kernel access driver's device memory: its mapping of
// the functions' memory BARs and its register methods, which reach the
// device model of the function the device pointer names.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "device_i.h"
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"

namespace {

constexpr uint64_t kBar0 = 0xF0000000ull;
constexpr uint64_t kOtherBar0 = 0xF1000000ull;
constexpr uint64_t kBarSize = 0x800000ull;
constexpr uint32_t kScratch = 0x1000; // a register no family model handles on a 1g device

const char kHost[] = "[host]\nsysname = VMkernel\ndrivers = revazoza64e\n"
                     "\n[adapter first]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x1EB0\n"
                     "driver = xoln\nproc_listed = yes\nbar0 = 0xF0000000\n"
                     "\n[adapter second]\nfamily = 1g\nlocation = 0000:41:00.0\ndevice = 0x1EB0\n"
                     "driver = xoln\nproc_listed = yes\nbar0 = 0xF1000000\n";

class SimMoxRegisters : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<TempSimHost>(kHost);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimMoxReset();
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
        ASSERT_FALSE(KepIsDriverlessMode());
        first_ = Pointer(0x40);
        second_ = Pointer(0x41);
    }
    void TearDown() override
    {
        ExitOsStateForTest();
        SimMoxReset();
        host_.reset();
    }
    // The device pointer method 3 gives the function on Bus.
    static uint64_t Pointer(uint8_t Bus)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        KEP_DEVICE_RESOURCE regions[KEP_DEVICE_MAX_RESOURCES] = {};
        uint64_t pointer = 0;
        EXPECT_EQ(0u, _KepMoxRequestMemoryRegions(&location, regions, &pointer));
        return pointer;
    }
    SimDevice *Device(size_t Index) { return SimDeviceOf(SimHostCurrent().adapters.at(Index)); }

    std::unique_ptr<TempSimHost> host_;
    uint64_t first_ = 0;
    uint64_t second_ = 0;
};

TEST_F(SimMoxRegisters, MemoryBarsAreMappedOneToOne)
{
    struct Case {
        const char *Name;
        uint64_t Physical;
        uint32_t Length;
        bool Mapped;
    };
    const Case cases[] = {
        {"register BAR", kBar0, static_cast<uint32_t>(kBarSize), true},
        {"flash and MSI-X BAR", kBar0 + kBarSize, 0x8000, true},
        {"second function", kOtherBar0 + 0x100, 0x100, true},
        {"past the BARs", kBar0 + 2 * kBarSize - 0x1000, 0x2000, false},
        {"no device", 0xD0000000ull, 0x1000, false},
        // The PCI Express configuration window the host's MCFG table names.
        {"configuration window", 0xE0000000ull, 0x1000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        uint64_t mapped = 0;
        EXPECT_EQ(c.Mapped ? 0u : 1u, _KepMoxMapAddress(c.Physical, c.Length, &mapped, nullptr));
        EXPECT_EQ(c.Mapped ? c.Physical : 0u, mapped);
    }
}

TEST_F(SimMoxRegisters, RegisterMethodsReachTheNamedFunctionsDevice)
{
    EXPECT_EQ(1, _KepMoxWriteRegister(first_, kBar0 + kScratch, 0x44332211u, 4));
    EXPECT_EQ(0x44332211u, SimDeviceStoredRegister(Device(0), kScratch));
    EXPECT_EQ(0u, SimDeviceStoredRegister(Device(1), kScratch));
    struct Read {
        uint64_t Offset;
        uint32_t Width;
        uint32_t Value;
    };
    for (const Read &r : {Read{0, 4, 0x44332211u}, Read{1, 1, 0x22}, Read{2, 2, 0x4433}, Read{3, 1, 0x44}}) {
        SCOPED_TRACE(testing::Message() << r.Offset << "/" << r.Width);
        EXPECT_EQ(r.Value, _KepMoxReadRegister(first_, kBar0 + kScratch + r.Offset, r.Width));
    }
    // Narrow writes merge into the dword.
    EXPECT_EQ(1, _KepMoxWriteRegister(first_, kBar0 + kScratch + 1, 0xAA, 1));
    EXPECT_EQ(1, _KepMoxWriteRegister(first_, kBar0 + kScratch + 2, 0xCCBB, 2));
    EXPECT_EQ(0xCCBBAA11u, SimDeviceStoredRegister(Device(0), kScratch));
    // The second function's BAR through its own pointer.
    EXPECT_EQ(1, _KepMoxWriteRegister(second_, kOtherBar0 + kScratch, 7, 4));
    EXPECT_EQ(7u, SimDeviceStoredRegister(Device(1), kScratch));
    EXPECT_EQ(0xCCBBAA11u, SimDeviceStoredRegister(Device(0), kScratch));
}

TEST_F(SimMoxRegisters, AccessesOutsideTheFunctionsRegisterBarFail)
{
    ASSERT_EQ(1, _KepMoxWriteRegister(second_, kOtherBar0 + kScratch, 7, 4));
    struct Case {
        const char *Name;
        uint64_t Pointer;
        uint64_t Address;
        uint32_t Width;
    };
    const Case cases[] = {
        {"another function's BAR", first_, kOtherBar0 + kScratch, 4},
        {"unknown pointer", 0x1234, kOtherBar0 + kScratch, 4},
        {"beyond the register BAR", second_, kOtherBar0 + kBarSize + kScratch, 4},
        {"word across a dword", second_, kOtherBar0 + kScratch + 3, 2},
        {"past the register BAR's end", second_, kOtherBar0 + kBarSize - 2, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(0u, _KepMoxReadRegister(c.Pointer, c.Address, c.Width));
        EXPECT_EQ(0, _KepMoxWriteRegister(c.Pointer, c.Address, 9, c.Width));
    }
    EXPECT_EQ(7u, SimDeviceStoredRegister(Device(1), kScratch));
    EXPECT_EQ(0u, SimDeviceStoredRegister(Device(0), kScratch));
}

} // namespace
