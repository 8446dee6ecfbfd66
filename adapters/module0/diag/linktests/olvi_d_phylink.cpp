// The PHY power-down and link-disconnect tests of the Strevan PHY: the
// first powers the PHY down through CTRL and checks that it stops
// answering and comes back after a reset; the second, in two passes, turns
// the PHY's energy-detect power-down off with a link up, then on again
// with the partner gone, and checks that the PHY reports the disconnect.
#include "broxdiag_engine.h"
#include "broxentries_frame.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_hwtests.h"
#include "olvi_d_linktests.h"
#include "olvi_i.h"
#include "olvi_phy.h"

namespace {

constexpr uint32_t kCtrl = 0x0;
constexpr uint32_t kCtrlPhyPowerDown = 0x01000000u;  // bit 24
constexpr uint32_t kPhyControl = 0;
constexpr uint16_t kPhySoftReset = 0x8000;
constexpr uint32_t kPhyVendorId = 2;
// The Marvell vendor word, for a PHY whose identifier the shared code did not keep.
constexpr uint16_t kDefaultVendorId = 0x0141;
constexpr uint32_t kPhySpecificControl = 16;
constexpr uint16_t kEnergyDetectBits = 0x0300;  // bits 9:8
constexpr uint32_t kPhySpecificStatus = 17;
constexpr uint16_t kDisconnectBit = 0x0010;  // bit 4
constexpr uint32_t kPowerSettleMs = 500;
constexpr uint32_t kPrepareSettleMs = 10000;
constexpr uint32_t kCheckSettleMs = 2000;
constexpr uint32_t kDisconnectPolls = 30;
constexpr uint32_t kDisconnectPollMs = 500;

bool IsStrevan(BROX_ADAPTER_NODE *Node)
{
    const fumo_hw *hw = _BroxOlviHwOf(Node);
    return hw != nullptr && hw->phy.type == OLVI_PHY_TYPE_STREVAN;
}

// The vendor word the PHY answers while it is powered: that of the
// identifier the shared code read when it set the PHY up.
uint16_t ExpectedVendorId(BROX_ADAPTER_NODE *Node)
{
    const fumo_hw *hw = _BroxOlviHwOf(Node);
    const uint16_t vendor = hw != nullptr ? static_cast<uint16_t>(hw->phy.id >> 16) : 0;
    return vendor != 0 ? vendor : kDefaultVendorId;
}

uint16_t ReadPhy(BROX_ADAPTER_NODE *Node, uint32_t Register)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16(Node->AdapterHandle, Register, &value);
    return value;
}

void UpdatePhy(BROX_ADAPTER_NODE *Node, uint32_t Register, uint16_t Clear, uint16_t Set)
{
    const uint16_t value = static_cast<uint16_t>((ReadPhy(Node, Register) & ~Clear) | Set);
    (void)KepWritePhyRegister16(Node->AdapterHandle, Register, value);
}

constexpr KEP_STATUS kFailed = BROX_STATUS_PHY_REGISTER_TEST_FAILED;

KEP_STATUS PrepareLinkDisconnect(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting link disconnect prep. Resetting then checking for link...\n");
    (void)KepResetAdapter(Node->AdapterHandle);
    if (!BroxPollForValidLinkState(Node, nullptr, 0)) {
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, "Couldnt link. Returning error.\n");
        return KEP_STATUS_NO_LINK;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Disabling EDPD bits 9:8 in register 16 then soft resetting...\n");
    UpdatePhy(Node, kPhySpecificControl, kEnergyDetectBits, 0);
    UpdatePhy(Node, kPhyControl, 0, kPhySoftReset);
    KepDelayMilliseconds(kPrepareSettleMs);
    return KEP_SUCCESS;
}

KEP_STATUS CheckLinkDisconnect(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting link disconnect test. Verifying register 0x11.4...\n");
    KepDelayMilliseconds(kCheckSettleMs);
    if ((ReadPhy(Node, kPhySpecificStatus) & kDisconnectBit) != 0) {
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, "0x11.4 is still set. No link disconnect verified\n");
        return kFailed;
    }
    UpdatePhy(Node, kPhySpecificControl, 0, kEnergyDetectBits);
    UpdatePhy(Node, kPhyControl, 0, kPhySoftReset);
    KepDelayMilliseconds(kCheckSettleMs);
    for (uint32_t i = 0; i < kDisconnectPolls; i++) {
        if ((ReadPhy(Node, kPhySpecificStatus) & kDisconnectBit) != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Link disconnect was validated successfully!\n");
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(kDisconnectPollMs);
    }
    KepDebugPrint(BROX_DEBUG_TEST_FAILURE, "0x11.4 is not set. No link disconnect verified\n");
    return kFailed;
}

} // namespace

KEP_STATUS _BroxOlviTestPhyPowerDown(BROX_ADAPTER_NODE *Node)
{
    if (!IsStrevan(Node)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint16_t expected = ExpectedVendorId(Node);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting Strevan PHY Powerdown Test\n");
    KepDebugPrint(BROX_DEBUG_ENGINE, "Resetting the adapter and validating PHY is working...\n");
    (void)KepResetAdapter(handle);
    KepDelayMilliseconds(kPowerSettleMs);
    uint16_t vendor = ReadPhy(Node, kPhyVendorId);
    if (vendor != expected) {
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, "PHY ID Vendor incorrect. Read 0x%04x but expected 0x%04x\n", vendor, expected);
        return kFailed;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Phy is working, powering down now via bit 24 in CTRL register...\n");
    uint32_t ctrl = 0;
    (void)KepReadMacRegister32(handle, kCtrl, &ctrl);
    (void)KepWriteMacRegister32(handle, kCtrl, ctrl | kCtrlPhyPowerDown);
    KepDelayMilliseconds(kPowerSettleMs);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Validating that PHY cannot be accessed by reading vendor ID register 2...\n");
    vendor = ReadPhy(Node, kPhyVendorId);
    if (vendor != 0) {
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, "PHY ID Vendor did not return 0 - returned 0x%04x. PHY did not power down\n",
                      vendor);
        return kFailed;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Vendor ID correctly returned 0. Powering PHY up...\n");
    (void)KepResetAdapter(handle);
    KepDelayMilliseconds(kPowerSettleMs);
    vendor = ReadPhy(Node, kPhyVendorId);
    if (vendor != expected) {
        KepDebugPrint(BROX_DEBUG_TEST_FAILURE, "PHY ID Vendor incorrect after power up. Read 0x%04x but expected 0x%04x\n",
                      vendor, expected);
        return kFailed;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Vendor ID correctly returned value. Test passed!\n");
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviTestLinkDisconnect(BROX_ADAPTER_NODE *Node, uint8_t Prepare)
{
    if (!IsStrevan(Node)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return Prepare != 0 ? PrepareLinkDisconnect(Node) : CheckLinkDisconnect(Node);
}
