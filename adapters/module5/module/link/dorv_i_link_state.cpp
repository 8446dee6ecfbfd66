// The link state from the MAC's link status register: used where the
// firmware's link status is not asked, as while the QEB PHY's PMA loopback
// waits for the MAC to see its own signal.
#include "dorv_i_link.h"

#include <cstring>

#include "dorv_i.h"
#include "dorv_services.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
// Speed codes of the register's speed field 0..4, per MAC generation.
constexpr uint32_t kFirstGenerationSpeeds[] = {0x8, 0x20, 0x80, 0x200, 0x100};
constexpr uint32_t kSecondGenerationSpeeds[] = {0x8, 0x20, 0x400, 0x800, 0x80};
static_assert(sizeof(kFirstGenerationSpeeds) == sizeof(kSecondGenerationSpeeds));
} // namespace

uint32_t _KepDorvSpeedCodeOfMacLinkSpeed(uint64_t MacType, uint32_t Field)
{
    const uint32_t *speeds =
        MacType == KEP_MAC_TYPE_40G_GENERATION_2 ? kSecondGenerationSpeeds : kFirstGenerationSpeeds;
    return Field < sizeof(kFirstGenerationSpeeds) / sizeof(kFirstGenerationSpeeds[0]) ? speeds[Field] : 0u;
}

KEP_STATUS _KepDorvGetLinkStateFromRegisters(KEP_ADAPTER_HANDLE Handle, void *State)
{
    if (State == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *state = static_cast<uint8_t *>(State);
    std::memset(state, 0, DORV_LINK_STATE_SIZE);
    KepPutLe32(state + DORV_LINK_STATE_OFFSET_SIZE, DORV_LINK_STATE_SIZE);
    // The register read answers for itself: a failed read is logged and the
    // record shows a link that is down at no known speed, and the call still
    // succeeds, as its callers only look at the record.
    uint32_t value = 0;
    if (KEP_STATUS status = KepReadMacRegister32(Handle, DORV_MAC_LINK_STATUS, &value); status != KEP_SUCCESS) {
        KEP_LOG_CALL_ERROR(KEP_DEBUG_BUS_SCAN, "KepReadMacRegister32", status);
    } else {
        if ((value & DORV_MAC_LINK_UP) != 0) {
            KepPutLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP, 1);
            KepPutLe32(state + DORV_LINK_STATE_OFFSET_LINK_INDICATOR, 1);
        }
        uint32_t field = (value >> DORV_MAC_LINK_SPEED_SHIFT) & DORV_MAC_LINK_SPEED_MASK;
        KepPutLe32(state + DORV_LINK_STATE_OFFSET_SPEED,
                   _KepDorvSpeedCodeOfMacLinkSpeed(_KepDorvAdapter(Handle)->MacType, field));
    }
    uint32_t mode = 0;
    if (_KepDorvGetLoopbackMode(Handle, &mode) == KEP_SUCCESS) {
        KepPutLe32(state + DORV_LINK_STATE_OFFSET_LOOPBACK, mode);
    }
    return KEP_SUCCESS;
}
