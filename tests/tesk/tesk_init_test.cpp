// Opening a 10-gigabit adapter: the access-layer MAC type of every device
// ID, the init-flag handling, the register window of each generation and
// its bounds, the I/O-port road, the choice of the register pair, and the
// release that leaves nothing mapped; on a simulated host with one adapter
// of each generation, and on bare records where no host is needed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "device_i.h"
#include "device_priv_i.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "kepos_debug.h"
#include "module3.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_i_functable.h"

namespace {

// Each listed device ID goes through three lookups that must agree: the one on a PCI configuration
// image, the one on a shared-code record and the one on an adapter record. A device ID added to
// the family needs a place in one of these rows, and must not stay in the KEP_MAC_TYPE_NONE row.
TEST(TeskMacTypeTest, EveryDeviceIdOfTheFamily)
{
    const struct {
        uint64_t MacType;
        std::vector<uint16_t> DeviceIds;
    } rows[] = {
        {KEP_MAC_TYPE_10G_J21,
         {0x10B6, 0x10C6, 0x10C7, 0x10C8, 0x10DB, 0x10DD, 0x10E1, 0x10EC, 0x10F1, 0x10F4, 0x1508, 0x150B}},
        {KEP_MAC_TYPE_10G_J23,
         {0x10D8, 0x10F7, 0x10F8, 0x10F9, 0x10FA, 0x10FB, 0x10FC, 0x1507, 0x1514, 0x1517, 0x151C, 0x1529, 0x152A,
          0x154A, 0x154D, 0x1557, 0x1558, 0x155D, 0xF0C4}},
        {KEP_MAC_TYPE_10G_J46, {0x1512, 0x1528, 0x155C, 0x1560, 0xF0C2}},
        {KEP_MAC_TYPE_10G_J47, {0x1562, 0x1563, 0x15D1, 0xF0C6}},
        {KEP_MAC_TYPE_10G_J47EM_X, {0x15A7, 0x15AA, 0x15AB, 0x15AC, 0x15AD, 0x15AE, 0x15B0, 0xF0C7}},
        {KEP_MAC_TYPE_10G_J47EM_A,
         {0x1306, 0x1307, 0x15C2, 0x15C3, 0x15C4, 0x15C6, 0x15C7, 0x15C8, 0x15CA, 0x15CC, 0x15CE, 0x15E4, 0x15E5,
          0xF0C9}},
        {KEP_MAC_TYPE_10G_J63, {0x57AC, 0x57AE, 0x57AF, 0x57B0, 0x57B1, 0x57B2}},
        {KEP_MAC_TYPE_10G_VF,
         {0x10ED, 0x152E, 0x1515, 0x1530, 0x1564, 0x1565, 0x15A8, 0x15A9, 0x15B4, 0x15C5, 0x57AD}},
        // Not the family's: unlisted IDs, inside and beside its ranges.
        {KEP_MAC_TYPE_NONE, {0x0000, 0x1509, 0x1572, 0x1592, 0x57AB, 0x57B3, 0xFFFF}},
    };
    for (const auto &row : rows) {
        for (uint16_t id : row.DeviceIds) {
            SCOPED_TRACE(testing::Message() << "device 0x" << std::hex << id);
            // A new zeroed image for each ID, because the vendor is overwritten further down and
            // must not carry over to the next ID.
            PCI_DEVICE image = {};
            image.VendorId = 0x8086;
            image.DeviceId = id;
            EXPECT_EQ(row.MacType, _KepTeskGetMacTypeFromPci(&image));
            // Asked while the vendor is still 0x8086. The expected answer is derived from the row,
            // so support and a MAC type other than KEP_MAC_TYPE_NONE must go together.
            EXPECT_EQ(row.MacType != KEP_MAC_TYPE_NONE, _KepTeskIsDeviceIdSupported(&image));
            // Another vendor's function with the same device ID is not ours.
            image.VendorId = 0x8087;
            EXPECT_EQ(KEP_MAC_TYPE_NONE, _KepTeskGetMacTypeFromPci(&image));

            tesk_hw hw = {};
            hw.vendor_id = 0x8086;
            hw.device_id = id;
            // Seeded with a valid type, so that an unlisted ID such as 0x1509 passes only if the
            // lookup itself overwrites the field with tesk_mac_unknown.
            hw.mac.type = tesk_mac_J63;
            EXPECT_EQ(row.MacType, _KepTeskGetMacTypeFromSharedCode(&hw));
            if (row.MacType == KEP_MAC_TYPE_NONE) {
                EXPECT_EQ(tesk_mac_unknown, hw.mac.type);
            }

            auto adapter = std::make_unique<KEP_ADAPTER_STRUCTURE>();
            std::memset(static_cast<void *>(adapter.get()), 0, sizeof(KEP_ADAPTER_STRUCTURE));
            adapter->VendorId = 0x8086;
            adapter->DeviceId = id;
            // A seed again: for an unlisted ID the call must return false and still replace this
            // value with KEP_MAC_TYPE_NONE, rather than leave the old type behind.
            adapter->MacType = 0x1234;
            EXPECT_EQ(row.MacType != KEP_MAC_TYPE_NONE, _KepTeskSetMacTypeFromIds(adapter.get()));
            EXPECT_EQ(row.MacType, adapter->MacType);
        }
    }
    // A null record gives KEP_MAC_TYPE_NONE, the same answer as an unlisted device, so callers get
    // no separate error for it.
    EXPECT_EQ(KEP_MAC_TYPE_NONE, _KepTeskGetMacTypeFromPci(nullptr));
    EXPECT_EQ(KEP_MAC_TYPE_NONE, _KepTeskGetMacTypeFromSharedCode(nullptr));
}

// A bare adapter record (not registered with the access layer) and a device
// record without resources: nothing can be mapped.
struct BareRecord {
    std::unique_ptr<KEP_ADAPTER_STRUCTURE> Adapter = std::make_unique<KEP_ADAPTER_STRUCTURE>();
    KEP_DEVICE Device = {};
    KEP_DEVICE_LOCATION Location = {};
    // A plain alias of Adapter without ownership; it is valid only as long as the BareRecord
    // lives. It is a member because the open takes the address of a handle.
    KEP_ADAPTER_HANDLE Handle = nullptr;

