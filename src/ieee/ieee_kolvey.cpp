// The 40-gigabit SerDes window (address register, then the data register,
// both through the module's firmware road), the PHY debug mode and the lane
// link mode.
#include "device_priv_i.h"
#include "ieee_dorv.h"
#include "ieee_family.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepoffload.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kFailureCategory = 0x100000u;
constexpr uint32_t kReadAttempts = 10;
constexpr uint32_t kAddressSettleMs = 1;
constexpr uint32_t kFullWidth = 32;

uint32_t FieldMask(uint32_t High, uint32_t Low)
{
    const uint32_t width = High - Low + 1;
    return width >= kFullWidth ? 0xFFFFFFFFu : (1u << width) - 1u;
}

// The lane register of lane 0 and the window blocks the lane set-up writes.
constexpr uint32_t kLaneRegister = 0x8C260u;
constexpr uint32_t kLaneKeep = 0x1840DFFFu;
constexpr uint32_t kLaneSet = 0xC0000000u;
constexpr uint32_t kBlocks = 8;
constexpr uint32_t kBlockStride = 0x1000u;
constexpr uint32_t kBlockEnable = 0xA04u;
constexpr uint32_t kBlockLaneValue = 0x814u;
constexpr uint32_t kLaneBitsLow = 0xC004u;   // blocks 0-3
constexpr uint32_t kLaneBitsHigh = 0xC00Cu;  // blocks 4-7
constexpr uint32_t kLaneBitsPerRegister = 4;
constexpr uint32_t kLowHalf = 0xFFFFu;

// A link mode's change of the lane register: the low 16 bits (Whole false)
// or the whole value ANDed with Keep and ORed with Set; the value the
// window blocks get; whether the blocks' lane bits are cleared.
struct LaneMode {
    uint32_t LinkMode;
    bool Whole;
    uint32_t Keep;
    uint32_t Set;
    uint32_t BlockValue;
    bool ClearsLaneBits;
};
constexpr LaneMode kLaneModes[] = {
    {17, true, 0xFBFBF8F3u, 0x04040400u, 0x484u, true},
    {16, false, 0xF8F3u, 0x408u, 0x2484u, true},
    {18, false, 0xF8F3u, 0x404u, 0x1484u, false},
    {6, false, 0xF8CFu, 0x300u, 0x248u, false},
    {12, true, 0xFDFDF8CFu, 0x02020310u, 0x4248u, false},
    {7, false, 0xF8CFu, 0x320u, 0x8248u, false},
    {13, true, 0xFEFEE8BFu, 0x01010240u, 0x40020u, false},
    {14, false, 0xE8BFu, 0x1200u, 0x20u, false},
    {30, false, 0xF8FCu, 0x501u, 0x10D90u, true},
    {29, false, 0xF8FCu, 0x500u, 0xD90u, true},
    {32, true, 0xFFEFF8FCu, 0x100503u, 0x20B50u, false},
    {28, true, ~0x80703u, 0x80502u, 0x20910u, false},
};

const LaneMode *LaneModeOf(uint32_t LinkMode)
{
    for (const LaneMode &mode : kLaneModes) {
        if (mode.LinkMode == LinkMode) {
            return &mode;
        }
    }
    return nullptr;
}

} // namespace

KEP_STATUS _IeeeReadKolveyField(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t High, uint32_t Low,
                                uint32_t *Value)
{
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t attempt = 0; attempt < kReadAttempts; attempt++) {
        (void)_IeeeFamilyWriteRegister32(Handle, IEEE_KOLVEY_ADDRESS, Address);
        KepDelayMilliseconds(kAddressSettleMs);
        uint32_t data = 0;
        (void)_IeeeFamilyReadRegister32(Handle, IEEE_KOLVEY_DATA, &data);
        *Value = (data >> Low) & FieldMask(High, Low);
        uint32_t readBack = 0;
        status = _IeeeFamilyReadRegister32(Handle, IEEE_KOLVEY_ADDRESS, &readBack);
        if (readBack == Address) {
            break;
        }
    }
    return status;
}

KEP_STATUS _IeeeWriteKolveyField(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t High, uint32_t Low,
                                 uint32_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(kFailureCategory, "Error: invalid handle\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t mask = FieldMask(High, Low);
    uint32_t merged = Value;
    if (mask != 0xFFFFFFFFu) {
        uint32_t whole = 0;
        const KEP_STATUS status = _IeeeReadKolveyField(Handle, Address, kFullWidth - 1, 0, &whole);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kFailureCategory, "Failed to read Kolvey at address %x\n", Address);
            return status;
        }
        merged = (whole & ~(mask << Low)) | ((Value & mask) << Low);
    }
    if (_IeeeFamilyWriteRegister32(Handle, IEEE_KOLVEY_ADDRESS, Address) != KEP_SUCCESS) {
        KepDebugPrint(kFailureCategory, "Failed to write MAC register at offset %x\n", IEEE_KOLVEY_ADDRESS);
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    if (_IeeeFamilyWriteRegister32(Handle, IEEE_KOLVEY_DATA, merged) != KEP_SUCCESS) {
        KepDebugPrint(kFailureCategory, "Failed to write MAC register at offset %x\n", IEEE_KOLVEY_DATA);
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _IeeeSetPhyDebugMode(KEP_ADAPTER_HANDLE Handle, bool On)
{
    return _IeeeFamilySetPhyDebugMode(Handle, !On, !On);
}

KEP_STATUS _IeeeSetDorvLaneLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t LinkMode, uint32_t Lane)
{
    if (LinkMode == KEP_LINK_MODE_UNKNOWN) {
        return KEP_SUCCESS;
    }
    (void)_IeeeSetPhyDebugMode(Handle, false);
    const uint32_t laneRegister = kLaneRegister + 4 * Lane;
    uint32_t value = 0;
    (void)_IeeeFamilyReadRegister32(Handle, laneRegister, &value);
    value = (value & kLaneKeep) | kLaneSet;
    const LaneMode *mode = LaneModeOf(LinkMode);
    if (mode == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (mode->Whole) {
        value = (value & mode->Keep) | mode->Set;
    } else {
        value = (value & ~kLowHalf) | (((value & mode->Keep) | mode->Set) & kLowHalf);
    }
    const KEP_STATUS status = _IeeeFamilyWriteRegister32(Handle, laneRegister, value);
    for (uint32_t block = 0; block < kBlocks; block++) {
        (void)_IeeeWriteKolveyField(Handle, kBlockStride * block + kBlockEnable, 0, 0, 1);
        if (mode->ClearsLaneBits) {
            const uint32_t bit = block % kLaneBitsPerRegister;
            (void)_IeeeWriteKolveyField(Handle, block < kLaneBitsPerRegister ? kLaneBitsLow : kLaneBitsHigh, bit,
                                        bit, 0);
        }
        (void)_IeeeWriteKolveyField(Handle, kBlockStride * block + kBlockLaneValue, kFullWidth - 1, 0,
                                    mode->BlockValue);
    }
    return status;
}

uint32_t _IeeeGetPciFunction(KEP_ADAPTER_HANDLE Handle)
{
    constexpr uint32_t kFunctionShift = 5;
    KEP_DEVICE_LOCATION location = {};
    (void)KepGetAdapterLocation(Handle, &location);
    return static_cast<uint32_t>(location.DeviceFunction) >> kFunctionShift;
}
