// Table-driven register tests: each row optionally written, then read and
// compared under its mask; the MAC test checks every row and reports one
// verdict, the PHY test restores each register it wrote.
#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
uint32_t PageOf(uint32_t Address) { return Address >> 16; }
uint32_t RegisterOf(uint32_t Address) { return Address & 0xFFFFu; }
} // namespace

KEP_STATUS _BroxRegisterTableTest(BROX_ADAPTER_NODE *Node, BROX_REGISTER_TEST_ENTRY *Table, uint32_t Rows,
                                  const int32_t *StopFlag)
{
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t row = 0; row < Rows && !BroxStopRequested(StopFlag); row++) {
        BROX_REGISTER_TEST_ENTRY &entry = Table[row];
        if (entry.Write) {
            const uint32_t value = entry.WriteValue != 0 ? entry.WriteValue : entry.Mask;
            (void)KepWriteMacRegister32(Node->AdapterHandle, entry.Address, value & entry.WriteMask);
            KepDelayMicroseconds(entry.DelayMicroseconds);
        }
        if (entry.Passed) {
            continue;
        }
        (void)KepReadMacRegister32(Node->AdapterHandle, entry.Address, &entry.Value);
        const uint32_t masked = entry.Value & entry.Mask;
        if (masked == entry.ExpectedValue) {
            entry.Passed = 1;
        } else {
            entry.Passed = 0;
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "Offset 0x%08x not expected value. Expected/Masked = 0x%08x/0x%08x, Register = 0x%08x\n",
                          entry.Address, entry.ExpectedValue, masked, entry.Value);
            result = BROX_STATUS_REGISTER_TEST_FAILED;
        }
    }
    return result;
}

KEP_STATUS _BroxPhyRegisterTableTest(BROX_ADAPTER_NODE *Node, BROX_REGISTER_TEST_ENTRY *Table, uint32_t Rows,
                                     const int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t row = 0; row < Rows && !BroxStopRequested(StopFlag); row++) {
        BROX_REGISTER_TEST_ENTRY &entry = Table[row];
        const uint32_t page = PageOf(entry.Address);
        const uint32_t reg = RegisterOf(entry.Address);
        if (entry.Write) {
            uint16_t initial = 0;
            if (KepReadPhyRegister16Ex(handle, page, reg, &initial) != KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Can't read PHY register %x.%04x initial value.\n", page, reg);
                entry.Passed = 0;
                return BROX_STATUS_REGISTER_TEST_FAILED;
            }
            entry.Value = initial;
            const uint16_t value = static_cast<uint16_t>(entry.WriteMask & entry.Mask);
            if (KepWritePhyRegister16Ex(handle, page, reg, value) != KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Can't write PHY register %x.%04x.\n", page, reg);
                entry.Passed = 0;
                return BROX_STATUS_REGISTER_TEST_FAILED;
            }
            KepDelayMicroseconds(entry.DelayMicroseconds);
        }
        uint16_t read = 0;
        if (KepReadPhyRegister16Ex(handle, page, reg, &read) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Can't read PHY register %x.%04x.\n", page, reg);
            entry.Passed = 0;
            return BROX_STATUS_REGISTER_TEST_FAILED;
        }
        const uint16_t masked = static_cast<uint16_t>(read & entry.Mask);
        const uint16_t expected = static_cast<uint16_t>(entry.ExpectedValue);
        if (masked != expected) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "Offset %x.%04x not expected value. Expected/Masked = 0x%04x/0x%04x, Register = 0x%04x\n",
                          page, reg, expected, masked, read);
            entry.Passed = 0;
            result = BROX_STATUS_REGISTER_TEST_FAILED;
        } else {
            entry.Passed = 1;
        }
        if (entry.Write &&
            KepWritePhyRegister16Ex(handle, page, reg, static_cast<uint16_t>(entry.Value)) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Can't write PHY register %x.%04x initial value.\n", page, reg);
            entry.Passed = 0;
            result = BROX_STATUS_REGISTER_TEST_FAILED;
        }
    }
    return result;
}
