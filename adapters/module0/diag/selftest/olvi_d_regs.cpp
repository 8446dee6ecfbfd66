// The 1-gigabit register tests: the pattern rows of the client MAC ids
// (slot 24 up to MAC id 62) and the values the server MAC ids' registers
// take after a reset (slot 24 from MAC id 63 on). Both end with a reset that
// clears what they left, and on copper ports with the PHY register test.
#include <span>

#include "broxdiag_selftest.h"
#include "devicegen_i.h"
#include "kepflash.h"
#include "kepfunctiontable.h"
#include "kepflashinfo.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_selftest.h"

namespace {

struct PatternRow {
    uint32_t Register;
    uint32_t CompareMask;
    uint32_t WriteMask;
    uint32_t Elements;
};

// clang-format off
// MAC ids 50 to 62 but 53 and 54.
constexpr PatternRow kLomRows[] = {
    {0x2820, 0x0000FFFF, 0xFFFFFFFF, 1},  {0x2800, 0xFFFFFFF0, 0xFFFFFFFF, 1},  {0x2804, 0xFFFFFFFF, 0xFFFFFFFF, 1},
    {0x2808, 0x000FFF80, 0x000FFFFF, 1},  {0x2810, 0x0000FFFF, 0x0000FFFF, 1},  {0x2818, 0x0000FFFF, 0x0000FFFF, 1},
    {0x5200, 0xFFFFFFFF, 0xFFFFFFFF, 32}, {0x2168, 0x0000FFF8, 0x0000FFF8, 1},  {0x2160, 0x8000FFF8, 0x8000FFF8, 1},
    {0x0170, 0x0000FFFF, 0x0000FFFF, 1},  {0x0410, 0x3FFFFFFF, 0x3FFFFFFF, 1},  {0x3800, 0xFFFFFFF0, 0xFFFFFFFF, 1},
    {0x3804, 0xFFFFFFFF, 0xFFFFFFFF, 1},  {0x3808, 0x000FFF80, 0x000FFFFF, 1},  {0x3810, 0x0000FFFF, 0x0000FFFF, 1},
    {0x3818, 0x0000FFFF, 0x0000FFFF, 1},  {0x3820, 0x0000FFFF, 0x0000FFFF, 1},
};
// MAC ids 3 to 49 and 63 on: the rows above with the VLAN type first, the
// whole multicast table and the flow-control refresh after 0x0170.
constexpr PatternRow kClientRows[] = {
    {0x0038, 0x0000FFFF, 0xFFFFFFFF, 1},
    {0x2820, 0x0000FFFF, 0xFFFFFFFF, 1},   {0x2800, 0xFFFFFFF0, 0xFFFFFFFF, 1},  {0x2804, 0xFFFFFFFF, 0xFFFFFFFF, 1},
    {0x2808, 0x000FFF80, 0x000FFFFF, 1},   {0x2810, 0x0000FFFF, 0x0000FFFF, 1},  {0x2818, 0x0000FFFF, 0x0000FFFF, 1},
    {0x5200, 0xFFFFFFFF, 0xFFFFFFFF, 128}, {0x2168, 0x0000FFF8, 0x0000FFF8, 1},  {0x2160, 0x8000FFF8, 0x8000FFF8, 1},
    {0x0170, 0x0000FFFF, 0x0000FFFF, 1},   {0x0178, 0xC000FFFF, 0xC000FFFF, 1},  {0x0410, 0x3FFFFFFF, 0x3FFFFFFF, 1},
    {0x3800, 0xFFFFFFF0, 0xFFFFFFFF, 1},   {0x3804, 0xFFFFFFFF, 0xFFFFFFFF, 1},  {0x3808, 0x000FFF80, 0x000FFFFF, 1},
    {0x3810, 0x0000FFFF, 0x0000FFFF, 1},   {0x3818, 0x0000FFFF, 0x0000FFFF, 1},  {0x3820, 0x0000FFFF, 0x0000FFFF, 1},
};
// MAC ids 0 to 2: both receive rings and the older transmit timers.
constexpr PatternRow kOldestRows[] = {
    {0x0038, 0x0000FFFF, 0xFFFFFFFF, 1},   {0x2800, 0xFFFFF000, 0xFFFFFFFF, 1},  {0x2900, 0xFFFFF000, 0xFFFFFFFF, 1},
    {0x2804, 0xFFFFFFFF, 0xFFFFFFFF, 1},   {0x2904, 0xFFFFFFFF, 0xFFFFF000, 1},  {0x2808, 0x000FFF80, 0x000FFFFF, 1},
    {0x2908, 0x000FFF80, 0x000FFFFF, 1},   {0x2810, 0x0000FFFF, 0x0000FFFF, 1},  {0x2910, 0x0000FFFF, 0x0000FFFF, 1},
    {0x2818, 0x0000FFFF, 0x0000FFFF, 1},   {0x2918, 0x0000FFFF, 0x0000FFFF, 1},  {0x5200, 0xFFFFFFFF, 0xFFFFFFFF, 128},
    {0x2168, 0x0000FFF8, 0x00000FFF, 1},   {0x2160, 0x8000FFF8, 0x8000FFF8, 1},  {0x0170, 0x0000FFFF, 0x0000FFFF, 1},
    {0x0178, 0xC000FFFF, 0xC000FFFF, 1},   {0x0408, 0xFFFFFFC0, 0x0FFFFFFF, 1},  {0x040C, 0xFFFFFFFF, 0x0FFFFFFF, 1},
    {0x0410, 0x3FFFFFFF, 0x3FFFFFFF, 1},   {0x3800, 0xFFFFF000, 0x0FFFFFFF, 1},  {0x3804, 0xFFFFFFFF, 0x0FFFFFFF, 1},
    {0x3808, 0x000FFF80, 0x000FFFFF, 1},   {0x3810, 0x0000FFFF, 0x0000FFFF, 1},  {0x3818, 0x0000FFFF, 0x0000FFFF, 1},
    {0x3820, 0x0000FFFF, 0x0000FFFF, 1},
};
// clang-format on

// The last MAC id of the oldest row set.
constexpr uint64_t kLastOldestMacId = 2;
// The out word of a register test that found nothing.
constexpr uint32_t kNoFailingRegister = 0xFFFFFFFFu;
// How often the LOM parts without register rows look for a live CTRL.
constexpr uint32_t kCtrlReads = 3;
// The MAC ids above which copper ports test their PHY registers.
constexpr uint64_t kLastMacIdWithoutPhyTest = 5;

bool IsLom(uint64_t MacId) { return MacId >= KEP_MAC_TYPE_1G_50 && MacId <= KEP_MAC_TYPE_1G_62; }
bool HasNoRows(uint64_t MacId) { return MacId == KEP_MAC_TYPE_1G_53 || MacId == KEP_MAC_TYPE_1G_54; }

std::span<const PatternRow> RowsOf(uint64_t MacId)
{
    if (MacId <= kLastOldestMacId) {
        return kOldestRows;
    }
    if (IsLom(MacId)) {
        return kLomRows;
    }
    return kClientRows;
}

void ResetAndStop(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(OLVI_DEBUG_TEST, "Resetting the adapter to clear bad values in registers\n");
    (void)KepResetAdapter(Handle);
    (void)KepStopAdapter(Handle);
}

void ReadCtrlUntilAlive(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t read = 0; read < kCtrlReads; read++) {
        uint32_t ctrl = 0;
        (void)KepReadMacRegister32(Handle, OLVI_REG_CTRL, &ctrl);
        KepDebugPrint(OLVI_DEBUG_FAILURE, "CTRL Reg read: 0x%08x\n", ctrl);
        if (ctrl != 0 && ctrl != 0xFFFFFFFFu) {
            return;
        }
    }
}

} // namespace

