// MAC security (Quellbind) set-up of the 10-gigabit module: the default
// configuration and the programming of the transmit and receive engines
// from the adapter's configuration. Key registers are written, never
// logged.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "tesk_diag_filters.h"
#include "tesk_diag_regs.h"

using namespace tesk_diag;

namespace {
constexpr uint32_t kMaskCategory = 24, kMaskLevel = 4;
constexpr uint32_t kSecurityTxControl = 0x8800, kSecurityRxControl = 0x8D00;
constexpr uint32_t kTxControl = 0x8A04, kTxSciLow = 0x8A08, kTxSciHigh = 0x8A0C, kTxSa = 0x8A10, kTxPn0 = 0x8A14;
constexpr uint32_t kTxKey = 0x8A1C;
constexpr uint32_t kRxControl = 0x8F04, kRxSciLow = 0x8F08, kRxSciHigh = 0x8F0C, kRxSa0 = 0x8F10, kRxSa0Next = 0x8F14;
constexpr uint32_t kRxPn0 = 0x8F18, kRxKey = 0x8F20;
constexpr uint32_t kTxModeBits = 0x3, kTxSciInFrame = 0x20, kTxThresholdBits = 0xFFFFFF00u;
constexpr uint32_t kTxSaBoth = 0x10, kTxSaFirst = 0x8;
constexpr uint32_t kRxModeBits = 0xC, kRxModeShift = 2, kRxBits54 = 0x30, kRxBit6 = 0x40, kRxBit7 = 0x80;
constexpr uint32_t kRxPacketNumber = 0x1000000u;
constexpr uint32_t kKeyWords = 4;

// The module's fixed MAC-security test key.
constexpr uint32_t kTestKey[kKeyWords] = {0x03020100u, 0x07060504u, 0x0B0A0908u, 0x0F0E0D0Cu};

uint32_t Low4(const uint8_t *Mac)
{
    return Mac[0] | (static_cast<uint32_t>(Mac[1]) << 8) | (static_cast<uint32_t>(Mac[2]) << 16) |
           (static_cast<uint32_t>(Mac[3]) << 24);
}
uint16_t High2(const uint8_t *Mac) { return static_cast<uint16_t>(Mac[4] | (Mac[5] << 8)); }
} // namespace

KEP_STATUS _KepTeskSetDefaultQuellbindConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    KEP_QUELLBIND_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    configuration.SciInFrame = 1;
    std::memcpy(configuration.TransmitKey, kTestKey, sizeof(kTestKey));
    std::memcpy(configuration.ReceiveKey, kTestKey, sizeof(kTestKey));
    configuration.TransmitPacketNumber = 1;
    configuration.TransmitPacketNumberNext = 1;
    configuration.TransmitSaSelector = 1;
    configuration.ReceiveSaSelector = 1;
    configuration.ReceiveAssociationNumber = 0;
    configuration.PacketNumberThreshold = 0xFFFFFF;
    configuration.ReceiveMode = 2;
    configuration.TransmitMode = 2;
    configuration.ReceiveFlagBit7 = 1;
    uint8_t mac[6] = {};
    (void)KepReadAdapterMacAddress(Handle, mac);
    KepDebugPrint(KEP_DEBUG_FLASH, "Permanent mac %x %x %x %x %x %x\n", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    configuration.ReceiveSciLow = Low4(mac);
    configuration.ReceiveSciHigh = High2(mac);
    return KepSetQuellbindConfiguration(Handle, &configuration);
}

