// Status values of the RDMA engine's shared code (0 or negative), the
// engine's register set (physical and virtual function columns) and the
// record signatures.
#pragma once

#include <cstdint>

typedef int32_t dorviw_status;

#define DORVIW_SUCCESS 0
#define DORVIW_ERR_PARAM (-5)
#define DORVIW_ERR_NO_MEMORY (-9)
#define DORVIW_ERR_BAD_PTR (-10)
#define DORVIW_ERR_INVALID_QP_ID (-12)
#define DORVIW_ERR_INVALID_CQ_ID (-13)
#define DORVIW_ERR_INVALID_CEQ_ID (-14)
#define DORVIW_ERR_INVALID_SIZE (-16)
#define DORVIW_ERR_INVALID_ARP_INDEX (-17)
#define DORVIW_ERR_QP_TOOMANY_WRS_POSTED (-20)
#define DORVIW_ERR_INVALID_FRAG_COUNT (-21)
#define DORVIW_ERR_QUEUE_EMPTY (-22)
#define DORVIW_ERR_INVALID_PUSH_PAGE_INDEX (-25)
#define DORVIW_ERR_TIMEOUT (-27)
#define DORVIW_ERR_CQP_COMPL_ERROR (-29)
#define DORVIW_ERR_INVALID_HMCFN_ID (-30)
#define DORVIW_ERR_INVALID_HMC_FCN (-31)
#define DORVIW_ERR_INVALID_PBLE_INDEX (-34)
#define DORVIW_ERR_INVALID_SD_INDEX (-35)
#define DORVIW_ERR_INVALID_PAGE_DESC_INDEX (-36)
#define DORVIW_ERR_INVALID_SD_TYPE (-37)
#define DORVIW_ERR_INVALID_HMC_OBJ_INDEX (-39)
#define DORVIW_ERR_INVALID_HMC_OBJ_COUNT (-40)
#define DORVIW_ERR_INVALID_DOORBELL (-47)
#define DORVIW_ERR_NOT_READY (-48)
#define DORVIW_ERR_BAD_REQUEST (-49)
#define DORVIW_ERR_RING_FULL (-51)

// The 40-gigabit OS layer's out-of-memory value.
#define DORVIW_OS_NO_MEMORY (-18)

// Record signatures (letters in memory order).
#define DORVIW_SIG_DEVICE 0x44565347u  // "GSVD"
#define DORVIW_SIG_CQP 0x51505347u     // "GSPQ"
#define DORVIW_SIG_CQ 0x43515347u      // "GSQC"
#define DORVIW_SIG_PD 0x50445347u      // "GSDP"
#define DORVIW_SIG_CEQ 0x43455347u     // "GSEC"
#define DORVIW_SIG_AEQ 0x41515347u     // "GSQA"
#define DORVIW_SIG_HMC 0x484D5347u     // "GSMH"
#define DORVIW_SIZE_CQP 136u
#define DORVIW_SIZE_PD 24u
#define DORVIW_SIZE_EQ 72u

// The engine's registers.
enum dorviw_register {
    DORVIW_REG_CQP_CTX_HIGH,
    DORVIW_REG_CQP_CTX_LOW,
    DORVIW_REG_CQP_INIT_STATUS,
    DORVIW_REG_CQP_DOORBELL,
    DORVIW_REG_CQP_TAIL,
    DORVIW_REG_CQP_ERROR_CODE,
    DORVIW_REG_CQ_REARM,
    DORVIW_REG_CQ_AFTER_EVENT,
    DORVIW_REG_AEQ_RETURN,
    DORVIW_REGISTERS
};
constexpr uint32_t kDorviwPfRegisters[DORVIW_REGISTERS] = {0x8200,   0x8180,   0x8100,   0x8000,  0x8080,
                                                           0x8880,   0x131080, 0x131100, 0x131180};
constexpr uint32_t kDorviwVfRegisters[DORVIW_REGISTERS] = {0x9800, 0xAC00, 0xB800, 0xBC00, 0xA000,
                                                           0x9C00, 0xB400, 0xB000, 0xA400};
#define DORVIW_REG_PE_DOORBELL_STATUS 0xBE484u
#define DORVIW_PE_DOORBELL_SHIFT 4u
#define DORVIW_PE_DOORBELL_MASK 0x3u
#define DORVIW_PE_DOORBELL_ON 1u
#define DORVIW_PE_DOORBELL_ON_ALT 2u
#define DORVIW_CQP_TAIL_MASK 0x7FFu
#define DORVIW_CQP_TAIL_ERROR 0x80000000u
#define DORVIW_ERROR_MAJOR_SHIFT 16u
#define DORVIW_ERROR_MINOR_MASK 0xFFFFu
#define DORVIW_DOORBELL_BASE_PF 0x3F0000u
#define DORVIW_DOORBELL_BASE_VF 0x10000u
// The register that invalidates a page-descriptor slot of a function below 16.
#define DORVIW_REG_PD_INVALIDATE 0xC0300u
#define DORVIW_REG_VF_PD_INVALIDATE 0xC82C0u
