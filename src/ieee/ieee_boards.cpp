// The set-up and stop of the boards that may carry a retimer or an
// external PHY, and of the Thornquay platform's controller.
#include "ieee_boards.h"

#include "device_priv_i.h"
#include "ieee_family.h"
#include "ieee_olvi.h"
#include "ieee_retimer.h"
#include "ieee_sideband.h"
#include "ieee_tesk.h"
#include "kepmactypefacts.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

constexpr uint32_t kEntryCategory = 0x10000u;
constexpr uint32_t kFailureCategory = 0x100000u;
constexpr uint32_t kWaitAfterRetimerStopMs = 50;

// The maker's 10GBASE-T PHY: two identifiers, bits 4 and 1 ignored.
constexpr uint32_t k10GBaseTPhyIds[] = {0x01540240u, 0x01540250u};
constexpr uint32_t k10GBaseTIgnored = 0x12u;

bool IdIn(uint32_t Id, const uint32_t *Ids, size_t Count, uint32_t Ignored)
{
    for (size_t i = 0; i < Count; i++) {
        if ((Id & ~Ignored) == (Ids[i] & ~Ignored)) {
            return true;
        }
    }
    return false;
}

// The five 1-gigabit PHYs of those boards: 0x01410EA0-0x01410EA2, and
// 0x01410DD0 with bit 0 ignored (0x01410EA3 is none of them).
constexpr uint32_t kGigabitPhyRangeFirst = 0x01410EA0u;
constexpr uint32_t kGigabitPhyRangeLast = 0x01410EA2u;
constexpr uint32_t kGigabitPhyIds[] = {0x01410DD0u};
constexpr uint32_t kGigabitIgnored = 0x1u;

bool IsBoardGigabitPhy(uint32_t Id)
{
    return (Id >= kGigabitPhyRangeFirst && Id <= kGigabitPhyRangeLast) ||
           IdIn(Id, kGigabitPhyIds, sizeof kGigabitPhyIds / sizeof kGigabitPhyIds[0], kGigabitIgnored);
}

// The device IDs the stop singles out: the Thornquay platform's controller
// and the boards with the retimer.
constexpr uint16_t kThornquayDeviceId = 0xF0C7;
constexpr uint16_t kRetimerBoardDeviceIds[] = {0x37CE, 0x37CF, 0x37D0, 0x37D3};

bool IsRetimerBoard(uint16_t DeviceId)
{
    for (uint16_t id : kRetimerBoardDeviceIds) {
        if (id == DeviceId) {
            return true;
        }
    }
    return false;
}

// The retimer boards' stop: register 13 of the retimer written with 0xDEAD
// as the PHY interface's holder, then the firmware's link management back.
KEP_STATUS RetimerStop(BROX_ADAPTER_NODE *Node, KEP_ADAPTER_HANDLE Handle)
{
    uint8_t address = 0;
    const KEP_STATUS status = _IeeeGetInPhiAddress(Node, &address);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kFailureCategory, "Failed to get PHI PHY address\n");
        return status;
    }
    // The write runs as the PHY interface's holder, with the whole 16-bit
    // value (the access layer's combined write carries one byte); the
    // interface's flag is as it was afterwards, since the stop hands the
    // link back to the firmware.
    uint8_t &held = _KepGetAdapterStructure(Handle)->ApiState.PhyInterfaceHeld;
    const uint8_t wasHeld = held;
    held = 1;
    const KEP_STATUS written =
        _IeeeFamilyWriteI2CCombinedUnlocked(Handle, IEEE_RETIMER_STOP_REGISTER, IEEE_RETIMER_STOP_VALUE, address);
    held = wasHeld;
    if (written != KEP_SUCCESS) {
        KepDebugPrint(kFailureCategory, "Failed to write to PHI PHY\n");
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    KepDelayMilliseconds(kWaitAfterRetimerStopMs);
    return _IeeeFamilySetPhyDebugMode(Handle, false, false);
}

} // namespace

KEP_STATUS _IeeeRetimerBoardSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    const uint64_t macType = KepGetMacType(handle);
    uint32_t phyId = 0;
    (void)KepGetPhyId(handle, &phyId);
    uint8_t address = 0;
    if (_IeeeGetInPhiAddress(Node, &address) == KEP_SUCCESS) {
        Record->RetimerAddress = address;
        KepDebugPrint(kEntryCategory, "Entering _IeeeInPhiSetupTest\n");
        return _IeeeInPhiSetupTest(Node, TestNumber, Record);
    }
    if (IdIn(phyId, k10GBaseTPhyIds, sizeof k10GBaseTPhyIds / sizeof k10GBaseTPhyIds[0], k10GBaseTIgnored)) {
        KepDebugPrint(kEntryCategory, "Entering _IeeeTeskSetupTest\n");
        return _IeeeTeskSetupTest(Node, TestNumber, Record);
    }
    if (IsBoardGigabitPhy(phyId)) {
        KepDebugPrint(kEntryCategory, "Entering _IeeeOlviSetupTest\n");
        return _IeeeOlviSetupTest(Node, TestNumber, Record);
    }
    if (KepMacTypeHasTraits(macType, KEP_MAC_TRAIT_SINGLE_SIDEBAND_TARGET)) {
        KepDebugPrint(kEntryCategory, "Entering _IeeeThornquayVelquinSetupTest\n");
        return _IeeeThornquayVelquinSetupTest(Node, TestNumber, Record);
    }
    KepDebugPrint(kEntryCategory, "Entering _IeeeBrindleCroftVelquin73SetupTest\n");
    return _IeeeBrindleCroftVelquin73SetupTest(Node, TestNumber, Record);
}

bool _IeeeStopByDeviceId(BROX_ADAPTER_NODE *Node, KEP_STATUS *Status)
{
    const uint16_t deviceId = Node->PciDevice.DeviceId;
    if (deviceId == kThornquayDeviceId) {
        *Status = _IeeeThornquayDisableTestBits(Node);
        if (*Status != KEP_SUCCESS) {
            KepDebugPrint(kFailureCategory, "Failed to disable test bits for Thornquay\n");
        }
        return true;
    }
    if (IsRetimerBoard(deviceId)) {
        *Status = RetimerStop(Node, VudGetKepAdapterHandle(Node));
        return true;
    }
    return false;
}
