// The simulated 1-gigabit controller as the access layer reaches it: BAR0
// through the kernel access driver's register methods and configuration
// space through its PCI methods. Its generation (from the family's device-ID
// table) decides what the register window decodes, where the PM
// control/status register sits, which capabilities and windows it has.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "esxinmoxdriver_i.h"
#include "kepbytes.h"
#include "kepos_system.h"
#include "olvi_devids.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"

namespace {

// A spacing of 16 MB leaves room for both windows the tests use: adapter 3 has BAR0 at 0xF3000000
// and BAR3 8 MB higher at 0xF3800000, still below the next adapter's 0xF4000000.
constexpr uint64_t kBarSpacing = 0x1000000ull;
constexpr uint64_t kFirstBar0 = 0xF0000000ull;
constexpr uint32_t kScratch = 0x1000; // a register none of the model's rules names
// What a live function 0 with its link up reads from STATUS. Cases with another function number or
// a lost link derive their expected value from it by changing the bits concerned.
constexpr uint32_t kStatusUp = SIM_FW1_STATUS_FULL_DUPLEX | SIM_FW1_STATUS_LINK_UP | SIM_FW1_STATUS_SPEED_1000 |
                               SIM_FW1_STATUS_GIO_MASTER;

// Shared-code MAC types the cases use.
constexpr uint32_t kQ17 = fumo_Q17;
constexpr uint32_t kQ19 = fumo_Q19;
constexpr uint32_t kQ30 = fumo_Q30;
constexpr uint32_t kQ39 = fumo_Q39;
constexpr uint32_t kRux8 = fumo_rux8lan;
constexpr uint32_t kLomLate = fumo_vog_28;
constexpr uint32_t kQ60 = fumo_Q60;
constexpr uint32_t kQ71 = fumo_Q71;

// The first device ID the family's table lists for a MAC type.
uint16_t DeviceIdOf(uint32_t macType)
{
    // A row counts when its ID also identifies as itself. IDs that olvi_identify_device_id turns
    // into another ID are passed over, so the adapter built from the result is known under the
    // very ID it was given.
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType && olvi_identify_device_id(olvi_device_id_table[i].DeviceId) ==
                                                              olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    // No row qualified. The callers use the result without testing it, so a MAC type passed in
    // needs a self-identifying row in the table.
    return 0;
}

// One adapter section on bus 0x40 + index, BAR0 16 MB apart.
std::string Adapter(uint32_t index, uint32_t macType, const std::string &extra = std::string())
{
    char text[256];
    // Index 1 gives section a1, bus 41 and bar0 0xF1000000. Location, Read and Write repeat this
    // arithmetic and the fault names use the a0 form, so a change here has to be made there too.
    std::snprintf(text, sizeof text,
                  "\n[adapter a%u]\nfamily = 1g\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\ndriver = xoln\n"
                  "proc_listed = yes\nbar0 = 0x%llX\n",
                  index, 0x40 + index, DeviceIdOf(macType),
                  static_cast<unsigned long long>(kFirstBar0 + kBarSpacing * index));
    // Extra lines follow the last key and so belong to this adapter's section. They are joined
    // outside the 256-byte buffer, which has to hold just the fixed keys, about 120 characters.
    return text + extra;
}

// A host of 1-gigabit adapters reached through the kernel access driver.
class SimFw1Test : public ::testing::Test {
protected:
    // The layer and driver state is process-wide and would otherwise carry over into the next
    // test. It is reset while the simulated host still exists, and the host goes last.
    void TearDown() override
    {
        ExitOsStateForTest();
        SimMoxReset();
        host_.reset();
    }

    // Builds the host text in the order host, adapters, faults, then brings up the OS layer on it.
    // The faults header is written only when there are fault lines. A failed ASSERT returns from
    // Start alone, so the calling test still runs on with the failure recorded.
    void Start(const std::string &adapters, const std::string &faults = std::string())
    {
        host_ = std::make_unique<TempSimHost>("[host]\nsysname = VMkernel\ndrivers = revazoza64e\n" + adapters +
                                              (faults.empty() ? std::string() : "\n[faults]\n" + faults));
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        // Both resets come before KepInitializeOsEx, so that the layer starts on this host and not
        // with what an earlier test in the same process left behind.
        KepResetLayerStateForTest();
        SimMoxReset();
        // Puts a file with the ELF magic where the driver named in the host text is expected. The
        // literal is in two pieces because a hex escape takes all hex digits that follow, and the
        // E of ELF is one. The temporary stream closes at the end of the statement, so the file is
        // complete before initialization.
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
        // The helpers below call the driver's methods directly, so a layer that came up without
        // the driver would make the rest of the test meaningless.
        ASSERT_FALSE(KepIsDriverlessMode());
    }
    // Drops the simulation's per-process state (its devices among them) and
    // loads the host again, as the next process would find it; the driver
    // connection goes with it.
    void Reload() { host_->Reload(); }

