// Bring-up and release steps whose routines belong to later parts of the
// module (PHY and link set-up, packet buffer, start/stop/reset, queue
// resources, feature defaults, the queue set-up of the start). Until those
// are built each answers KEP_STATUS_NOT_IMPLEMENTED from one place
// (_KepOlviStepNotBuilt), and initialization goes on without the step.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _KepOlviSetupPhyOps(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviInstallFamilyFunctionPointers(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviFreeQueueResources(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetDefaultQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetDefaultTupleFilterConfiguration(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle);
// The start's queue set-up: every receive and transmit queue's registers,
// and the receive control of a queue.
[[nodiscard]] KEP_STATUS _KepOlviSetupTransmitReceiveStructures(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviSetupReceiveControl(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Queue);
