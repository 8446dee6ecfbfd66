// The one-line wrappers of the device's operation table: each calls its
// slot when set and otherwise gives the slot's fixed empty answer. Wrappers
// of a function use the table of the function's owning device.
#include "vud_tdi.h"

#include <string>

#include "vud_device.h"
#include "vud_device_log.h"
#include "kepslotparams.h"

namespace {

VUD_DEVICE *Owner(VUD_FUNCTION *Function) { return Function == nullptr ? nullptr : Function->Device; }

// The device's slot when both are there, else the null-device or the empty
// answer.
template <auto Slot, typename Result, typename... Arguments>
Result CallSlot(VUD_DEVICE *Device, Result Invalid, Result Empty, Arguments... Args)
{
    if (Device == nullptr) {
        return Invalid;
    }
    auto function = Device->Tdi.*Slot;
    return function == nullptr ? Empty : function(Args...);
}

}  // namespace

// The plain wrappers, generated from the slot list: the null-device answer
// without a device, the empty answer for an empty slot, else the slot's
// result unchanged.
#define VUD_TDI_DEFINE_DEVICE(Member, Wrapper, Result, Invalid, Empty, ...)                          \
    Result Wrapper(KEP_PARAMS(__VA_ARGS__))                                                          \
    {                                                                                                \
        return CallSlot<&VUD_TDI_FUNCTIONS::Member, Result>(a1, Invalid, Empty, a1 KEP_ARGS(__VA_ARGS__)); \
    }
#define VUD_TDI_DEFINE_FUNCTION(Member, Wrapper, Result, Invalid, Empty, ...)                        \
    Result Wrapper(KEP_PARAMS(__VA_ARGS__))                                                          \
    {                                                                                                \
        return CallSlot<&VUD_TDI_FUNCTIONS::Member, Result>(Owner(a1), Invalid, Empty,               \
                                                            a1 KEP_ARGS(__VA_ARGS__));               \
    }
#define VUD_TDI_DEFINE_HAND(Member, Wrapper, Result, Invalid, Empty, ...)
#define VUD_TDI_DEFINE_INLINE(Member, Wrapper, Result, Invalid, Empty, ...)
#define VUD_TDI_DEFINE_NONE(Member, Wrapper, Result, Invalid, Empty, ...)
#define VUD_TDI_SLOT(Index, Member, Wrapper, Kind, Result, Invalid, Empty, ...) \
    VUD_TDI_DEFINE_##Kind(Member, Wrapper, Result, Invalid, Empty, __VA_ARGS__)
#include "vud_tdi_slots.inc"
#undef VUD_TDI_SLOT

// ---- Wrappers written by hand ------------------------------------------------------

uint32_t _VudGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset)
{
    if (Device != nullptr && Device->Tdi.VudFuncGetOromOffset != nullptr) {
        return Device->Tdi.VudFuncGetOromOffset(Device, Image, Offset);
    }
    if (Offset != nullptr) {
        *Offset = 0;
    }
    return VUD_TDI_EMPTY_VudFuncGetOromOffset;
}

uint32_t _VudGetETrackIdFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId)
{
    return CallSlot<&VUD_TDI_FUNCTIONS::VudFuncGetETrackIdFromBuffer, uint32_t>(
        Device, VUD_TDI_EMPTY_VudFuncGetETrackIdFromBuffer, VUD_TDI_EMPTY_VudFuncGetETrackIdFromBuffer, Image,
        ETrackId);
}

uint32_t _VudGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module, uint64_t *Mask)
{
    if (Device == nullptr || Device->Tdi.VudFuncGetMaskForExtendedSecurityModule == nullptr) {
        return VUD_TDI_EMPTY_VudFuncGetMaskForExtendedSecurityModule;
    }
    uint64_t value = Device->Tdi.VudFuncGetMaskForExtendedSecurityModule(Device, Module);
    if (Mask != nullptr) {
        *Mask = value;
    }
    return VUD_SUCCESS;
}

// The flag the slot left (the empty answer when empty); a failing slot is
// logged.
namespace {
bool SupportQuery(VUD_DEVICE *Device, uint32_t (*Slot)(VUD_DEVICE *, bool *), bool Empty, const char *Caller,
                  const char *Callee)
{
    bool supported = false;
    if (Device == nullptr || Slot == nullptr) {
        return Empty;
    }
    uint32_t status = Slot(Device, &supported);
    if (status != VUD_SUCCESS) {
        std::string failure = std::string(Callee) + " error";
        KEP_LOG_FAILURE_TEXT(VUD_DEVICE_LOG_TAG, Caller, failure.c_str(), status, VudDebugPrint);
    }
    return supported;
}
}  // namespace

