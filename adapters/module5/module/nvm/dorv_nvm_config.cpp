// The NVM configuration elements of a 40-gigabit adapter (feature
// configuration and immediate fields) read and written by the firmware's
// NVM configuration commands: on the Tools AQ in own-driver mode, through
// the base driver under flash ownership in driverless mode.
#include "dorv_aq_cmds.h"
#include "dorv_data_services.h"
#include "dorv_flash.h"
#include "dorv_i.h"

namespace {
// The command flags of a read: all elements for id 0, immediate fields on request.
uint8_t ReadFlags(bool Immediate, uint32_t Id)
{
    return static_cast<uint8_t>((Immediate ? DORV_NVM_CONFIG_IMMEDIATE_FIELD : 0u) |
                                (Id == 0 ? DORV_NVM_CONFIG_ALL_ELEMENTS : 0u));
}
uint8_t WriteFlags(bool Immediate) { return Immediate ? DORV_NVM_CONFIG_IMMEDIATE_FIELD : 0u; }

KEP_STATUS Read(KEP_ADAPTER_HANDLE Handle, bool Immediate, uint32_t Id, void *Data, uint16_t Length, uint16_t *Count)
{
    dorv_status status =
        dorv_aq_read_nvm_config(_KepDorvHw(Handle), ReadFlags(Immediate, Id), Id, Data, Length, Count, nullptr);
    return status == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, bool Immediate, void *Data, uint16_t Length, uint16_t Count)
{
    dorv_status status =
        dorv_aq_write_nvm_config(_KepDorvHw(Handle), WriteFlags(Immediate), Data, Length, Count, nullptr);
    return status == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

// Runs Command on the Tools AQ with the PF context set.
template <typename Command> KEP_STATUS OnToolsAq(KEP_ADAPTER_HANDLE Handle, Command &&Run)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Run();
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

// Runs Command under flash ownership of the given kind.
template <typename Command> KEP_STATUS UnderOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess, Command &&Run)
{
    KEP_STATUS status = _KepDorvAcquireFlashOwnership(Handle, WriteAccess);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Run();
    (void)_KepDorvReleaseFlashOwnership(Handle);
    return status;
}
} // namespace

KEP_STATUS _KepDorvReadNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Id, void *Data, uint16_t Length,
                                          uint16_t *Count)
{
    return OnToolsAq(Handle, [&] { return Read(Handle, true, Id, Data, Length, Count); });
}

KEP_STATUS _KepDorvWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Length, uint16_t Count)
{
    return OnToolsAq(Handle, [&] { return Write(Handle, true, Data, Length, Count); });
}

KEP_STATUS _KepDorvWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Length, uint16_t Count)
{
    return OnToolsAq(Handle, [&] { return Write(Handle, false, Data, Length, Count); });
}

KEP_STATUS _KepDorvReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t Id, void *Data, uint16_t Length,
                                        uint16_t *Count)
{
    return OnToolsAq(Handle, [&] { return Read(Handle, false, Id, Data, Length, Count); });
}

KEP_STATUS _KepDorvBaseDriverReadNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Id, void *Data, uint16_t Length,
                                                    uint16_t *Count)
{
    return UnderOwnership(Handle, false, [&] { return Read(Handle, true, Id, Data, Length, Count); });
}

KEP_STATUS _KepDorvBaseDriverWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Length,
                                                     uint16_t Count)
{
    return UnderOwnership(Handle, true, [&] { return Write(Handle, true, Data, Length, Count); });
}

KEP_STATUS _KepDorvBaseDriverWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Length,
                                                   uint16_t Count)
{
    return UnderOwnership(Handle, true, [&] { return Write(Handle, false, Data, Length, Count); });
}

KEP_STATUS _KepDorvBaseDriverReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t Id, void *Data, uint16_t Length,
                                                  uint16_t *Count)
{
    return UnderOwnership(Handle, false, [&] { return Read(Handle, false, Id, Data, Length, Count); });
}
