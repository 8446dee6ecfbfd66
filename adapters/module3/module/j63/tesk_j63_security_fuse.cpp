// The J63 end-of-manufacturing (EOM) state and fuses: the EOM marker of the
// Factory Settings area, the fuse reads (and the fuse EOM state they
// answer), and the fuse programming with the EOM step, which the operation
// table does not offer.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_security.h"
#include "tesk_j63_security_cmds.h"
#include "tesk_j63_security_i.h"
#include "tesk_tools_aci.h"

using namespace tesk_j63_security;

namespace {

constexpr uint16_t kAreaUnitMask = 0x7FFFu;
constexpr uint32_t kAreaUnitBytes = 4096u;
constexpr uint32_t kBitsPerByte = 8u;

uint16_t g_eomMarker = TESK_J63_EOM_MARKER_DEFAULT;

// Runs one fuse command under Tools ACI; Failure is logged when it fails.
template <typename Command>
KEP_STATUS UnderToolsAci(KEP_ADAPTER_HANDLE Handle, const char *AcquireText, const char *Failure, Command Send)
{
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", AcquireText);
        return status;
    }
    if (Send(HwOf(Handle)) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", Failure);
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

} // namespace

uint16_t _KepJ63GetEomMarker(void) { return g_eomMarker; }

uint16_t _KepJ63SetEomMarker(uint16_t Marker)
{
    const uint16_t previous = g_eomMarker;
    g_eomMarker = Marker;
    return previous;
}

KEP_STATUS _KepJ63IsEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    if (HwOf(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Done == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    KEP_STATUS status = _KepJ63ReadShadowRamBuffer16(Handle, TESK_J63_SR_FACTORY_SETTINGS, 1u, &word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Could not read Factory Settings word.\n");
        return status;
    }
    const uint32_t at = (word & kAreaUnitMask) * kAreaUnitBytes + TESK_J63_FACTORY_EOM_MARKER;
    uint16_t marker = 0;
    status = KepReadFlash16(Handle, at, &marker);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Could not read Password word from the flash.\n");
        return status;
    }
    // The marker is a password word: it is compared, never logged.
    *Done = marker == g_eomMarker;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63ReadFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t FuseAddress, void *Value, void *Buffer,
                               uint16_t Length)
{
    if (HwOf(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Length == 0 || Value == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t answer = 0;
    const KEP_STATUS status = UnderToolsAci(Handle, "ERROR: Failed to acquire Tools ACI\n",
                                            "ERROR: Failed to read fuse bits\n", [&](tesk_hw *Hw) {
                                                return tesk_aci_read_fuse_bits(Hw, FuseAddress, nullptr, nullptr,
                                                                               &answer, Buffer, Length);
                                            });
    if (status == KEP_SUCCESS) {
        const uint32_t value = answer;
        std::memcpy(Value, &value, sizeof(value));
    }
    return status;
}

KEP_STATUS _KepJ63IsFuseEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done)
{
    if (HwOf(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Done == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint8_t byte = 0;
    bool done = false;
    const KEP_STATUS status = UnderToolsAci(Handle, "ERROR: Failed to acquire Tools ACI\n",
                                            "ERROR: Failed to read fuse EOM status\n", [&](tesk_hw *Hw) {
                                                return tesk_aci_read_fuse_bits(Hw, TESK_J63_FUSE_EOM_STATUS, &done,
                                                                               nullptr, nullptr, &byte, 1u);
                                            });
    if (status == KEP_SUCCESS) {
        *Done = done;
    }
    return status;
}

KEP_STATUS _KepJ63ProgramFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t FuseAddress, uint32_t BitCount, void *Data,
                                  uint16_t Length)
{
    if (HwOf(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Data == nullptr || BitCount == 0 || Length == 0 ||
        Length < (static_cast<uint64_t>(BitCount) + kBitsPerByte - 1u) / kBitsPerByte) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return UnderToolsAci(Handle, "ERROR: Failed to acquire Tools ACI\n", "ERROR: Failed to program fuse bits\n",
                         [&](tesk_hw *Hw) { return tesk_aci_program_fuse_bits(Hw, FuseAddress, false, Data, Length); });
}

KEP_STATUS _KepJ63PerformFuseEom(KEP_ADAPTER_HANDLE Handle)
{
    if (HwOf(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint8_t zero = 0;
    return UnderToolsAci(Handle, "ERROR: Failed to acquire Tools ACI\n", "ERROR: Failed to perform fuse EOM\n",
                         [&](tesk_hw *Hw) {
                             return tesk_aci_program_fuse_bits(Hw, TESK_J63_FUSE_EOM_PROGRAM, true, &zero, 1u);
                         });
}
