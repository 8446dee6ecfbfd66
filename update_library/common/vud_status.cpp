// The exit code a step's status becomes.
#include "vud_status.h"

uint32_t VudStatusToErrorCode(uint32_t Status, uint32_t Fallback)
{
    return Status < VUD_NOT_SUPPORTED ? Status : Fallback;
}
