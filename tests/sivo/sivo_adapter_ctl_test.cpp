// Adapter control of a simulated 100-gigabit adapter brought up through the
// access layer: each reset kind, the update preparation with its transfer
// flags, the DPLL poll and the alternate RAM; every wait on the virtual clock.
#include <string>

#include "debug_capture.h"
#include "kepadminq.h"
#include "kepflash.h"
#include "kepregister.h"
#include "sivo_adapter_ctl.h"
#include "sivo_brought_up.h"

namespace {

// Drives the adapter-control calls through the access-layer handle and judges them by the returned
// status, the captured log text and the commands the simulated firmware counted. SivoBroughtUp
// supplies handle_ and hw_; the tests write hw_ fields to choose a branch and read others back to
// see that queue references and flash ownership were given up. Where commands are counted per
// case, the command log is cleared first so the count covers one call.
SimDevice *Device() { return SivoSimDevice(); }
constexpr uint32_t kModuleLog = kSivoModuleLogMask;

class SivoAdapterControl : public SivoBroughtUp {
protected:
    // Returns the transfer flags the simulated firmware recorded for the package data, in sending
    // order and separated by spaces.
    std::string Transfers() { return SimFwLoadState(Device(), "package_data.txt")["transfers"]; }
};

TEST_F(SivoAdapterControl, EachResetKindReachesTheFirmware)
{
    struct Case {
        uint32_t Kind;
        KEP_STATUS Status;
        const char *Message;
    } cases[] = {
        {SIVO_RESET_KIND_EMPR, KEP_SUCCESS, "EMP Reset requested"},
        {SIVO_RESET_KIND_GLOBR, KEP_SUCCESS, "GlobalR requested"},
        {SIVO_RESET_KIND_CORER, KEP_SUCCESS, "CoreR requested"},
        {SIVO_RESET_KIND_PFR, KEP_SUCCESS, nullptr},
        {8, KEP_INVALID_PARAMETER, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        DebugCapture capture(0xFFFFFFFFu);
        SimFwClearCommandLog(Device());
        EXPECT_EQ(c.Status, KepResetAdapterEx(handle_, c.Kind));
        // The PF reset and the unknown kind 8 have no message to look for, so only their status
        // and the queue state are checked.
        if (c.Message != nullptr) {
            EXPECT_NE(std::string::npos, capture.Text().find(c.Message)) << capture.Text();
        }
        // The admin queue runs again afterwards: the firmware answers.
        EXPECT_EQ(1, hw_->adminq_running);
        // Holds for the refused kind too: each path must give back whatever queue reference it
        // took.
        EXPECT_EQ(0, hw_->tools_q_ref_count);
    }
    {
        // Kind 9 activates the new firmware through the firmware's EMP reset,
        // which the firmware refuses until an activation announced it.
        SimFwClearCommandLog(Device());
        // The refusal comes back without command 0x0709 having been sent; once empr_available is
        // set, the same call sends it exactly once.
        EXPECT_EQ(KEP_STATUS_EMPR_NOT_POSSIBLE, KepResetAdapterEx(handle_, SIVO_RESET_KIND_ACTIVATE_FW));
        EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x0709));
        hw_->empr_available = 1; // as a write-activate that announced the EMP reset leaves it
        DebugCapture capture(kModuleLog);
        EXPECT_EQ(KEP_SUCCESS, KepResetAdapterEx(handle_, SIVO_RESET_KIND_ACTIVATE_FW));
        EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0709));
        EXPECT_EQ(0, hw_->tools_q_ref_count);
        // This checks for absence, so it tells something only while the literal matches the
        // module's log text letter for letter, spelling included.
        EXPECT_EQ(std::string::npos, capture.Text().find("EMP Reset was not successfull"));
    }
    // A PF reset on a switch-mode device is refused and resets nothing.
    hw_->switch_mode = 1;
    {
        DebugCapture capture(kModuleLog);
        EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepResetAdapterEx(handle_, SIVO_RESET_KIND_PFR));
        EXPECT_NE(std::string::npos, capture.Text().find("PFR reset requested for JOD in Switch Mode."));
    }
    {
        // ResetAdapter picks the core reset in switch mode.
        DebugCapture core(0xFFFFFFFFu);
        // This call takes no kind, so the log text is what shows which reset was chosen.
        EXPECT_EQ(KEP_SUCCESS, KepResetAdapter(handle_));
        EXPECT_NE(std::string::npos, core.Text().find("CoreR requested"));
    }
    hw_->switch_mode = 0;
}

