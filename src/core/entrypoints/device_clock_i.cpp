// Clock-generation unit, SMA connector, recovered-clock, GPS, topology-device
// and GPIO entry points: argument checks, then the family's operation.
#include "device_entry_i.h"
#include "kepadminq.h"

namespace {
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

// These entry points answer 1 for an invalid handle and for a null out
// pointer alike.
template <auto Slot, typename... Arguments>
KEP_STATUS ForwardWith(const void *Required, KEP_ADAPTER_HANDLE Handle, Arguments... Args)
{
    return _KepForwardChecked<Slot>(kRefused, Required != nullptr, Handle, Args...);
}
} // namespace

KEP_STATUS KepIsCguConfigSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return ForwardWith<KEP_SLOT_OF(IsCguConfigSupported)>(Supported, Handle, Supported);
}

KEP_STATUS KepGetSmaConfiguration(KEP_ADAPTER_HANDLE Handle, void *Configuration)
{
    return ForwardWith<KEP_SLOT_OF(GetSmaConfiguration)>(Configuration, Handle, Configuration);
}

KEP_STATUS KepGetPhyRecoveredClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Record)
{
    return ForwardWith<KEP_SLOT_OF(GetPhyRecoveredClockOutput)>(Record, Handle, Output, Record);
}

KEP_STATUS KepGetCguAbilities(KEP_ADAPTER_HANDLE Handle, void *Abilities)
{
    return ForwardWith<KEP_SLOT_OF(GetCguAbilities)>(Abilities, Handle, Abilities);
}

KEP_STATUS KepGetCguInfo(KEP_ADAPTER_HANDLE Handle, void *Information)
{
    return ForwardWith<KEP_SLOT_OF(GetCguInfo)>(Information, Handle, Information);
}

KEP_STATUS KepGetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *Configuration)
{
    return ForwardWith<KEP_SLOT_OF(GetCguInputConfig)>(Configuration, Handle, Input, Configuration);
}

KEP_STATUS KepSetCguInputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Input, void *Configuration)
{
    return ForwardWith<KEP_SLOT_OF(SetCguInputConfig)>(Configuration, Handle, Input, Configuration);
}

KEP_STATUS KepGetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Configuration)
{
    return ForwardWith<KEP_SLOT_OF(GetCguOutputConfig)>(Configuration, Handle, Output, Configuration);
}

KEP_STATUS KepSetCguOutputConfig(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Configuration)
{
    return ForwardWith<KEP_SLOT_OF(SetCguOutputConfig)>(Configuration, Handle, Output, Configuration);
}

KEP_STATUS KepSetCguOutputConfigEx(KEP_ADAPTER_HANDLE Handle, uint8_t Output, void *Configuration, uint8_t Flags)
{
    return _KepForwardChecked<KEP_SLOT_OF(SetCguOutputConfigEx)>(kRefused, Configuration != nullptr && Flags != 0,
                                                                 Handle, Output, Configuration, Flags);
}

KEP_STATUS KepGetCguReferencePriority(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, uint8_t Reference, uint8_t *Priority)
{
    return ForwardWith<KEP_SLOT_OF(GetCguReferencePriority)>(Priority, Handle, Dpll, Reference, Priority);
}

KEP_STATUS KepGetCguInputName(KEP_ADAPTER_HANDLE Handle, uint8_t Argument, uint8_t Input, char *Text)
{
    return ForwardWith<KEP_SLOT_OF(GetCguInputName)>(Text, Handle, Argument, Input, Text);
}

KEP_STATUS KepGetCguDpllStatus(KEP_ADAPTER_HANDLE Handle, uint8_t Dpll, void *Status)
{
    return ForwardWith<KEP_SLOT_OF(GetCguDpllStatus)>(Status, Handle, Dpll, Status);
}

KEP_STATUS KepIsGpsPresent(KEP_ADAPTER_HANDLE Handle, bool *Present)
{
    return ForwardWith<KEP_SLOT_OF(IsGpsPresent)>(Present, Handle, Present);
}

