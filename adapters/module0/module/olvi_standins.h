// Bring-up steps whose routines belong to later parts of the module (the
// PHY operations and the family's function pointers). Until those
// are built each answers KEP_STATUS_NOT_IMPLEMENTED from one place
// (_KepOlviStepNotBuilt), and initialization goes on without the step.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _KepOlviSetupPhyOps(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviInstallFamilyFunctionPointers(KEP_ADAPTER_STRUCTURE *Adapter);
