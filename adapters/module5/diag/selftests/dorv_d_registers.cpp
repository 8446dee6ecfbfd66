// The 40-gigabit register test: the pattern walk through the register
// window, one row again through the firmware's debug-register commands at
// the function's own registers, and the PHY's registers on the boards that
// have a PHY of their own.
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "devicegen_i.h"
#include "dorv_aq_cmds.h"
#include "dorv_d_facts.h"
#include "dorv_d_selftests.h"
#include "dorv_d_shared.h"
#include "dorv_i.h"
#include "dorv_module_aq.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {

// The register test's result word when every part passed.
constexpr uint32_t kAllPassed = 0xFFFFFFFFu;

// The debug-register commands reach registers 4 bytes apart per PF.
constexpr uint32_t kPfStride = 4;
// The bits the debug commands' test compares.
constexpr uint32_t kAqTestMask = 0xFFF;

// A PHY register row: MDIO device and register, the value written (when
// Write), the compared mask and the value expected under it.
struct PhyRow {
    uint16_t Device;
    uint16_t Register;
    uint16_t WriteValue;
    uint16_t Mask;
    uint16_t Expected;
    bool Write;
};

// clang-format off
constexpr PhyRow kBaseTRows[] = {
    {1, 0x0009, 0xAAAA, 0x001F, 0x000A, true},  {1, 0x0009, 0x5555, 0x001F, 0x0015, true},
    {4, 0xD401, 0xAAAA, 0x2FFF, 0x2AAA, true},  {4, 0xD401, 0x5555, 0x2FFF, 0x0555, true},
    {30, 0x0103, 0xAAAA, 0xFFFF, 0xAAAA, true}, {30, 0x0103, 0x5555, 0xFFFF, 0x5555, true},
    {30, 0x0105, 0xAAAA, 0xFFFF, 0xAAAA, true}, {30, 0x0105, 0x5555, 0xFFFF, 0x5555, true},
};
constexpr PhyRow k25GigabitRows[] = {
    {1, 0x0002, 0, 0xFFFF, 0x002B, false},
};
// clang-format on

template <size_t Count>
std::vector<BROX_REGISTER_TEST_ENTRY> Entries(const PhyRow (&Rows)[Count])
{
    std::vector<BROX_REGISTER_TEST_ENTRY> entries;
    for (const PhyRow &row : Rows) {
        BROX_REGISTER_TEST_ENTRY entry = {};
        entry.Address = static_cast<uint32_t>(row.Device) << 16 | row.Register;
        entry.Mask = row.Mask;
        entry.ExpectedValue = row.Expected;
        entry.WriteMask = row.WriteValue;
        entry.Write = row.Write ? 1 : 0;
        entries.push_back(entry);
    }
    return entries;
}

// The PHY rows of the device, empty for a board without a PHY of its own.
std::vector<BROX_REGISTER_TEST_ENTRY> PhyRowsOf(uint16_t DeviceId)
{
    const uint32_t groups = _BroxDorvDeviceGroups(DeviceId);
    if ((groups & (DORV_DIAG_BASE_T_CONTROLLER | DORV_DIAG_BASE_T_QUAD | DORV_DIAG_GEN2_BASE_T)) != 0) {
        return Entries(kBaseTRows);
    }
    if ((groups & DORV_DIAG_25G) != 0) {
        return Entries(k25GigabitRows);
    }
    return {};
}

// One register through the debug commands: each pattern written and read
// back under the mask.
bool DebugRegisterHoldsPatterns(struct dorv_hw *hw, uint32_t Register)
{
    for (uint32_t pattern : dorv_diag_reg_patterns) {
        uint64_t value = 0;
        if (dorv_aq_debug_write_register(hw, Register, pattern & kAqTestMask, nullptr) != DORV_SUCCESS ||
            dorv_aq_debug_read_register(hw, Register, &value, nullptr) != DORV_SUCCESS ||
            ((value ^ pattern) & kAqTestMask) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

KEP_STATUS _BroxDorvTestRegistersViaAq(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering dorv register test via AQ command\n");
    KepDebugPrint(BROX_DEBUG_ENGINE, "Stopping the adapter\n");
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepStopAdapter(handle);
    if (_KepDorvAcquireToolsAq(handle, true) != KEP_SUCCESS) {
        return BROX_STATUS_REGISTER_TEST_FAILED;
    }
    struct dorv_hw *hw = _KepDorvHw(handle);
    dorv_diag_reg_test_info rows[DORV_DIAG_REG_TEST_ROWS];
    dorv_diag_reg_test_rows(hw, rows);
    const dorv_diag_reg_test_info &row = rows[DORV_DIAG_AQ_TEST_ROW];
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t element = 0; element < row.elements && status == KEP_SUCCESS; element++) {
        const uint32_t reg = row.offset + element * row.stride + kPfStride * hw->pf_id;
        uint64_t saved = 0;
        if (dorv_aq_debug_read_register(hw, reg, &saved, nullptr) != DORV_SUCCESS) {
            status = BROX_STATUS_REGISTER_TEST_FAILED;
            break;
        }
        if (!DebugRegisterHoldsPatterns(hw, reg)) {
            status = BROX_STATUS_REGISTER_TEST_FAILED;
        }
        (void)dorv_aq_debug_write_register(hw, reg, saved, nullptr);
    }
    (void)_KepDorvReleaseToolsAq(handle);
    return status;
}

KEP_STATUS _BroxDorvTestPhyRegisters(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    std::vector<BROX_REGISTER_TEST_ENTRY> rows = PhyRowsOf(_BroxDorvGetFacts(Node).DeviceId);
    if (rows.empty()) {
        (void)KepReleasePhyInterface(handle);
        return KEP_SUCCESS;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE | KEP_DEBUG_ENTRY, "Entering %s\n", "_BroxDorvTestPhyRegisters");
    KEP_STATUS status = KEP_SUCCESS;
    if (KepAcquirePhyInterface(handle) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Can't disable link manageability for PHY registers test.\n");
        status = BROX_STATUS_REGISTER_TEST_FAILED;
    } else {
        status = _BroxPhyRegisterTableTest(Node, rows.data(), static_cast<uint32_t>(rows.size()), StopFlag);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "PHY registers test failed.\n");
        }
    }
    (void)KepReleasePhyInterface(handle);
    return status;
}

KEP_STATUS _BroxDorvTestRegisters(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering dorv register test\n");
    KepDebugPrint(BROX_DEBUG_ENGINE, "Stopping the adapter\n");
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepStopAdapter(handle);
    struct dorv_hw *hw = _KepDorvHw(handle);
    if (dorv_diag_reg_pattern_test(hw) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Registers test via mapped BAR failed.\n");
        return BROX_STATUS_REGISTER_TEST_FAILED;
    }
    if (!hw->admin_queue_running || hw->tools_aq_use_count != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Registers test via AQ omitted.\n");
    } else {
        const KEP_STATUS status = _BroxDorvTestRegistersViaAq(Node);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Registers test via AQ failed.\n");
            return status;
        }
    }
    const KEP_STATUS status = _BroxDorvTestPhyRegisters(Node, StopFlag);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "PHY registers test failed.\n");
        return status;
    }
    if (ResultWord != nullptr) {
        *ResultWord = kAllPassed;
    }
    return KEP_SUCCESS;
}
