// The server MAC ids' register test (slot 24 from MAC id 63 on): a device
// reset, then the values the registers must hold after it, row by row with
// the changes of each MAC id; copper ports go on with the PHY registers.
#include <initializer_list>

#include "broxdiag_selftest.h"
#include "devicegen_i.h"
#include "kepflash.h"
#include "kepflashinfo.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_selftest.h"

namespace {

// One register's state after the reset: of the bits in Mask, those set in Expected must read 1 and
// the rest 0. For 0x0000, mask 0xE403F706 with 0x00000200 means that bit 9 alone may be set among
// the masked bits. A Skipped row keeps its place in the table so that a MAC id can turn it on by
// index.
struct ResetRow {
    uint32_t Register;
    uint32_t Mask;
    uint32_t Expected;
    bool Skipped;
};

// clang-format off
constexpr ResetRow kBaseRows[] = {
    {0x0000, 0xE403F706, 0x00000200, false}, {0x0018, 0xE923B03F, 0, false},
    {0x0010, 0xFFFF80F0, 0x00000010, false}, {0x0014, 0x00000001, 0, false},
    {0x001C, 0xFFFFFFB0, 0, false},          {0x0028, 0xFFFFFFFF, 0x00C28001, false},
    {0x002C, 0xFFFFFFFF, 0x00000100, false}, {0x0030, 0xFFFFFFFF, 0x00008808, false},
    {0x0038, 0xFFFFFFFF, 0x81008100, false}, {0x0170, 0xFFFFFFFF, 0, false},
    {0x0178, 0x7FFF0000, 0, false},          {0x103C, 0xFFFF0000, 0, false},
    {0x5800, 0xFFFFFFFF, 0, true},           {0x5B00, 0xFFFFFFFF, 0x00041804, true},
    {0x4200, 0xFFFFFFFF, 0x00000008, true},  {0x0100, 0xFFFFFFFF, 0x00400000, true},
    {0x0400, 0xFFFFFFFF, 0xA40400F8, true},  {0x5CB0, 0xFFFFFFFF, 0, true},
    {0x5820, 0xFFFFFFFF, 0x62004003, true},
};
// clang-format on
constexpr uint32_t kRows = sizeof(kBaseRows) / sizeof(kBaseRows[0]);

// The devices of the integrated-NVM generation whose wake-up, manageability
// and statistics rows are compared too: the first always, the second when
// its manageability mode (bit 7 of 0x5B78) is on.
constexpr uint16_t kManageabilityDeviceA = 0x1F41;
constexpr uint16_t kManageabilityDeviceB = 0x1F33;
constexpr uint32_t kManageabilityModeRegister = 0x5B78;
constexpr uint32_t kManageabilityModeBit = 0x80;
// The flash ID of a Q70 whose flash is not there.
constexpr uint16_t kNoFlashId = 0xFFFF;
// The debug mask the test runs under.
constexpr uint32_t kTestDebugMask = 6;
// The wait between writing the reset bit and the first read of the table.
constexpr uint32_t kAfterResetMs = 100;

// Positions in kBaseRows, not register offsets: kEecd is the row of 0x0010, kStatRow the row of
// 0x103C. A row inserted or moved there shifts these, kWakeRows and the plain indices 12 to 17
// used below.
enum RowIndex : uint32_t { kCtrl = 0, kCtrlExt = 1, kEecd = 2, kEerd = 3, kMdic = 4, kStatRow = 11 };
// The rows of 0x5800, 0x5B00 and 0x4200, which start out skipped.
constexpr uint32_t kWakeRows[] = {12, 13, 14};

void SetRow(BROX_REGISTER_TEST_ENTRY &Entry, uint32_t Mask, uint32_t Expected)
{
    Entry.Mask = Mask;
    Entry.ExpectedValue = Expected;
}
// A row is skipped by marking it passed before the table test runs; Compare takes the mark away
// again.
void Skip(BROX_REGISTER_TEST_ENTRY &Entry) { Entry.Passed = 1; }
void Compare(BROX_REGISTER_TEST_ENTRY &Entry) { Entry.Passed = 0; }

// The changes of MAC id 70 and above once its flash is known.
void ApplyIntegratedNvmChanges(BROX_ADAPTER_NODE *Node, uint64_t MacId, BROX_REGISTER_TEST_ENTRY *Rows)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    // Zeroed so that a query that fills in nothing leaves flash ID 0, which does not match
    // kNoFlashId.
    KEP_FLASH_INFO flash{};
    (void)KepGetFlashInfo(handle, &flash);
    const uint16_t device = Node->PciDevice.DeviceId;
    bool wakeRows = false;
    if (MacId == KEP_MAC_TYPE_1G_71) {
        // Copies the whole entry, address and passed mark included. BuildRows has already skipped
        // the kEecd row, so this drops the check of 0x0014 as well; the copy relies on that order.
        Rows[kEerd] = Rows[kEecd];
        wakeRows = device == kManageabilityDeviceA;
    } else if (MacId == KEP_MAC_TYPE_1G_70 && flash.IdentifiedFlashId == kNoFlashId) {
        Rows[kEerd] = Rows[kEecd];
        uint32_t mode = 0;
        (void)KepReadMacRegister32(handle, kManageabilityModeRegister, &mode);
        wakeRows = device == kManageabilityDeviceA ||
                   ((mode & kManageabilityModeBit) != 0 && device == kManageabilityDeviceB);
    } else if (MacId == KEP_MAC_TYPE_1G_72) {
        SetRow(Rows[kCtrl], 0xFFF7FF7F, 0x08140641);
        Rows[kEecd].ExpectedValue = 0x04082B40;
        SetRow(Rows[12], 0xFFFFFFFB, 0);
        Rows[13].ExpectedValue = 0x00041804;
        Skip(Rows[14]);
        // Turns on 0x0100, 0x0400 and 0x5CB0, which the base table skips.
        for (uint32_t row : {15u, 16u, 17u}) {
            Compare(Rows[row]);
        }
    }
    if (wakeRows) {
        for (uint32_t row : kWakeRows) {
            Compare(Rows[row]);
        }
    }
}