    // MacType stays 0 for the tests that run the open, which looks at DeviceId. The
    // register-access tests skip the open and pass the type directly, since the bounds depend on
    // it.
    explicit BareRecord(uint16_t DeviceId, uint64_t MacType = 0)
    {
        std::memset(static_cast<void *>(Adapter.get()), 0, sizeof(KEP_ADAPTER_STRUCTURE));
        Adapter->VendorId = 0x8086;
        Adapter->DeviceId = DeviceId;
        Adapter->MacType = MacType;
        // The memset leaves 0 here, and 0 can be a real descriptor number, so the field is set to
        // -1 by hand.
        Adapter->BaseDriverDescriptor = -1;
        Handle = Adapter.get();
    }
    // Runs the family's release after each use, also when the open was refused, failed or was not
    // called. The body runs before the members are destroyed, so the release still sees a live
    // record. Its status is dropped, as some of these records have nothing to release.
    ~BareRecord() { (void)_KepTeskReleaseAdapter(Adapter.get()); }
};

// The route bits are 0x2 and 0x4. 0x40000006 carries both and is refused, while 0x40000104 carries
// only 0x4 and gets as far as looking for a register route, where a bare record fails.
TEST(TeskInitFlagsTest, RouteBitsAndVirtualFunctionFlags)
{
    const struct {
        const char *Name;
        uint16_t DeviceId;
        uint32_t Flags;
        KEP_STATUS Status;
        // What InitFlags must hold after a failed open. For a virtual function 0xE0000184 & 0xFF
        // leaves 0x84; the physical function 0x10FB keeps 0x40000104 whole, and so does an
        // unlisted device with its flags.
        uint32_t KeptFlags;
    } rows[] = {
        // Both route bits: refused before anything is allocated.
        {"PF, both route bits", 0x10FB, 0x40000006u, KEP_INVALID_PARAMETER, 0},
        {"VF, both route bits in the low byte", 0x10ED, 0x40000106u, KEP_INVALID_PARAMETER, 0},
        // A virtual function keeps the low 8 bits only; with no register
        // window and I/O ports not supported on this OS the open fails.
        {"VF 0x10ED", 0x10ED, 0x40000104u, KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, 0x04u},
        {"VF 0x15B4", 0x15B4, 0xE0000184u, KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, 0x84u},
        {"PF 0x10FB", 0x10FB, 0x40000104u, KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, 0x40000104u},
        // Unknown to the family.
        {"unlisted device", 0x1509, 0x20000000u, KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, 0x20000000u},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // A new record for each row, so that flags kept by one open cannot be taken for the result
        // of the next.
        BareRecord record(row.DeviceId);
        EXPECT_EQ(row.Status,
                  _KepTeskInitializeAdapter(&record.Location, &record.Device, &record.Handle, row.Flags));
        if (row.Status == KEP_INVALID_PARAMETER) {
            // The constructor zeroed InitFlags, so 0 here shows that the refusal comes before the
            // flags are stored. The other failures come after that point and leave the flags in
            // the record.
            EXPECT_EQ(0u, record.Adapter->InitFlags);
        } else {
            EXPECT_EQ(row.KeptFlags, record.Adapter->InitFlags);
        }
        // A refused or failed open keeps nothing.
        EXPECT_EQ(nullptr, record.Adapter->AdapterInterface);
        EXPECT_EQ(nullptr, record.Adapter->MappedRegisterBase);
    }
}

// Two kinds of null are told apart. A missing handle pointer or device record is a bad parameter,
// while a valid pointer to a null handle is reported as an invalid handle.
TEST(TeskInitFlagsTest, InvalidArguments)
{
    BareRecord record(0x10FB);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskInitializeAdapter(&record.Location, &record.Device, nullptr, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskInitializeAdapter(&record.Location, nullptr, &record.Handle, 0));
    KEP_ADAPTER_HANDLE none = nullptr;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepTeskInitializeAdapter(&record.Location, &record.Device, &none, 0));
}

