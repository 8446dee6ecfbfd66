// The test family module of the external-PHY NVM tests.
#include "phy_family.h"

#include <cstdio>

#include "kepphyeeprom.h"
#include "kepphyflash.h"
#include "kepqeb.h"

namespace {
// Connects a test adapter to the simulated PHY. The constructor fills the adapter's function
// table: register, address and I2C slots go to the local functions here, NVM slots to the Kep
// operations of the chosen kind, which in turn come back through the register slots. The slots are
// plain functions that receive a handle and no object, so per-adapter faults, counts and the write
// log live in g_states under that handle. The PhyAdapter constructor resets its entry and the
// destructor removes it, so faults have to be set after construction.
std::map<KEP_ADAPTER_HANDLE, PhyFamilyState> g_states;

// Device 30 with register 0x0100 gives 0x001E0100. The mask keeps a wider register number from
// spilling into the device half.
uint32_t Key(uint32_t Device, uint32_t Register) { return Device << 16 | (Register & 0xFFFF); }

KEP_STATUS MdioRead(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t *Value)
{
    PhyFamilyState &s = g_states[Handle];
    // Counted before the fault check, so refused reads show up in ReadsOf too. On a fault *Value
    // is left as the caller had it.
    s.Reads[Key(Device, Register)]++;
    auto fault = s.ReadFaults.find(Key(Device, Register));
    if (fault != s.ReadFaults.end()) {
        return fault->second;
    }
    // MDIO has no acknowledge: nobody at the address reads all ones.
    SimPhyMdioRead(SimPhyFind(s.AdapterName), s.Address, Device, Register, Value);
    return 0;
}

KEP_STATUS MdioWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Value)
{
    PhyFamilyState &s = g_states[Handle];
    uint32_t count = ++s.Writes[Key(Device, Register)];
    s.WriteLog.emplace_back(Key(Device, Register), Value);
    auto fault = s.WriteFaults.find(Key(Device, Register));
    // The presence of an entry decides, not its status. A fault of 0 therefore reports success
    // while the model never sees the value, although the write is already counted and logged.
    if (fault != s.WriteFaults.end()) {
        return fault->second;
    }
    auto late = s.LateWriteFaults.find(Key(Device, Register));
    // The count starts at the adapter's construction, not at the FailWriteFrom call: with N = 600
    // the first 599 writes pass and the rest fail.
    if (late != s.LateWriteFaults.end() && count >= late->second.first) {
        return late->second.second;
    }
    SimPhyMdioWrite(SimPhyFind(s.AdapterName), s.Address, Device, Register, Value);
    return 0;
}

KEP_STATUS SetAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    g_states[Handle].Address = Address;
    return 0;
}

uint32_t GetAddress(KEP_ADAPTER_HANDLE Handle) { return g_states[Handle].Address; }

KEP_STATUS GetPhyId(KEP_ADAPTER_HANDLE, uint32_t *Id)
{
    *Id = 0x03E50000;
    return 0;
}

// Value goes both ways: it brings in the register number and takes back the data. An address that
// nobody acknowledges is a failure here, while over MDIO it reads as all ones.
KEP_STATUS I2cRead(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress, uint16_t *Value, uint8_t)
{
    PhyFamilyState &s = g_states[Handle];
    s.I2cReads++;
    return SimPhyI2cRead(SimPhyFind(s.AdapterName), DeviceAddress, *Value, Value) ? 0 : KEP_STATUS_IO_FAILURE;
}

// I2C writes are neither counted nor logged, so WritesOf and WrittenTo describe MDIO alone.
KEP_STATUS I2cWrite(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress, uint16_t Register, uint8_t Value)
{
    return SimPhyI2cWrite(SimPhyFind(g_states[Handle].AdapterName), DeviceAddress, Register, Value)
               ? 0
               : KEP_STATUS_IO_FAILURE;
}

KEP_STATUS TakeOwnership(KEP_ADAPTER_HANDLE Handle)
{
    g_states[Handle].OwnershipTakes++;
    return g_states[Handle].OwnershipAnswer;
}

