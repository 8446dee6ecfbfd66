// Byte layouts of the RDMA protocol engine's control elements, completion
// and event entries, host context and FPM buffers: each field named once as
// (qword, first bit, width) of a little-endian qword array, written by the
// shared code and read by the simulated engine through the same names.
#pragma once

#include <cstdint>

struct dorviw_field {
    uint8_t qword;
    uint8_t shift;
    uint8_t width;
};

constexpr uint64_t dorviw_field_mask(dorviw_field f)
{
    return f.width >= 64 ? ~0ull : ((1ull << f.width) - 1);
}

// Reads a field out of a qword array.
constexpr uint64_t dorviw_get(const uint64_t *q, dorviw_field f)
{
    return (q[f.qword] >> f.shift) & dorviw_field_mask(f);
}

// Writes a field into a qword array (other bits kept; excess value bits dropped).
constexpr void dorviw_set(uint64_t *q, dorviw_field f, uint64_t value)
{
    const uint64_t mask = dorviw_field_mask(f) << f.shift;
    q[f.qword] = (q[f.qword] & ~mask) | ((value << f.shift) & mask);
}

// Little-endian bytes <-> qwords.
inline void dorviw_qwords_from_bytes(const uint8_t *bytes, uint64_t *q, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t v = 0;
        for (int b = 7; b >= 0; --b) {
            v = v << 8 | bytes[i * 8 + static_cast<uint32_t>(b)];
        }
        q[i] = v;
    }
}
inline void dorviw_bytes_from_qwords(const uint64_t *q, uint8_t *bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t b = 0; b < 8; ++b) {
            bytes[i * 8 + b] = static_cast<uint8_t>(q[i] >> (8 * b));
        }
    }
}

