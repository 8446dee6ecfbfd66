#include "dorv_d_pe.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kPeEnabledRegister = 0xB81A0;
constexpr uint32_t kPeEnabledBit = 1u << 0;
constexpr uint32_t kVsiPeRegisterBase = 0x20D800;
constexpr uint32_t kVsiRdmaBit = 1u << 1;
constexpr uint32_t kVsiUdaBits = (1u << 2) | (1u << 3) | (1u << 5);
constexpr uint32_t kVsiLoopbackRegisterBase = 0x209800;
constexpr uint32_t kVsiLoopbackBit = 1u << 20;

// Read-modify-write of a VSI's register in a table of 4-byte registers.
KEP_STATUS SwitchVsiBits(KEP_ADAPTER_HANDLE Handle, uint32_t Base, uint16_t Vsi, uint32_t SetBits,
                         uint32_t ClearBits)
{
    if (Vsi >= DORV_PE_VSI_COUNT) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t reg = Base + 4u * Vsi;
    uint32_t value = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, reg, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return KepWriteMacRegister32(Handle, reg, (value | SetBits) & ~ClearBits);
}
} // namespace

bool _KepDorvIsProtocolEngineEnabled(KEP_ADAPTER_HANDLE Handle, bool Check)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!Check) {
        return false;
    }
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, kPeEnabledRegister, &value);
    return (value & kPeEnabledBit) != 0;
}

KEP_STATUS _KepDorvEnableProtocolEngineForVsi(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Rdma, bool Uda)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    const uint32_t set = (Rdma ? kVsiRdmaBit : 0) | (Uda ? kVsiUdaBits : 0);
    return SwitchVsiBits(Handle, kVsiPeRegisterBase, Vsi, set, (kVsiRdmaBit | kVsiUdaBits) & ~set);
}

KEP_STATUS _KepDorvEnableVsiLoopback(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Enable)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    const uint32_t set = Enable ? kVsiLoopbackBit : 0;
    return SwitchVsiBits(Handle, kVsiLoopbackRegisterBase, Vsi, set, kVsiLoopbackBit & ~set);
}
