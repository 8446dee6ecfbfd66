// The serial link quality: the analog lane's eye measurement (signal level
// c and noise count N) as 10 x log10((5c)^2 / N / 6.25) dB.
#include "ieee_link_quality.h"

#include "device_priv_i.h"
#include "kepbytes.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

constexpr double kE = 2.718281828459045;
constexpr uint32_t kMaxScalings = 800;
constexpr uint32_t kMidpointSteps = 100000;
constexpr double kNoLogarithm = -1e308;

constexpr uint32_t kLinkStatus = 0x42A4u;
constexpr uint32_t kSerialLinkBit = 0x1000u;
constexpr uint32_t kLinkModeSfi10G = 16;
constexpr uint32_t kLinkModeXfi10G = 18;

constexpr uint32_t kMeasureMs = 4000;
constexpr uint32_t kPageSetup = 4;
constexpr uint32_t kPageLane = 1;
constexpr uint32_t kRegControl = 0x42;
constexpr uint32_t kRegNoiseLow = 0x5E;
constexpr uint32_t kRegNoiseHigh = 0x5F;
constexpr uint32_t kRegSignal = 0x86;
constexpr uint8_t kNoiseHighBits = 0x3F;
constexpr uint8_t kSignalBits = 0x7F;

struct AnalogWrite {
    uint32_t Page;
    uint32_t Offset;
    uint8_t Value;
};
// The measurement's start, in order.
constexpr AnalogWrite kStart[] = {
    {kPageSetup, 0x80, 0xF0}, {kPageSetup, 0x82, 0x18}, {kPageLane, 0x42, 0x89}, {kPageLane, 0x75, 0x10},
    {kPageLane, 0x53, 0x11},  {kPageLane, 0x74, 0x05},  {kPageLane, 0x42, 0xA9},
};
// Its end.
constexpr AnalogWrite kEnd[] = {{kPageLane, 0x53, 0x10}, {kPageLane, 0x42, 0x00}};

uint8_t ReadAnalog(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset)
{
    uint8_t value = 0;
    (void)KepReadAnalogRegister8(Handle, Page, Offset, &value);
    return value;
}

template <size_t Count>
void WriteAll(KEP_ADAPTER_HANDLE Handle, const AnalogWrite (&Writes)[Count])
{
    for (const AnalogWrite &write : Writes) {
        (void)KepWriteAnalogRegister8(Handle, write.Page, write.Offset, write.Value);
    }
}

} // namespace

double _IeeeLn(double Value)
{
    if (Value <= 0) {
        return kNoLogarithm;
    }
    // Into [1/e, e], one e at a time.
    double whole = 0;
    for (uint32_t i = 0; i < kMaxScalings && Value > kE; i++) {
        Value /= kE;
        whole += 1;
    }
    for (uint32_t i = 0; i < kMaxScalings && Value < 1 / kE; i++) {
        Value *= kE;
        whole -= 1;
    }
    // The integral of 1/t from 1 to Value by the midpoint rule.
    const double step = (Value - 1) / kMidpointSteps;
    double sum = 0;
    for (uint32_t i = 0; i < kMidpointSteps; i++) {
        sum += step / (1 + (i + 0.5) * step);
    }
    return whole + sum;
}

double _IeeeLog10(double Value)
{
    constexpr double kTen = 10;
    if (Value <= 0) {
        return kNoLogarithm;
    }
    return _IeeeLn(Value) / _IeeeLn(kTen);
}

KEP_STATUS _IeeeGetSerialLinkQuality(BROX_ADAPTER_NODE *Node, double *Quality)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const uint32_t linkMode = KepGetLinkMode(handle);
    KEP_LINK_STATE state = {};
    (void)KepGetLinkState(handle, &state);
    uint32_t linkStatus = 0;
    const KEP_STATUS status = KepReadMacRegister32(handle, kLinkStatus, &linkStatus);
    const bool serial =
        linkMode == kLinkModeSfi10G || linkMode == kLinkModeXfi10G || (linkStatus & kSerialLinkBit) != 0;
    const bool up = KepGetLe32(state.Bytes + KEP_LINK_STATE_OFFSET_LINK_UP) != 0;
    if (!serial || !up) {
        return KEP_STATUS_NO_LINK;
    }
    WriteAll(handle, kStart);
    KepDelayMilliseconds(kMeasureMs);
    const uint32_t noise = static_cast<uint32_t>(ReadAnalog(handle, kPageLane, kRegNoiseHigh) & kNoiseHighBits) << 8 |
                           ReadAnalog(handle, kPageLane, kRegNoiseLow);
    WriteAll(handle, kEnd);
    const uint32_t signal = ReadAnalog(handle, kPageLane, kRegSignal) & kSignalBits;
    if (signal == 0 || noise == 0) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    const double amplitude = 5.0 * signal;
    *Quality = 10 * _IeeeLog10(amplitude * amplitude / noise / 6.25);
    return status;
}