TEST(TeskInitFlagsTest, NoRegisterRouteIsLoggedAndFails)
{
    // Must exist before the open, since the message is written while the open runs.
    DebugCapture capture(0x200);
    BareRecord record(0x10FB);
    EXPECT_EQ(KEP_STATUS_ADAPTER_INITIALIZATION_FAILED,
              _KepTeskInitializeAdapter(&record.Location, &record.Device, &record.Handle, 0));
    // A substring search: npos means the message is absent, and other log text may stand before or
    // after it.
    EXPECT_NE(std::string::npos,
              capture.Text().find("Device could not get mapped memory address or access CSR via PCI I/O or Port I/O "
                                  "was forced\n"));
}

// The order of two checks shows in the second row: offset 0x200000 is outside the window, yet with
// I/O base 0 the answer is KEP_STATUS_IO_FAILURE and not KEP_STATUS_INVALID_MAC_REGISTER.
TEST(TeskRegisterAccessTest, IoPortsNeedAnIoBaseBeforeTheWindowCheck)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        uint64_t IoBase;
        // The outside rows with an I/O base use the window size itself, which is the first offset
        // past the end. The J63 inside row uses 0x100000 - 4 = 0xFFFFC, the last dword.
        uint32_t Offset;
        KEP_STATUS Status;
    } rows[] = {
        {"no I/O base, inside", KEP_MAC_TYPE_10G_J23, 0, 0x8, KEP_STATUS_IO_FAILURE},
        {"no I/O base, outside", KEP_MAC_TYPE_10G_J23, 0, 0x200000, KEP_STATUS_IO_FAILURE},
        {"J23 outside", KEP_MAC_TYPE_10G_J23, 0xE000, 0x20000, KEP_STATUS_INVALID_MAC_REGISTER},
        {"J47 outside", KEP_MAC_TYPE_10G_J47, 0xE000, 0x40000, KEP_STATUS_INVALID_MAC_REGISTER},
        {"J63 outside", KEP_MAC_TYPE_10G_J63, 0xE000, 0x100000, KEP_STATUS_INVALID_MAC_REGISTER},
        // Port I/O is not supported on this OS: the read yields 0.
        {"J63 inside", KEP_MAC_TYPE_10G_J63, 0xE000, 0xFFFFC, KEP_SUCCESS},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        BareRecord record(0x10FB, row.MacType);
        record.Adapter->IoBase = row.IoBase;
        // A non-zero pattern, so that the 0 expected from a successful read must really have been
        // stored.
        uint32_t value = 0xA5A5A5A5u;
        EXPECT_EQ(row.Status, _KepTeskReadIoRegister32(record.Handle, row.Offset, &value));
        // The write has to pass the same checks in the same order as the read, so one expected
        // status serves both.
        EXPECT_EQ(row.Status, _KepTeskWriteIoRegister32(record.Handle, row.Offset, 1));
        // The value is checked on success only; the test sets no rule for what a failed read
        // leaves in it.
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(0u, value);
        }
    }
    // This record has I/O base 0 as well, yet the answer is KEP_INVALID_PARAMETER: the null check
    // on the result pointer comes before the check of the I/O base.
    BareRecord record(0x10FB, KEP_MAC_TYPE_10G_J23);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskReadIoRegister32(record.Handle, 0x8, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskReadMacRegister32(record.Handle, 0x8, nullptr));
}