    // The zeroed fields stand for segment 0, device 0 and function 0, as in the 0000:40:00.0 that
    // Adapter writes for index 0. A function other than 0 needs its location filled in by hand.
    static KEP_DEVICE_LOCATION Location(uint32_t index)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = static_cast<uint8_t>(0x40 + index);
        return location;
    }
    // Asks the driver for the regions again on each call, so the fixture holds no pointer that a
    // reload could make stale. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    static uint64_t Pointer(uint32_t index)
    {
        KEP_DEVICE_LOCATION location = Location(index);
        KEP_DEVICE_RESOURCE regions[KEP_DEVICE_MAX_RESOURCES] = {};
        uint64_t pointer = 0;
        EXPECT_EQ(0u, _KepMoxRequestMemoryRegions(&location, regions, &pointer));
        return pointer;
    }
    // The driver method takes the region pointer and the full bus address: offset 0x1000 of
    // adapter 2 is 0xF2001000. The offset is not checked here, which lets the tests reach past the
    // window.
    static uint32_t Read(uint32_t index, uint32_t offset)
    {
        return _KepMoxReadRegister(Pointer(index), kFirstBar0 + kBarSpacing * index + offset, 4);
    }
    // True means the driver carried out the access, not that a register took the value. Writes to
    // a dead window, a function in D3 or an undecoded offset also return true, so the tests look
    // at the stored register as well.
    static bool Write(uint32_t index, uint32_t offset, uint32_t value)
    {
        return _KepMoxWriteRegister(Pointer(index), kFirstBar0 + kBarSpacing * index + offset, value, 4) == 1;
    }
    // The driver counts configuration space in dwords, so byte offset 0xCC becomes 51. The offset
    // has to be a multiple of 4, since the division drops any remainder.
    static uint32_t ReadConfig(uint32_t index, uint32_t offset)
    {
        KEP_DEVICE_LOCATION location = Location(index);
        uint32_t value = 0;
        EXPECT_EQ(0u, _KepMoxReadPciConfigDword(&location, offset / 4, &value));
        return value;
    }
    // Writes a whole dword. To change a few bits, read the dword first and pass the other bits
    // back, as the power-state tests do.
    static void WriteConfig(uint32_t index, uint32_t offset, uint32_t value)
    {
        KEP_DEVICE_LOCATION location = Location(index);
        EXPECT_EQ(0u, _KepMoxWritePciConfigDword(&location, offset / 4, value));
    }
    // Looked up in the current host on each call, because Reload drops the devices and an older
    // pointer would no longer be valid. The at() throws if the host has no adapter with that
    // index.
    static SimDevice *Device(uint32_t index) { return SimDeviceOf(SimHostCurrent().adapters.at(index)); }
    // A register as the device gives it to any road (after a reload, when
    // this process holds no driver connection).
    static uint32_t DeviceRead(uint32_t index, uint32_t offset)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device(index), offset, &value));
        return value;
    }

    // Null until Start has run and again after TearDown, so the members that use it need a started
    // host.
    std::unique_ptr<TempSimHost> host_;
};

// ---- Generations ----------------------------------------------------------------------

TEST(SimFw1Generations, EveryMacTypeAndEveryListedDeviceHasOneGeneration)
{
    // The walk below proves that the rows tile the MAC types without gap or overlap: a row ending
    // at type 7 forces the next to begin at 8. A new generation changes this count as well as the
    // table.
    ASSERT_EQ(19u, kSimFw1GenerationCount);
    uint32_t next = fumo_Q17;
    for (uint32_t i = 0; i < kSimFw1GenerationCount; i++) {
        SCOPED_TRACE(kSimFw1Generations[i].name);
        EXPECT_EQ(next, kSimFw1Generations[i].firstMacType);
        EXPECT_LE(kSimFw1Generations[i].firstMacType, kSimFw1Generations[i].lastMacType);
        next = kSimFw1Generations[i].lastMacType + 1u;
    }
    // After the last row, next is one past its last type. It must equal fumo_num_macs, the end of
    // the range, which itself has no generation.
    EXPECT_EQ(static_cast<uint32_t>(fumo_num_macs), next);
    EXPECT_EQ(nullptr, SimFw1GenerationOf(fumo_undefined));
    EXPECT_EQ(nullptr, SimFw1GenerationOf(fumo_num_macs));
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        SCOPED_TRACE(testing::Message() << std::hex << olvi_device_id_table[i].DeviceId);
        EXPECT_NE(nullptr, SimFw1GenerationOf(SimFw1MacType(olvi_device_id_table[i].DeviceId)));
    }
    for (uint32_t i = 0; i < olvi_device_id_remap_count; i++) {
        SCOPED_TRACE(testing::Message() << "remapped " << std::hex << olvi_device_id_remap_table[i].DeviceId);
        // A remapped ID gets the MAC type of the ID it is identified as, so both lead to the same
        // generation.
        EXPECT_EQ(olvi_mac_type_for_device_id(olvi_device_id_remap_table[i].IdentifyAs),
                  SimFw1MacType(olvi_device_id_remap_table[i].DeviceId));
    }
    EXPECT_EQ(0u, SimFw1MacType(0xFFFF));
}

// ---- Configuration image ----------------------------------------------------------------

