// Stand-ins for module services whose own code is not on this branch yet;
// each answers the family status "Not supported" (-4), or the negative
// answer of a query.
#include "sivo_i.h"
#include "sivo_status.h"

namespace {
constexpr KEP_STATUS kNotSupported = static_cast<KEP_STATUS>(SIVO_ERR_NOT_SUPPORTED);
} // namespace

// Tools-queue ownership.
KEP_STATUS _KepSivoAcquireToolsAq(KEP_ADAPTER_HANDLE) { return kNotSupported; }
KEP_STATUS _KepSivoReleaseToolsAq(KEP_ADAPTER_HANDLE) { return kNotSupported; }

// Firmware recovery-mode test.
bool _KepSivoIsFwRecoveryMode(KEP_ADAPTER_HANDLE) { return false; }

// Link helpers: link status, register link speed, media type, lenient mode, PHY types, loopback.
uint32_t _KepSivoGetLinkStatus(KEP_ADAPTER_HANDLE) { return 0; }
uint32_t _KepSivoGetLinkSpeedFromRegister(KEP_ADAPTER_HANDLE, void *) { return kNotSupported; }
uint32_t _KepSivoGetMediaType(KEP_ADAPTER_HANDLE) { return 0xFFFF; }
KEP_STATUS _KepSivoGetLenientMode(KEP_ADAPTER_HANDLE, bool *) { return kNotSupported; }
void _KepSivoSpeedsToPhyTypes(KEP_ADAPTER_HANDLE, uint64_t *PhyTypes, uint32_t)
{
    PhyTypes[0] = 0;
    PhyTypes[1] = 0;
}
KEP_STATUS _KepSivoConfigureLenientAndStrictPhyTypes(KEP_ADAPTER_HANDLE, void *, uint64_t *, const uint64_t *)
{
    return kNotSupported;
}
KEP_STATUS _KepSivoConfigureLenientPhyTypes(KEP_ADAPTER_HANDLE, void *, uint64_t *, const uint64_t *)
{
    return kNotSupported;
}
bool _KepSivoSetLoopbackMode(KEP_ADAPTER_HANDLE, uint32_t) { return false; }

// Register-level flash reads and the valid shadow-RAM bank.
KEP_STATUS _KepSivoGetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE, uint32_t *) { return kNotSupported; }
KEP_STATUS _KepSivoReadFlash16(KEP_ADAPTER_HANDLE, uint32_t, uint16_t *) { return kNotSupported; }

// NVM module engine: flash buffer and module reads, the reset level of a completion.
KEP_STATUS _KepSivoReadFlashBuffer(KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t) { return kNotSupported; }
KEP_STATUS _KepSivoReadFlashModule(KEP_ADAPTER_HANDLE, uint32_t, uint32_t, void *, uint32_t) { return kNotSupported; }
KEP_STATUS _KepSivoCheckResetLevel(KEP_ADAPTER_HANDLE, const KEP_ADMINQ_DESCRIPTOR *) { return kNotSupported; }

// Flash module layout in the device and in images.
KEP_STATUS _KepSivoGetFlashModuleSize(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *) { return kNotSupported; }
KEP_STATUS _KepSivoGetModuleFromComboImage(KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t, void **, uint32_t *)
{
    return kNotSupported;
}
