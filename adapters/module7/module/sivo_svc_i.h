// Helpers shared by the module's firmware-service, link and shadow-RAM
// operations: the module's debug line, flash ownership taken only when the
// adapter does not hold it already, and the PHY capabilities of a report
// mode.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "sivo_i.h"
#include "sivo_osdep.h"

// Category of the access layer's debug print that carries the module's lines.
inline constexpr uint32_t kSivoModuleLog = 0x10000u;
// One of the module's debug lines; a macro so that the compiler checks the
// format against its arguments.
#define SIVO_MODULE_LOG(...) KepDebugPrint(kSivoModuleLog, __VA_ARGS__)

// The adapter record of a registered handle, or null.
KEP_ADAPTER_STRUCTURE *_KepSivoAdapterOf(KEP_ADAPTER_HANDLE Handle);
// The family record of a registered handle, or null.
sivo_hw *_KepSivoHwOf(KEP_ADAPTER_HANDLE Handle);

// Takes flash ownership (write or read access) unless the adapter holds it;
// Taken tells whether this call took it. The failure of the acquire is
// returned after "ERROR: Failed to acquire flash ownership\n".
[[nodiscard]] KEP_STATUS _KepSivoTakeFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess, bool *Taken);
// Gives back ownership that _KepSivoTakeFlashOwnership took, logging
// "Releasing FLASH ownership\n"; nothing when Taken is false.
void _KepSivoGiveFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool Taken);

struct sivo_port_info;
struct sivo_aqc_get_phy_caps_data;
// The PHY capabilities of a report mode, read into a 560-byte answer and
// parsed; the shared code's status.
[[nodiscard]] int32_t _KepSivoQueryPhyCaps(sivo_port_info *Port, uint8_t ReportMode,
                                           sivo_aqc_get_phy_caps_data *Caps);

// Runs Work (returning a KEP_STATUS) under the tools queue; a failed
// acquire is returned without running it.
template <typename Step>
[[nodiscard]] KEP_STATUS _KepSivoUnderToolsQueue(KEP_ADAPTER_HANDLE Handle, Step Work)
{
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Work();
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

// Runs Work (returning a KEP_STATUS) under the tools queue and flash
// ownership (taken only when the adapter does not hold it), giving back what
// was taken on every path. A failed tools-queue or ownership acquire is
// returned without running Work.
template <typename Step>
[[nodiscard]] KEP_STATUS _KepSivoUnderToolsQueueAndOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess, Step Work)
{
    return _KepSivoUnderToolsQueue(Handle, [&] {
        bool taken = false;
        KEP_STATUS status = _KepSivoTakeFlashOwnership(Handle, WriteAccess, &taken);
        if (status == KEP_SUCCESS) {
            status = Work();
            _KepSivoGiveFlashOwnership(Handle, taken);
        }
        return status;
    });
}