// The offset of a capability in a configuration image's list, 0 when absent.
uint32_t FindCapability(const std::string &space, uint8_t id)
{
    // Byte 0x34 of the PCI header points to the first capability. Each entry has its ID in the
    // first byte and the offset of the next entry in the second, with 0 ending the list.
    const auto *bytes = reinterpret_cast<const uint8_t *>(space.data());
    uint32_t at = bytes[0x34];
    // 48 is the number of dwords from 0x40 to 0xFF, the most entries a list can have there. The
    // limit ends the walk when a faulty image links back on itself.
    for (int hops = 0; at != 0 && hops < 48; hops++) {
        if (bytes[at] == id) {
            return at;
        }
        at = bytes[at + 1];
    }
    return 0;
}

// Extended capabilities begin at 0x100 and are linked by a dword header: ID in bits 0 to 15,
// version in 16 to 19, next offset in 20 to 31. A header of 0x14010003 is ID 3, version 1, with
// the next entry at 0x140. An all-zero header ends the walk, so an image without such a list
// yields 0.
uint32_t FindExtendedCapability(const std::string &space, uint16_t id)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(space.data());
    uint32_t at = 0x100;
    for (int hops = 0; at != 0 && hops < 64; hops++) {
        const uint32_t header = KepGetLe32(bytes + at);
        if ((header & 0xFFFF) == id) {
            return at;
        }
        at = header >> 20;
    }
    return 0;
}

TEST(SimFw1ConfigSpace, CapabilitiesByGeneration)
{
    struct Case {
        uint32_t macType;
        uint32_t pm;        // PM capability offset, 0 none
        bool msi;
        uint32_t msix;      // MSI-X capability offset, 0 none
        bool pciExpress;
        uint32_t vfMacType; // SR-IOV with this VF MAC type, 0 none
    };
    const Case cases[] = {
        {kQ17, 0xC8, true, 0, false, 0},   {kQ19, 0xC8, true, 0, false, 0},   {kQ30, 0xC8, true, 0, false, 0},
        {kQ39, 0xC8, true, 0xA0, true, 0}, {kRux8, 0xC8, true, 0, true, 0},   {kLomLate, 0xC8, true, 0, true, 0},
        {kQ60, 0x40, true, 0x70, true, 0}, {fumo_Q61, 0x40, true, 0x70, true, fumo_Q61_vf},
        {fumo_Q73, 0x40, true, 0x70, true, fumo_Q73_vf},
        {kQ71, 0x40, true, 0x70, true, 0}, {fumo_Q61_vf, 0, false, 0x70, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "MAC type " << c.macType);
        SimAdapter adapter;
        adapter.family = "1g";
        adapter.deviceId = DeviceIdOf(c.macType);
        adapter.bar0 = kFirstBar0;
        // D3 is given because D0 is 0: an image that left the power state out would pass for a
        // function in D0.
        adapter.powerState = SIM_FW1_PM_STATE_D3;
        // All eight bytes differ, so a swapped byte or dword order shows in the comparison below.
        adapter.serialNumber = 0x0011223344556677ull;
        const std::string space = SimConfigSpaceBuild(adapter);
        const auto *bytes = reinterpret_cast<const uint8_t *>(space.data());
        EXPECT_EQ(c.pm, FindCapability(space, 0x01));
        if (c.pm != 0) {
            // The PM control/status register, 4 bytes in, holds the power state the host gives.
            EXPECT_EQ(SIM_FW1_PM_STATE_D3, KepGetLe16(bytes + c.pm + SIM_FW1_PM_CONTROL) & SIM_FW1_PM_STATE_MASK);
        }
        // For MSI and PCI Express only the presence is compared, while PM and MSI-X are pinned to
        // their exact offsets.
        EXPECT_EQ(c.msi, FindCapability(space, 0x05) != 0);
        EXPECT_EQ(c.msix, FindCapability(space, 0x11));
        if (c.msix != 0) {
            // The dword 4 bytes into the MSI-X capability holds the table offset, with the number
            // of the BAR in its low three bits.
            EXPECT_EQ(SIM_FW1_MSIX_BAR_INDEX, KepGetLe32(bytes + c.msix + 4) & 0x7);
            // BAR3 is at 0x10 + 3 * 4 = 0x1C, and its low four bits are flags, hence the mask. The
            // expected address is 0xF0000000 + 0x800000.
            EXPECT_EQ(0xF0800000u, KepGetLe32(bytes + 0x1C) & 0xFFFFFFF0u); // BAR3 after BAR0's span
        }
        EXPECT_EQ(c.pciExpress, FindCapability(space, 0x10) != 0);
        const uint32_t sriov = FindExtendedCapability(space, 0x0010);
        // Compared in both directions, so a generation without virtual functions must not show the
        // capability either.
        EXPECT_EQ(c.vfMacType != 0, sriov != 0);
        if (sriov != 0) {
            // In the SR-IOV capability 0x1A is the VF device ID and 0x0E the total number of VFs.
            // The ID is looked up by the VF's own MAC type and differs from that of the physical
            // function.
            EXPECT_EQ(DeviceIdOf(c.vfMacType), KepGetLe16(bytes + sriov + 0x1A));
            EXPECT_EQ(8, KepGetLe16(bytes + sriov + 0x0E));
            // VF i answers at the device/function byte the PF's routing
            // gives it, where the VF index ((byte >> 1) & 0x3F) - 8 is i again.
            const uint32_t offsetStride = KepGetLe32(bytes + sriov + 0x14);
            for (uint32_t i = 0; i < 8; i++) {
                const uint32_t devfn = (i * (offsetStride >> 16) + (offsetStride >> 3)) & 0x7F;
                // The subtraction is unsigned: a slot number below 8 wraps to a huge value and
                // cannot equal an index of 0 to 7.
                EXPECT_EQ(i, ((devfn >> 1) & 0x3F) - 8) << "VF " << i;
            }
            // The VFs' memory is placed while they are still disabled.
            EXPECT_EQ(0, KepGetLe16(bytes + sriov + 0x10));
            // 0x24 is VF BAR0, and 0x30 is VF BAR3, three dwords further on. Both must already
            // hold something although the VF count just checked is 0.
            EXPECT_NE(0u, KepGetLe32(bytes + sriov + 0x24));
            EXPECT_NE(0u, KepGetLe32(bytes + sriov + 0x30));
        }
        if (c.pciExpress) {
            const uint32_t serial = FindExtendedCapability(space, 0x0003);
            ASSERT_NE(0u, serial);
            // The serial number follows the 4-byte header and is stored low byte first, so the
            // byte at serial + 4 must be 0x77.
            EXPECT_EQ(0x0011223344556677ull, KepGetLe64(bytes + serial + 4));
        }
    }
}

