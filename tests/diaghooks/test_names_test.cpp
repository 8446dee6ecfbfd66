// The tests by id: the name of every id of the table, of the unassigned ids
// and of ids beyond 32 bits; the supported-test query over each family's
// list, with the loopback test added and never past the caller's capacity,
// and without a driver; and the status texts with their copies.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "broxfamilyhooks.h"
#include "broxtests.h"
#include "diaghooks_fixture.h"
#include "kepbringup.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"

namespace {

using Ids = std::vector<uint32_t>;

TEST(TestNames, EveryIdOfTheTableHasItsNameInOrder)
{
    // 1 to 8 and 11 to 66, in order, and the closing row.
    std::vector<uint64_t> ids;
    for (uint64_t id = 1; id <= 66; id++) {
        if (id != 9 && id != 10) {
            ids.push_back(id);
        }
    }
    ASSERT_EQ(BROX_TEST_NAME_ROWS, ids.size());
    for (uint32_t i = 0; i < BROX_TEST_NAME_ROWS; i++) {
        const BROX_TEST_NAME_ROW &row = BROX_TEST_NAME_TABLE[i];
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(ids[i], row.TestId);
        ASSERT_NE(nullptr, row.Name);
        EXPECT_STRNE("", row.Name);
        EXPECT_STRNE("Unknown", row.Name);
        EXPECT_EQ(row.Name, BroxGetTestName(ids[i]));
        EXPECT_TRUE(_BroxHasTestName(ids[i]));
    }
    EXPECT_EQ(0xFFFFFFFFu, BROX_TEST_NAME_TABLE[BROX_TEST_NAME_ROWS].TestId);
    EXPECT_STREQ("Unknown", BROX_TEST_NAME_TABLE[BROX_TEST_NAME_ROWS].Name);
    // A few rows byte for byte, at both ends and where the texts are odd.
    const struct {
        uint64_t Id;
        const char *Name;
    } rows[] = {
        {1, "EEPROM"},
        {7, "Tranceiver Loopback"},
        {8, "External Loopback"},
        {11, "Link"},
        {16, "Tarvo(R) XRQ"},
        {29, "IPSec w/ TSO"},
        {32, "5 tuple filter Offload"},
        {35, "Short BCN Rx Filters"},
        {39, "FCoE Tx/Rx Features"},
        {44, "MSIX Interrupts"},
        {54, "QAV Fetch Const Time"},
        {63, "FLASH"},
        {66, "Port VLAN"},
    };
    for (const auto &row : rows) {
        EXPECT_STREQ(row.Name, BroxGetTestName(row.Id)) << row.Id;
    }
}

TEST(TestNames, IdsWithoutARowAreUnknown)
{
    const uint64_t unnamed[] = {0,           9,           10,          67,          99,
                                0xFFFFFFFEu, 0xFFFFFFFFu, 1ull << 32,  (1ull << 32) + 1,
                                (1ull << 32) + 5,         0xFFFFFFFF00000003ull, ~0ull};
    for (uint64_t id : unnamed) {
        SCOPED_TRACE(id);
        EXPECT_STREQ("Unknown", BroxGetTestName(id));
        EXPECT_FALSE(_BroxHasTestName(id));
    }
}

// ---- Supported tests ------------------------------------------------------------------

// The list a stub family hook gives.
Ids g_familyList;
KEP_STATUS g_familyStatus = KEP_SUCCESS;
KEP_STATUS FamilyList(BROX_ADAPTER_NODE *, uint32_t *Count, uint32_t *Ids)
{
    BroxSupportedTestList list(Count, Ids);
    for (uint32_t id : g_familyList) {
        list.Add(id);
    }
    const KEP_STATUS status = list.Finish();
    return g_familyStatus != KEP_SUCCESS ? g_familyStatus : status;
}

constexpr uint32_t kSentinel = 0xEEEEEEEEu;

// The query with a capacity; the array holds one sentinel place beyond it.
Ids Query(BROX_ADAPTER_NODE *Node, uint32_t Capacity, KEP_STATUS *Status, uint32_t *Count)
{
    std::vector<uint32_t> ids(Capacity + 1, kSentinel);
    *Count = Capacity;
    *Status = BroxGetSupportedTests(Node, Count, ids.data());
    EXPECT_EQ(kSentinel, ids[Capacity]) << "written past the capacity " << Capacity;
    ids.resize(std::min(*Count, Capacity));
    return ids;
}

TEST_F(DiagHooksTest, TheLoopbackTestJoinsAListWithAnotherLoopbackWhereThereIsRoom)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    node->Functions.FuncGetSupportedTests = FamilyList;
    Ids many(66, BROX_TEST_EEPROM);
    many[40] = BROX_TEST_SWITCH_LOOPBACK;
    Ids manyWithLoopback = many;
    manyWithLoopback.push_back(BROX_TEST_LOOPBACK);
    const struct {
        const char *Why;
        Ids Family;
        uint32_t Capacity;
        Ids Expected;
        KEP_STATUS Status;
    } rows[] = {
        {"MAC loopback", {1, 3, 5}, 67, {1, 3, 5, 17}, KEP_SUCCESS},
        {"PHY loopback", {6}, 67, {6, 17}, KEP_SUCCESS},
        {"the loopback test already listed", {1, 17, 5}, 67, {1, 17, 5}, KEP_SUCCESS},
        {"no loopback", {1, 3, 4}, 67, {1, 3, 4}, KEP_SUCCESS},
        {"an empty list", {}, 67, {}, KEP_SUCCESS},
        {"one place left", {1, 3, 5}, 4, {1, 3, 5, 17}, KEP_SUCCESS},
        {"no place left", {1, 3, 5}, 3, {1, 3, 5}, KEP_SUCCESS},
        {"66 ids: the loopback test is the 67th", many, 67, manyWithLoopback, KEP_SUCCESS},
        {"longer than the capacity", {1, 3, 5, 2}, 3, {1, 3, 5}, KEP_STATUS_NOT_ENOUGH_SPACE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Why);
        g_familyList = row.Family;
        KEP_STATUS status = 1;
        uint32_t count = 0;
        EXPECT_EQ(row.Expected, Query(node, row.Capacity, &status, &count));
        EXPECT_EQ(row.Status, status);
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Expected.size(), count);
        }
    }
    // A failing family hook: its status, and the library's query says no test is supported.
    g_familyList = {1, 3, 5};
    g_familyStatus = KEP_STATUS_RESOURCE_BUSY;
    KEP_STATUS status = 0;
    uint32_t count = 0;
    (void)Query(node, 67, &status, &count);
    EXPECT_EQ(KEP_STATUS_RESOURCE_BUSY, status);
    g_familyStatus = KEP_SUCCESS;
    EXPECT_TRUE(BroxIsTestSupported(node, BROX_TEST_LOOPBACK));
    node->Functions.FuncGetSupportedTests = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxGetSupportedTests(node, &count, std::vector<uint32_t>(67).data()));
    EXPECT_FALSE(BroxIsTestSupported(node, BROX_TEST_REGISTER));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, EveryFamilysListStaysWithinEveryCapacity)
{
    for (uint8_t bus : {uint8_t(kBusSivo), uint8_t(kBusDorvGen1), uint8_t(kBusDorv25G), uint8_t(kBusTeskJ23),
                        uint8_t(kBusTeskJ47), uint8_t(kBusOlviQ61)}) {
        SCOPED_TRACE(static_cast<int>(bus));
        BROX_ADAPTER_NODE *node = bus == kBusSivo ? OpenSivo() : Open(bus);
        ASSERT_NE(nullptr, node);
        KEP_STATUS status = 1;
        uint32_t full = 0;
        const Ids all = Query(node, BROX_SUPPORTED_TESTS_MAX, &status, &full);
        EXPECT_EQ(KEP_SUCCESS, status);
        ASSERT_LE(full, BROX_SUPPORTED_TESTS_MAX);
        for (uint32_t capacity = 0; capacity <= BROX_SUPPORTED_TESTS_MAX; capacity++) {
            SCOPED_TRACE(capacity);
            uint32_t count = 0;
            const Ids part = Query(node, capacity, &status, &count);
            EXPECT_EQ(Ids(all.begin(), all.begin() + std::min<size_t>(capacity, all.size())),
                      Ids(part.begin(), part.begin() + std::min<size_t>(capacity, all.size())));
        }
        uint32_t count = 5;
        EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, BroxGetSupportedTests(node, &count, nullptr));
        EXPECT_EQ(BROX_SUPPORTED_TESTS_MAX, count);
        EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetSupportedTests(node, nullptr, nullptr));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    uint32_t count = 67;
    uint32_t ids[67] = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetSupportedTests(nullptr, &count, ids));
}

