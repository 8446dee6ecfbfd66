// The register kinds as a table: how one register of each kind is read and
// written through the access layer.
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "pci_i.h"
#include "pciexp_i.h"
#include "qelregisters_i.h"

namespace {

typedef KEP_STATUS (*ReadFunction)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Page, uint64_t *Value);
typedef KEP_STATUS (*WriteFunction)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Page, uint64_t Value);

// The adapter's own location, for the configuration-space kinds.
bool LocationOf(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Location)
{
    return KepGetAdapterLocation(Handle, Location) == KEP_SUCCESS;
}

template <typename T, typename Call>
KEP_STATUS ReadAs(uint64_t *Value, Call Read)
{
    T value = 0;
    KEP_STATUS status = Read(&value);
    *Value = value;
    return status;
}

KEP_STATUS ReadMac(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t *V)
{
    return ReadAs<uint32_t>(V, [&](uint32_t *v) { return KepReadMacRegister32(H, Offset, v); });
}
KEP_STATUS WriteMac(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t V)
{
    return KepWriteMacRegister32(H, Offset, static_cast<uint32_t>(V));
}
KEP_STATUS ReadPhy(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t Page, uint64_t *V)
{
    return ReadAs<uint16_t>(V, [&](uint16_t *v) { return KepReadPhyRegister16Ex(H, Page, Offset, v); });
}
KEP_STATUS WritePhy(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t Page, uint64_t V)
{
    return KepWritePhyRegister16Ex(H, Page, Offset, static_cast<uint16_t>(V));
}
KEP_STATUS ReadMphy(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t *V)
{
    return ReadAs<uint32_t>(V, [&](uint32_t *v) { return KepReadMphyRegister(H, Offset, v); });
}
KEP_STATUS WriteMphy(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t V)
{
    return KepWriteMphyRegister(H, Offset, static_cast<uint32_t>(V), 0);
}
// The configuration-space kinds address the adapter's own location.
typedef KEP_STATUS (*ReadConfigDword)(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t *Value);
typedef KEP_STATUS (*WriteConfigDword)(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t Value);