TEST(SimFw1ConfigSpace, AnUnlistedDeviceKeepsTheCommonLayout)
{
    SimAdapter adapter;
    adapter.family = "1g";
    adapter.deviceId = 0xFFFF;
    const std::string space = SimConfigSpaceBuild(adapter);
    // MSI is at 0x40 in this layout, where Q60 and Q71 have their PM capability. The absent PM
    // entry below confirms that none of the listed layouts was used.
    EXPECT_EQ(0x40u, FindCapability(space, 0x05));
    EXPECT_EQ(0x50u, FindCapability(space, 0x11));
    EXPECT_EQ(0u, FindCapability(space, 0x01));
}

// ---- Register window --------------------------------------------------------------------

TEST_F(SimFw1Test, WhatTheWindowDecodesByGeneration)
{
    // The order of the adapters is the order of the columns in decoded, so the two must be changed
    // together.
    Start(Adapter(0, kQ17) + Adapter(1, kQ19) + Adapter(2, kQ30) + Adapter(3, kQ60) + Adapter(4, kLomLate));
    struct Case {
        const char *name;
        uint32_t offset;
        bool decoded[5]; // Q17, Q19, Q30, Q60, LOM
    };
    const Case cases[] = {
        {"below the hole", 0x57FC, {true, true, true, true, true}},
        {"first of the hole", 0x5800, {false, false, true, true, true}},
        {"last of the hole", 0xFFFC, {false, false, true, true, true}},
        {"after the hole", 0x10000, {true, true, true, true, true}},
        {"last of the window", 0x1FFFC, {true, true, true, true, true}},
        {"beyond the window", 0x20000, {false, false, false, false, false}},
        {"receive address, newer layout", 0x5400, {false, true, true, true, true}},
        {"multicast table, newer layout", 0x5200, {false, true, true, true, true}},
        {"receive ring, newer layout", 0x2800, {false, true, true, true, true}},
        {"receive address, oldest layout", 0x0040, {true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        for (uint32_t index = 0; index < 5; index++) {
            SCOPED_TRACE(testing::Message() << c.name << ", adapter " << index);
            // The value contains the offset, as in 0xA5005800 for 0x5800, so one left by another
            // row cannot pass. The high byte keeps it from being 0, which is what an undecoded
            // register reads.
            const uint32_t value = 0xA5000000u | c.offset;
            EXPECT_TRUE(Write(index, c.offset, value));
            EXPECT_EQ(c.decoded[index] ? value : 0u, Read(index, c.offset));
            // Looks into the model's storage as well, which would reveal a write that was kept but
            // merely hidden from reads.
            EXPECT_EQ(c.decoded[index] ? value : 0u, SimDeviceStoredRegister(Device(index), c.offset));
        }
    }
}

TEST_F(SimFw1Test, StatusIsReadOnlyAndCarriesLanIdAndLink)
{
    // The second adapter is spelled out because Adapter always builds function 0. This one is
    // function 1 with its link down.
    Start(Adapter(0, kQ60) +
          "\n[adapter a1]\nfamily = 1g\nlocation = 0000:41:00.1\ndevice = 0x" +
          [] {
              char id[8];
              std::snprintf(id, sizeof id, "%04X", DeviceIdOf(kQ60));
              return std::string(id);
          }() +
          "\ndriver = xoln\nproc_listed = yes\nbar0 = 0xF1000000\nlink = Down\n");
    EXPECT_EQ(kStatusUp, Read(0, SIM_FW1_STATUS));
    EXPECT_TRUE(Write(0, SIM_FW1_STATUS, 0));
    EXPECT_EQ(kStatusUp, Read(0, SIM_FW1_STATUS));
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x41;
    // In this field the function number sits above five device bits: 1 << 5 is 0x20, device 0 and
    // function 1, matching 0000:41:00.1.
    location.DeviceFunction = 1u << 5;
    KEP_DEVICE_RESOURCE regions[KEP_DEVICE_MAX_RESOURCES] = {};
    uint64_t pointer = 0;
    ASSERT_EQ(0u, _KepMoxRequestMemoryRegions(&location, regions, &pointer));
    // A lost link clears its own bit and leaves speed and duplex set. The LAN ID field holds the
    // function number, here 1.
    EXPECT_EQ((kStatusUp & ~SIM_FW1_STATUS_LINK_UP) | (1u << SIM_FW1_STATUS_LAN_ID_SHIFT),
              _KepMoxReadRegister(pointer, 0xF1000000ull + SIM_FW1_STATUS, 4));
}

TEST_F(SimFw1Test, ADeadWindowReadsAllOnesAndTakesNoWrite)
{
    Start(Adapter(0, kLomLate, "dead_window = yes\n") + Adapter(1, kQ60, "dead_window = yes\n"));
    for (uint32_t index = 0; index < 2; index++) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SIM_FW1_DEAD_WINDOW, Read(index, SIM_FW1_STATUS));
        EXPECT_TRUE(Write(index, kScratch, 0x1234));
        EXPECT_EQ(SIM_FW1_DEAD_WINDOW, Read(index, kScratch));
        // The write was accepted by the driver but dropped by the device, so nothing waits behind
        // the dead window to appear later.
        EXPECT_EQ(0u, SimDeviceStoredRegister(Device(index), kScratch));
        // The same read without the driver in between: the all-ones answer comes from the device
        // itself.
        uint32_t value = 0;
        ASSERT_TRUE(SimDeviceReadRegister(Device(index), SIM_FW1_STATUS, &value));
        EXPECT_EQ(SIM_FW1_DEAD_WINDOW, value);
    }
    // The configuration window of a later LOM chipset still reaches the
    // registers: the road a module takes when the memory window is dead.
    WriteConfig(0, SIM_FW1_CONFIG_WINDOW_ADDRESS, SIM_FW1_CONFIG_WINDOW_ENABLE | SIM_FW1_STATUS);
    // The live status shows that dead_window shuts the memory road alone, with the register file
    // behind it still working.
    EXPECT_EQ(kStatusUp, ReadConfig(0, SIM_FW1_CONFIG_WINDOW_DATA));
    // The server family's Q60 has none: its 0x98/0x9C are plain configuration bytes.
    WriteConfig(1, SIM_FW1_CONFIG_WINDOW_ADDRESS, SIM_FW1_CONFIG_WINDOW_ENABLE | SIM_FW1_STATUS);
    EXPECT_EQ(0u, ReadConfig(1, SIM_FW1_CONFIG_WINDOW_DATA));
}

