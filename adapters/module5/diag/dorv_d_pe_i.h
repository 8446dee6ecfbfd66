// What the protocol-engine entry points share: the engine of an adapter
// that has its control queue pair, the wait for a posted element and the
// check of a shared-code result.
#pragma once

#include <cstdint>

#include "dorviw_type.h"
#include "kepadapter.h"

// Mask of the entry points' failure messages.
#define DORV_PE_FAILURE_MASK 0x2000200u

// The engine's device record when it has a control queue pair; otherwise
// null with 0xC86A2001 (no device record) or 0xC86A1005 (no CQP) in *Status.
dorviw_sc_dev *_KepDorvPeEngine(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *Status);
// An entry point's start: "Entering <Name>", then the engine as above;
// with the engine there but its arguments not given, null with 1.
dorviw_sc_dev *_KepDorvPeEnter(KEP_ADAPTER_HANDLE Handle, const char *Name, bool ArgumentsGiven, KEP_STATUS *Status);
// Waits for the completion of the element of op code Op (into *Completion
// when given): 0, or 0xC86A8001 after "poll_for_cqp_op_done returned error ...".
KEP_STATUS _KepDorvPeWait(dorviw_sc_dev *Dev, uint8_t Op, dorviw_ccq_cqe_info *Completion = nullptr);
// 0 for a shared-code success; otherwise "<Name> returned error ..." and 0xC86A8001.
KEP_STATUS _KepDorvPeCheck(dorviw_status Status, const char *Name);
// The check of an element's post by its builder <Name>, then the wait for
// its completion.
KEP_STATUS _KepDorvPePosted(dorviw_sc_dev *Dev, dorviw_status Posted, const char *Name, uint8_t Op,
                            dorviw_ccq_cqe_info *Completion = nullptr);
// A zero-filled block of ordinary memory (null when none is left).
void *_KepDorvPeZeroed(uint32_t Bytes);
