// The multispeed network test on the 100-gigabit adapter: a backplane part
// or a module whose EEPROM's first byte reads 17 does not run 10 gigabits,
// and a question it cannot answer ends the test before any speed runs.
#include <gtest/gtest.h>

#include <string>

#include "broxentries.h"
#include "debug_capture.h"
#include "device_entry_i.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "keplink.h"

namespace {

constexpr uint32_t k10GigabitFull = 0x80;

KEP_STATUS TenGigabitOnly(KEP_ADAPTER_HANDLE, void *Capabilities)
{
    *static_cast<uint32_t *>(Capabilities) = k10GigabitFull;
    return KEP_SUCCESS;
}
KEP_STATUS Backplane(KEP_ADAPTER_HANDLE, bool *Answer)
{
    *Answer = true;
    return KEP_SUCCESS;
}
KEP_STATUS NotBackplane(KEP_ADAPTER_HANDLE, bool *Answer)
{
    *Answer = false;
    return KEP_SUCCESS;
}
KEP_STATUS BackplaneUnknown(KEP_ADAPTER_HANDLE, bool *) { return KEP_STATUS_NOT_IMPLEMENTED; }
KEP_STATUS Module17(KEP_ADAPTER_HANDLE, uint8_t, uint8_t *Value)
{
    *Value = 17;
    return KEP_SUCCESS;
}
KEP_STATUS Module3(KEP_ADAPTER_HANDLE, uint8_t, uint8_t *Value)
{
    *Value = 3;
    return KEP_SUCCESS;
}
KEP_STATUS ModuleUnreadable(KEP_ADAPTER_HANDLE, uint8_t, uint8_t *) { return KEP_STATUS_NOT_IMPLEMENTED; }

TEST_F(DiagHooksTest, TheMultispeedTestLeavesOut10GigabitsWhereThe100GigabitAdapterCannotRunThem)
{
    BROX_ADAPTER_NODE *node = OpenSivo();
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(node->AdapterHandle);
    ASSERT_NE(nullptr, record);
    const KEP_ADAPTER_FUNCTION_TABLE saved = record->FunctionTable;
    record->FunctionTable.GetLinkCapabilities = TenGigabitOnly;
    const struct {
        KEP_STATUS (*Backplane)(KEP_ADAPTER_HANDLE, bool *);
        KEP_STATUS (*Module)(KEP_ADAPTER_HANDLE, uint8_t, uint8_t *);
        const char *Line;  // the line the test prints about 10 gigabits
        bool Runs;         // whether the 10-gigabit run starts
    } rows[] = {
        {Backplane, Module3, "Disabling 10G speed\n", false},
        {NotBackplane, Module17, "Disabling 10G speed\n", false},
        {NotBackplane, Module3, nullptr, true},
        {BackplaneUnknown, Module3, "Could not determine if the device is of backplane type.\n", false},
        {NotBackplane, ModuleUnreadable, "Could not get dongle type.\n", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Line != nullptr ? row.Line : "runs");
        record->FunctionTable.IsBackplaneDevice = row.Backplane;
        record->FunctionTable.ReadI2CEeprom8 = row.Module;
        int32_t stop = 0;
        std::string text;
        {
            DebugCapture capture(KEP_DEBUG_DIAG | KEP_DEBUG_FAILURE);
            (void)BroxMultispeedNetworkTest(node, 10, false, &stop);
            text = capture.Text();
        }
        if (row.Line != nullptr) {
            EXPECT_NE(std::string::npos, text.find(row.Line)) << text;
        } else {
            EXPECT_EQ(std::string::npos, text.find("Disabling 10G speed\n"));
        }
        EXPECT_EQ(row.Runs, text.find("Network test linking at 10 gb full sending 10 packets\n") != std::string::npos);
    }
    record->FunctionTable = saved;
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