TEST_F(SimFw1Test, ConfigurationWindowReachesTheRegisterFile)
{
    Start(Adapter(0, kLomLate) + Adapter(1, kQ60) + Adapter(2, kQ71));
    struct Case {
        uint32_t index;
        bool window;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.index);
        // The address dword names the register and carries the enable bit. It has to be written
        // first, because it decides where the data dword goes.
        WriteConfig(c.index, SIM_FW1_CONFIG_WINDOW_ADDRESS, SIM_FW1_CONFIG_WINDOW_ENABLE | kScratch);
        WriteConfig(c.index, SIM_FW1_CONFIG_WINDOW_DATA, 0x600DF00Du);
        EXPECT_EQ(c.window ? 0x600DF00Du : 0u, SimDeviceStoredRegister(Device(c.index), kScratch));
        EXPECT_EQ(c.window ? 0x600DF00Du : 0u, Read(c.index, kScratch));
        // Without the window the dword is the configuration image's own.
        EXPECT_EQ(0x600DF00Du, ReadConfig(c.index, SIM_FW1_CONFIG_WINDOW_DATA));
        // With the enable bit clear, the window is closed.
        WriteConfig(c.index, SIM_FW1_CONFIG_WINDOW_ADDRESS, kScratch);
        // With the window closed this lands in configuration space. Were it still open, the
        // register would read 0x0BAD and not the earlier 0x600DF00D.
        WriteConfig(c.index, SIM_FW1_CONFIG_WINDOW_DATA, 0x0BADu);
        EXPECT_EQ(c.window ? 0x600DF00Du : 0u, SimDeviceStoredRegister(Device(c.index), kScratch));
    }
}

// ---- MSI-X table -------------------------------------------------------------------------