KEP_STATUS GiveOwnership(KEP_ADAPTER_HANDLE Handle)
{
    g_states[Handle].OwnershipGives++;
    return 0;
}

KEP_STATUS DetectCortinaMdio(KEP_ADAPTER_HANDLE Handle, void *) { return _KepCortinaDetectMdioPhyEeprom(Handle); }
KEP_STATUS DetectCortinaI2c(KEP_ADAPTER_HANDLE Handle, void *) { return _KepCortinaDetectI2CPhyEeprom(Handle); }
KEP_STATUS DetectQeb(KEP_ADAPTER_HANDLE Handle, void *) { return _KepQebDetectPhyEeprom(Handle); }
KEP_STATUS WriteCortinaImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t,
                             KEP_PROGRESS_CALLBACK Progress)
{
    return _KepCortinaWritePhyEepromImage(Handle, Image, Length, Progress);
}
KEP_STATUS WriteQebImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t,
                         KEP_PROGRESS_CALLBACK Progress)
{
    return _KepQebWritePhyEepromImage(Handle, Image, Length, Progress);
}

// Ownership runs through the layer's own routines here, so OwnershipTakes and OwnershipGives stay
// 0 for this kind.
void FillFlashSlots(KEP_ADAPTER_FUNCTION_TABLE &t)
{
    t.AcquirePhyFlashOwnership = _KepAquantiaPreparePhyFlash;
    t.ReleasePhyFlashOwnership = _KepAquantiaReleasePhyFlash;
    t.WritePhyFlash8 = _KepAquantiaWritePhyFlash8;
    t.ReadPhyFlash8 = _KepAquantiaReadPhyFlash8;
    t.WritePhyFlash16 = _KepWritePhyFlash16;
    t.WritePhyFlash32 = _KepWritePhyFlash32;
    t.ReadPhyFlash16 = _KepReadPhyFlash16;
    t.ReadPhyFlash32 = _KepReadPhyFlash32;
    t.WritePhyFlashImage = _KepAquantiaWritePhyFlashImage;
    t.ReadPhyFlashImage = _KepAquantiaReadPhyFlashImage;
    t.ErasePhyFlash = _KepAquantiaErasePhyFlash;
    t.GetPhyFlashInfo = _KepAquantiaGetPhyFlashInfo;
    t.GetPhyFirmwareVersion = _KepAquantiaGetExternalPhyFirmwareVersion;
}

void FillCortinaSlots(KEP_ADAPTER_FUNCTION_TABLE &t, bool I2c)
{
    t.AcquirePhyFlashOwnership = TakeOwnership;
    t.ReleasePhyFlashOwnership = GiveOwnership;
    t.ReadPhyEeprom8 = _KepCortinaReadPhyEeprom8;
    t.WritePhyEeprom8 = _KepCortinaWritePhyEeprom8;
    t.ReadPhyEepromImage = _KepCortinaReadPhyEepromImage;
    t.WritePhyEepromImage = WriteCortinaImage;
    t.ErasePhyEeprom = _KepCortinaErasePhyEeprom;
    t.GetPhyEepromInfo = I2c ? DetectCortinaI2c : DetectCortinaMdio;
    t.ResetPhy = _KepCortinaReloadPhyEeprom;
    t.GetPhyFirmwareVersion = _KepCortinaGetPhyFirmwareVersion;
    t.GetPhyFirmwareVersionEx = _KepCortinaGetPhyFirmwareVersionEx;
    t.GetPhyFirmwareVersionExString = _KepCortinaGetPhyFirmwareVersionExString;
    // Register access has to use the bus that detection used, because the address found belongs to
    // that bus: 0x40 is fine for I2C, but MDIO addresses end at 31.
    if (I2c) {
        t.ReadPhyRegister16 = _KepReadPhyRegister16ViaI2c;
        t.WritePhyRegister16 = _KepWritePhyRegister16ViaI2c;
    } else {
        t.ReadPhyRegister16 = _KepReadPhyRegister16AtPhyAddress;
        t.WritePhyRegister16 = _KepWritePhyRegister16AtPhyAddress;
    }
}