KEP_STATUS _KepTeskSetupQuellbind(KEP_ADAPTER_HANDLE Handle, bool LoadDefaults, bool Enable)
{
    if (MacTypeOf(Handle) < KEP_MAC_TYPE_10G_J23) {
        return Enable ? KEP_STATUS_FEATURE_NOT_SUPPORTED : KEP_SUCCESS;
    }
    if (LoadDefaults) {
        (void)_KepTeskSetDefaultQuellbindConfiguration(Handle);
    }
    if (!Enable) {
        (void)Modify(Handle, kTxControl, kTxModeBits, 0);
        (void)Modify(Handle, kRxControl, kRxModeBits, 0);
        return KEP_SUCCESS;
    }
    (void)Write(Handle, kSecurityTxControl, 0);
    (void)Write(Handle, kSecurityRxControl, 0);
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    KEP_QUELLBIND_CONFIGURATION &configuration = adapter->ApiState.Quellbind;
    if (configuration.ConfigurationOnly != 0) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Initializing Quellbind configuration settings:\n");
    uint32_t level = 0;
    (void)KepPushDebugMaskIfEnabled(kMaskCategory, kMaskLevel, &level, true);
    // The threshold goes in with its low byte cleared; the stored value then
    // drops by that byte, so a second enable writes a smaller threshold.
    uint32_t txControl = (configuration.TransmitMode & kTxModeBits) | (configuration.PacketNumberThreshold & kTxThresholdBits);
    if (configuration.SciInFrame != 0) {
        txControl |= kTxSciInFrame;
    }
    configuration.PacketNumberThreshold >>= 8;
    (void)Write(Handle, kTxControl, txControl);
    KepDebugPrint(KEP_DEBUG_FLASH, "QlbdTxCtrl Regvalue %08x\n", txControl);
    uint8_t mac[6] = {};
    (void)KepReadAdapterMacAddress(Handle, mac);
    (void)Write(Handle, kTxSciLow, Low4(mac));
    KepDebugPrint(KEP_DEBUG_FLASH, "QLBDTXSCL = %08X\n", Low4(mac));
    (void)Write(Handle, kTxSciHigh, High2(mac));
    KepDebugPrint(KEP_DEBUG_FLASH, "QLBDTXSCH = %08X\n", static_cast<uint32_t>(High2(mac)));
    const uint32_t txSa = configuration.TransmitSaSelector == 2 ? (Read(Handle, kTxSa) | kTxSaFirst | kTxSaBoth)
                                                                : ((Read(Handle, kTxSa) | kTxSaFirst) & ~kTxSaBoth);
    (void)Write(Handle, kTxSa, txSa);
    KepDebugPrint(KEP_DEBUG_FLASH, "QLBDTXSA = %08X\n", txSa);
    const uint32_t packetNumber = ByteSwap32(configuration.TransmitPacketNumber);
    (void)Write(Handle, kTxPn0, packetNumber);
    KepDebugPrint(KEP_DEBUG_FLASH, "QLBDTXPN0 = %08X\n", packetNumber);
    for (uint32_t i = 0; i < kKeyWords; i++) {
        (void)Write(Handle, kTxKey + 4 * i, configuration.TransmitKey[i]);
    }
    uint32_t rxControl = Read(Handle, kRxControl) & ~(kRxBits54 | kRxModeBits | kRxBit7);
    if (configuration.ReceiveFlagBit6 != 0) {
        rxControl |= kRxBit6;
    }
    rxControl |= (configuration.ReceiveMode << kRxModeShift) & kRxModeBits;
    if (configuration.ReceiveFlagBit7 != 0) {
        rxControl |= kRxBit7;
    }
    (void)Write(Handle, kRxControl, rxControl);
    KepDebugPrint(KEP_DEBUG_FLASH, "QlbdRxCtrl Regvalue %x\n", rxControl);
    (void)Write(Handle, kRxSciLow, configuration.ReceiveSciLow);
    KepDebugPrint(KEP_DEBUG_FLASH, "QLBDRXSCL = %08X\n", configuration.ReceiveSciLow);
    const uint32_t sciHigh = (static_cast<uint32_t>(configuration.ReceivePortIdentifier) << 16) | configuration.ReceiveSciHigh;
    (void)Write(Handle, kRxSciHigh, sciHigh);
    KepDebugPrint(KEP_DEBUG_FLASH, "QLBDRXSCH = %08X\n", sciHigh);
    const uint32_t rxSa = (configuration.ReceiveAssociationNumber & 0x3u) + (configuration.ReceiveSaSelector == 1 ? 4u : 0u);
    (void)Write(Handle, kRxSa0, rxSa);
    KepDebugPrint(KEP_DEBUG_FLASH, "QLBDRXSA(0) = %08X\n", rxSa);
    (void)Write(Handle, kRxSa0Next, 1);
    (void)Write(Handle, kRxPn0, kRxPacketNumber);
    KepDebugPrint(KEP_DEBUG_FLASH, "QLBDRXPN(0) = %08X\n", kRxPacketNumber);
    for (uint32_t i = 0; i < kKeyWords; i++) {
        (void)Write(Handle, kRxKey + 4 * i, configuration.ReceiveKey[i]);
    }
    (void)KepPopDebugMaskIfEnabled(kMaskCategory, level);
    KepDebugPrint(KEP_DEBUG_FLASH, "Quellbind initialization complete.\n");
    return KEP_SUCCESS;
}
