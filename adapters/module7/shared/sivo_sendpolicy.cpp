// Where sivo_aq_send_cmd sends every command that does not go through the
// CSR mailbox: local answers on emulation platforms, busy retries of a fixed
// set of opcodes, then the admin queue's send ring.
#include <cstring>

#include "kepos_time.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {
// Platform types whose firmware is emulated (Part of the platform-type register).
constexpr uint32_t kPlatformHaps = 4;
constexpr uint32_t kPlatformVeloce = 6;
constexpr uint32_t kRetryAttempts = 3;
constexpr uint32_t kRetryWaitMs = 10;

constexpr uint16_t kGetPhyCaps = 0x0600;
constexpr uint16_t kSetPhyConfig = 0x0601;
constexpr uint16_t kSetMacConfig = 0x0603;
constexpr uint16_t kRestartAutoNeg = 0x0605;
constexpr uint16_t kGetLinkInfo = 0x0607;
constexpr uint16_t kSetEventMask = 0x0613;
constexpr uint16_t kGetLinkTopoHandle = 0x06E0;
constexpr uint16_t kGetLinkTopoPin = 0x06E1;

// Opcodes whose busy answers are retried here.
const uint16_t kRetriedOpcodes[] = {0x0680, 0x0681, 0x0682, 0x0683, 0x0684, 0x0686, 0x0687,
                                    0x06E0, 0x0904, 0x0A05, 0x0A06, 0x0A0A};

// Answers of the emulation platforms.
constexpr uint64_t kLocalPhyTypeLow = 0x4000;
constexpr uint8_t kLocalPhyCaps = 0x08;
constexpr uint8_t kLocalLinkStatus = 0x41;
constexpr uint8_t kLocalLinkExtStatus = 0x01;
constexpr uint16_t kLocalMaxFrame = 9728;
constexpr uint16_t kLocalLinkSpeed = 0x0020;

bool IsRetried(uint16_t opcode)
{
    for (uint16_t retried : kRetriedOpcodes) {
        if (retried == opcode) {
            return true;
        }
    }
    return false;
}

// Zeroes [offset, offset + length) of a buffer, as far as it reaches.
void ZeroRange(uint8_t *buf, uint16_t size, uint32_t offset, uint32_t length)
{
    for (uint32_t i = offset; i < offset + length && i < size; i++) {
        buf[i] = 0;
    }
}

void PutLe64(uint8_t *buf, uint16_t size, uint32_t offset, uint64_t value)
{
    for (uint32_t i = 0; i < 8 && offset + i < size; i++) {
        buf[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void PutLe16(uint8_t *buf, uint16_t size, uint32_t offset, uint16_t value)
{
    for (uint32_t i = 0; i < 2 && offset + i < size; i++) {
        buf[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The local answer of an emulation platform; false when the opcode has none.
bool AnswerLocally(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size)
{
    const uint16_t opcode = KepAdminQGetOpcode(desc);
    auto *bytes = static_cast<uint8_t *>(buf);
    switch (opcode) {
    case kGetPhyCaps:
        if (bytes != nullptr) {
            ZeroRange(bytes, buf_size, 0, 22);
            PutLe64(bytes, buf_size, 0, kLocalPhyTypeLow);
            if (buf_size > 16) {
                bytes[16] = kLocalPhyCaps;
            }
            ZeroRange(bytes, buf_size, 34, 3);
        }
        break;
    case kSetPhyConfig:
    case kSetMacConfig:
    case kRestartAutoNeg:
    case kSetEventMask:
        break;
    case kGetLinkInfo:
        if (bytes != nullptr) {
            ZeroRange(bytes, buf_size, 0, 12);
            ZeroRange(bytes, buf_size, 16, 16);
            if (buf_size > 3) {
                bytes[2] = kLocalLinkStatus;
                bytes[3] = kLocalLinkExtStatus;
            }
            PutLe16(bytes, buf_size, 6, kLocalMaxFrame);
            PutLe16(bytes, buf_size, 10, kLocalLinkSpeed);
            PutLe64(bytes, buf_size, 16, kLocalPhyTypeLow);
        }
        break;
    case kGetLinkTopoHandle:
        for (uint32_t i = 20; i <= 22; i++) {
            desc->Bytes[i] = 0;
        }
        break;
    case kGetLinkTopoPin:
        desc->Bytes[20] = 0;
        desc->Bytes[21] = 0;
        break;
    default:
        return false;
    }
    sivo_debug_print(hw, SIVO_DBG_ALL, "platform 0x%X AQC opcode 0x%X workaround.\n", hw->platform_type, opcode);
    return true;
}
} // namespace

sivo_status sivo_aq_send_cmd_sc(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size,
                                sivo_cmd_details *cd)
{
    if ((hw->platform_type == kPlatformHaps || hw->platform_type == kPlatformVeloce) &&
        AnswerLocally(hw, desc, buf, buf_size)) {
        return SIVO_SUCCESS;
    }
    if (!IsRetried(KepAdminQGetOpcode(desc))) {
        return sivo_sq_send_cmd(hw, &hw->adminq, desc, buf, buf_size, cd);
    }
    void *buf_copy = nullptr;
    if (buf != nullptr) {
        buf_copy = sivo_memdup(hw, buf, buf_size, SIVO_NONDMA_TO_NONDMA);
        if (buf_copy == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
    }
    const KEP_ADMINQ_DESCRIPTOR desc_copy = *desc;
    sivo_status status = SIVO_SUCCESS;
    for (uint32_t attempt = 1; attempt <= kRetryAttempts; attempt++) {
        status = sivo_sq_send_cmd(hw, &hw->adminq, desc, buf, buf_size, cd);
        if (status == SIVO_SUCCESS || hw->adminq.sq_last_status != SIVO_AQ_RC_EBUSY || attempt == kRetryAttempts) {
            break;
        }
        if (buf != nullptr) {
            sivo_memcpy(buf, buf_copy, buf_size, SIVO_NONDMA_TO_NONDMA);
        }
        *desc = desc_copy;
        KepDelayMilliseconds(kRetryWaitMs);
    }
    sivo_free(hw, buf_copy);
    return status;
}
