// The steps of the 10-gigabit start-up and release that belong to features
// not built yet: the J63 firmware command interface, firmware logs,
// recovery mode, the default
// capabilities and offloads, the bypass defaults and the transmit/receive
// and IPsec resources. Each one answers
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

KEP_STATUS _KepTeskSetupFwLogSupport(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_NOT_IMPLEMENTED; }

KEP_STATUS _KepTeskClearLinkEventMask(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_NOT_IMPLEMENTED; }

KEP_STATUS _KepTeskReadGlobalBlankFlash(KEP_ADAPTER_HANDLE, bool *GlobalBlank)
{
    if (GlobalBlank != nullptr) {
        *GlobalBlank = false;
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

void _KepTeskInstallFlashWindowOperations(KEP_ADAPTER_STRUCTURE *) {}

void _KepTeskSetDefaultCapabilities(KEP_ADAPTER_STRUCTURE *) {}

void _KepTeskSetDefaultOffloadConfigurations(KEP_ADAPTER_STRUCTURE *) {}

void _KepTeskSetBypassDefaults(KEP_ADAPTER_STRUCTURE *) {}

void _KepTeskFreeTxRxResources(KEP_ADAPTER_STRUCTURE *) {}

void _KepTeskFreeIpsecSaInfo(KEP_ADAPTER_STRUCTURE *) {}

// The MAC-address preservation into a J63 image and its checksum update
// belong to the J63 Shadow RAM write side, not built yet: an image write
// that needs them stops before it changes the flash.
KEP_STATUS _KepJ63WriteMacAddressToImage(KEP_ADAPTER_HANDLE, uint16_t *, uint32_t)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepJ63UpdateChecksumInBuffer(KEP_ADAPTER_HANDLE, void *, uint32_t) { return KEP_STATUS_NOT_IMPLEMENTED; }