// Fills Rows, which must have room for kRows entries, from the base table and then patches it for
// the MAC id. Ids below 67 keep the base rows unchanged.
void BuildRows(BROX_ADAPTER_NODE *Node, BROX_REGISTER_TEST_ENTRY *Rows)
{
    for (uint32_t i = 0; i < kRows; i++) {
        Rows[i] = {};
        Rows[i].Address = kBaseRows[i].Register;
        SetRow(Rows[i], kBaseRows[i].Mask, kBaseRows[i].Expected);
        Rows[i].Passed = kBaseRows[i].Skipped ? 1 : 0;
    }
    const uint64_t macId = KepGetMacType(Node->AdapterHandle);
    // The base mask 0xE923B03F without bit 24, so that bit is not compared from MAC id 67 on.
    const uint32_t laterCtrlExtMask = 0xE823B03F;
    if (macId == KEP_MAC_TYPE_1G_67) {
        Rows[kCtrlExt].Mask = laterCtrlExtMask;
        Rows[kEecd].ExpectedValue = 0x00080010;
    } else if (macId == KEP_MAC_TYPE_1G_68) {
        Rows[kCtrlExt].Mask = laterCtrlExtMask;
    } else if (macId == KEP_MAC_TYPE_1G_69) {
        Rows[kCtrlExt].Mask = laterCtrlExtMask;
        Rows[kEecd].ExpectedValue = 0x00080010;
        Skip(Rows[kMdic]);
        Skip(Rows[kStatRow]);
    } else if (macId >= KEP_MAC_TYPE_1G_70) {
        Rows[kCtrlExt].Mask = laterCtrlExtMask;
        Skip(Rows[kEecd]);
        Skip(Rows[kStatRow]);
        // Both low bits of 0x0014 must be set, where the base row wants bit 0 clear.
        SetRow(Rows[kEerd], 3, 3);
        // A zero mask leaves no bit to compare, so the row stays in the table but any value
        // matches.
        SetRow(Rows[kMdic], 0, 0);
        // Comes last because it copies and overrides the rows set just above.
        ApplyIntegratedNvmChanges(Node, macId, Rows);
    }
}

} // namespace

// LastRegister is left unwritten here, so a caller can't take a failing register from it.
KEP_STATUS _BroxOlviTestServerRegisters(BROX_ADAPTER_NODE *Node, uint32_t *, int32_t *Event)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    BROX_REGISTER_TEST_ENTRY rows[kRows];
    // Done before the reset, since building the rows can read the flash information and the
    // register 0x5B78.
    BuildRows(Node, rows);
    KepDebugPrint(OLVI_DEBUG_TEST, "Entering Gigabit Q60 register test rows = %d\n", kRows);
    uint32_t level = 0;
    // Remembered so that the mask is popped only if it was pushed, with the level the push gave
    // back.
    const bool pushed = KepPushDebugMaskIfEnabled(kTestDebugMask, kTestDebugMask, &level, false) == KEP_SUCCESS;
    KepDebugPrint(OLVI_DEBUG_TEST, "Issuing a ctrl.reset to reset the register set\n");
    uint32_t ctrl = 0;
    (void)KepReadMacRegister32(handle, OLVI_REG_CTRL, &ctrl);
    (void)KepWriteMacRegister32(handle, OLVI_REG_CTRL, ctrl | OLVI_CTRL_DEVICE_RESET);
    KepDebugPrint(OLVI_DEBUG_TEST, "Checking register set after reset for expected values\n");
    KepDelayMilliseconds(kAfterResetMs);
    KEP_STATUS status = _BroxRegisterTableTest(Node, rows, kRows, Event);
    // Only a table that matched goes on to the adapter reset and the PHY test, whose status then
    // becomes the result. That test still runs under the pushed debug mask.
    if (status == KEP_SUCCESS) {
        (void)KepResetAdapter(handle);
        (void)KepStopAdapter(handle);
        if (KepGetMediaType(handle) == KEP_MEDIA_COPPER) {
            status = _BroxOlviTestPhyRegisters(Node);
        }
    }
    if (pushed) {
        (void)KepPopDebugMaskIfEnabled(kTestDebugMask, level);
    }
    return status;
}
