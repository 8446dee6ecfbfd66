// Transceiver loopback of the embedded J47 MACs' boards: the KR PHY's
// sideband registers changed in each board's order (0x15C4, 0x15C6/7,
// 0x15C2/3, a J47EM_x with a KR PHY), and the KX4 PHY of PHY type 5.
#include "tesk_loopback_variants.h"

#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepmactypes.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_i.h"

namespace {
constexpr uint32_t kTargetKr = 0, kTargetKx4Lane = 1, kTargetKx4 = 2;
constexpr uint32_t kPhyTypeKr = 4, kPhyTypeKx4 = 5;

// A read, Clear cleared and Set set, a write; the first failure stops.
struct Sideband {
    KEP_ADAPTER_HANDLE Handle;
    uint32_t Target;
    KEP_STATUS Status = KEP_SUCCESS;
    void Change(uint32_t Address, uint32_t Clear, uint32_t Set)
    {
        if (Status != KEP_SUCCESS) {
            return;
        }
        uint32_t value = 0;
        Status = KepReadSidebandBusRegister(Handle, Address, Target, &value);
        if (Status == KEP_SUCCESS) {
            Status = KepWriteSidebandBusRegister(Handle, Address, Target, (value & ~Clear) | Set);
        }
    }
    void Put(uint32_t Address, uint32_t Value)
    {
        if (Status == KEP_SUCCESS) {
            Status = KepWriteSidebandBusRegister(Handle, Address, Target, Value);
        }
    }
    // Sets the start bit and waits, bounded, for the PHY to take it.
    void Start(uint32_t Address, uint32_t Bit)
    {
        Change(Address, 0, Bit);
        for (uint32_t poll = 0; Status == KEP_SUCCESS && poll < TESK_LOOPBACK_SIDEBAND_POLLS; poll++) {
            uint32_t value = 0;
            Status = KepReadSidebandBusRegister(Handle, Address, Target, &value);
            if ((value & Bit) == 0) {
                return;
            }
            KepDelayMilliseconds(1);
        }
    }
};

constexpr uint32_t kLinkControl = 0x420C, kLinkMode = 0x5054, kRxTraining = 0x5900, kRxControl = 0x4100;
constexpr uint32_t kLoopbackControl = 0x4010, kMacLoopback = 0x4228, kSerdesControl = 0x4B00;
constexpr uint32_t kPcsControl = 0x4294, kLaneControl = 0x4224, kKrControl = 0x4E08, kKrTraining = 0x4C18;
constexpr uint32_t kKx4LinkControl = 0x4C, kKx4LaneControl = 0x4000;
constexpr uint32_t Bit(uint32_t n) { return 1u << n; }
// 0x420C: the speed bits 9..8 and bit 29 off, the loopback bit 10 on.
constexpr uint32_t kLinkControlClear = 0x300u | Bit(29), kLinkControlSet = Bit(10);

uint16_t DeviceOf(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetAdapter(Handle)->DeviceId; }
uint64_t MacOf(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetAdapter(Handle)->MacType; }
uint32_t PhyTypeOf(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetHw(Handle)->phy.type; }
bool Is15C6Or15C7(uint16_t Device) { return Device == 0x15C6 || Device == 0x15C7; }
bool Is15C2Or15C3(uint16_t Device) { return Device == 0x15C2 || Device == 0x15C3; }
void Record(KEP_ADAPTER_HANDLE Handle, uint32_t Mode) { _KepTeskGetInterface(Handle)->LoopbackMode = Mode; }
} // namespace