KEP_STATUS _BroxOlviTestRegisters(BROX_ADAPTER_NODE *Node, uint32_t *LastRegister, int32_t *Event)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t macId = KepGetMacType(handle);
    KepDebugPrint(OLVI_DEBUG_TEST, "Entering Gigabit Olvi register test\n");
    KepDebugPrint(OLVI_DEBUG_TEST, "Stopping the adapter\n");
    (void)KepStopAdapter(handle);
    if (HasNoRows(macId)) {
        ReadCtrlUntilAlive(handle);
    } else {
        const uint32_t failureCategory = IsLom(macId) ? OLVI_DEBUG_TEST : OLVI_DEBUG_FAILURE;
        for (const PatternRow &row : RowsOf(macId)) {
            KepDebugPrint(OLVI_DEBUG_TEST, "Testing register %08x\n", row.Register);
            const uint32_t errors =
                _BroxRegisterPatternTest(Node, row.Register, row.CompareMask, row.WriteMask, row.Elements, Event);
            if (errors != 0) {
                *LastRegister = row.Register;
                KepDebugPrint(failureCategory, "MAC register test failed with %d errors\n", errors);
                KepDebugPrint(failureCategory, "Last register tested CSR offset %08x\n", row.Register);
                ResetAndStop(handle);
                return BROX_STATUS_REGISTER_TEST_FAILED;
            }
        }
    }
    *LastRegister = kNoFailingRegister;
    ResetAndStop(handle);
    if (macId > kLastMacIdWithoutPhyTest && KepGetMediaType(handle) == KEP_MEDIA_COPPER) {
        return _BroxOlviTestPhyRegisters(Node);
    }
    return KEP_SUCCESS;
}