KEP_STATUS ReadConfig(ReadConfigDword Read, KEP_ADAPTER_HANDLE H, uint32_t Offset, uint64_t *V)
{
    KEP_DEVICE_LOCATION location = {};
    if (!LocationOf(H, &location)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return ReadAs<uint32_t>(V, [&](uint32_t *v) { return Read(location, Offset, v); });
}
KEP_STATUS WriteConfig(WriteConfigDword Write, KEP_ADAPTER_HANDLE H, uint32_t Offset, uint64_t V)
{
    KEP_DEVICE_LOCATION location = {};
    if (!LocationOf(H, &location)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return Write(location, Offset, static_cast<uint32_t>(V));
}
KEP_STATUS ReadPci(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t *V)
{
    return ReadConfig(KepReadPciConfigDword, H, Offset, V);
}
KEP_STATUS WritePci(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t V)
{
    return WriteConfig(KepWritePciConfigDword, H, Offset, V);
}
KEP_STATUS ReadAnalog(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t Page, uint64_t *V)
{
    return ReadAs<uint8_t>(V, [&](uint8_t *v) { return KepReadAnalogRegister8(H, Page, Offset, v); });
}
KEP_STATUS WriteAnalog(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t Page, uint64_t V)
{
    return KepWriteAnalogRegister8(H, Page, Offset, static_cast<uint8_t>(V));
}
KEP_STATUS ReadAux(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t *V)
{
    return ReadAs<uint32_t>(V, [&](uint32_t *v) { return KepReadAuxRegister32(H, Offset, v); });
}
KEP_STATUS WriteAux(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t V)
{
    return KepWriteAuxRegister32(H, Offset, static_cast<uint32_t>(V));
}
KEP_STATUS ReadEeprom(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t *V)
{
    return ReadAs<uint16_t>(V, [&](uint16_t *v) { return KepReadEeprom16(H, Offset, v); });
}
KEP_STATUS WriteEeprom(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t V)
{
    return KepWriteEeprom16(H, Offset, static_cast<uint16_t>(V));
}
KEP_STATUS ReadPciEx(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t *V)
{
    return ReadConfig(KepReadPciExConfigDword, H, Offset, V);
}
KEP_STATUS WritePciEx(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t, uint64_t V)
{
    return WriteConfig(KepWritePciExConfigDword, H, Offset, V);
}
KEP_STATUS ReadSideband(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t Port, uint64_t *V)
{
    return ReadAs<uint32_t>(V, [&](uint32_t *v) { return KepReadSidebandBusRegister(H, Offset, Port, v); });
}
KEP_STATUS WriteSideband(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t Port, uint64_t V)
{
    return KepWriteSidebandBusRegister(H, Offset, Port, static_cast<uint32_t>(V));
}
KEP_STATUS ReadI2c(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t Address, uint64_t *V)
{
    return ReadAs<uint16_t>(V, [&](uint16_t *v) {
        return KepReadI2CCombined(H, static_cast<uint16_t>(Offset), v, static_cast<uint8_t>(Address));
    });
}
KEP_STATUS WriteI2c(KEP_ADAPTER_HANDLE H, uint32_t Offset, uint32_t Address, uint64_t V)
{
    return KepWriteI2CCombined(H, static_cast<uint16_t>(Offset), static_cast<uint16_t>(V), static_cast<uint8_t>(Address));
}

struct KindRow {
    uint32_t Kind;
    ReadFunction Read;
    WriteFunction Write;
    uint32_t *(*RememberedPage)(void);  // null: the kind has no page
    bool ConfigSpace;
};

const KindRow kKinds[] = {
    {QEL_REGISTER_MAC, ReadMac, WriteMac, nullptr, false},
    {QEL_REGISTER_PHY, ReadPhy, WritePhy, QelRememberedPhyPage, false},
    {QEL_REGISTER_MPHY, ReadMphy, WriteMphy, nullptr, false},
    {QEL_REGISTER_PCI, ReadPci, WritePci, nullptr, true},
    {QEL_REGISTER_ANALOG, ReadAnalog, WriteAnalog, QelRememberedPhyPage, false},
    {QEL_REGISTER_AUX, ReadAux, WriteAux, nullptr, false},
    {QEL_REGISTER_EEPROM, ReadEeprom, WriteEeprom, nullptr, false},
    {QEL_REGISTER_PCI_EXPRESS, ReadPciEx, WritePciEx, nullptr, true},
    {QEL_REGISTER_MAC_SHORT, ReadMac, WriteMac, nullptr, false},
    {QEL_REGISTER_SIDEBAND, ReadSideband, WriteSideband, QelRememberedSidebandPort, false},
    {QEL_REGISTER_I2C, ReadI2c, WriteI2c, QelRememberedI2cAddress, false},
};

const KindRow *FindKind(uint32_t Kind)
{
    for (const KindRow &row : kKinds) {
        if (row.Kind == Kind) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

KEP_STATUS _QelReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Offset, uint32_t Page, uint64_t *Value)
{
    const KindRow *row = FindKind(Kind);
    if (row == nullptr || Value == nullptr) {
        return QEL_STATUS_UNSUPPORTED;
    }
    return row->Read(Handle, Offset, Page, Value);
}

KEP_STATUS _QelWriteRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Offset, uint32_t Page, uint64_t Value)
{
    const KindRow *row = FindKind(Kind);
    if (row == nullptr) {
        return QEL_STATUS_UNSUPPORTED;
    }
    return row->Write(Handle, Offset, Page, Value);
}

uint32_t _QelRememberedPageOf(uint32_t Kind)
{
    const KindRow *row = FindKind(Kind);
    return row == nullptr || row->RememberedPage == nullptr ? 0 : *row->RememberedPage();
}

bool _QelIsConfigSpaceKind(uint32_t Kind)
{
    const KindRow *row = FindKind(Kind);
    return row != nullptr && row->ConfigSpace;
}
