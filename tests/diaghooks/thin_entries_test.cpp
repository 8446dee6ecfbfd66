// The thin entries of the family hooks: a null node, an empty slot and a
// filled slot that sees every argument handed on, for each entry, and the
// set-up lines printed before three of them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "broxsupport.h"
#include "debug_capture.h"

namespace {

// What a hook stub saw; its answer.
std::vector<uint64_t> g_seen;
constexpr KEP_STATUS kHookAnswer = 0x12345u;

template <typename... Values>
KEP_STATUS Record(Values... Seen)
{
    g_seen = {static_cast<uint64_t>(Seen)...};
    return kHookAnswer;
}

uint64_t Bits(const void *Pointer) { return reinterpret_cast<uintptr_t>(Pointer); }

uint64_t g_bytes = 0;
uint32_t g_outputs[3] = {};
uint8_t g_data = 0;
BROX_CABLE_QUALITY g_cable = {};
bool g_flag = false;

struct ThinEntry {
    const char *Name;
    std::function<KEP_STATUS(BROX_ADAPTER_NODE *)> Call;
    std::function<void(BROX_FUNCTION_TABLE &)> Fill;
    std::vector<uint64_t> Seen;  // what the filled hook is handed
    KEP_STATUS Empty;            // the answer for a null node and an empty slot
};

std::vector<ThinEntry> Entries()
{
    const KEP_STATUS n = KEP_STATUS_NOT_IMPLEMENTED;
    return {
        {"BroxUpdateThroughput", [](BROX_ADAPTER_NODE *N) { return BroxUpdateThroughput(N, 1, 2, 3, 4, 5); },
         [](BROX_FUNCTION_TABLE &F) { F.FuncUpdateThroughput = [](BROX_ADAPTER_NODE *) { return Record(); }; },
         {},
         n},
        {"BroxGetTransmittedBytes", [](BROX_ADAPTER_NODE *N) { return BroxGetTransmittedBytes(N, &g_bytes); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncGetTransmittedBytes = [](BROX_ADAPTER_NODE *, uint64_t *B) { return Record(Bits(B)); };
         },
         {Bits(&g_bytes)},
         n},
        {"BroxGetReceivedBytes", [](BROX_ADAPTER_NODE *N) { return BroxGetReceivedBytes(N, &g_bytes); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncGetReceivedBytes = [](BROX_ADAPTER_NODE *, uint64_t *B) { return Record(Bits(B)); };
         },
         {Bits(&g_bytes)},
         n},
        {"BroxGetHwStatisticsSummary", [](BROX_ADAPTER_NODE *N) { return BroxGetHwStatisticsSummary(N, &g_bytes); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncGetHwStatisticsSummary = [](BROX_ADAPTER_NODE *, uint64_t *B) { return Record(Bits(B)); };
         },
         {Bits(&g_bytes)},
         n},
        {"BroxGetHwStatistics", [](BROX_ADAPTER_NODE *N) { return BroxGetHwStatistics(N, &g_bytes); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncGetHwStatistics = [](BROX_ADAPTER_NODE *, uint64_t *B) { return Record(Bits(B)); };
         },
         {Bits(&g_bytes)},
         n},
        {"BroxGetCableQuality", [](BROX_ADAPTER_NODE *N) { return BroxGetCableQuality(N, g_outputs, &g_cable); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncGetCableQuality = [](BROX_ADAPTER_NODE *, uint32_t *Q, BROX_CABLE_QUALITY *D) {
                 return Record(Bits(Q), Bits(D));
             };
         },
         {Bits(g_outputs), Bits(&g_cable)},
         n},
        {"BroxGetXrqStatus",
         [](BROX_ADAPTER_NODE *N) { return BroxGetXrqStatus(N, &g_outputs[0], &g_outputs[1], &g_outputs[2], 8, 9); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncGetXrqStatus = [](BROX_ADAPTER_NODE *, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t D,
                                     uint32_t E) { return Record(Bits(A), Bits(B), Bits(C), D, E); };
         },
         {Bits(&g_outputs[0]), Bits(&g_outputs[1]), Bits(&g_outputs[2]), 8, 9},
         n},
        {"BroxSetupQorvixForTest",
         [](BROX_ADAPTER_NODE *N) {
             return BroxSetupQorvixForTest(N, &g_outputs[0], &g_outputs[1], &g_outputs[2], &g_flag, 1);
         },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncSetupQorvixForTest = [](BROX_ADAPTER_NODE *, uint32_t *A, uint32_t *B, uint32_t *C, bool *D,
                                           uint8_t E) { return Record(Bits(A), Bits(B), Bits(C), Bits(D), E); };
         },
         {Bits(&g_outputs[0]), Bits(&g_outputs[1]), Bits(&g_outputs[2]), Bits(&g_flag), 1},
         n},
        {"BroxConfigureCloudFilters", [](BROX_ADAPTER_NODE *N) { return BroxConfigureCloudFilters(N, 3, &g_data); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncConfigureCloudFilters = [](BROX_ADAPTER_NODE *, uint8_t M, void *D) { return Record(M, Bits(D)); };
         },
         {3, Bits(&g_data)},
         n},
        {"BroxConfigureCloudFiltersAlt",
         [](BROX_ADAPTER_NODE *N) { return BroxConfigureCloudFiltersAlt(N, 4, &g_data); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncConfigureCloudFiltersAlt = [](BROX_ADAPTER_NODE *, uint8_t M, void *D) {
                 return Record(M, Bits(D));
             };
         },
         {4, Bits(&g_data)},
         n},
        {"BroxCallSpareHookA", [](BROX_ADAPTER_NODE *N) { return BroxCallSpareHookA(N, 1, 0x1FF & 0xFF, 3, 4, 5); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncSpareHookA = [](BROX_ADAPTER_NODE *, uint64_t A, uint8_t B, uint64_t C, uint64_t D, uint64_t E) {
                 return Record(A, B, C, D, E);
             };
         },
         {1, 0xFF, 3, 4, 5},
         n},
        {"BroxCallSpareHookB", [](BROX_ADAPTER_NODE *N) { return BroxCallSpareHookB(N, 6, 7, 8, 9, 10); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncSpareHookB = [](BROX_ADAPTER_NODE *, uint64_t A, uint64_t B, uint64_t C, uint64_t D, uint64_t E) {
                 return Record(A, B, C, D, E);
             };
         },
         {6, 7, 8, 9, 10},
         KEP_SUCCESS},
        {"BroxCallLaterMacTest", [](BROX_ADAPTER_NODE *N) { return BroxCallLaterMacTest(N, 11, 12, 13, 14, 15); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncLaterMacTest = [](BROX_ADAPTER_NODE *, uint64_t A, uint64_t B, uint64_t C, uint64_t D, uint64_t E) {
                 return Record(A, B, C, D, E);
             };
         },
         {11, 12, 13, 14, 15},
         n},
        {"BroxCallHardwareAlarmHook",
         [](BROX_ADAPTER_NODE *N) { return BroxCallHardwareAlarmHook(N, 16, 17, 18, 19, 20); },
         [](BROX_FUNCTION_TABLE &F) {
             F.FuncHardwareAlarmHook = [](BROX_ADAPTER_NODE *, uint64_t A, uint64_t B, uint64_t C, uint64_t D,
                                          uint64_t E) { return Record(A, B, C, D, E); };
         },
         {16, 17, 18, 19, 20},
         n},
    };
}

