// The 100-gigabit admin-queue send policy and firmware resources: where
// sivo_aq_send_cmd sends every command that does not go through the CSR
// mailbox (local answers on emulation platforms, busy retries of a fixed set
// of opcodes), and firmware resource ownership (request, acquire with a time
// budget, release with retries, allocation and release of hardware
// resources by type).
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "sivo_status.h"
#include "sivo_type.h"

#define SIVO_AQC_OPC_REQ_RES 0x0008u
#define SIVO_AQC_OPC_RELEASE_RES 0x0009u
#define SIVO_AQC_OPC_ALLOC_RES 0x0208u
#define SIVO_AQC_OPC_FREE_RES 0x0209u

// Resource IDs.
#define SIVO_NVM_RES_ID 1u
#define SIVO_CHANGE_LOCK_RES_ID 3u
#define SIVO_GLOBAL_CFG_LOCK_RES_ID 4u

// Access types of a resource request.
#define SIVO_RES_READ 1u
#define SIVO_RES_WRITE 2u

// Status of the global configuration lock in a request's answer.
#define SIVO_AQ_RES_GLBL_SUCCESS 0u
#define SIVO_AQ_RES_GLBL_IN_PROG 1u
#define SIVO_AQ_RES_GLBL_DONE 2u

// Resource-type word of an allocation buffer.
#define SIVO_AQC_RES_TYPE_FLAG_SHARED 0x2000u
#define SIVO_AQC_RES_TYPE_FLAG_SCAN_BOTTOM 0x1000u

[[nodiscard]] sivo_status sivo_aq_send_cmd_sc(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size,
                                              sivo_cmd_details *cd);
// Requests a resource; the timeout is sent in milliseconds and comes back
// as the time granted or the owner's remaining hold time.
[[nodiscard]] sivo_status sivo_aq_req_res(sivo_hw *hw, uint16_t res, uint16_t access, uint32_t *timeout,
                                          sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_release_res(sivo_hw *hw, uint16_t res, sivo_cmd_details *cd);
// 0, -103 when another owner already did the work, or the failure.
[[nodiscard]] sivo_status sivo_acquire_res(sivo_hw *hw, uint16_t res, uint16_t access, uint32_t timeout);
void sivo_release_res(sivo_hw *hw, uint16_t res);
[[nodiscard]] sivo_status sivo_aq_alloc_free_res(sivo_hw *hw, uint16_t num_entries, void *buf, uint16_t buf_size,
                                                 uint16_t opc, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_alloc_hw_res(sivo_hw *hw, uint16_t type, uint16_t num, bool btm, uint16_t *res);
[[nodiscard]] sivo_status sivo_free_hw_res(sivo_hw *hw, uint16_t type, uint16_t num, uint16_t *res);