// Mode 1 installs the I/O-port pair, and modes 0 and 2 the memory-mapped pair. With Flag 1 the
// call answers KEP_STATUS_NOT_IMPLEMENTED but still installs the pair, so a caller may not read
// that status as "nothing changed".
TEST(TeskRegisterAccessTest, SelectRegisterAccessInstallsThePair)
{
    const struct {
        uint32_t Mode;
        uint32_t Flag;
        // Held as void * because the read and write functions have different signatures; the
        // pointers are only compared, not called.
        void *Read;
        void *Write;
        KEP_STATUS Status;
    } rows[] = {
        {1, 0, reinterpret_cast<void *>(_KepTeskReadIoRegister32), reinterpret_cast<void *>(_KepTeskWriteIoRegister32),
         KEP_SUCCESS},
        {0, 0, reinterpret_cast<void *>(_KepTeskReadMacRegister32),
         reinterpret_cast<void *>(_KepTeskWriteMacRegister32), KEP_SUCCESS},
        {2, 0, reinterpret_cast<void *>(_KepTeskReadMacRegister32),
         reinterpret_cast<void *>(_KepTeskWriteMacRegister32), KEP_SUCCESS},
        {1, 1, reinterpret_cast<void *>(_KepTeskReadIoRegister32), reinterpret_cast<void *>(_KepTeskWriteIoRegister32),
         KEP_STATUS_NOT_IMPLEMENTED},
        {0, 1, reinterpret_cast<void *>(_KepTeskReadMacRegister32),
         reinterpret_cast<void *>(_KepTeskWriteMacRegister32), KEP_STATUS_NOT_IMPLEMENTED},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.Mode << ", flag " << row.Flag);
        BareRecord record(0x10FB, KEP_MAC_TYPE_10G_J23);
        EXPECT_EQ(row.Status, _KepTeskSelectRegisterAccess(record.Handle, row.Mode, row.Flag));
        // The record's function table starts zeroed, so a match means this call filled the slot.
        // Read and write are checked separately, because a mixed pair would send reads and writes
        // along different roads.
        EXPECT_EQ(row.Read, reinterpret_cast<void *>(record.Adapter->FunctionTable.ReadMacRegister32));
        EXPECT_EQ(row.Write, reinterpret_cast<void *>(record.Adapter->FunctionTable.WriteMacRegister32));
    }
}

