// MAC security (Quellbind) of the 1-gigabit module: the default
// configuration and the switch that programs the transmit and receive secure
// channels from the adapter record's configuration. Key words never reach
// the debug log.
#include <cstring>

#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "olvi_i.h"
#include "olvi_offload.h"
#include "olvi_reg_rw.h"

namespace {

constexpr uint32_t kDebugFeature = KEP_DEBUG_TX_SETUP | KEP_DEBUG_RX_SETUP;
constexpr uint32_t kKeyWords = 4;
// The default key of both secure associations (a setting of this module).
constexpr uint32_t kDefaultKey[kKeyWords] = {0x03020100u, 0x07060504u, 0x0B0A0908u, 0x0F0E0D0Cu};
constexpr uint32_t kDefaultThreshold = 0xFFFFFFu;
constexpr uint32_t kDefaultMode = 2;
constexpr uint32_t kModeMask = 0x3u;
constexpr uint32_t kIncludeSci = 0x20u;
constexpr uint32_t kMac52TxBit = 0x80u;
constexpr uint32_t kThresholdMask = 0xFFFFFF00u;
constexpr uint32_t kTxSaSecondForm = 0x18u;
constexpr uint32_t kTxSaBit4 = 0x10u;
constexpr uint32_t kTxSaBit3 = 0x8u;
constexpr uint32_t kRxOptionSet = 0x70u;
constexpr uint32_t kRxOptionClear = 0x30u;
constexpr uint32_t kRxValidationShift = 2;
constexpr uint32_t kRxBit7 = 0x80u;
constexpr uint32_t kRxSaValid = 0x4u;
constexpr uint32_t kRxSaPnValue = 1u;
constexpr uint32_t kRxSaWindowValue = 0x1000000u;

uint32_t ByteSwap(uint32_t Value) { return __builtin_bswap32(Value); }

uint32_t Le32(const uint8_t *Bytes)
{
    return static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8 |
           static_cast<uint32_t>(Bytes[2]) << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}

uint32_t Le16(const uint8_t *Bytes) { return static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8; }

void WriteKey(KEP_ADAPTER_HANDLE Handle, uint32_t First, const uint32_t *Key)
{
    for (uint32_t i = 0; i < kKeyWords; i++) {
        (void)OlviWrite32(Handle, First + 4 * i, Key[i]);
    }
}

} // namespace

KEP_STATUS _KepOlviSetDefaultQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_QUELLBIND_CONFIGURATION &c = adapter->ApiState.Quellbind;
    std::memset(&c, 0, sizeof c);
    std::memcpy(c.TransmitKey, kDefaultKey, sizeof c.TransmitKey);
    std::memcpy(c.ReceiveKey, kDefaultKey, sizeof c.ReceiveKey);
    c.TransmitPacketNumber = 1;
    c.TransmitPacketNumberNext = 1;
    c.TransmitSaSelector = 1;
    c.ReceiveSaSelector = 1;
    c.ReceiveAssociationNumber = 0;
    c.PacketNumberThreshold = kDefaultThreshold;
    c.ReceiveMode = kDefaultMode;
    c.TransmitMode = kDefaultMode;
    c.SciInFrame = 1;
    c.ReceiveFlagBit7 = 1;
    uint8_t mac[6] = {};
    (void)KepReadAdapterMacAddress(Handle, mac);
    c.ReceiveSciLow = Le32(mac);
    c.ReceiveSciHigh = static_cast<uint16_t>(Le16(mac + 4));
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupQuellbind(KEP_ADAPTER_HANDLE Handle, bool InstallDefaults, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (InstallDefaults) {
        (void)_KepOlviSetDefaultQuellbindConfiguration(Handle);
    }
    if (!Enable) {
        OlviModify32(Handle, OLVI_QB_TX_CONTROL, kModeMask, 0);
        OlviModify32(Handle, OLVI_QB_RX_CONTROL, kModeMask << kRxValidationShift, 0);
        return KEP_SUCCESS;
    }
    KEP_QUELLBIND_CONFIGURATION &c = adapter->ApiState.Quellbind;
    if (c.ConfigurationOnly != 0) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(kDebugFeature, "Initializing Quellbind configuration settings:\n");
    if (adapter->MacType >= KEP_MAC_TYPE_1G_54 && adapter->MacType <= KEP_MAC_TYPE_1G_62) {
        (void)KepSetJumboFramesWorkaround(Handle, false);
    }

    uint32_t txControl = c.TransmitMode & kModeMask;
    if (c.SciInFrame != 0) {
        txControl |= kIncludeSci;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_52) {
        txControl |= kMac52TxBit;
        KepDebugPrint(KEP_DEBUG_MAC_WRITE, "Regvalue %x\n", txControl);
    }
    txControl |= c.PacketNumberThreshold & kThresholdMask;
    c.PacketNumberThreshold >>= 8;
    (void)OlviWrite32(Handle, OLVI_QB_TX_CONTROL, txControl);

    uint8_t mac[6] = {};
    (void)KepReadAdapterMacAddress(Handle, mac);
    (void)OlviWrite32(Handle, OLVI_QB_TX_SCI_LOW, Le32(mac));
    (void)OlviWrite32(Handle, OLVI_QB_TX_SCI_HIGH, Le16(mac + 4));

    if (c.TransmitSaSelector == 2) {
        OlviModify32(Handle, OLVI_QB_TX_SA, 0, kTxSaSecondForm);
    } else {
        OlviModify32(Handle, OLVI_QB_TX_SA, kTxSaBit4, kTxSaBit3);
    }
    (void)OlviWrite32(Handle, OLVI_QB_TX_PN0, ByteSwap(c.TransmitPacketNumber));
    (void)OlviWrite32(Handle, OLVI_QB_TX_PN1, ByteSwap(c.TransmitPacketNumberNext));
    WriteKey(Handle, OLVI_QB_TX_KEY, c.TransmitKey);

    uint32_t rxControl = OlviRead32(Handle, OLVI_QB_RX_CONTROL);
    rxControl |= c.ReceiveFlagBit6 != 0 ? kRxOptionSet : kRxOptionClear;
    rxControl = (rxControl & ~(kModeMask << kRxValidationShift)) | ((c.ReceiveMode & kModeMask) << kRxValidationShift);
    rxControl = c.ReceiveFlagBit7 != 0 ? (rxControl | kRxBit7) : (rxControl & ~kRxBit7);
    (void)OlviWrite32(Handle, OLVI_QB_RX_CONTROL, rxControl);

    (void)OlviWrite32(Handle, OLVI_QB_RX_SCI_LOW, c.ReceiveSciLow);
    (void)OlviWrite32(Handle, OLVI_QB_RX_SCI_HIGH,
                      static_cast<uint32_t>(c.ReceivePortIdentifier) << 16 | c.ReceiveSciHigh);
    (void)OlviRead32(Handle, OLVI_QB_RX_SA);
    uint32_t rxSa = c.ReceiveAssociationNumber & kModeMask;
    if (c.ReceiveSaSelector == 1) {
        rxSa |= kRxSaValid;
    }
    (void)OlviWrite32(Handle, OLVI_QB_RX_SA, rxSa);
    (void)OlviWrite32(Handle, OLVI_QB_RX_SA_PN, kRxSaPnValue);
    (void)OlviWrite32(Handle, OLVI_QB_RX_SA_WINDOW, kRxSaWindowValue);
    WriteKey(Handle, OLVI_QB_RX_KEY, c.ReceiveKey);
    KepDebugPrint(kDebugFeature, "Quellbind initialization complete.\n");
    return KEP_SUCCESS;
}