struct NodeDeleter {
    void operator()(BROX_ADAPTER_NODE *Node) const { delete Node; }
};

TEST(ThinHookEntries, ANullNodeAnEmptySlotAndAFilledSlotForEachEntry)
{
    std::unique_ptr<BROX_ADAPTER_NODE, NodeDeleter> node(new BROX_ADAPTER_NODE{});
    for (const ThinEntry &entry : Entries()) {
        SCOPED_TRACE(entry.Name);
        node->Functions = {};
        const KEP_STATUS nullNode = entry.Empty == KEP_SUCCESS ? KEP_SUCCESS : KEP_INVALID_PARAMETER;
        EXPECT_EQ(nullNode, entry.Call(nullptr));
        EXPECT_EQ(entry.Empty, entry.Call(node.get()));
        entry.Fill(node->Functions);
        g_seen = {0xDEAD};
        EXPECT_EQ(kHookAnswer, entry.Call(node.get()));
        EXPECT_EQ(entry.Seen, g_seen);
    }
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _BroxNotImplemented());
}

TEST(ThinHookEntries, NullOutputsAreRefusedBeforeTheHook)
{
    std::unique_ptr<BROX_ADAPTER_NODE, NodeDeleter> node(new BROX_ADAPTER_NODE{});
    for (const ThinEntry &entry : Entries()) {
        entry.Fill(node->Functions);
    }
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    g_seen.clear();
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetHwStatisticsSummary(node.get(), nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetHwStatistics(node.get(), nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetCableQuality(node.get(), nullptr, &g_cable));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetXrqStatus(node.get(), nullptr, &b, &c, 0, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetXrqStatus(node.get(), &a, nullptr, &c, 0, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetXrqStatus(node.get(), &a, &b, nullptr, 0, 0));
    EXPECT_TRUE(g_seen.empty());
}

TEST(ThinHookEntries, AnXrqHookThatIsNotImplementedGivesZeroOneZero)
{
    std::unique_ptr<BROX_ADAPTER_NODE, NodeDeleter> node(new BROX_ADAPTER_NODE{});
    node->Functions.FuncGetXrqStatus = [](BROX_ADAPTER_NODE *, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t,
                                          uint32_t) {
        *A = *B = *C = 9;
        return KEP_STATUS_NOT_IMPLEMENTED;
    };
    uint32_t outputs[3] = {5, 5, 5};
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxGetXrqStatus(node.get(), &outputs[0], &outputs[1], &outputs[2], 0, 0));
    EXPECT_EQ(0u, outputs[0]);
    EXPECT_EQ(1u, outputs[1]);
    EXPECT_EQ(0u, outputs[2]);
    // Any other answer leaves what the hook wrote.
    node->Functions.FuncGetXrqStatus = [](BROX_ADAPTER_NODE *, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t,
                                          uint32_t) {
        *A = 4;
        *B = 0;
        *C = 6;
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    };
    EXPECT_EQ(KEP_STATUS_RESOURCE_ALLOCATION_FAILED,
              BroxGetXrqStatus(node.get(), &outputs[0], &outputs[1], &outputs[2], 0, 0));
    EXPECT_EQ(4u, outputs[0]);
    EXPECT_EQ(0u, outputs[1]);
    EXPECT_EQ(6u, outputs[2]);
}

TEST(ThinHookEntries, TheSetUpEntriesPrintTheirLineFirst)
{
    std::unique_ptr<BROX_ADAPTER_NODE, NodeDeleter> node(new BROX_ADAPTER_NODE{});
    DebugCapture capture(0x110000u);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxSetupQorvixForTest(node.get(), nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxConfigureCloudFilters(node.get(), 0, nullptr));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxConfigureCloudFiltersAlt(node.get(), 0, nullptr));
    // A null node prints nothing.
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxConfigureCloudFilters(nullptr, 0, nullptr));
    // The log's lines of the category, without their category and time prefix.
    const std::string text = std::regex_replace(capture.Text(), std::regex("00110000:[0-9]+: "), "<");
    const size_t begin = text.find('<');
    ASSERT_NE(std::string::npos, begin);
    EXPECT_EQ("<\nSetting Qorvix for test\n<\nSetting device filters for cloud traffic\n"
              "<\nSetting device filters for cloud traffic\n",
              text.substr(begin, text.find("-----", begin) - begin));
}

}  // namespace
