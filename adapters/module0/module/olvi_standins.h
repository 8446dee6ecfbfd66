// Bring-up and release steps whose routines belong to later parts of the
// module (PHY and link set-up, packet buffer, start/stop/reset, feature
// defaults). Until those
// are built each answers KEP_STATUS_NOT_IMPLEMENTED from one place
// (_KepOlviStepNotBuilt), and initialization goes on without the step.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _KepOlviSetDefaultLinkSettings(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetupPhyOps(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviInstallFamilyFunctionPointers(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviMarkAdapterTaken(KEP_ADAPTER_HANDLE Handle, bool Taken);
[[nodiscard]] KEP_STATUS _KepOlviSetPacketBufferAllocation(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS _KepOlviSetMphyGbeMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviPerformHardwareReset(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetDefaultQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetDefaultTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle);
// The offload features' set-ups (MAC security, IPsec, time stamps, the MAC
// id 64 tag offload, RSS, tuple filters) that the offload mode switches.
[[nodiscard]] KEP_STATUS _KepOlviSetupQuellbind(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepOlviSetupIpsec(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepOlviSetupTimesync(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepOlviSetupBcnTagOffload(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepOlviSetupRss(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepOlviSetupTupleFilters(KEP_ADAPTER_HANDLE Handle, bool Enable);