// ---- Control element (64 bytes, eight qwords; qword 3 the header) --------------------
#define DORVIW_WQE_SIZE 64u
#define DORVIW_WQE_QWORDS 8u
constexpr dorviw_field DORVIW_WQE_OPCODE = {3, 32, 6};
constexpr dorviw_field DORVIW_WQE_VALID = {3, 63, 1};
constexpr dorviw_field DORVIW_WQE_Q0 = {0, 0, 64};
constexpr dorviw_field DORVIW_WQE_Q1 = {1, 0, 64};
constexpr dorviw_field DORVIW_WQE_Q2 = {2, 0, 64};
constexpr dorviw_field DORVIW_WQE_Q4 = {4, 0, 64};
constexpr dorviw_field DORVIW_WQE_Q5 = {5, 0, 64};
constexpr dorviw_field DORVIW_WQE_Q6 = {6, 0, 64};
constexpr dorviw_field DORVIW_WQE_Q7 = {7, 0, 64};
// Header bits several elements share.
constexpr dorviw_field DORVIW_WQE_HDR_ID32 = {3, 0, 32};    // QP or CEQ id
constexpr dorviw_field DORVIW_WQE_HDR_QPID18 = {3, 0, 18};  // QP id of suspend, resume, upload
constexpr dorviw_field DORVIW_WQE_HDR_CQID = {3, 0, 17};
constexpr dorviw_field DORVIW_WQE_HDR_INDEX16 = {3, 0, 16}; // ARP index
constexpr dorviw_field DORVIW_WQE_HDR_INDEX10 = {3, 0, 10}; // push page index
constexpr dorviw_field DORVIW_WQE_HDR_INDEX8 = {3, 0, 8};   // PM function table index
constexpr dorviw_field DORVIW_WQE_HDR_INDEX6 = {3, 0, 6};   // local MAC/IP index
constexpr dorviw_field DORVIW_WQE_HDR_SD_COUNT = {3, 0, 4}; // SD entries in the SD buffer
constexpr dorviw_field DORVIW_WQE_HDR_CEQID = {3, 24, 7};
constexpr dorviw_field DORVIW_WQE_BIT42 = {3, 42, 1};
constexpr dorviw_field DORVIW_WQE_BIT43 = {3, 43, 1};
constexpr dorviw_field DORVIW_WQE_BIT44 = {3, 44, 1};
constexpr dorviw_field DORVIW_WQE_PBL_FIELD = {3, 44, 2};
constexpr dorviw_field DORVIW_WQE_BIT45 = {3, 45, 1};
constexpr dorviw_field DORVIW_WQE_BIT46 = {3, 46, 1};
constexpr dorviw_field DORVIW_WQE_BIT47 = {3, 47, 1};
constexpr dorviw_field DORVIW_WQE_BIT48 = {3, 48, 1};
constexpr dorviw_field DORVIW_WQE_QP_KIND = {3, 48, 2};
constexpr dorviw_field DORVIW_WQE_BIT49 = {3, 49, 1};
constexpr dorviw_field DORVIW_WQE_ACCESS = {3, 48, 5};
constexpr dorviw_field DORVIW_WQE_QP_VALUE4 = {3, 48, 4};
constexpr dorviw_field DORVIW_WQE_BIT52 = {3, 52, 1};
constexpr dorviw_field DORVIW_WQE_BIT53 = {3, 53, 1};
constexpr dorviw_field DORVIW_WQE_BIT54 = {3, 54, 1};
constexpr dorviw_field DORVIW_WQE_BIT55 = {3, 55, 1};
constexpr dorviw_field DORVIW_WQE_LENGTH56 = {3, 56, 7};
constexpr dorviw_field DORVIW_WQE_BIT58 = {3, 58, 1};
constexpr dorviw_field DORVIW_WQE_BIT59 = {3, 59, 1};
constexpr dorviw_field DORVIW_WQE_BIT60 = {3, 60, 1};
constexpr dorviw_field DORVIW_WQE_BIT61 = {3, 61, 1};
constexpr dorviw_field DORVIW_WQE_BIT62 = {3, 62, 1};
constexpr dorviw_field DORVIW_WQE_QP_STATE = {3, 60, 3};
// STag elements.
constexpr dorviw_field DORVIW_WQE_PD_ID = {1, 48, 15};
constexpr dorviw_field DORVIW_WQE_MR_LENGTH = {1, 0, 46};
constexpr dorviw_field DORVIW_WQE_STAG_INDEX = {2, 8, 24};
constexpr dorviw_field DORVIW_WQE_STAG_KEY = {2, 0, 8};
constexpr dorviw_field DORVIW_WQE_PARENT_STAG = {2, 32, 24};
constexpr dorviw_field DORVIW_WQE_FIELD6 = {5, 0, 6};
// QP elements.
constexpr dorviw_field DORVIW_WQE_QP_VALUE14 = {1, 32, 14};
constexpr dorviw_field DORVIW_WQE_QP_VALUE4B = {1, 48, 4};
constexpr dorviw_field DORVIW_WQE_FLUSH_EVENT_CODE = {1, 0, 16};
constexpr dorviw_field DORVIW_WQE_FLUSH_EVENT_VALUE = {1, 16, 4};
// QHASH element.
constexpr dorviw_field DORVIW_WQE_QH_MAC = {0, 0, 48};
constexpr dorviw_field DORVIW_WQE_QH_DEST_PORT = {1, 0, 16};
constexpr dorviw_field DORVIW_WQE_QH_SRC_PORT = {1, 16, 16};
constexpr dorviw_field DORVIW_WQE_QH_QPID = {1, 32, 18};
constexpr dorviw_field DORVIW_WQE_QH_QS_HANDLE = {2, 0, 10};
constexpr dorviw_field DORVIW_WQE_QH_VLAN = {2, 32, 12};
constexpr dorviw_field DORVIW_WQE_QH_KIND = {3, 42, 3};
constexpr dorviw_field DORVIW_WQE_QH_ENTRY_TYPE = {3, 61, 2};
// Misc elements.
constexpr dorviw_field DORVIW_WQE_MAC_Q2 = {2, 0, 48};
constexpr dorviw_field DORVIW_WQE_MAC_Q4 = {4, 0, 48};
constexpr dorviw_field DORVIW_WQE_PORT = {2, 0, 16};
constexpr dorviw_field DORVIW_WQE_QS_HANDLE = {2, 0, 16};
constexpr dorviw_field DORVIW_WQE_HMC_FN = {2, 0, 8};
constexpr dorviw_field DORVIW_WQE_HMC_FN6 = {2, 0, 6};
constexpr dorviw_field DORVIW_WQE_VALUE3 = {2, 0, 3};
constexpr dorviw_field DORVIW_WQE_VALUE6 = {2, 32, 6};
// SD update element: entries 0..2 in q0/q1, q4/q5, q6/q7.
constexpr dorviw_field DORVIW_WQE_SD_ENTRY_MORE = {4, 63, 1}; // bit 63 of q4 (entry 1) and q6 (entry 2)
constexpr dorviw_field DORVIW_WQE_SD_CMD0 = {0, 0, 32};
constexpr dorviw_field DORVIW_WQE_SD_DATA0 = {1, 0, 64};
constexpr dorviw_field DORVIW_WQE_SD_CMD1 = {4, 0, 32};
constexpr dorviw_field DORVIW_WQE_SD_VALID1 = {4, 63, 1};
constexpr dorviw_field DORVIW_WQE_SD_DATA1 = {5, 0, 64};
constexpr dorviw_field DORVIW_WQE_SD_CMD2 = {6, 0, 32};
constexpr dorviw_field DORVIW_WQE_SD_VALID2 = {6, 63, 1};
constexpr dorviw_field DORVIW_WQE_SD_DATA2 = {7, 0, 64};
#define DORVIW_SD_BUFFER_ENTRY_SIZE 16u
#define DORVIW_SD_BUFFER_ENTRIES 8u
// SD entry command and data bits.
#define DORVIW_SD_CMD_WRITE 0x80008000u
#define DORVIW_SD_CMD_INDEX_MASK 0x7FFFu
#define DORVIW_SD_DATA_VALID 0x1ull
#define DORVIW_SD_DATA_DIRECT 0x2ull
#define DORVIW_SD_DATA_CLEAR 0x800ull
#define DORVIW_SD_DATA_SET 0x801ull
// VF PBLE backing element.
constexpr dorviw_field DORVIW_WQE_VF_SD_INDEX = {2, 32, 12};
constexpr dorviw_field DORVIW_WQE_VF_SD_COUNT = {2, 16, 9};
constexpr dorviw_field DORVIW_WQE_VF_PAGE_INDEX = {2, 0, 10};

