// Statuses of the 40-gigabit shared code (0 or negative) and the firmware's
// admin-command return codes that the shared code tests.
#pragma once

#include <cstdint>

typedef int32_t dorv_status;

#define DORV_SUCCESS 0
#define DORV_ERR_NVM (-1)
#define DORV_ERR_NVM_CHECKSUM (-2)
#define DORV_ERR_CONFIG (-4)
#define DORV_ERR_PARAM (-5)
#define DORV_ERR_UNKNOWN_PHY (-7)
#define DORV_ERR_INVALID_MAC_ADDR (-10)
#define DORV_ERR_DEVICE_NOT_SUPPORTED (-11)
#define DORV_ERR_RESET_FAILED (-15)
#define DORV_ERR_NO_MEMORY (-18)
#define DORV_ERR_BAD_PTR (-19)
#define DORV_ERR_INVALID_SIZE (-26)
#define DORV_ERR_QUEUE_EMPTY (-32)
#define DORV_ERR_TIMEOUT (-37)
#define DORV_ERR_INVALID_SD_INDEX (-45)
#define DORV_ERR_INVALID_PD_INDEX (-46)
#define DORV_ERR_INVALID_SD_TYPE (-47)
#define DORV_ERR_INVALID_HMC_OBJ_INDEX (-49)
#define DORV_ERR_INVALID_HMC_OBJ_COUNT (-50)
#define DORV_ERR_ADMIN_QUEUE_ERROR (-53)
#define DORV_ERR_ADMIN_QUEUE_TIMEOUT (-54)
#define DORV_ERR_BUF_TOO_SHORT (-55)
#define DORV_ERR_ADMIN_QUEUE_FULL (-56)
#define DORV_ERR_ADMIN_QUEUE_NO_WORK (-57)
#define DORV_ERR_BAD_NVM_BLANK_MODE (-59)
#define DORV_ERR_NOT_IMPLEMENTED (-60)
#define DORV_ERR_NOT_READY (-63)
#define DORV_NOT_SUPPORTED (-64)
#define DORV_ERR_FIRMWARE_API_VERSION (-65)
#define DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR (-66)
#define DORV_ERR_RESOURCE_ALREADY_OWNED (-67)

// Firmware return codes (low 8 bits of a completed descriptor's return value).
#define DORV_AQ_RC_OK 0u
#define DORV_AQ_RC_EPERM 1u
#define DORV_AQ_RC_ENOENT 2u
#define DORV_AQ_RC_ENOSYS 3u // bad opcode
#define DORV_AQ_RC_EIO 5u
#define DORV_AQ_RC_EAGAIN 8u
#define DORV_AQ_RC_EACCES 10u
#define DORV_AQ_RC_EBUSY 12u
#define DORV_AQ_RC_ENOSPC 16u