TEST_F(SimFw1Test, MsixTableInBar3OfTheGenerationsThatHaveOne)
{
    // Adapter 3 starts in D3 and serves the last check alone; the loop covers the first three.
    Start(Adapter(0, kQ60) + Adapter(1, kQ39) + Adapter(2, kLomLate) + Adapter(3, kQ71, "power_state = d3\n"));
    struct Case {
        uint32_t index;
        bool table;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.index);
        const uint64_t bar3 = kFirstBar0 + kBarSpacing * c.index + 0x800000ull;
        uint64_t mapped = 0;
        // Mapping must succeed on all three adapters, with or without a table. A missing table
        // shows in the accesses below, where both reads and writes return 0.
        ASSERT_EQ(0u, _KepMoxMapAddress(bar3, SIM_FW1_MSIX_WINDOW, &mapped, nullptr));
        const uint64_t pointer = Pointer(c.index);
        // Working on the last vector proves the table's full length, and one entry further is the
        // first address past its end.
        const uint64_t last = bar3 + (SIM_FW1_MSIX_VECTORS - 1) * SIM_FW1_MSIX_ENTRY_SIZE;
        // Every vector starts masked.
        EXPECT_EQ(c.table ? 1u : 0u, _KepMoxReadRegister(pointer, last + SIM_FW1_MSIX_VECTOR_CONTROL, 4));
        EXPECT_EQ(c.table ? 1 : 0, _KepMoxWriteRegister(pointer, last, 0xFEE00000u, 4));
        EXPECT_EQ(c.table ? 1 : 0, _KepMoxWriteRegister(pointer, last + 8, 0x4021u, 4));
        // Bit 0, the mask, is clear in this value and the other 31 bits are set. Reading back 0
        // shows both that the vector was unmasked and that the rest was not stored.
        EXPECT_EQ(c.table ? 1 : 0, _KepMoxWriteRegister(pointer, last + SIM_FW1_MSIX_VECTOR_CONTROL, 0xFFFFFFFEu, 4));
        EXPECT_EQ(c.table ? 0xFEE00000u : 0u, _KepMoxReadRegister(pointer, last, 4));
        EXPECT_EQ(c.table ? 0x4021u : 0u, _KepMoxReadRegister(pointer, last + 8, 4));
        // Only the mask bit of the vector control is writable.
        EXPECT_EQ(0u, _KepMoxReadRegister(pointer, last + SIM_FW1_MSIX_VECTOR_CONTROL, 4));
        // Past the table and in the pending bits: 0, no write lands.
        EXPECT_EQ(c.table ? 1 : 0, _KepMoxWriteRegister(pointer, bar3 + SIM_FW1_MSIX_PENDING, 0xFFFFFFFFu, 4));
        EXPECT_EQ(0u, _KepMoxReadRegister(pointer, bar3 + SIM_FW1_MSIX_PENDING, 4));
        EXPECT_EQ(0u, _KepMoxReadRegister(pointer, last + SIM_FW1_MSIX_ENTRY_SIZE, 4));
        // The vectors are the table's, not the register file's.
        EXPECT_EQ(0u, SimDeviceStoredRegister(Device(c.index), 0x800000u + (last - bar3)));
    }
    // A function in D3 answers its MSI-X BAR with all ones.
    EXPECT_EQ(SIM_FW1_DEAD_WINDOW, _KepMoxReadRegister(Pointer(3), kFirstBar0 + kBarSpacing * 3 + 0x800000ull, 4));
}

// ---- Power state ------------------------------------------------------------------------

TEST_F(SimFw1Test, AFunctionInD3AnswersNoMemoryAccessUntilMovedToD0)
{
    Start(Adapter(0, kLomLate, "power_state = d3\n") + Adapter(1, kQ71, "power_state = d3\n"));
    struct Case {
        uint32_t index;
        uint32_t pmControl;
    };
    // The control register lies 4 bytes into the PM capability: 0xC8 + 4 = 0xCC on the LOM part
    // and 0x40 + 4 = 0x44 on Q71.
    for (const Case c : {Case{0, 0xCC}, Case{1, 0x44}}) {
        SCOPED_TRACE(c.pmControl);
        // Kept for the write back, which must clear the state bits and leave the remaining bits as
        // they were.
        const uint32_t pm = ReadConfig(c.index, c.pmControl);
        EXPECT_EQ(SIM_FW1_PM_STATE_D3, pm & SIM_FW1_PM_STATE_MASK);
        EXPECT_EQ(SIM_FW1_PM_STATE_D3, SimFw1PowerState(Device(c.index)));
        EXPECT_EQ(SIM_FW1_DEAD_WINDOW, Read(c.index, SIM_FW1_STATUS));
        EXPECT_TRUE(Write(c.index, kScratch, 0x77));
        // The write made in D3 is lost, not held back until D0, which is why it is repeated after
        // the move.
        EXPECT_EQ(0u, SimDeviceStoredRegister(Device(c.index), kScratch));
        // Written back with the state bits cleared, the function is in D0.
        WriteConfig(c.index, c.pmControl, pm & ~SIM_FW1_PM_STATE_MASK);
        EXPECT_EQ(0u, ReadConfig(c.index, c.pmControl) & SIM_FW1_PM_STATE_MASK);
        EXPECT_EQ(0u, SimFw1PowerState(Device(c.index)));
        // The native base driver's image of the configuration space agrees.
        uint8_t image[4] = {};
        ASSERT_TRUE(SimDeviceReadConfig(Device(c.index), c.pmControl, image, sizeof image));
        EXPECT_EQ(0u, image[0] & SIM_FW1_PM_STATE_MASK);
        EXPECT_EQ(kStatusUp, Read(c.index, SIM_FW1_STATUS));
        EXPECT_TRUE(Write(c.index, kScratch, 0x77));
        EXPECT_EQ(0x77u, Read(c.index, kScratch));
    }
    // The host keeps the power state: the next process finds the functions in D0.
    Reload();
    for (uint32_t index = 0; index < 2; index++) {
        SCOPED_TRACE(index);
        EXPECT_EQ(0u, SimFw1PowerState(Device(index)));
        // Read from the device directly, because the driver connection does not survive the
        // reload.
        EXPECT_EQ(kStatusUp, DeviceRead(index, SIM_FW1_STATUS));
        EXPECT_EQ(0x77u, DeviceRead(index, kScratch));
    }
}