// Op codes.
#define DORVIW_OP_QP_CREATE 0x00u
#define DORVIW_OP_QP_MODIFY 0x01u
#define DORVIW_OP_QP_DESTROY 0x02u
#define DORVIW_OP_CQ_CREATE 0x03u
#define DORVIW_OP_CQ_MODIFY 0x04u
#define DORVIW_OP_CQ_DESTROY 0x05u
#define DORVIW_OP_ALLOC_STAG 0x09u
#define DORVIW_OP_REG_MR 0x0Au
#define DORVIW_OP_QUERY_STAG 0x0Bu
#define DORVIW_OP_REG_SMR 0x0Cu
#define DORVIW_OP_DEALLOC_STAG 0x0Du
#define DORVIW_OP_MANAGE_LOC_MAC_IP 0x0Eu
#define DORVIW_OP_MANAGE_ARP 0x0Fu
#define DORVIW_OP_MANAGE_VF_PBLE_BP 0x10u
#define DORVIW_OP_MANAGE_PUSH_PAGES 0x11u
#define DORVIW_OP_UPLOAD_CONTEXT 0x13u
#define DORVIW_OP_ALLOCATE_LOC_MAC_IP 0x14u
#define DORVIW_OP_MANAGE_HMC_PM_FUNC_TABLE 0x15u
#define DORVIW_OP_CREATE_CEQ 0x16u
#define DORVIW_OP_DESTROY_CEQ 0x18u
#define DORVIW_OP_CREATE_AEQ 0x19u
#define DORVIW_OP_DESTROY_AEQ 0x1Bu
#define DORVIW_OP_UPDATE_PE_SDS 0x1Fu
#define DORVIW_OP_QUERY_FPM_VALUES 0x20u
#define DORVIW_OP_COMMIT_FPM_VALUES 0x21u
#define DORVIW_OP_FLUSH_WQES 0x22u
#define DORVIW_OP_MANAGE_APBVT 0x23u
#define DORVIW_OP_NOP 0x24u
#define DORVIW_OP_MANAGE_QHASH_TABLE_ENTRY 0x25u
#define DORVIW_OP_SUSPEND 0x29u
#define DORVIW_OP_RESUME 0x2Au
#define DORVIW_OP_SHMC_PAGES_ALLOCATED 0x2Bu
#define DORVIW_OP_SET_HMC_RESOURCE_PROFILE 0x2Du