// Leaves the reset, firmware version and 16-bit register slots as TestAdapter set them.
void FillQebSlots(KEP_ADAPTER_FUNCTION_TABLE &t)
{
    t.AcquirePhyFlashOwnership = TakeOwnership;
    t.ReleasePhyFlashOwnership = GiveOwnership;
    t.ReadPhyEeprom8 = _KepQebReadPhyEeprom8;
    t.WritePhyEeprom8 = _KepQebWritePhyEeprom8;
    t.ReadPhyEepromImage = _KepQebReadPhyEepromImage;
    t.WritePhyEepromImage = WriteQebImage;
    t.ErasePhyEeprom = _KepQebErasePhyEeprom;
    t.GetPhyEepromInfo = DetectQeb;
}
} // namespace

std::string PhyHostDescription(const std::string &Kind, const std::string &Extra, uint16_t DeviceId)
{
    char device[8];
    std::snprintf(device, sizeof(device), "0x%04X", DeviceId);
    return std::string("[host]\nvirtual_clock = yes\n\n[adapter port0]\nlocation = 0000:3b:00.0\ndevice = ") +
           device + "\ndriver = dorvn\nfamily = test\nexternal_phy = " + Kind + "\n" + Extra;
}

PhyAdapter::PhyAdapter(const std::string &Kind)
{
    PhyFamilyState &s = g_states[Handle()];
    // A handle may already have an entry, since map access by handle creates one; the assignment
    // clears its counts and faults.
    s = PhyFamilyState();
    KEP_ADAPTER_FUNCTION_TABLE &t = m_adapter.Table();
    t.ReadPhyRegister16Ex = MdioRead;
    t.WritePhyRegister16Ex = MdioWrite;
    t.SetPhyAddress = SetAddress;
    t.GetPhyAddress = GetAddress;
    t.GetPhyId = GetPhyId;
    t.ReadI2CCombined = I2cRead;
    t.WriteI2CCombined = I2cWrite;
    if (Kind == SIM_PHY_NVR) {
        FillFlashSlots(t);
    } else if (Kind == SIM_PHY_QEB) {
        FillQebSlots(t);
    } else {
        FillCortinaSlots(t, Kind == SIM_PHY_CORTINA_I2C);
    }
}

PhyAdapter::~PhyAdapter() { g_states.erase(Handle()); }

PhyFamilyState &PhyAdapter::State() { return g_states[Handle()]; }
void PhyAdapter::FailRead(uint32_t Device, uint32_t Register, KEP_STATUS Status)
{
    State().ReadFaults[Key(Device, Register)] = Status;
}
void PhyAdapter::FailWrite(uint32_t Device, uint32_t Register, KEP_STATUS Status)
{
    State().WriteFaults[Key(Device, Register)] = Status;
}
void PhyAdapter::FailWriteFrom(uint32_t Device, uint32_t Register, uint32_t Nth, KEP_STATUS Status)
{
    State().LateWriteFaults[Key(Device, Register)] = {Nth, Status};
}
std::vector<uint16_t> PhyAdapter::WrittenTo(uint32_t Device, uint32_t Register)
{
    std::vector<uint16_t> values;
    // Goes by the log, so values that a fault kept from the model are included.
    for (const auto &[key, value] : State().WriteLog) {
        if (key == Key(Device, Register)) {
            values.push_back(value);
        }
    }
    return values;
}
// A register not accessed yet gets an entry with 0, which is then the answer.
uint32_t PhyAdapter::ReadsOf(uint32_t Device, uint32_t Register) { return State().Reads[Key(Device, Register)]; }
uint32_t PhyAdapter::WritesOf(uint32_t Device, uint32_t Register) { return State().Writes[Key(Device, Register)]; }

// A function-level static, because the progress callback gets a percentage and no context. It
// outlives a test, so a test clears it before its run.
std::vector<uint32_t> &ProgressSeen()
{
    static std::vector<uint32_t> seen;
    return seen;
}

void RecordProgress(uint32_t Percent) { ProgressSeen().push_back(Percent); }
