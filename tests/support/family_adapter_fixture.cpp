// Adapters of one family on a fresh simulated host.
#include "family_adapter_fixture.h"

#include <cstdio>
#include <map>

#include "esxinbasedriver_i.h"
#include "sim_control.h"
#include "sim_host.h"
#include "test_family.h"

namespace {
// Ties a test family to the texts and the ID that the fixture writes into the host description for
// it.
struct FamilyRow {
    TestFamily Family;
    const char *Name; // the host description's family
    uint16_t DeviceId;
    const char *Driver;
};
// The first row doubles as the fallback of RowOf, so its place matters. The driver name is no key:
// the 10g and test rows share teskn.
const FamilyRow kFamilies[] = {
    {TestFamily::Gigabit1, "1g", 0x1533, "xoln"},
    {TestFamily::Gigabit10, "10g", 0x10FB, "teskn"},
    {TestFamily::Gigabit40, "40g", 0x1572, "dorvn"},
    {TestFamily::Gigabit100, "100g", 0x1592, "sivon"},
    {TestFamily::Test, "test", TEST_FAMILY_DEVICE_ID, "teskn"},
};

// Searches by the Family field, not by position, so the rows need not follow the order of the
// enum.
const FamilyRow &RowOf(TestFamily Family)
{
    for (const FamilyRow &row : kFamilies) {
        if (row.Family == Family) {
            return row;
        }
    }
    // A value without a row gets the 1g row, which keeps the returned reference valid for every
    // input.
    return kFamilies[0];
}

// What the slots of one record reach: the device of "port0" (kept until a
// fault reloads the host) and the ownership counts.
struct SlotState {
    SimDevice *Device = nullptr;
    uint32_t Acquired = 0;
    uint32_t Released = 0;
};
// A std::map keeps its elements in place while others are added, so g_lastState stays good until
// its own record is erased.
std::map<KEP_ADAPTER_HANDLE, SlotState> g_slots;
// The last record looked up: register slots run millions of times in a test.
KEP_ADAPTER_HANDLE g_lastHandle = nullptr;
SlotState *g_lastState = nullptr;

// The first call for a handle makes its entry, with no device and both counts at 0.
SlotState &StateOf(KEP_ADAPTER_HANDLE Handle)
{
    // The handle alone is not enough: after ForgetState g_lastHandle is null, and a null Handle
    // would match it with no state behind it.
    if (Handle != g_lastHandle || g_lastState == nullptr) {
        g_lastState = &g_slots[Handle];
        g_lastHandle = Handle;
    }
    return *g_lastState;
}

// Called before a record goes away, so that a later record at the same address does not inherit
// its counts. The one-entry cache is dropped too, because it may point at the erased element.
void ForgetState(KEP_ADAPTER_HANDLE Handle)
{
    g_slots.erase(Handle);
    g_lastHandle = nullptr;
    g_lastState = nullptr;
}

SimDevice *DeviceOf(KEP_ADAPTER_HANDLE Handle)
{
    SlotState &state = StateOf(Handle);
    // Looked up on first use and then kept. Whoever reloads the host must set Device back to null,
    // as Reload and SetFault do.
    if (state.Device == nullptr) {
        state.Device = SimDeviceOf(SimHostCurrent().adapters.at(0));
    }
    return state.Device;
}

KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    // The simulation answers with a bool; false reaches the access layer as an invalid register.
    return SimDeviceReadRegister(DeviceOf(Handle), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

KEP_STATUS WriteRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return SimDeviceWriteRegister(DeviceOf(Handle), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

KEP_STATUS Acquire(KEP_ADAPTER_HANDLE Handle, bool)
{
    StateOf(Handle).Acquired++;
    return KEP_SUCCESS;
}

KEP_STATUS Release(KEP_ADAPTER_HANDLE Handle)
{
    StateOf(Handle).Released++;
    return KEP_SUCCESS;
}

// Stands in for both flash write switches of a Registers record, which then succeed without
// touching the device.
KEP_STATUS NoOp(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }
} // namespace

uint16_t TestFamilyDeviceId(TestFamily Family) { return RowOf(Family).DeviceId; }

const char *TestFamilyDriver(TestFamily Family) { return RowOf(Family).Driver; }

std::string FamilyAdapterDescription(TestFamily Family, const FamilyAdapterSetup &Setup)
{
    const FamilyRow &row = RowOf(Family);
    char text[200];
    std::snprintf(text, sizeof text,
                  "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x%04X\ndriver = %s\nvmnic = vmnic0\nfamily = %s\n",
                  Setup.DeviceId != 0 ? Setup.DeviceId : row.DeviceId, row.Driver, row.Name);
    // AdapterLines must come straight after the family line to still belong to [adapter port0];
    // MoreSections opens sections of its own and so goes last. With Gigabit10 and DeviceId 0 the
    // device line reads 0x10FB.
    return text + Setup.AdapterLines + Setup.MoreSections;
}

FamilyAdapter::FamilyAdapter(TestFamily Family, const FamilyAdapterSetup &Setup)
    : m_host(FamilyAdapterDescription(Family, Setup))
{
    // Without a host there is no record to make: Record() stays null and Ok() is false.
    if (!m_host.Ok()) {
        m_error = m_host.Error();
        return;
    }
    SimClockUseVirtual(true);
    Connect(Family, Setup);
}

void FamilyAdapter::Connect(TestFamily Family, const FamilyAdapterSetup &Setup)
{
    // Kept before anything can fail, since the destructor decides by it whether to reset the
    // base-driver channel, even after an early return.
    m_connection = Setup.Connection;
    KEP_DEVICE_LOCATION location = {};
    if (Setup.Connection == TestConnection::BaseDriver) {
        _KepResetBaseDriverChannelStateForTest();
        // Room for four locations; count carries that capacity in, and the first location is the
        // one used.
        KEP_DEVICE_LOCATION locations[4] = {};
        uint16_t count = 4;
        if (_KepOsSpecOpenBaseDriverInterfaces() != 0 ||
            _KepOsSpecReadDeviceLocationsFromBaseDrivers(locations, &count) != 0 || count < 1) {
            m_error = "no base-driver device";
            return;
        }
        location = locations[0];
    }
    m_adapter = std::make_unique<TestAdapter>(location);
    KEP_ADAPTER_STRUCTURE *record = m_adapter->Record();
    if (record == nullptr) {
        // With m_adapter empty the destructor skips the disconnect and ForgetState, which need a
        // record.
        m_adapter.reset();
        m_error = "no adapter record";
        return;
    }
    // Starts the record with zero counts and no device, whatever an earlier record at this address
    // left.
    StateOf(record) = SlotState();
    KEP_ADAPTER_FUNCTION_TABLE &table = record->FunctionTable;
    table.AcquireFlashOwnership = Acquire;
    table.ReleaseFlashOwnership = Release;
    if (Setup.Connection == TestConnection::Registers) {
        table.ReadMacRegister32 = ReadRegister;
        table.WriteMacRegister32 = WriteRegister;
        table.EnableFlashWrite = NoOp;
        table.DisableFlashWrite = NoOp;
    } else if (Setup.Connection == TestConnection::BaseDriver) {
        // The connect call gets nothing but the record, so these fields are filled in before it.
        record->Marker = _KepGetAdapterMarker(record);
        record->OsContext = &m_context;
        record->DeviceId = Setup.DeviceId != 0 ? Setup.DeviceId : TestFamilyDeviceId(Family);
        record->DriverlessConnection = 1;
        record->MappedRegisterBase = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(0xF0000000u));
        if (_KepConnectToBaseDriver(record) != 0) {
            m_error = "base driver not connected";
            return;
        }
        // Set only after success, so the destructor does not disconnect a connection that was
        // never made.
        m_connected = true;
    }
}

FamilyAdapter::~FamilyAdapter()
{
    if (m_adapter) {
        if (m_connected) {
            (void)_KepDisconnectFromBaseDriver(m_adapter->Record());
        }
        // The record's address is the key of its state, so the state goes while m_adapter still
        // holds the record.
        ForgetState(m_adapter->Record());
        m_adapter.reset();
    }
    if (m_connection == TestConnection::BaseDriver) {
        _KepResetBaseDriverChannelStateForTest();
    }
    // Runs on every path, so the next test finds the real clock even if this host was never made.
    SimClockUseVirtual(false);
}

SimDevice *FamilyAdapter::Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

void FamilyAdapter::Reload()
{
    m_host.Reload();
    // The kept pointer belongs to the host as it was loaded before. The ownership counts stay, so
    // they add up across reloads.
    StateOf(Record()).Device = nullptr;
}

bool FamilyAdapter::SetFault(const std::string &Name, const std::string &Value)
{
    bool done = m_host.SetFault("port0." + Name, Value);
    // The device is forgotten whether or not the fault was accepted; at worst the next register
    // access looks it up once more.
    if (Record() != nullptr) {
        StateOf(Record()).Device = nullptr;
    }
    return done;
}

std::vector<uint8_t> FamilyAdapter::Nvm(uint32_t Offset, uint32_t Length) const
{
    std::vector<uint8_t> bytes(Length);
    SimDeviceReadNvm(Device(), Offset, bytes.data(), Length);
    return bytes;
}

void FamilyAdapter::FillNvm(uint32_t Offset, const std::vector<uint8_t> &Bytes) const
{
    SimDeviceWriteNvm(Device(), Offset, Bytes.data(), static_cast<uint32_t>(Bytes.size()));
}

// The null test keeps StateOf from making an entry for a null handle.
uint32_t FamilyAdapter::Acquired() const { return Record() != nullptr ? StateOf(Record()).Acquired : 0; }
uint32_t FamilyAdapter::Released() const { return Record() != nullptr ? StateOf(Record()).Released : 0; }