// ---- CQP host context (64 bytes) -------------------------------------------------------
#define DORVIW_CQP_CTX_SIZE 64u
constexpr dorviw_field DORVIW_CQP_CTX_FLAG = {0, 1, 1};
constexpr dorviw_field DORVIW_CQP_CTX_ENCODED_SIZE = {0, 8, 4};
constexpr dorviw_field DORVIW_CQP_CTX_VALUE = {0, 24, 8};
constexpr dorviw_field DORVIW_CQP_CTX_SQ_PA = {1, 0, 64};
constexpr dorviw_field DORVIW_CQP_CTX_VALUE3 = {2, 0, 3};
constexpr dorviw_field DORVIW_CQP_CTX_VALUE6 = {2, 32, 6};
constexpr dorviw_field DORVIW_CQP_CTX_COMPLETION = {3, 0, 64};

// ---- CCQ entry (32 or 64 bytes; the first 32 read) ----------------------------------
#define DORVIW_CCQE_QWORDS 4u
constexpr dorviw_field DORVIW_CCQE_CONTEXT = {1, 0, 64};
constexpr dorviw_field DORVIW_CCQE_RETVAL = {2, 0, 32};
constexpr dorviw_field DORVIW_CCQE_MINOR = {3, 0, 16};
constexpr dorviw_field DORVIW_CCQE_MAJOR = {3, 16, 16};
constexpr dorviw_field DORVIW_CCQE_WQE_INDEX = {3, 32, 14};
constexpr dorviw_field DORVIW_CCQE_ERROR = {3, 55, 1};
constexpr dorviw_field DORVIW_CCQE_VALID = {3, 63, 1};
// The CCQ's shadow area: qword 0 the head, qword 4 the arm word.
constexpr dorviw_field DORVIW_CQ_SHADOW_HEAD = {0, 0, 64};
#define DORVIW_CQ_SHADOW_ARM_QWORD 4u
#define DORVIW_CQ_SHADOW_QWORDS 8u

// ---- CEQ entry (8 bytes) and AEQ entry (16 bytes) --------------------------------------
#define DORVIW_CEQE_SIZE 8u
constexpr dorviw_field DORVIW_CEQE_CQ_CONTEXT = {0, 0, 63};
constexpr dorviw_field DORVIW_CEQE_VALID = {0, 63, 1};
#define DORVIW_AEQE_SIZE 16u
constexpr dorviw_field DORVIW_AEQE_CONTEXT = {0, 0, 64};
constexpr dorviw_field DORVIW_AEQE_QPCQ_ID = {1, 0, 18};
constexpr dorviw_field DORVIW_AEQE_INDEX = {1, 18, 14};
constexpr dorviw_field DORVIW_AEQE_BIT33 = {1, 33, 1};
constexpr dorviw_field DORVIW_AEQE_EVENT_CODE = {1, 34, 16};
constexpr dorviw_field DORVIW_AEQE_SOURCE = {1, 50, 4};
constexpr dorviw_field DORVIW_AEQE_STATE3 = {1, 54, 3};
constexpr dorviw_field DORVIW_AEQE_STATE4 = {1, 57, 4};
constexpr dorviw_field DORVIW_AEQE_VALUE2 = {1, 61, 2};
constexpr dorviw_field DORVIW_AEQE_VALID = {1, 63, 1};