KEP_STATUS KepGpsGetInfo(KEP_ADAPTER_HANDLE Handle, void *First, void *Second)
{
    return _KepForwardChecked<KEP_SLOT_OF(GpsGetInfo)>(kRefused, First != nullptr && Second != nullptr, Handle, First,
                                                       Second);
}

KEP_STATUS KepGpsReadData(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length)
{
    return _KepForwardChecked<KEP_SLOT_OF(GpsReadData)>(kRefused, Buffer != nullptr && Length != nullptr, Handle,
                                                        Buffer, Length);
}

KEP_STATUS KepGpsGetRfBlockState(KEP_ADAPTER_HANDLE Handle, uint8_t Argument, void *First, void *Second)
{
    return ForwardWith<KEP_SLOT_OF(GpsGetRfBlockState)>(First, Handle, Argument, First, Second);
}

KEP_STATUS KepIsTxTopoSchedEnabled(KEP_ADAPTER_HANDLE Handle, bool *Enabled)
{
    return ForwardWith<KEP_SLOT_OF(IsTxTopoSchedEnabled)>(Enabled, Handle, Enabled);
}

KEP_STATUS KepReadTopologyDeviceNvm(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size, void *Out)
{
    return ForwardWith<KEP_SLOT_OF(ReadTopologyDeviceNvm)>(Buffer, Handle, Buffer, Size, Out);
}

KEP_STATUS KepReadDataFromTopologyDevice(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length, uint32_t Argument)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadDataFromTopologyDevice)>(kRefused, Buffer != nullptr && Length != 0,
                                                                       Handle, Buffer, Length, Argument);
}

KEP_STATUS KepGetDeviceCapability(KEP_ADAPTER_HANDLE Handle, uint16_t CapabilityId, void *Record, uint8_t RecordSize)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetDeviceCapability)>(kRefused, Record != nullptr && RecordSize != 0,
                                                                Handle, CapabilityId, Record, RecordSize);
}

KEP_STATUS KepGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Port, uint32_t *Index)
{
    return ForwardWith<KEP_SLOT_OF(GetPortIndex)>(Index, Handle, Port, Index);
}

KEP_STATUS KepIsBackplaneDevice(KEP_ADAPTER_HANDLE Handle, bool *Backplane)
{
    return ForwardWith<KEP_SLOT_OF(IsBackplaneDevice)>(Backplane, Handle, Backplane);
}

KEP_STATUS KepCheckDpllFwUpgrade(KEP_ADAPTER_HANDLE Handle, void *First, void *Second)
{
    return _KepForwardChecked<KEP_SLOT_OF(CheckDpllFwUpgrade)>(kRefused, First != nullptr && Second != nullptr,
                                                               Handle, First, Second);
}

KEP_STATUS KepGetTopologyHandle(KEP_ADAPTER_HANDLE Handle, uint8_t A1, uint8_t A2, uint8_t A3, uint8_t A4,
                                uint32_t *TopologyHandle)
{
    return ForwardWith<KEP_SLOT_OF(GetTopologyHandle)>(TopologyHandle, Handle, A1, A2, A3, A4, TopologyHandle);
}

KEP_STATUS KepGetGpioNode(KEP_ADAPTER_HANDLE Handle, uint16_t TopologyHandle, uint8_t A1, uint8_t A2, void *First,
                          void *Second)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetGpioNode)>(kRefused, First != nullptr && Second != nullptr, Handle,
                                                        TopologyHandle, A1, A2, First, Second);
}

KEP_STATUS KepGetGpioPinValue(KEP_ADAPTER_HANDLE Handle, uint16_t Node, uint8_t Pin, bool *Value)
{
    return ForwardWith<KEP_SLOT_OF(GetGpioPinValue)>(Value, Handle, Node, Pin, Value);
}
