// The steps of the 10-gigabit start-up and release that belong to features
// not built yet: the J63 firmware command interface, firmware logs,
// recovery mode, the PHY set-up after a link reset and the IPsec
// resources. Each one answers
// "Not Implemented" (or does nothing) here, in one place, so that the
// bring-up runs its steps in order and a later feature replaces its entry.
#include "tesk_i.h"
#include "tesk_j63_flash.h"

KEP_STATUS _KepTeskIsRecoveryMode(KEP_ADAPTER_HANDLE, bool *RecoveryMode)
{
    if (RecoveryMode != nullptr) {
        *RecoveryMode = false;
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepTeskClearLinkEventMask(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_NOT_IMPLEMENTED; }

void _KepTeskInstallFlashWindowOperations(KEP_ADAPTER_STRUCTURE *) {}

void _KepTeskFreeIpsecSaInfo(KEP_ADAPTER_STRUCTURE *) {}