// A host without the own kernel access driver: the OS layer comes up
// driverless and the library lists the tests that need no driver itself.
class DriverlessSupportedTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<TempSimHost>(
            "[host]\nsysname = VMkernel\nvirtual_clock = yes\n" +
            DiagAdapterSection("sivo0", "100g", kBusSivo, "0x1592", "sivon") +
            DiagAdapterSection("dorv0", "40g", kBusDorvGen1, "0x1572", "dorvn") +
            DiagAdapterSection("olvi0", "1g", kBusOlviQ61, "0x1EF0", "xoln") +
            DiagAdapterSection("j23", "10g", kBusTeskJ23, "0x10FB", "teskn"));
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimMoxReset();
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        ASSERT_TRUE(KepIsDriverlessMode());
        BroxResetLayerStateForTest();
        ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
    }
    void TearDown() override
    {
        BroxFreeAdapterList(&list_);
        BroxResetLayerStateForTest();
        ExitOsStateForTest();
        SimMoxReset();
        host_.reset();
    }
    BROX_ADAPTER_NODE *OnBus(uint8_t Bus)
    {
        for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
            if (node->DeviceLocation.Bus == Bus) {
                return node;
            }
        }
        ADD_FAILURE() << "no adapter on bus " << static_cast<int>(Bus);
        return nullptr;
    }
    std::unique_ptr<TempSimHost> host_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

