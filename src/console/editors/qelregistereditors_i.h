// Single-register editors: small screens that show one adapter register of
// one kind with the fields that address it, let the operator change the
// address and the value, and write the value back when it is edited; and
// the menu that switches the chipset lane PHY between its modes.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

// Each editor: 0 when left with ESC; QEL_STATUS_ALLOCATION_FAILED when its
// controls cannot be allocated.
[[nodiscard]] KEP_STATUS QelEditPhyRegister(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS QelEditSidebandRegister(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS QelEditMphyRegister(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS QelEditAnalogRegister(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS QelEditI2cRegister(KEP_ADAPTER_HANDLE Handle);
// 0.
KEP_STATUS QelConfigureMphyMode(KEP_ADAPTER_HANDLE Handle);