TEST_F(SimFw1Test, AStuckFunctionStaysInD3)
{
    Start(Adapter(0, kLomLate, "power_state = d3\n"), "a0.d3_stuck = yes\n");
    const uint32_t pm = ReadConfig(0, 0xCC);
    // The same write moves the function to D0 in the test above, so the fault alone accounts for
    // the difference.
    WriteConfig(0, 0xCC, pm & ~SIM_FW1_PM_STATE_MASK);
    EXPECT_EQ(SIM_FW1_PM_STATE_D3, ReadConfig(0, 0xCC) & SIM_FW1_PM_STATE_MASK);
    EXPECT_EQ(SIM_FW1_DEAD_WINDOW, Read(0, SIM_FW1_STATUS));
    // Other bits of the register still take the write.
    WriteConfig(0, 0xCC, (pm & ~SIM_FW1_PM_STATE_MASK) | 0x100u);
    // The mask 0x1FF covers bits 0 to 8: bit 8 must have taken the write, the state must still be
    // D3, and bits 2 to 7 must be clear.
    EXPECT_EQ(0x100u | SIM_FW1_PM_STATE_D3, ReadConfig(0, 0xCC) & 0x1FFu);
}

TEST_F(SimFw1Test, FaultSwitchesBelongToTheFamily)
{
    Start(Adapter(0, kLomLate));
    std::string error;
    EXPECT_TRUE(host_->SetFault("a0.d3_stuck", "yes", &error)) << error;
    // This switch takes yes or no and refuses a number, unlike indirect_no_done, which accepts a
    // count or always.
    EXPECT_FALSE(host_->SetFault("a0.d3_stuck", "3", &error));
    EXPECT_TRUE(host_->SetFault("a0.indirect_no_done", "always", &error)) << error;
    // A separate host with one adapter of another family. The switch must be refused for it, and
    // the error must name the family it belongs to.
    TempSimHost other("[host]\n[adapter x]\nfamily = 40g\nlocation = 0000:10:00.0\ndevice = 0x1572\ndriver = dorvn\n");
    ASSERT_TRUE(other.Ok()) << other.Error();
    EXPECT_FALSE(other.SetFault("x.d3_stuck", "yes", &error));
    EXPECT_NE(std::string::npos, error.find("families 1g")) << error;
}

// ---- LOM indirect window ----------------------------------------------------------------

TEST_F(SimFw1Test, IndirectWindowReadsAndWritesTheNamedRegister)
{
    // Behind the LOM window 0x1000-0x13FF, 0x2000-0x26FF and 0x3000-0x36FF are
    // the circuit breaker's (sim_fw1_breaker.h); 0x1400 is a plain register there too.
    constexpr uint32_t kWindowScratch = 0x1400;
    // A count of 1 makes the fault swallow one command, so the same write succeeds when it is
    // repeated in the loop below.
    Start(Adapter(0, kRux8) + Adapter(1, kQ60), "a0.indirect_no_done = 1\n");
    // The first command's done bit never rises and it reaches nothing.
    ASSERT_TRUE(Write(0, SIM_FW1_INDIRECT_ADDRESS, kWindowScratch));
    ASSERT_TRUE(Write(0, SIM_FW1_INDIRECT_WRITE_DATA, 0xFEEDu));
    ASSERT_TRUE(Write(0, SIM_FW1_INDIRECT_COMMAND, SIM_FW1_INDIRECT_WRITE));
    // The command reads back as written, without the done bit that a caller would be polling for.
    EXPECT_EQ(SIM_FW1_INDIRECT_WRITE, Read(0, SIM_FW1_INDIRECT_COMMAND));
    EXPECT_EQ(0u, SimDeviceStoredRegister(Device(0), kWindowScratch));
    struct Step {
        uint32_t command;
        // The trailing underscore is needed because register is a C++ keyword.
        uint32_t register_;
        uint32_t data;
    };
    // The order matters: the first step stores 0xFEED, the second reads it back through the
    // window, and the third reads a register the window never wrote.
    for (const Step s : {Step{SIM_FW1_INDIRECT_WRITE, kWindowScratch, 0xFEEDu}, Step{SIM_FW1_INDIRECT_READ, kWindowScratch, 0xFEEDu},
                         Step{SIM_FW1_INDIRECT_READ, SIM_FW1_STATUS, kStatusUp}}) {
        SCOPED_TRACE(testing::Message() << s.command << " " << std::hex << s.register_);
        ASSERT_TRUE(Write(0, SIM_FW1_INDIRECT_ADDRESS, s.register_));
        if (s.command == SIM_FW1_INDIRECT_WRITE) {
            ASSERT_TRUE(Write(0, SIM_FW1_INDIRECT_WRITE_DATA, s.data));
        }
        // Writing the command starts the transfer, so the address, and the data for a write, must
        // be in place before it.
        ASSERT_TRUE(Write(0, SIM_FW1_INDIRECT_COMMAND, s.command));
        EXPECT_EQ(s.command | SIM_FW1_INDIRECT_DONE, Read(0, SIM_FW1_INDIRECT_COMMAND));
        if (s.command == SIM_FW1_INDIRECT_READ) {
            EXPECT_EQ(s.data, Read(0, SIM_FW1_INDIRECT_READ_DATA));
        }
    }
    // The value is also visible through BAR0: the window reaches the same register and keeps no
    // copy of its own.
    EXPECT_EQ(0xFEEDu, Read(0, kWindowScratch));
    // A MAC without the window keeps 0x5B60 as a plain register.
    ASSERT_TRUE(Write(1, SIM_FW1_INDIRECT_COMMAND, SIM_FW1_INDIRECT_READ));
    EXPECT_EQ(SIM_FW1_INDIRECT_READ, Read(1, SIM_FW1_INDIRECT_COMMAND));
}

