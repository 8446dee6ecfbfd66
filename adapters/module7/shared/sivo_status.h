// Statuses of the 100-gigabit shared code and the firmware's admin return
// codes, with their texts. The shared code returns 0 or one of the negative
// values below; the firmware's answer travels in the descriptor's return
// value and its low byte in the admin queue's last send status.
#pragma once

#include <cstdint>

#include "kepadapter.h"

typedef int32_t sivo_status;

#define SIVO_SUCCESS 0
#define SIVO_ERR_PARAM (-1)
#define SIVO_ERR_NOT_IMPL (-2)
#define SIVO_ERR_NOT_READY (-3)
#define SIVO_ERR_NOT_SUPPORTED (-4)
#define SIVO_ERR_BAD_PTR (-5)
#define SIVO_ERR_INVAL_SIZE (-6)
#define SIVO_ERR_TIMEOUT (-7)
#define SIVO_ERR_DEVICE_NOT_SUPPORTED (-8)
#define SIVO_ERR_RESET_FAILED (-9)
#define SIVO_ERR_FW_API_VER (-10)
#define SIVO_ERR_NO_MEMORY (-11)
#define SIVO_ERR_CFG (-12)
#define SIVO_ERR_OUT_OF_RANGE (-13)
#define SIVO_ERR_ALREADY_EXISTS (-14)
#define SIVO_ERR_DOES_NOT_EXIST (-15)
#define SIVO_ERR_IN_USE (-16)
#define SIVO_ERR_MAX_LIMIT (-17)
#define SIVO_ERR_RESET_ONGOING (-18)
#define SIVO_ERR_HW_TABLE (-19)
#define SIVO_ERR_NVM (-50)
#define SIVO_ERR_NVM_CHECKSUM (-51)
#define SIVO_ERR_BUF_TOO_SHORT (-52)
#define SIVO_ERR_NVM_BLANK_MODE (-53)
#define SIVO_ERR_AQ_ERROR (-100)
#define SIVO_ERR_AQ_TIMEOUT (-101)
#define SIVO_ERR_AQ_FULL (-102)
#define SIVO_ERR_AQ_NO_WORK (-103)
#define SIVO_ERR_AQ_EMPTY (-104)
// The firmware reports a critical error (the ring's length register has its
// critical bit set); it has no text of its own.
#define SIVO_ERR_AQ_FW_CRITICAL (-105)
// The tool's CSR mailbox is disabled, or a buffer is larger than it holds.
#define SIVO_ERR_CSR_UNAVAILABLE (-120)

// Firmware admin return codes (descriptor return value, low byte).
#define SIVO_AQ_RC_OK 0u
#define SIVO_AQ_RC_EPERM 1u
#define SIVO_AQ_RC_ENOENT 2u
#define SIVO_AQ_RC_EBADOPCODE 3u
#define SIVO_AQ_RC_EINTR 4u
#define SIVO_AQ_RC_EIO 5u
#define SIVO_AQ_RC_ENXIO 6u
#define SIVO_AQ_RC_E2BIG 7u
#define SIVO_AQ_RC_EAGAIN 8u
#define SIVO_AQ_RC_ENOMEM 9u
#define SIVO_AQ_RC_EACCES 10u
#define SIVO_AQ_RC_EFAULT 11u
#define SIVO_AQ_RC_EBUSY 12u
#define SIVO_AQ_RC_EEXIST 13u
#define SIVO_AQ_RC_EINVAL 14u
#define SIVO_AQ_RC_ENOTTY 15u
#define SIVO_AQ_RC_ENOSPC 16u
#define SIVO_AQ_RC_ENOSYS 17u
#define SIVO_AQ_RC_ERANGE 18u
#define SIVO_AQ_RC_EFLUSHED 19u
#define SIVO_AQ_RC_BAD_ADDR 20u
#define SIVO_AQ_RC_EMODE 21u
#define SIVO_AQ_RC_EFBIG 22u
#define SIVO_AQ_RC_ESBCOMP 23u
#define SIVO_AQ_RC_ENOSEC 24u
#define SIVO_AQ_RC_EBADSIG 25u
#define SIVO_AQ_RC_ESVN 26u
#define SIVO_AQ_RC_EBADMAN 27u
#define SIVO_AQ_RC_EBADBUF 28u
#define SIVO_AQ_RC_EACCES_BMCU 29u

// The text of a shared-code status; "Unknown Status returned" for a value
// without one (-105 included).
const char *_KepSivoGetSharedCodeStatusText(sivo_status Status);
// The text of a firmware return code; "Unknown SIVO AQ error" above 29.
const char *_KepSivoGetAqErrorText(uint32_t ReturnCode);
// The text of the admin queue's last return code of the adapter's family
// record.
const char *_KepSivoGetLastAqErrorText(const KEP_ADAPTER_STRUCTURE *Adapter);