TEST_F(SivoAdapterControl, PrepareUpdateSendsThePackageWithTheTransferFlags)
{
    // Needed before the table: with this capability at 0 the call still returns success but sends
    // nothing, as the end of the test shows.
    hw_->dev_caps.common_cap.nvm_unified_update = 1;
    uint8_t package[40] = {1, 2, 3};
    uint8_t entries[3][16] = {{0xA0}, {0xB0}, {0xC0}};
    // Builds a record that points into package and entries instead of copying them, so both arrays
    // must outlive every record made here. Unselected components keep their pointer and length;
    // only the selection byte differs.
    auto make = [&](uint8_t s0, uint8_t s1, uint8_t s2) {
        SIVO_PREPARE_PACKAGE record = {};
        const uint8_t selected[3] = {s0, s1, s2};
        for (uint32_t i = 0; i < 3; i++) {
            record.Components[i] = {entries[i], sizeof(entries[i]), selected[i]};
        }
        record.PackageData = package;
        record.PackageDataLength = sizeof(package);
        return record;
    };
    // The flags follow from what remains after deselecting and skipping: 1 marks the first
    // transfer, 2 a middle one, 4 the last. Three entries give "1 2 4", two give "1 4", and a
    // single one is both first and last, 1 + 4 = 5. Deselecting the first component gives the same
    // result as skipping it by flag.
    struct Case {
        uint8_t Selected[3];
        uint32_t Flags;
        const char *Transfers;
    } cases[] = {
        {{1, 1, 1}, SIVO_PREPARE_UNIFIED_FLOW, "1 2 4"},
        {{1, 1, 1}, SIVO_PREPARE_UNIFIED_FLOW | SIVO_PREPARE_SKIP_FIRST_ENTRY, "1 4"},
        {{1, 1, 1}, SIVO_PREPARE_UNIFIED_FLOW | SIVO_PREPARE_SKIP_FIRST_ENTRY | SIVO_PREPARE_SKIP_SECOND_ENTRY, "5"},
        {{0, 1, 1}, SIVO_PREPARE_UNIFIED_FLOW, "1 4"},
        {{0, 0, 1}, SIVO_PREPARE_UNIFIED_FLOW, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Transfers);
        SimFwClearCommandLog(Device());
        SIVO_PREPARE_PACKAGE record = make(c.Selected[0], c.Selected[1], c.Selected[2]);
        EXPECT_EQ(KEP_SUCCESS, KepPrepareUpdate(handle_, &record, sizeof(record), nullptr, 0, 0, c.Flags));
        EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x070A));
        // The expected string holds this call's flags alone, so the record must not accumulate
        // from case to case.
        EXPECT_EQ(c.Transfers, Transfers());
        EXPECT_EQ(0, hw_->flash_owned);
        EXPECT_EQ(0, hw_->tools_q_ref_count);
    }

    // Refusals send nothing.
    struct Refusal {
        SIVO_PREPARE_PACKAGE Record;
        // Kept apart from the record so that a row can claim a size other than the real one.
        uint32_t Size;
        uint32_t Flags;
        KEP_STATUS Status;
        const char *Message;
    };
    SIVO_PREPARE_PACKAGE none = make(0, 0, 0);
    SIVO_PREPARE_PACKAGE empty = make(0, 1, 0);
    // Component 1 is the only one selected, so the zero length is met there and the message ends
    // in its zero-based index.
    empty.Components[1].Length = 0;
    SIVO_PREPARE_PACKAGE noData = make(1, 1, 1);
    noData.PackageData = nullptr;
    // The rows also fix the order of the checks. The record with nothing selected reports missing
    // modules at full size, but a bad buffer at size 71 and a plain success with flags 0, so size
    // and flags are both looked at before the selection.
    const Refusal refusals[] = {
        {none, sizeof(none), SIVO_PREPARE_UNIFIED_FLOW, KEP_INVALID_PARAMETER,
         "No modules for update, while there should be."},
        {empty, sizeof(empty), SIVO_PREPARE_UNIFIED_FLOW, KEP_INVALID_PARAMETER,
         "Buffer is NULL or empty for 0x070B module: 1."},
        {noData, sizeof(noData), SIVO_PREPARE_UNIFIED_FLOW, KEP_INVALID_PARAMETER, "Buffer PackageData is NULL."},
        {none, 71, SIVO_PREPARE_UNIFIED_FLOW, KEP_INVALID_PARAMETER, "Buffer is NULL."},
        {none, sizeof(none), 0, KEP_SUCCESS, "Flags indicated that uniform flow (pDCR153) should not be called."},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.Message);
        SimFwClearCommandLog(Device());
        DebugCapture capture(kModuleLog);
        // The table is const and the call gets a pointer to the record, so each run hands over its
        // own copy.
        SIVO_PREPARE_PACKAGE record = r.Record;
        EXPECT_EQ(r.Status, KepPrepareUpdate(handle_, &record, r.Size, nullptr, 0, 0, r.Flags));
        EXPECT_NE(std::string::npos, capture.Text().find(r.Message)) << capture.Text();
        EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x070A));
        EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x070B));
        EXPECT_EQ(0, hw_->flash_owned);
    }

    // Without the unified-update capability nothing is sent either.
    hw_->dev_caps.common_cap.nvm_unified_update = 0;
    // Same selection and flag as the first accepted row above; only the capability differs.
    SIVO_PREPARE_PACKAGE record = make(1, 1, 1);
    SimFwClearCommandLog(Device());
    EXPECT_EQ(KEP_SUCCESS, KepPrepareUpdate(handle_, &record, sizeof(record), nullptr, 0, 0, SIVO_PREPARE_UNIFIED_FLOW));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x070A));
}