bool _VudIsFlashSupported(VUD_DEVICE *Device)
{
    return SupportQuery(Device, Device == nullptr ? nullptr : Device->Tdi.VudFuncIsFlashSupported,
                        VUD_TDI_EMPTY_VudFuncIsFlashSupported, __func__, "VudIsFlashSupported");
}

bool _VudIsOromSupported(VUD_DEVICE *Device)
{
    return SupportQuery(Device, Device == nullptr ? nullptr : Device->Tdi.VudFuncIsOromSupported,
                        VUD_TDI_EMPTY_VudFuncIsOromSupported, __func__, "VudIsOromSupported");
}

uint32_t _VudIsOromEnabled(VUD_DEVICE *Device, bool *Enabled)
{
    if (Device != nullptr && Device->Tdi.VudFuncIsOromEnabled != nullptr) {
        return Device->Tdi.VudFuncIsOromEnabled(Device, Enabled);
    }
    if (Enabled != nullptr) {
        *Enabled = true;
    }
    return VUD_TDI_EMPTY_VudFuncIsOromEnabled;
}

uint32_t _VudGetFamilyPhyVersionString(VUD_FUNCTION *Function, const uint32_t *Version, char *Buffer, uint32_t Size)
{
    VUD_DEVICE *device = Owner(Function);
    if (device != nullptr && device->Tdi.VudFuncFormatPhyNvmVersion != nullptr) {
        (void)device->Tdi.VudFuncFormatPhyNvmVersion(Function, Version, Buffer, Size);
    }
    return VUD_TDI_EMPTY_VudFuncFormatPhyNvmVersion;
}

bool _VudIsPhyNvmSupported(VUD_FUNCTION *Function)
{
    return CallSlot<&VUD_TDI_FUNCTIONS::VudFuncIsPhyNvmSupported, bool>(
        Owner(Function), VUD_TDI_EMPTY_VudFuncIsPhyNvmSupported, VUD_TDI_EMPTY_VudFuncIsPhyNvmSupported,
        Owner(Function));
}

bool _VudIsPhyUtilityFwRequired(VUD_FUNCTION *Function)
{
    return CallSlot<&VUD_TDI_FUNCTIONS::VudFuncIsPhyUtilityFwRequired, bool>(
        Owner(Function), VUD_TDI_EMPTY_VudFuncIsPhyUtilityFwRequired, VUD_TDI_EMPTY_VudFuncIsPhyUtilityFwRequired,
        Owner(Function));
}

uint32_t _VudWriteEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t Value)
{
    return CallSlot<&VUD_TDI_FUNCTIONS::VudFuncWriteEeprom16, uint32_t>(
        Device, VUD_TDI_EMPTY_VudFuncWriteEeprom16, VUD_TDI_EMPTY_VudFuncWriteEeprom16, Device, WordOffset,
        static_cast<uint16_t>(Value));
}

uint32_t _VudIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Other, bool *Differs)
{
    VUD_DEVICE *device = Owner(Function);
    if (device != nullptr && device->Tdi.VudFuncIsSamePhy != nullptr) {
        return device->Tdi.VudFuncIsSamePhy(Function, Other, Differs);
    }
    if (Differs != nullptr) {
        *Differs = false;
    }
    return VUD_TDI_EMPTY_VudFuncIsSamePhy;
}

// ---- Location comparators ----------------------------------------------------------

namespace {
uint32_t CompareKeys(uint32_t A, uint32_t B) { return A == B ? 0u : (A < B ? 1u : 2u); }
}  // namespace

uint32_t _VudCompareDeviceLocation(VUD_DEVICE *A, VUD_DEVICE *B)
{
    const KEP_DEVICE_LOCATION *a = _VudGetDeviceLocation(A);
    const KEP_DEVICE_LOCATION *b = _VudGetDeviceLocation(B);
    if (a == nullptr || b == nullptr) {
        return a == b ? 0u : (a == nullptr ? 2u : 1u);
    }
    const uint32_t keys[][2] = {{a->Segment, b->Segment},
                                {a->Bus, b->Bus},
                                {KepLocationDevice(a), KepLocationDevice(b)},
                                {KepLocationFunction(a), KepLocationFunction(b)}};
    for (const auto &key : keys) {
        uint32_t order = CompareKeys(key[0], key[1]);
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

uint32_t _VudIsOtherSegmentBus(const void *A, const void *B)
{
    const auto *a = static_cast<const KEP_DEVICE_LOCATION *>(A);
    const auto *b = static_cast<const KEP_DEVICE_LOCATION *>(B);
    if (a == nullptr || b == nullptr) {
        return 1;
    }
    return (a->Segment == b->Segment && a->Bus == b->Bus) ? 0u : 1u;
}