KEP_STATUS _KepTeskApplyEmbeddedTransceiverLoopback(KEP_ADAPTER_HANDLE Handle)
{
    const uint16_t device = DeviceOf(Handle);
    Sideband kr{Handle, kTargetKr};
    if (device == 0x15C4) {
        kr.Change(kLinkControl, kLinkControlClear, kLinkControlSet);
        kr.Change(kLinkMode, 0, Bit(6));
        kr.Start(kLinkMode, Bit(31));
        kr.Change(kRxTraining, 0, Bit(31));
        kr.Change(kRxControl, 0, Bit(10) | Bit(9));
        kr.Start(kLinkMode, Bit(31));
        kr.Change(kRxTraining, 0, Bit(31));
        kr.Change(kMacLoopback, 0, Bit(3));
        kr.Change(kLinkControl, kLinkControlClear, kLinkControlSet);
        kr.Change(kLoopbackControl, 0, Bit(11));
        kr.Change(kSerdesControl, 0, Bit(2));
        kr.Change(kPcsControl, 0, Bit(7));
        kr.Change(kLaneControl, 0, Bit(22));
        return kr.Status;
    }
    if (Is15C6Or15C7(device)) {
        kr.Change(kLoopbackControl, 0, Bit(10));
        kr.Change(kRxTraining, 0, Bit(0));
        return kr.Status;
    }
    if (Is15C2Or15C3(device)) {
        kr.Change(kLinkMode, 0, Bit(6));
        kr.Change(kLoopbackControl, 0, Bit(10));
        kr.Put(kRxTraining, 1);
        kr.Change(kRxControl, 0, Bit(10) | Bit(9));
        return kr.Status;
    }
    if (MacOf(Handle) == KEP_MAC_TYPE_10G_J47EM_X && PhyTypeOf(Handle) == kPhyTypeKr) {
        // Each step is tried whatever the one before answered.
        const struct {
            uint32_t Address, Clear, Set;
        } steps[] = {{kLinkControl, kLinkControlClear, kLinkControlSet}, {kSerdesControl, 0, Bit(2)},
                     {kKrControl, 0, Bit(17)},     {kRxControl, 0, Bit(10) | Bit(9)},
                     {kLoopbackControl, 0, Bit(11)}, {kKrTraining, 0, Bit(6)},
                     {kLinkControl, 0, Bit(31)}};
        for (const auto &s : steps) {
            Sideband step{Handle, kTargetKr};
            step.Change(s.Address, s.Clear, s.Set);
        }
        Record(Handle, KEP_LOOPBACK_TRANSCEIVER);
        return KEP_SUCCESS;
    }
    if (PhyTypeOf(Handle) == kPhyTypeKx4) {
        Sideband kx4{Handle, kTargetKx4};
        kx4.Change(kKx4LinkControl, Bit(29) | 0x700u, 0x300u | Bit(11));
        Sideband lane{Handle, kTargetKx4Lane};
        lane.Change(kKx4LaneControl, 0, Bit(5));
        Record(Handle, KEP_LOOPBACK_TRANSCEIVER);
        return KEP_SUCCESS;
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepTeskClearEmbeddedTransceiverLoopback(KEP_ADAPTER_HANDLE Handle)
{
    const uint16_t device = DeviceOf(Handle);
    Sideband kr{Handle, kTargetKr};
    if (device == 0x15C4) {
        kr.Change(kMacLoopback, Bit(3), 0);
        kr.Change(kLinkControl, 0x700u, Bit(29));
        kr.Change(kLoopbackControl, Bit(11), 0);
        kr.Change(kSerdesControl, Bit(2), 0);
        kr.Change(kPcsControl, Bit(7), 0);
        kr.Change(kLaneControl, Bit(22), 0);
        return kr.Status;
    }
    if (Is15C6Or15C7(device)) {
        kr.Change(kLoopbackControl, Bit(10), 0);
        kr.Change(kRxTraining, Bit(0), 0);
        return kr.Status;
    }
    if (Is15C2Or15C3(device)) {
        kr.Change(kLoopbackControl, Bit(10), 0);
        kr.Put(kRxTraining, 0x254);
        kr.Change(kRxControl, 0, Bit(10));
        kr.Change(kLinkMode, Bit(6) | Bit(5), 0);
        return kr.Status;
    }
    if (MacOf(Handle) == KEP_MAC_TYPE_10G_J47EM_X && PhyTypeOf(Handle) == kPhyTypeKr) {
        const struct {
            uint32_t Address, Clear, Set;
        } steps[] = {{kLinkControl, 0x700u, Bit(29)},  {kSerdesControl, Bit(2), 0},
                     {kKrControl, Bit(17), 0},         {kRxControl, Bit(10) | Bit(9), 0},
                     {kLoopbackControl, Bit(11), 0},   {kKrTraining, Bit(6), 0},
                     {kLinkControl, 0, Bit(31)}};
        for (const auto &s : steps) {
            Sideband step{Handle, kTargetKr};
            step.Change(s.Address, s.Clear, s.Set);
        }
        return KEP_SUCCESS;
    }
    if (PhyTypeOf(Handle) == kPhyTypeKx4) {
        Sideband kx4{Handle, kTargetKx4};
        kx4.Change(kKx4LinkControl, 0xF00u, Bit(29));
        Sideband lane{Handle, kTargetKx4Lane};
        lane.Change(kKx4LaneControl, Bit(5), 0);
        return KEP_SUCCESS;
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}