TEST_F(SivoAdapterControl, PrepareUpdateChecksTheImageSizeBounds)
{
    // Both bounds are inclusive: 0x7FF000 and 0x1000000 pass, while one byte below the first or
    // above the second is a bad image. The passing rows have no buffer behind the size, so this
    // path must not need the image contents.
    struct Case {
        uint32_t Size;
        KEP_STATUS Status;
    } cases[] = {{0x7FF000u - 1, KEP_STATUS_FLASH_IMAGE_BAD},
                 {0x7FF000u, KEP_SUCCESS},
                 {0x1000000u, KEP_SUCCESS},
                 {0x1000000u + 1, KEP_STATUS_FLASH_IMAGE_BAD}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Size);
        // Flag 0x20: the size check without the module checks.
        EXPECT_EQ(c.Status, KepPrepareUpdate(handle_, nullptr, 0, nullptr, c.Size, 1, SIVO_PREPARE_SKIP_IMAGE_CHECK));
    }
}

TEST_F(SivoAdapterControl, DpllPollWaitsTenSecondsForTheBusyBit)
{
    // Both start out true so that the false results prove the call wrote them.
    bool inProgress = true;
    bool completed = true;
    const uint64_t before = SimClockNow();
    DebugCapture capture(kModuleLog);
    EXPECT_EQ(KEP_SUCCESS, KepCheckDpllFwUpgrade(handle_, &inProgress, &completed));
    EXPECT_FALSE(inProgress);
    EXPECT_FALSE(completed);
    // Ten reads one second apart.
    const uint64_t elapsed = SimClockNow() - before;
    // Ten reads have nine waits between them, so at least 9 seconds pass on the nanosecond clock;
    // a tenth wait would reach 10 seconds and fail the upper bound.
    EXPECT_LE(9000000000ull, elapsed);
    EXPECT_GT(10000000000ull, elapsed);
    EXPECT_NE(std::string::npos, capture.Text().find("PHY_FW_LOAD_BUSY bit not set, can continue with normal flow"));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepCheckDpllFwUpgrade(handle_, nullptr, &completed));
}

TEST_F(SivoAdapterControl, AltRamAddressesStopAtItsSize)
{
    DebugCapture capture(kModuleLog);
    uint32_t value = 0;
    // The access layer refuses the address already; the module's own check
    // logs and answers success.
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadAltRam32(handle_, 2048, &value));
    // Calling the module function directly goes around the access layer's check. The address 2048
    // appears in the log as 800, hexadecimal without a prefix.
    EXPECT_EQ(KEP_SUCCESS, _KepSivoReadAltRam32(handle_, 2048, &value));
    EXPECT_EQ(KEP_SUCCESS, _KepSivoWriteAltRam32(handle_, 2048, 1));
    EXPECT_NE(std::string::npos, capture.Text().find("_KepSivoReadAltRam32: address: 800 is beyond AltRAM size"));
    EXPECT_NE(std::string::npos, capture.Text().find("_KepSivoWriteAltRam32: address: 800 is beyond AltRAM size"));
    // Nothing clears the command log in this test, so the count must be zero from the start; the
    // accepted write to address 5 then raises it to one.
    EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x0900));
    EXPECT_EQ(KEP_SUCCESS, KepWriteAltRam32(handle_, 5, 1));
    EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0900));
}

TEST_F(SivoAdapterControl, BackplaneDevicesByDeviceId)
{
    bool backplane = true;
    EXPECT_EQ(KEP_SUCCESS, KepIsBackplaneDevice(handle_, &backplane));
    EXPECT_FALSE(backplane); // 0x1592
    // Changes the ID in the structure behind the handle; the answer must follow the field as it is
    // at the time of the call.
    static_cast<KEP_ADAPTER_STRUCTURE *>(handle_)->DeviceId = 0x1599;
    EXPECT_EQ(KEP_SUCCESS, KepIsBackplaneDevice(handle_, &backplane));
    EXPECT_TRUE(backplane);
    static_cast<KEP_ADAPTER_STRUCTURE *>(handle_)->DeviceId = 0x1592;
}

} // namespace

namespace {

TEST_F(SivoAdapterControl, FirmwareLogRegistrationFollowsTheDeliveryMode)
{
    // The update tool's own queue cannot receive log events.
    hw_->fwlog_delivery = SIVO_FWLOG_DELIVERY_EVENTS;
    // Start and stop must refuse alike in this mode, so a caller cannot stop what it could not
    // start.
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepStartFwLogAcquisition(handle_));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepStopFwLogAcquisition(handle_));
    {
        DebugCapture capture(kModuleLog);
        hw_->fwlog_delivery = SIVO_FWLOG_DELIVERY_POLLING;
        EXPECT_EQ(KEP_SUCCESS, KepStartFwLogAcquisition(handle_));
        EXPECT_NE(std::string::npos,
                  capture.Text().find("Polling mechanism is used - no need to register for FW logging."));
    }
    // A value the call does not accept as a delivery mode; it is refused as a bad parameter, not
    // as a feature that is off.
    hw_->fwlog_delivery = 7;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepStopFwLogAcquisition(handle_));
}

} // namespace