TEST_F(DriverlessSupportedTests, EepromRegisterAndFifoByFamilyWithTheCallersCountKept)
{
    const struct {
        uint8_t Bus;
        uint32_t Flags;
        Ids Expected;  // the first three places
    } rows[] = {
        {kBusOlviQ61, 0, {1, 3, 2}},
        {kBusTeskJ23, 0, {1, 3, 2}},
        {kBusSivo, 0, {1, 3, 0}},
        {kBusDorvGen1, BROX_INIT_DRIVERLESS_TESTS, {1, 3, 0}},
        {kBusDorvGen1, 0, {0, 0, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Bus));
        BROX_ADAPTER_NODE *node = OnBus(row.Bus);
        ASSERT_NE(nullptr, node);
        node->InitFlags = row.Flags;
        // No family hook is asked in driverless mode.
        node->Functions.FuncGetSupportedTests = FamilyList;
        g_familyList = {BROX_TEST_MAC_LOOPBACK};
        uint32_t ids[BROX_SUPPORTED_TESTS_MAX] = {};
        uint32_t count = BROX_SUPPORTED_TESTS_MAX;
        EXPECT_EQ(KEP_SUCCESS, BroxGetSupportedTests(node, &count, ids));
        EXPECT_EQ(BROX_SUPPORTED_TESTS_MAX, count);
        EXPECT_EQ(row.Expected, Ids(ids, ids + 3));
        EXPECT_EQ(0u, ids[3]);
        EXPECT_EQ(row.Expected[0] == 1, BroxIsTestSupported(node, BROX_TEST_EEPROM));
        EXPECT_FALSE(BroxIsTestSupported(node, BROX_TEST_MAC_LOOPBACK));

        // Small capacities: only the places below them, the caller's values beyond.
        for (uint32_t capacity : {0u, 1u, 2u}) {
            uint32_t small[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
            count = capacity;
            EXPECT_EQ(KEP_SUCCESS, BroxGetSupportedTests(node, &count, small));
            EXPECT_EQ(capacity, count);
            for (uint32_t i = 0; i < 4; i++) {
                const uint32_t expected = i < capacity && row.Expected[i] != 0 ? row.Expected[i] : kSentinel;
                EXPECT_EQ(expected, small[i]) << "capacity " << capacity << " place " << i;
            }
        }
    }
}

// ---- Status texts -----------------------------------------------------------------------

TEST(StatusTexts, TheTextOfAStatusWithItsLength)
{
    uint32_t length = 0;
    EXPECT_STREQ("IO Failure", BroxGetStatusText(KEP_STATUS_IO_FAILURE, &length));
    EXPECT_EQ(10u, length);
    EXPECT_STREQ("Not Implemented", BroxGetStatusText(KEP_STATUS_NOT_IMPLEMENTED, nullptr));
    length = 77;
    EXPECT_EQ(nullptr, BroxGetStatusText(0xC86BFFF1u, &length));
    EXPECT_EQ(77u, length);
}

TEST(StatusTexts, ACopyIsBoundedTerminatedAndReportsTheSizeItNeeds)
{
    // "IO Failure": ten characters.
    const struct {
        uint32_t Given;
        const char *Left;
        KEP_STATUS Status;
    } rows[] = {
        {10, "IO Failur", KEP_STATUS_NOT_ENOUGH_SPACE},
        {11, "IO Failure", KEP_SUCCESS},
        {40, "IO Failure", KEP_SUCCESS},
        {1, "", KEP_STATUS_NOT_ENOUGH_SPACE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Given);
        std::vector<char> buffer(row.Given + 1, 'x');
        uint32_t length = row.Given;
        EXPECT_EQ(row.Status, BroxCopyStatusText(KEP_STATUS_IO_FAILURE, buffer.data(), &length));
        EXPECT_EQ(11u, length);
        EXPECT_STREQ(row.Left, buffer.data());
        EXPECT_EQ('x', buffer[row.Given]);
    }
    // A length of 0 writes nothing; no buffer asks for the size.
    char untouched[4] = {'x', 'x', 'x', 'x'};
    uint32_t length = 0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, BroxCopyStatusText(KEP_STATUS_IO_FAILURE, untouched, &length));
    EXPECT_EQ(11u, length);
    EXPECT_EQ('x', untouched[0]);
    length = 0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, BroxCopyStatusText(KEP_STATUS_IO_FAILURE, nullptr, &length));
    EXPECT_EQ(11u, length);
    length = 99;
    EXPECT_EQ(KEP_SUCCESS, BroxCopyStatusText(KEP_STATUS_IO_FAILURE, nullptr, &length));
    EXPECT_EQ(11u, length);
    // No text, no length.
    length = 20;
    EXPECT_EQ(BROX_STATUS_STRING_NOT_FOUND, BroxCopyStatusText(0xC86BFFF1u, untouched, &length));
    EXPECT_EQ(20u, length);
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxCopyStatusText(KEP_STATUS_IO_FAILURE, untouched, nullptr));
}

}  // namespace