// The size depends on the MAC type alone, so no adapter record is needed. It is also the first
// offset that is out of bounds: with 0x20000 the last dword is at 0x1FFFC.
TEST(TeskRegisterAccessTest, WindowSizeByGeneration)
{
    const struct {
        uint64_t MacType;
        uint32_t Size;
    } rows[] = {
        {KEP_MAC_TYPE_10G_J21, 0x20000},     {KEP_MAC_TYPE_10G_J23, 0x20000},     {KEP_MAC_TYPE_10G_J46, 0x20000},
        {KEP_MAC_TYPE_10G_J47, 0x40000},     {KEP_MAC_TYPE_10G_J47EM_X, 0x40000}, {KEP_MAC_TYPE_10G_J47EM_A, 0x40000},
        {KEP_MAC_TYPE_10G_J63, 0x100000},    {KEP_MAC_TYPE_10G_VF, 0x40000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "MAC type 0x" << std::hex << row.MacType);
        EXPECT_EQ(row.Size, _KepTeskGetCsrWindowSize(row.MacType));
    }
}

// One adapter of each generation on a simulated host.
constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter j21]\nfamily = 10g\nlocation = 0000:31:00.0\ndevice = 0x10C6\ndriver = teskn\n"
                         "\n[adapter j23]\nfamily = 10g\nlocation = 0000:32:00.0\ndevice = 0x10FB\ndriver = teskn\n"
                         "\n[adapter j46]\nfamily = 10g\nlocation = 0000:33:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "\n[adapter j47]\nfamily = 10g\nlocation = 0000:34:00.0\ndevice = 0x1563\ndriver = teskn\n"
                         "\n[adapter j47x]\nfamily = 10g\nlocation = 0000:35:00.0\ndevice = 0x15AB\ndriver = teskn\n"
                         "\n[adapter j47a]\nfamily = 10g\nlocation = 0000:36:00.0\ndevice = 0x15C4\ndriver = teskn\n"
                         "\n[adapter j63]\nfamily = 10g\nlocation = 0000:37:00.0\ndevice = 0x57AE\ndriver = teskn\n";

class TeskHostTest : public TeskOnSimHost {
protected:
    // The base class keeps the pointer and not a copy of the text, which works because kHost has
    // static storage.
    TeskHostTest() : TeskOnSimHost(kHost) {}
};

// One row for each adapter section of kHost; a section added there is opened by the test below
// only once it has a row here.
const struct Generation {
    const char *Name;
    // The bus part of the location in kHost, which is read as hexadecimal: 0000:31:00.0 is 0x31.
    uint8_t Bus;
    uint64_t MacType;
    uint32_t Window;
    // The expected ApiState.VariantFlag, 1 for the two J47EM generations and 0 for the rest.
    uint8_t Variant;
} kGenerations[] = {
    {"J21", 0x31, KEP_MAC_TYPE_10G_J21, 0x20000, 0},       {"J23", 0x32, KEP_MAC_TYPE_10G_J23, 0x20000, 0},
    {"J46", 0x33, KEP_MAC_TYPE_10G_J46, 0x20000, 0},       {"J47", 0x34, KEP_MAC_TYPE_10G_J47, 0x40000, 0},
    {"J47EM_x", 0x35, KEP_MAC_TYPE_10G_J47EM_X, 0x40000, 1}, {"J47EM_a", 0x36, KEP_MAC_TYPE_10G_J47EM_A, 0x40000, 1},
    {"J63", 0x37, KEP_MAC_TYPE_10G_J63, 0x100000, 0},
};

