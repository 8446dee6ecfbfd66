// The circuit breaker's register sets and the writes that turn it on and
// clear it.
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "olvi_d_breaker.h"
#include "olvi_devids.h"
#include "olvi_i.h"

namespace {
constexpr uint32_t kNone = 0;
// MAC ids 50 to 62: behind the indirect window, 8 bytes between elements.
const OLVI_CIRCUIT_BREAKER_SET kLomSet = {
    8,
    {0x1000, 0x1100, 0x1200, 0x1300, 0x2000, 0x2100, 0x2200, 0x2300, 0x2400, 0x2500, 0x2600, kNone, 0x3000, 0x3100,
     0x3200, 0x3300, 0x3400, 0x3500, 0x3600, kNone},
    {0x30F8, 0x20F8},
    _KepOlviReadMacRegisterIndirect,
    _KepOlviWriteMacRegisterIndirect,
};
// MAC id 63: plain registers, 4 bytes between elements.
const OLVI_CIRCUIT_BREAKER_SET kQ60Set = {
    4,
    {0xA000, 0xA010, 0xA040, 0xA0C0, 0xA800, 0xA880, 0xA8C0, 0xA940, 0xA9C0, 0xAA40, 0xAAC0, 0xAB40, 0xAC00, 0xAC80,
     0xACC0, 0xAD40, 0xADC0, 0xAE40, 0xAEC0, 0xAF40},
    {0xAC7C, 0xA87C},
    KepReadMacRegister32,
    KepWriteMacRegister32,
};

// The registers the configuration names.
enum : uint32_t {
    kControl = 0,
    kPolicy = 2,
    kPolicyValid = 3,
    kTransmitRule = 4,
    kTransmitAddress = 6,
    kTransmitPrefix = 7,
    kReceiveRule = 12,
    kReceiveAddress = 14,
    kReceivePrefix = 15,
};
constexpr uint32_t kControlOn = 0x3u;
constexpr uint32_t kPolicyValidBit = 0x80000000u;
constexpr uint32_t kTransmitRuleTake = 0x20205u;
constexpr uint32_t kTransmitRulePass = 0x20201u;
constexpr uint32_t kReceiveRuleTake = 0x10205u;
constexpr uint32_t kReceiveRulePass = 0x10201u;
constexpr uint32_t kFullPrefix = 32;
constexpr uint32_t kAddressDot101 = 0xC0A80065u;  // 192.168.0.101
constexpr uint32_t kAddressDot100 = 0xC0A80064u;  // 192.168.0.100
// 0x5B84 bit 3: the manageability has the circuit breaker.
constexpr uint32_t kManageabilityCapabilities = 0x5B84u;
constexpr uint32_t kCircuitBreakerCapability = 0x8u;
} // namespace

const OLVI_CIRCUIT_BREAKER_SET *_BroxOlviCircuitBreakerSetOf(uint64_t MacId)
{
    if (MacId >= KEP_MAC_TYPE_1G_50 && MacId <= KEP_MAC_TYPE_1G_62) {
        return &kLomSet;
    }
    return MacId == KEP_MAC_TYPE_1G_63 ? &kQ60Set : nullptr;
}

bool _BroxOlviIsCircuitBreakerDevice(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    return adapter != nullptr && adapter->MacType == KEP_MAC_TYPE_1G_63 &&
           adapter->DeviceId == OLVI_DEVICE_ID_Q60_CIRCUIT_BREAKER;
}

void _BroxOlviWriteCircuitBreaker(KEP_ADAPTER_HANDLE Handle, const OLVI_CIRCUIT_BREAKER_SET *Set, uint32_t Stride,
                                  uint32_t Register, uint32_t Element, uint32_t Value)
{
    const uint32_t address = Set->Address[Register];
    if (address != kNone) {
        (void)Set->Write(Handle, address + Element * Stride, Value);
    }
}

bool _BroxOlviIsCircuitBreakerEnabled(KEP_ADAPTER_HANDLE Handle)
{
    const uint64_t macId = KepGetMacType(Handle);
    if (macId >= KEP_MAC_TYPE_1G_50 && macId <= KEP_MAC_TYPE_1G_62) {
        const uint32_t control = kLomSet.Address[kControl];
        uint32_t value = 0;
        (void)_KepOlviWriteMacRegisterIndirect(Handle, control, kControlOn);
        const KEP_STATUS read = _KepOlviReadMacRegisterIndirect(Handle, control, &value);
        (void)_KepOlviWriteMacRegisterIndirect(Handle, control, 0);
        return read == KEP_SUCCESS && (value & kControlOn) == kControlOn;
    }
    if (macId == KEP_MAC_TYPE_1G_63) {
        if (_BroxOlviIsCircuitBreakerDevice(Handle)) {
            return true;
        }
        uint32_t capabilities = 0;
        return KepReadMacRegister32(Handle, kManageabilityCapabilities, &capabilities) == KEP_SUCCESS &&
               (capabilities & kCircuitBreakerCapability) != 0;
    }
    return false;
}

void _BroxOlviConfigureCircuitBreaker(KEP_ADAPTER_HANDLE Handle, const OLVI_CIRCUIT_BREAKER_SET *Set,
                                      uint32_t Stride, uint32_t FilterMode)
{
    const bool take = FilterMode == 1;
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kControl, 0, kControlOn);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kPolicy, 0, 1);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kPolicy, 1, 3);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kPolicyValid, 0, kPolicyValidBit);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kPolicyValid, 1, kPolicyValidBit);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kTransmitRule, 0, take ? kTransmitRuleTake : kTransmitRulePass);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kReceiveRule, 0, take ? kReceiveRuleTake : kReceiveRulePass);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kTransmitPrefix, 0, kFullPrefix);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kTransmitAddress, 0, kAddressDot101);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kReceivePrefix, 0, kFullPrefix);
    _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, kReceiveAddress, 0, kAddressDot100);
}

void _BroxOlviClearCircuitBreaker(KEP_ADAPTER_HANDLE Handle, const OLVI_CIRCUIT_BREAKER_SET *Set, uint32_t Stride)
{
    struct Cell {
        uint32_t Register;
        uint32_t Element;
    };
    static const Cell kWritten[] = {{kControl, 0},         {kPolicy, 0},          {kPolicy, 1},
                                    {kPolicyValid, 0},     {kPolicyValid, 1},     {kTransmitRule, 0},
                                    {kTransmitPrefix, 0},  {kTransmitAddress, 0}, {kReceiveRule, 0},
                                    {kReceivePrefix, 0},   {kReceiveAddress, 0}};
    for (const Cell &cell : kWritten) {
        _BroxOlviWriteCircuitBreaker(Handle, Set, Stride, cell.Register, cell.Element, 0);
    }
}