// ---- Write log and persistence ------------------------------------------------------------

TEST_F(SimFw1Test, WriteLogKeepsTheOrderOfTheWritesTheDeviceTook)
{
    // Both adapters are of the same generation, so the missing log of the second is due to the key
    // alone.
    Start(Adapter(0, kLomLate, "register_write_log = yes\n") + Adapter(1, kLomLate));
    ASSERT_TRUE(Write(0, 0x0000, 0x04000000u));
    ASSERT_TRUE(Write(0, kScratch, 1));
    WriteConfig(0, SIM_FW1_CONFIG_WINDOW_ADDRESS, SIM_FW1_CONFIG_WINDOW_ENABLE | 0x0018);
    WriteConfig(0, SIM_FW1_CONFIG_WINDOW_DATA, 0x2000u);
    ASSERT_TRUE(Write(0, kScratch, 2));
    ASSERT_TRUE(Write(0, SIM_FW1_STATUS, 3)); // read only, but the device took the write
    ASSERT_TRUE(Write(1, kScratch, 9));
    // The flag marks a write that came through the configuration window. Selecting the register
    // there adds no entry, just the data does, and the two writes to kScratch stay separate.
    const std::vector<SimFw1RegisterWrite> expected = {
        {0x0000, 0x04000000u, false}, {kScratch, 1, false},      {0x0018, 0x2000u, true},
        {kScratch, 2, false},         {SIM_FW1_STATUS, 3, false},
    };
    EXPECT_EQ(expected, SimFw1RegisterWrites(Device(0)));
    EXPECT_TRUE(SimFw1RegisterWrites(Device(1)).empty());
    std::string text;
    ASSERT_TRUE(SimReadFile(host_->Directory() + "/state/a0/register_writes.txt", &text));
    EXPECT_EQ(expected, SimFw1ParseRegisterWrites(text));
    EXPECT_FALSE(SimReadFile(host_->Directory() + "/state/a1/register_writes.txt", &text));
    // The next process appends to the same file.
    Reload();
    // Goes straight to the device, since no driver connection is open after the reload.
    ASSERT_TRUE(SimDeviceWriteRegister(Device(0), kScratch, 4));
    ASSERT_TRUE(SimReadFile(host_->Directory() + "/state/a0/register_writes.txt", &text));
    const std::vector<SimFw1RegisterWrite> logged = SimFw1ParseRegisterWrites(text);
    // An ASSERT, because back() below must not be called on an empty vector.
    ASSERT_EQ(expected.size() + 1, logged.size());
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ((SimFw1RegisterWrite{kScratch, 4, false}), logged.back());
}

TEST_F(SimFw1Test, ADeadWindowLogsNoWrite)
{
    Start(Adapter(0, kLomLate, "register_write_log = yes\ndead_window = yes\n"));
    ASSERT_TRUE(Write(0, kScratch, 1));
    // The driver reported the write as done, yet the log is empty: it records what the device
    // took, not what was sent.
    EXPECT_TRUE(SimFw1RegisterWrites(Device(0)).empty());
}

TEST_F(SimFw1Test, RegistersPersistAcrossAReload)
{
    Start(Adapter(0, kQ17) + Adapter(1, kQ71));
    ASSERT_TRUE(Write(0, 0x0040, 0x11223344u));
    // 0x5400 is used on Q71 because Q17 does not decode it and would read 0 with or without a
    // reload.
    ASSERT_TRUE(Write(1, 0x5400, 0x55667788u));
    Reload();
    EXPECT_EQ(0x11223344u, DeviceRead(0, 0x0040));
    EXPECT_EQ(0x55667788u, DeviceRead(1, 0x5400));
    EXPECT_EQ(kStatusUp, DeviceRead(1, SIM_FW1_STATUS));
}

TEST(SimFw1Host, KeysOfTheModelAreChecked)
{
    struct Case {
        const char *line;
        bool good;
    };
    const Case cases[] = {
        {"power_state = d3\n", true},  {"power_state = d0\n", true},        {"power_state = d2\n", false},
        {"dead_window = yes\n", true}, {"dead_window = maybe\n", false},    {"register_write_log = no\n", true},
        {"register_write_log = 1\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh host and error string for each line, so nothing from a refused description
        // reaches the next case.
        SimHost host;
        std::string error;
        // The line under test comes last and so falls in the adapter's section. The other keys
        // stay the same, which leaves that line to decide the outcome.
        const std::string text =
            std::string("[adapter a]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x1EB0\ndriver = xoln\n") +
            c.line;
        EXPECT_EQ(c.good, SimHostParseDescription(text, &host, &error)) << error;
    }
}

} // namespace