// Opens, checks and releases one generation at a time. The handle count must be back at 0 before
// the next one starts, so a leak is reported under the generation that caused it.
TEST_F(TeskHostTest, EachGenerationOpensWithItsWindowAndReleasesEverything)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        KEP_ADAPTER_HANDLE handle = nullptr;
        // 0x68001020 contains both 0x20000000 and 0x40000000, the EEPROM and flash bits of the NVM
        // flag test below. That is why the J63 open is expected to switch its ACI mode.
        ASSERT_EQ(0u, KepInitializeAdapter(OnBus(g.Bus), nullptr, &handle, 0x68001020u));
        KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
        ASSERT_NE(nullptr, adapter);
        EXPECT_EQ(g.MacType, adapter->MacType);
        EXPECT_NE(nullptr, adapter->MappedRegisterBase);
        EXPECT_NE(0u, adapter->RegisterPhysicalAddress);
        EXPECT_EQ(g.Variant, adapter->ApiState.VariantFlag);
        ASSERT_NE(nullptr, adapter->AdapterInterface);
        const tesk_hw *hw = _KepTeskGetHw(handle);
        // The shared-code record and the adapter record refer to each other and share one register
        // base. Both sides must agree, or shared code would reach another window than the access
        // layer does.
        EXPECT_EQ(adapter, hw->back);
        EXPECT_EQ(adapter->MappedRegisterBase, hw->csr_base);
        EXPECT_EQ(adapter->DeviceId, hw->device_id);
        EXPECT_TRUE(hw->adapter_stopped);
        // The shared code was initialized for the generation.
        EXPECT_EQ(g.MacType, _KepTeskMacTypeFromSharedMacType(hw->mac.type));
        EXPECT_NE(nullptr, hw->reg_values);
        EXPECT_TRUE(hw->mac.fc.fc_autoneg_disabled);
        EXPECT_EQ(2u, hw->phy.smart_speed);
        EXPECT_TRUE(hw->force_full_reset);
        EXPECT_TRUE(hw->allow_untested_modules);
        // J21 reads its port configuration from the EEPROM when the bus
        // facts are read at the end of the open, which sets the EEPROM
        // parameters (and their 10 ms delay) after the open cleared it.
        EXPECT_EQ(g.MacType == KEP_MAC_TYPE_10G_J21 ? 10u : 0u, hw->eeprom.semaphore_delay);
        // J63 with NVM access switches to the Tools ACI.
        EXPECT_EQ(g.MacType == KEP_MAC_TYPE_10G_J63, hw->tools_aci_mode);
        // The open must end with the memory-mapped pair installed; with the I/O-port pair the
        // reads below would take the other road.
        EXPECT_EQ(reinterpret_cast<void *>(_KepTeskReadMacRegister32),
                  reinterpret_cast<void *>(adapter->FunctionTable.ReadMacRegister32));

        // The register window's last dword is in, the next one is out.
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, g.Window - 4, &value));
        EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, KepReadMacRegister32(handle, g.Window, &value));
        // The write obeys the same bound as the read. For J21 the window is 0x20000, so 0x1FFFC is
        // accepted and 0x20000 refused.
        EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, KepWriteMacRegister32(handle, g.Window, 0));
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x8, &value));
        // All ones is what a PCI read yields when no device answers, so this shows that the window
        // leads to the simulated device.
        EXPECT_NE(0xFFFFFFFFu, value);

        // The family's release gives back every window and the interface.
        EXPECT_EQ(0u, _KepTeskReleaseAdapter(handle));
        EXPECT_EQ(nullptr, adapter->MappedRegisterBase);
        EXPECT_EQ(0u, adapter->RegisterPhysicalAddress);
        EXPECT_EQ(nullptr, adapter->MsixTableMapping);
        EXPECT_EQ(nullptr, adapter->FlashInfo.WindowBase);
        EXPECT_EQ(nullptr, adapter->AdapterInterface);
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
        EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
    }
}

