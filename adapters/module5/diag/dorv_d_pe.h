// The 40-gigabit module's protocol-engine entry points that the family's
// RDMA tests call: whether the engine is enabled, and the per-VSI switches
// that open the engine and the VSI loopback to it.
#pragma once

#include <cstdint>

#include "kepadapter.h"

// VSIs the per-VSI switches cover.
#define DORV_PE_VSI_COUNT 384u

// False when Check is false; otherwise bit 0 of the engine's enable register.
bool _KepDorvIsProtocolEngineEnabled(KEP_ADAPTER_HANDLE Handle, bool Check);
// RDMA (bit 1) and the UDA bits (2, 3 and 5) of a VSI's engine register,
// each set or cleared; 1 for a VSI beyond the table.
KEP_STATUS _KepDorvEnableProtocolEngineForVsi(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Rdma, bool Uda);
// Bit 20 of a VSI's loopback register set or cleared; 1 for a VSI beyond the table.
KEP_STATUS _KepDorvEnableVsiLoopback(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Enable);