// ---- FPM query and commit buffers (128 bytes, 16 qwords) --------------------------
#define DORVIW_FPM_BUFFER_SIZE 128u
#define DORVIW_FPM_QWORDS 16u
#define DORVIW_HMC_TYPES 15u
constexpr dorviw_field DORVIW_FPM_FIRST_SD = {0, 0, 14};
constexpr dorviw_field DORVIW_FPM_MAX_SDS = {0, 32, 14};
constexpr dorviw_field DORVIW_FPM_MAX_QPS = {1, 0, 19};
constexpr dorviw_field DORVIW_FPM_MAX_CQS = {2, 0, 18};
#define DORVIW_FPM_COUNT_WIDTH 32u
#define DORVIW_FPM_LOG2_SHIFT 32u
#define DORVIW_FPM_LOG2_WIDTH 6u
constexpr dorviw_field DORVIW_FPM_DIVISOR8 = {8, 32, 32};
constexpr dorviw_field DORVIW_FPM_DIVISOR10 = {10, 32, 32};
constexpr dorviw_field DORVIW_FPM_LIMIT_VALUE = {15, 0, 8};
constexpr dorviw_field DORVIW_FPM_MULTIPLIER3 = {15, 16, 4};
constexpr dorviw_field DORVIW_FPM_MULTIPLIER11 = {15, 32, 16};
// The query qword of a type (type 5 has none), its maximum-count and log2-size fields.
constexpr dorviw_field dorviw_fpm_max_count(uint32_t type)
{
    return type == 0 ? DORVIW_FPM_MAX_QPS
                     : type == 1 ? DORVIW_FPM_MAX_CQS
                                 : dorviw_field{static_cast<uint8_t>(type + 1 > 5 ? type : type + 1), 0, 32};
}
constexpr dorviw_field dorviw_fpm_log2_size(uint32_t type)
{
    return {static_cast<uint8_t>(type < 5 ? type + 1 : type), DORVIW_FPM_LOG2_SHIFT, DORVIW_FPM_LOG2_WIDTH};
}
// Commit buffer: qword i = count of type i; after the commit bits 63..32 base / 512.
constexpr dorviw_field dorviw_fpm_commit_count(uint32_t type)
{
    return {static_cast<uint8_t>(type), 0, 32};
}
constexpr dorviw_field dorviw_fpm_commit_base(uint32_t type)
{
    return {static_cast<uint8_t>(type), 32, 32};
}
#define DORVIW_FPM_BASE_UNIT 512u
#define DORVIW_HMC_TYPE_NO_QWORD 5u