// From J46 on, either NVM bit turns into both: 0x20000000 and 0x40000000 each become 0x60000000.
// J21 and J23 keep just the bit they were given, and flags of 0 stay 0 even on J46.
TEST_F(TeskHostTest, NvmFlagsOnJ46AndLaterAskForBoth)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        uint32_t Flags;
        uint32_t Kept;
    } rows[] = {
        {"J46, EEPROM only", 0x33, 0x20000000u, 0x60000000u},
        {"J46, flash only", 0x33, 0x40000000u, 0x60000000u},
        {"J47EM_a, EEPROM only", 0x36, 0x20000000u, 0x60000000u},
        {"J23, EEPROM only", 0x32, 0x20000000u, 0x20000000u},
        {"J21, flash only", 0x31, 0x40000000u, 0x40000000u},
        {"J46, none", 0x33, 0u, 0u},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(OnBus(row.Bus), nullptr, &handle, row.Flags));
        EXPECT_EQ(row.Kept, _KepGetAdapterStructure(handle)->InitFlags);
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
    }
}

// The facts are checked twice, in the interface state and in the log written during the open, so
// the two cannot drift apart unnoticed.
TEST_F(TeskHostTest, J63ReadsItsNvmFactsAndFillsTheTableAgain)
{
    DebugCapture capture(0x80000);
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(OnBus(0x37), nullptr, &handle, 0x68001020u));
    // Points into what the open set up for this adapter, so all reads through it come before the
    // release at the end.
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(handle);
    ASSERT_NE(nullptr, interface);
    const std::string log = capture.Text();
    EXPECT_NE(std::string::npos, log.find("NVM Present                  : ")) << log;
    EXPECT_NE(std::string::npos, log.find("Blank Flash Detected         : ")) << log;
    // The facts decode the flash status register: present, ready, and a
    // shadow RAM of 1024 << 6 bytes; the log says the same.
    EXPECT_TRUE(interface->State.J63Nvm.NvmPresent);
    EXPECT_TRUE(interface->State.J63Nvm.ShadowRamReady);
    // 1024 << 6 is 65536, the number the log line below must print in bytes.
    EXPECT_EQ(1024u << 6, interface->State.J63Nvm.ShadowRamSize);
    EXPECT_NE(std::string::npos, log.find("NVM Present                  : YES\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Shadow RAM Size              : 65536 Bytes\n")) << log;
    // Taken from the state rather than fixed, so the test demands only that the log agrees with
    // it.
    const bool blank = interface->State.J63Nvm.BlankFlashDetected;
    EXPECT_NE(std::string::npos,
              log.find(std::string("Blank Flash Detected         : ") + (blank ? "YES" : "NO") + "\n"))
        << log;
    // J63-only rows are in the table.
    EXPECT_EQ(reinterpret_cast<void *>(_KepTeskReleaseAdapter),
              reinterpret_cast<void *>(_KepGetAdapterStructure(handle)->FunctionTable.ReleaseAdapter));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

// Two generations are open at once, and neither offers this operation. The public call must answer
// with a status instead of going through an empty slot.
TEST_F(TeskHostTest, PublicCallsOfMissingOperationsAnswerNotImplemented)
{
    KEP_ADAPTER_HANDLE j21 = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(OnBus(0x31), nullptr, &j21, 0x68001020u));
    KEP_ADAPTER_HANDLE j47a = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(OnBus(0x36), nullptr, &j47a, 0x68001020u));
    // Valid buffers with their true size, so that the refusal cannot be put down to a bad
    // argument.
    uint8_t records[64] = {};
    uint16_t count = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadNvmFeatureConfig(j47a, 21, records, sizeof(records), &count));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadNvmFeatureConfig(j21, 21, records, sizeof(records), &count));
    EXPECT_EQ(0u, KepReleaseAdapter(j47a));
    EXPECT_EQ(0u, KepReleaseAdapter(j21));
}

} // namespace
