// Bring-up and release steps whose routines belong to later parts of the
// module (PHY and link set-up, packet buffer, start/stop/reset, queue
// resources, feature defaults). Until those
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
[[nodiscard]] KEP_STATUS _KepOlviFreeQueueResources(KEP_ADAPTER_HANDLE Handle);