// ---- Queue-pair rings: send quanta (32 bytes, four qwords; qword 3 the header) ------
#define DORVIW_QUANTUM_SIZE 32u
#define DORVIW_QUANTUM_QWORDS 4u
#define DORVIW_SQ_LINE_SIZE 128u
constexpr dorviw_field DORVIW_SQ_HDR_VALUE = {3, 0, 32}; // header value, remote STag, padding counter
constexpr dorviw_field DORVIW_SQ_OPCODE = {3, 32, 6};
constexpr dorviw_field DORVIW_SQ_FRAG_COUNT = {3, 38, 3}; // fragment count - 1
constexpr dorviw_field DORVIW_SQ_INLINE_LENGTH = {3, 48, 7};
constexpr dorviw_field DORVIW_SQ_BIND_FLAG50 = {3, 50, 1};
constexpr dorviw_field DORVIW_SQ_BIND_FLAG51 = {3, 51, 1};
constexpr dorviw_field DORVIW_SQ_BIND_KIND = {3, 53, 1};
constexpr dorviw_field DORVIW_SQ_PUSH = {3, 56, 1};
constexpr dorviw_field DORVIW_SQ_INLINE = {3, 57, 1};
constexpr dorviw_field DORVIW_SQ_LSMM_BIT58 = {3, 58, 1};
constexpr dorviw_field DORVIW_SQ_LSMM_BIT59 = {3, 59, 1};
constexpr dorviw_field DORVIW_SQ_FLAG60 = {3, 60, 1};
constexpr dorviw_field DORVIW_SQ_FLAG61 = {3, 61, 1};
constexpr dorviw_field DORVIW_SQ_FLAG62 = {3, 62, 1};
constexpr dorviw_field DORVIW_SQ_VALID = {3, 63, 1};
constexpr dorviw_field DORVIW_SQ_REMOTE_ADDR = {2, 0, 64};
// A fragment: two qwords (address; length | STag << 32), fragment 0 at
// byte 0 of the element, fragment i (i >= 1) at byte 16 x (i + 1).
constexpr dorviw_field DORVIW_FRAG_ADDR = {0, 0, 64};
constexpr dorviw_field DORVIW_FRAG_LENGTH = {1, 0, 32};
constexpr dorviw_field DORVIW_FRAG_STAG = {1, 32, 32};
constexpr uint32_t dorviw_frag_qword(uint32_t fragment) { return fragment == 0 ? 0 : 2 * (fragment + 1); }
// Fast-register element.
constexpr dorviw_field DORVIW_FR_VA = {0, 0, 64};
constexpr dorviw_field DORVIW_FR_FIRST_PAGE = {1, 0, 64};
constexpr dorviw_field DORVIW_FR_FIRST_PAGE_OFFSET = {1, 0, 12};
constexpr dorviw_field DORVIW_FR_LENGTH = {2, 0, 48};
constexpr dorviw_field DORVIW_FR_VALUE16 = {2, 48, 16};
constexpr dorviw_field DORVIW_FR_STAG_KEY = {3, 0, 8};
constexpr dorviw_field DORVIW_FR_STAG_INDEX = {3, 8, 24};
constexpr dorviw_field DORVIW_FR_VALUE45 = {3, 44, 2};
constexpr dorviw_field DORVIW_FR_VALUE47 = {3, 46, 2};
constexpr dorviw_field DORVIW_FR_ACCESS = {3, 48, 5};
constexpr dorviw_field DORVIW_FR_ADDR_TYPE = {3, 53, 1};
// Send op codes.
#define DORVIW_SQ_OP_RDMA_WRITE 0x00u
#define DORVIW_SQ_OP_RDMA_READ 0x01u
#define DORVIW_SQ_OP_SEND 0x03u // also the LSMM element of quantum 0
#define DORVIW_SQ_OP_BIND 0x08u
#define DORVIW_SQ_OP_FAST_REG 0x09u
#define DORVIW_SQ_OP_INVALIDATE 0x0Au
#define DORVIW_SQ_OP_RDMA_READ_LOCAL 0x0Bu
#define DORVIW_SQ_OP_NOP 0x0Cu
// Access rights of a fast register (header bits 52..48).
#define DORVIW_ACCESS_LOCAL_READ 0x1u
#define DORVIW_ACCESS_LOCAL_WRITE 0x2u
#define DORVIW_ACCESS_REMOTE_READ 0x4u
#define DORVIW_ACCESS_REMOTE_WRITE 0x8u
#define DORVIW_ACCESS_BIND 0x10u
// Receive element: qword 2 zero, the header's valid bit and fragment count.
constexpr dorviw_field DORVIW_RQ_FRAG_COUNT = {3, 38, 3};
constexpr dorviw_field DORVIW_RQ_VALID = {3, 63, 1};
// The QP's shadow area: the engine's send-ring tail in qword 0 bits 13..0.
constexpr dorviw_field DORVIW_QP_SHADOW_SQ_TAIL = {0, 0, 14};
// Doorbell offsets from the register base (PF, VF).
#define DORVIW_QP_DOORBELL_PF 0x4E3000u
#define DORVIW_QP_DOORBELL_VF 0x30000u
#define DORVIW_CQ_DOORBELL_PF 0x4C4200u
#define DORVIW_CQ_DOORBELL_VF 0x2D000u

