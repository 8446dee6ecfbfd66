// The 40-gigabit NVM autoload check on simulated adapters: a reset brings
// back the registers the Shadow RAM's autoload module names, the check
// compares each with the module's value and fails from the 25th difference
// on, and a device whose autoload does not run fails it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "debug_capture.h"
#include "devicegen_i.h"
#include "dorv_d_selftests.h"
#include "dorv_i.h"
#include "dorvdiag_fixture.h"
#include "kepeeprom.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {

constexpr uint32_t kGlobalModuleWord = 0x3B;
constexpr uint32_t kCoreModuleWord = 0x3C;
constexpr uint32_t kMismatchLimit = 25;

// A register of an autoload module's type 2 run, with the value the module gives it.
struct LoadedRegister {
    uint32_t Register;
    uint32_t Value;
};

uint16_t Word(KEP_ADAPTER_HANDLE Handle, uint32_t Index)
{
    uint16_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(Handle, Index, &value));
    return value;
}

// The registers of the first structure of the module whose pointer is at
// PointerWord, read from the device's Shadow RAM (a run of type 2).
std::vector<LoadedRegister> FirstRun(KEP_ADAPTER_HANDLE Handle, uint32_t PointerWord)
{
    const uint32_t at = Word(Handle, PointerWord) + 1u;
    const uint32_t low = Word(Handle, at);
    const uint32_t address = (low | static_cast<uint32_t>(Word(Handle, at + 1)) << 16) >> 4;
    const uint16_t attribute = Word(Handle, at + 2);
    EXPECT_EQ(2u, low & 0xFu);
    const uint32_t spacing = (attribute >> 3 & 3) == 0 ? 4 : (attribute >> 3 & 3) == 1 ? 32 : 128;
    std::vector<LoadedRegister> run;
    for (uint32_t i = 0; i < attribute >> 5; i++) {
        const uint32_t value = Word(Handle, at + 3 + 2 * i) | static_cast<uint32_t>(Word(Handle, at + 4 + 2 * i)) << 16;
        run.push_back({address + i * spacing, value});
    }
    return run;
}

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Register)
{
    uint32_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(Handle, Register, &value));
    return value;
}

void Spoil(KEP_ADAPTER_HANDLE Handle, const std::vector<LoadedRegister> &Run, uint32_t Count)
{
    for (uint32_t i = 0; i < Count && i < Run.size(); i++) {
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Handle, Run[i].Register, ~Run[i].Value));
    }
}

size_t Lines(const std::string &Text, const std::string &Start)
{
    size_t count = 0;
    for (size_t at = Text.find(Start); at != std::string::npos; at = Text.find(Start, at + 1)) {
        count++;
    }
    return count;
}

TEST_F(DorvDiagTest, AGlobalResetReloadsTheAutoloadRegistersAndTheCheckFindsThem)
{
    for (const DorvDiagAdapter &adapter : {kDorvGen1, kDorvGen2}) {
        SCOPED_TRACE(adapter.Name);
        ASSERT_NO_FATAL_FAILURE(Start());
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        const std::vector<LoadedRegister> run = FirstRun(handle, kGlobalModuleWord);
        ASSERT_GE(run.size(), kMismatchLimit);
        // Loaded as the device came up; every one spoiled before the reset.
        for (const LoadedRegister &r : run) {
            EXPECT_EQ(r.Value, Read(handle, r.Register)) << std::hex << r.Register;
        }
        ASSERT_NO_FATAL_FAILURE(Spoil(handle, run, static_cast<uint32_t>(run.size())));
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(KEP_SUCCESS, _BroxDorvTestResetAndCheckNvmAutoLoad(handle));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("_BroxDorvTestResetAndCheckNvmAutoLoad"));
        EXPECT_NE(std::string::npos, text.find("_BroxDorvVerifyNvmAutoLoad: for reset type 0x5\n"));
        EXPECT_EQ(std::string::npos, text.find("ERROR")) << text;
        for (const LoadedRegister &r : run) {
            EXPECT_EQ(r.Value, Read(handle, r.Register)) << std::hex << r.Register;
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

TEST_F(DorvDiagTest, TheAutoloadCheckFailsFromTheTwentyFifthDifferentRegister)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    const struct {
        uint32_t ResetType;
        uint32_t PointerWord;
        uint32_t Spoiled;
        KEP_STATUS Status;
    } cases[] = {
        {DORV_RESET_GLOBAL, kGlobalModuleWord, 0, KEP_SUCCESS},
        {DORV_RESET_GLOBAL, kGlobalModuleWord, kMismatchLimit - 1, KEP_SUCCESS},
        {DORV_RESET_GLOBAL, kGlobalModuleWord, kMismatchLimit, BROX_STATUS_NVM_AUTOLOAD_TEST_FAILED},
        {DORV_RESET_CORE, kCoreModuleWord, kMismatchLimit - 1, KEP_SUCCESS},
        {DORV_RESET_CORE, kCoreModuleWord, kMismatchLimit, BROX_STATUS_NVM_AUTOLOAD_TEST_FAILED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "reset type " << c.ResetType << ", " << c.Spoiled << " spoiled");
        // The reset of that type loads its module again.
        ASSERT_EQ(KEP_SUCCESS, KepResetAdapterEx(handle, c.ResetType));
        const std::vector<LoadedRegister> run = FirstRun(handle, c.PointerWord);
        ASSERT_NO_FATAL_FAILURE(Spoil(handle, run, c.Spoiled));
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(c.Status, _BroxDorvVerifyNvmAutoLoad(handle, c.ResetType));
        const std::string text = capture.Text();
        EXPECT_EQ(c.Spoiled, Lines(text, "ERROR: auto load (2) structure offset 0x")) << text;
        if (c.Spoiled != 0) {
            char line[160];
            std::snprintf(line, sizeof line, "to reg 0x%X. CSR: 0x%X != NVM: 0x%X\n", run[0].Register, ~run[0].Value,
                          run[0].Value);
            EXPECT_NE(std::string::npos, text.find(line)) << text;
        }
        const char *last = "ERROR: auto load structure offset 0x";
        EXPECT_EQ(c.Status != KEP_SUCCESS, text.find(last) != std::string::npos) << text;
    }
    // No other reset type has a module; a handle that is not open has none either.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxDorvVerifyNvmAutoLoad(handle, DORV_RESET_PF));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
    DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxDorvVerifyNvmAutoLoadModule(handle, kGlobalModuleWord));
    EXPECT_NE(std::string::npos,
              capture.Text().find("_BroxDorvVerifyNvmAutoLoadModule - ERROR: Invalid adapter handle\n"));
}

TEST_F(DorvDiagTest, TheAutoloadCheckFailsOnADeviceWhoseAutoloadDoesNotRun)
{
    ASSERT_NO_FATAL_FAILURE(Start("dorv0.autoload_fail = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    const std::vector<LoadedRegister> run = FirstRun(handle, kGlobalModuleWord);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(BROX_STATUS_NVM_AUTOLOAD_TEST_FAILED, _BroxDorvTestResetAndCheckNvmAutoLoad(handle));
    const std::string text = capture.Text();
    // Every register of the module differs: the run and the single one.
    EXPECT_EQ(run.size() + 1, Lines(text, "ERROR: auto load (")) << text;
    EXPECT_NE(std::string::npos, text.find("ERROR: Autoload verification failed.\n"));
    for (const LoadedRegister &r : run) {
        EXPECT_EQ(0u, Read(handle, r.Register)) << std::hex << r.Register;
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
