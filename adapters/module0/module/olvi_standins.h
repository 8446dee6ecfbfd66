// Bring-up steps whose routines belong to later parts of the module (the
// offload features' defaults and set-ups). Until those
// are built each answers KEP_STATUS_NOT_IMPLEMENTED from one place
// (_KepOlviStepNotBuilt), and initialization goes on without the step.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _KepOlviSetupPhyOps(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviInstallFamilyFunctionPointers(KEP_ADAPTER_STRUCTURE *Adapter);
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