// ---- Completion-queue entry (32 or 64 bytes; the first 32 read) --------------------
#define DORVIW_CQE_QWORDS 4u
constexpr dorviw_field DORVIW_CQE_BYTES = {0, 0, 32};
constexpr dorviw_field DORVIW_CQE_BYTE_VALUE = {0, 32, 8};
constexpr dorviw_field DORVIW_CQE_CONTEXT = {1, 0, 64};
constexpr dorviw_field DORVIW_CQE_VALUE = {2, 0, 32};
constexpr dorviw_field DORVIW_CQE_QPID = {2, 32, 18};
constexpr dorviw_field DORVIW_CQE_MINOR = {3, 0, 16};
constexpr dorviw_field DORVIW_CQE_MAJOR = {3, 16, 16};
constexpr dorviw_field DORVIW_CQE_INDEX = {3, 32, 14};
constexpr dorviw_field DORVIW_CQE_BIT51 = {3, 51, 1};
constexpr dorviw_field DORVIW_CQE_SHARED_RECEIVE = {3, 52, 1};
constexpr dorviw_field DORVIW_CQE_VALUE_VALID = {3, 53, 1};
constexpr dorviw_field DORVIW_CQE_BIT54 = {3, 54, 1};
constexpr dorviw_field DORVIW_CQE_ERROR = {3, 55, 1};
constexpr dorviw_field DORVIW_CQE_OPCODE = {3, 56, 6};
constexpr dorviw_field DORVIW_CQE_SEND = {3, 62, 1};
constexpr dorviw_field DORVIW_CQE_VALID = {3, 63, 1};
// The arm word (CQ shadow-area qword 4).
constexpr dorviw_field DORVIW_CQ_ARM_KEEP = {4, 0, 14};
constexpr dorviw_field DORVIW_CQ_ARM_KIND = {4, 14, 1};
constexpr dorviw_field DORVIW_CQ_ARM_SET = {4, 15, 1};
constexpr dorviw_field DORVIW_CQ_ARM_SEQUENCE = {4, 16, 2};

