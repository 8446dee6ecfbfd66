// An adapter of one family on a fresh simulated host: a temporary host with
// one adapter "port0" of that family (at 0000:3b:00.0, vmnic0, with the
// family's usual device and native driver), the virtual clock, and the
// adapter's record from the handle table, made the way the adapter life
// cycle makes it. How far the record is brought up is chosen: a bare record
// whose slots the test fills, register slots that reach the simulated
// device directly, or a driverless connection to the adapter's native base
// driver. Flash ownership slots count their calls in every case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "sim_device.h"
#include "sim_host_fixture.h"
#include "test_adapter.h"

// The families of the tree, and the test family (tests/programs/test_family.h):
// its adapter has the generic device model, stored registers and a flat NVM.
enum class TestFamily { Gigabit1, Gigabit10, Gigabit40, Gigabit100, Test };

// How far the adapter's record is brought up.
enum class TestConnection {
    Record,     // the bare record; the test fills its slots
    Registers,  // ReadMacRegister32/WriteMacRegister32 reach the simulated device directly
    BaseDriver, // connected in driverless mode to the native base driver (register base
                // 0xF0000000), with the record's device ID and OS context set
};

struct FamilyAdapterSetup {
    TestConnection Connection = TestConnection::Record;
    uint16_t DeviceId = 0;      // 0: the family's usual device
    std::string AdapterLines;   // more "key = value" lines of the [adapter port0] section
    std::string MoreSections;   // sections after it ("[faults]\n...")
};

// The family's usual device ID and native driver on the simulated host.
uint16_t TestFamilyDeviceId(TestFamily Family);
const char *TestFamilyDriver(TestFamily Family);
// The host description the fixture creates.
std::string FamilyAdapterDescription(TestFamily Family, const FamilyAdapterSetup &Setup);

class FamilyAdapter {
public:
    explicit FamilyAdapter(TestFamily Family, const FamilyAdapterSetup &Setup = FamilyAdapterSetup());
    ~FamilyAdapter();
    FamilyAdapter(const FamilyAdapter &) = delete;
    FamilyAdapter &operator=(const FamilyAdapter &) = delete;

    // Whether the host and the record were made; Error() says what went wrong.
    bool Ok() const { return m_error.empty(); }
    const std::string &Error() const { return m_error; }

    KEP_ADAPTER_HANDLE Handle() const { return Record(); }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_adapter ? m_adapter->Record() : nullptr; }
    KEP_ADAPTER_FUNCTION_TABLE &Table() const { return m_adapter->Table(); }
    KEP_FLASH_INFO &Info() const { return Record()->FlashInfo; }
    // The record with its EEPROM model (test_adapter.h).
    TestAdapter &Adapter() const { return *m_adapter; }
    TempSimHost &Host() { return m_host; }

    // The simulated device of "port0" on the host as loaded now.
    SimDevice *Device() const;
    // Drops the simulation's per-process state and loads the host again, as
    // the next process finds it; the register slots reach the new device.
    void Reload();
    // Sets a fault of the simulated adapter (port0.<name>) and reloads it.
    bool SetFault(const std::string &Name, const std::string &Value);
    // NVM image bytes as the host directory holds them.
    std::vector<uint8_t> Nvm(uint32_t Offset, uint32_t Length) const;
    void FillNvm(uint32_t Offset, const std::vector<uint8_t> &Bytes) const;

    // Ownership taken and given back through the slots so far.
    uint32_t Acquired() const;
    uint32_t Released() const;

private:
    void Connect(TestFamily Family, const FamilyAdapterSetup &Setup);

    TempSimHost m_host;
    std::unique_ptr<TestAdapter> m_adapter;
    TestConnection m_connection = TestConnection::Record;
    KEP_OS_CONTEXT m_context = {};
    bool m_connected = false;
    std::string m_error;
};