// ---- QP host context (31 qwords, 248 bytes) ---------------------------------------
#define DORVIW_QPC_QWORDS 31u
#define DORVIW_QPC_SIZE 248u
constexpr dorviw_field DORVIW_QPC_R4 = {0, 0, 2};
constexpr dorviw_field DORVIW_QPC_C1 = {0, 3, 1};
constexpr dorviw_field DORVIW_QPC_C2 = {0, 4, 1};
constexpr dorviw_field DORVIW_QPC_C3 = {0, 5, 1};
constexpr dorviw_field DORVIW_QPC_C4 = {0, 7, 1};
constexpr dorviw_field DORVIW_QPC_RQ_SHIFT = {0, 8, 2};
constexpr dorviw_field DORVIW_QPC_C5 = {0, 12, 2};
constexpr dorviw_field DORVIW_QPC_C6 = {0, 15, 1};
constexpr dorviw_field DORVIW_QPC_C7 = {0, 16, 1};
constexpr dorviw_field DORVIW_QPC_FLAG3 = {0, 28, 1};
constexpr dorviw_field DORVIW_QPC_FLAG4 = {0, 29, 1};
constexpr dorviw_field DORVIW_QPC_FLAG2 = {0, 30, 1};
constexpr dorviw_field DORVIW_QPC_FLAG1 = {0, 31, 1};
constexpr dorviw_field DORVIW_QPC_VALUE10 = {0, 32, 10};
constexpr dorviw_field DORVIW_QPC_BIT47 = {0, 47, 1};
constexpr dorviw_field DORVIW_QPC_R5 = {0, 62, 1};
constexpr dorviw_field DORVIW_QPC_SQ_PA = {1, 0, 64};
constexpr dorviw_field DORVIW_QPC_RQ_PA = {2, 0, 64};
constexpr dorviw_field DORVIW_QPC_C8 = {3, 0, 8};
constexpr dorviw_field DORVIW_QPC_RQ_SIZE = {3, 8, 4};
constexpr dorviw_field DORVIW_QPC_SQ_SIZE = {3, 12, 4};
constexpr dorviw_field DORVIW_QPC_C9 = {3, 16, 7};
constexpr dorviw_field DORVIW_QPC_C10 = {3, 23, 1};
constexpr dorviw_field DORVIW_QPC_C11 = {3, 24, 8};
constexpr dorviw_field DORVIW_QPC_C12 = {3, 32, 16};
constexpr dorviw_field DORVIW_QPC_C13 = {3, 48, 16};
constexpr dorviw_field DORVIW_QPC_C16 = {4, 32, 32};
constexpr dorviw_field DORVIW_QPC_C17 = {4, 0, 32};
constexpr dorviw_field DORVIW_QPC_C14 = {5, 32, 32};
constexpr dorviw_field DORVIW_QPC_C15 = {5, 0, 32};
constexpr dorviw_field DORVIW_QPC_C18 = {6, 16, 14};
constexpr dorviw_field DORVIW_QPC_C19 = {6, 32, 16};
constexpr dorviw_field DORVIW_QPC_C20 = {6, 48, 12};
constexpr dorviw_field DORVIW_QPC_C21 = {7, 0, 20};
constexpr dorviw_field DORVIW_QPC_C22 = {7, 20, 1};
constexpr dorviw_field DORVIW_QPC_C46 = {7, 22, 1};
constexpr dorviw_field DORVIW_QPC_C47 = {7, 23, 1};
constexpr dorviw_field DORVIW_QPC_C23 = {7, 28, 1};
constexpr dorviw_field DORVIW_QPC_C25 = {7, 32, 4};
constexpr dorviw_field DORVIW_QPC_C24 = {7, 40, 4};
constexpr dorviw_field DORVIW_QPC_R3 = {7, 48, 15};
// Words 9..15: two u32 values each (C26..C39), low half first.
constexpr dorviw_field dorviw_qpc_pair(uint32_t word, uint32_t half)
{
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(32 * half), 32};
}
#define DORVIW_QPC_PAIR_FIRST_WORD 9u
#define DORVIW_QPC_PAIR_WORDS 7u
constexpr dorviw_field DORVIW_QPC_C40 = {16, 0, 32};
constexpr dorviw_field DORVIW_QPC_C41 = {16, 48, 6};
constexpr dorviw_field DORVIW_QPC_CQ_FIRST = {17, 0, 17};
constexpr dorviw_field DORVIW_QPC_CQ_SECOND = {17, 32, 17};
constexpr dorviw_field DORVIW_QPC_Q2_PA = {18, 0, 64};
constexpr dorviw_field DORVIW_QPC_R19 = {19, 0, 8};
constexpr dorviw_field DORVIW_QPC_R6 = {20, 0, 7};
constexpr dorviw_field DORVIW_QPC_R7 = {20, 16, 2};
constexpr dorviw_field DORVIW_QPC_R8 = {20, 20, 1};
constexpr dorviw_field DORVIW_QPC_R9 = {20, 21, 1};
constexpr dorviw_field DORVIW_QPC_R10 = {20, 22, 1};
constexpr dorviw_field DORVIW_QPC_R12 = {20, 23, 1};
constexpr dorviw_field DORVIW_QPC_R13 = {20, 24, 1};
constexpr dorviw_field DORVIW_QPC_R14 = {20, 25, 1};
constexpr dorviw_field DORVIW_QPC_R16 = {20, 28, 1};
constexpr dorviw_field DORVIW_QPC_R11 = {20, 29, 1};
constexpr dorviw_field DORVIW_QPC_R17 = {20, 30, 1};
constexpr dorviw_field DORVIW_QPC_R18 = {20, 31, 1};
constexpr dorviw_field DORVIW_QPC_R1 = {20, 33, 9};
constexpr dorviw_field DORVIW_QPC_R2 = {20, 48, 9};
constexpr dorviw_field DORVIW_QPC_CONTEXT = {21, 0, 64}; // the completion context of the QP's entries
constexpr dorviw_field DORVIW_QPC_VALUE_A = {22, 0, 8};
constexpr dorviw_field DORVIW_QPC_VALUE_B = {22, 8, 8};
constexpr dorviw_field DORVIW_QPC_QS_HANDLE = {22, 16, 10};
constexpr dorviw_field DORVIW_QPC_EXCEPTION_QUEUE = {22, 32, 12};
constexpr dorviw_field DORVIW_QPC_C44 = {23, 32, 32};
constexpr dorviw_field DORVIW_QPC_C45 = {23, 0, 32};
constexpr dorviw_field DORVIW_QPC_C42 = {24, 32, 32};
constexpr dorviw_field DORVIW_QPC_C43 = {24, 0, 32};
