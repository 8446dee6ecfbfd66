// The supported-test lists of the families: what each family and MAC
// generation lists for the test flags and for the update tool's flags, and
// how a list longer than the caller's array is counted.
#include <vector>

#include "broxfamilyhooks.h"
#include "diaghooks_fixture.h"

namespace {

using Ids = std::vector<uint32_t>;

// Reads the list through the family's own hook, in the order the hook writes it. The count goes in
// as the array's capacity and comes back as the number of ids the port lists. Status may be null,
// in which case the hook's answer is dropped.
Ids ListOf(BROX_ADAPTER_NODE *Node, KEP_STATUS *Status = nullptr)
{
    uint32_t ids[BROX_SUPPORTED_TESTS_MAX] = {};
    uint32_t count = BROX_SUPPORTED_TESTS_MAX;
    const KEP_STATUS status = Node->Functions.FuncGetSupportedTests(Node, &count, ids);
    if (Status != nullptr) {
        *Status = status;
    }
    // The hook counts ids it had no room to write, so the count can exceed the capacity. The clamp
    // keeps the copy inside the array.
    return Ids(ids, ids + (count < BROX_SUPPORTED_TESTS_MAX ? count : BROX_SUPPORTED_TESTS_MAX));
}

// One port opened with one set of flags and the exact list it must then give. Why only names the
// row in a failure's trace.
struct ListRow {
    const char *Why;
    uint8_t Bus;
    uint32_t Flags;
    Ids Expected;
};

// Ids are compared as vectors, so their order counts as well as their presence: {3, 1} would not
// match {1, 3}. A bus may appear twice with different flags; the J21, for example, gives 4 ids to
// the update tool and 20 to the tests.
const ListRow kLists[] = {
    {"100G, update tool: Register and EEPROM only", kBusSivo, kUpdateToolFlags, {3, 1}},
    {"100G, test flags", kBusSivo, kTestFlags, {3, 1, 5, 8, 12, 11, 46, 4, 22, 20, 21}},
    {"40G first generation, update tool", kBusDorvGen1, kUpdateToolFlags, {1, 3, 55, 49, 63, 4}},
    {"40G first generation, test flags",
     kBusDorvGen1,
     kTestFlags,
     {1, 3, 55, 49, 63, 11, 4, 56, 5, 18, 8, 12, 31, 19, 20, 21, 41, 46, 57, 58, 59, 60, 66, 23, 22}},
    {"40G 25-gigabit: PHY, PCS PHY, FIFO loopback and HW alarms",
     kBusDorv25G,
     kTestFlags,
     {1, 3, 55, 49, 63, 11, 4, 56, 5, 18, 8, 6, 65, 2, 12, 31, 19, 20, 21, 41, 46, 57, 58, 59, 60, 66, 23, 22, 47}},
    {"40G 25-gigabit, update tool: HW alarms without bit 31", kBusDorv25G, kUpdateToolFlags, {1, 3, 55, 49, 63, 4, 47}},
    {"40G second generation: switch loopback, no MAC loopback or wake-up, RDMA",
     kBusDorvGen2,
     kTestFlags,
     {1, 3, 55, 49, 63, 11, 4, 56, 8, 12, 19, 20, 21, 41, 57, 58, 59, 60, 66, 23, 22, 62}},
    {"10G J21 copper, update tool", kBusTeskJ21, kUpdateToolFlags, {1, 3, 4, 44}},
    {"10G J21 copper, test flags",
     kBusTeskJ21,
     kTestFlags,
     {1, 3, 4, 12, 5, 6, 11, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 31, 44, 49}},
    {"10G J23 fibre, test flags: external loopback, second-generation offloads, time sync",
     kBusTeskJ23,
     kTestFlags,
     {1, 3, 4, 12, 5, 8, 2, 11, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 31, 44, 32, 33, 34, 36, 37, 39, 28, 29, 27, 41,
      40, 45, 46, 30}},
    {"10G J46, update tool: shadow RAM", kBusTeskJ46, kUpdateToolFlags, {1, 3, 4, 44, 49}},
    {"10G J47, update tool: shadow RAM and NVM security", kBusTeskJ47, kUpdateToolFlags, {1, 3, 4, 44, 49, 55}},
    {"10G J47, test flags: no NFS, no tuple filters; DMAC and tunnel tests",
     kBusTeskJ47,
     kTestFlags,
     {1, 3, 4, 12, 5, 8, 6, 2, 11, 17, 18, 19, 20, 21, 22, 23, 25, 26, 31, 44, 33, 34, 36, 37, 39, 28, 29, 27, 41, 40,
      45, 46, 49, 55, 50, 57, 58, 59, 60, 30}},
    {"10G J63, test flags: no BCN CM tag, no IPsec or Quellbind",
     kBusTeskJ63,
     kTestFlags,
     {1, 3, 4, 12, 5, 8, 6, 2, 11, 17, 18, 19, 20, 21, 22, 23, 25, 26, 31, 44, 33, 36, 37, 39, 41, 40, 45, 46, 49, 55,
      50, 57, 58, 59, 60, 30}},
    {"1G Q61, update tool", kBusOlviQ61, kUpdateToolFlags, {3, 1, 4, 44}},
    {"1G Q61 copper, test flags",
     kBusOlviQ61,
     kTestFlags,
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 23, 34, 36, 27, 28, 29, 30}},
    {"1G LOM, update tool: no MSI-X", kBusOlviLom, kUpdateToolFlags, {3, 1, 4}},
};

TEST_F(DiagHooksTest, EachFamilyListsTheTestsOfItsGenerationAndOpenFlags)
{
    for (const ListRow &row : kLists) {
        SCOPED_TRACE(row.Why);
        BROX_ADAPTER_NODE *node = row.Bus == kBusSivo ? OpenSivo(row.Flags) : Open(row.Bus, row.Flags);
        ASSERT_NE(nullptr, node);
        // Starts non-zero so that the zero expected below can only come from the hook.
        KEP_STATUS status = 1;
        EXPECT_EQ(row.Expected, ListOf(node, &status));
        EXPECT_EQ(0u, status);
        for (uint32_t id : row.Expected) {
            EXPECT_TRUE(BroxIsTestSupported(node, id)) << id;
        }
        // The negative case: a lookup that answered yes to every id would pass the loop above.
        EXPECT_FALSE(BroxIsTestSupported(node, BROX_TEST_TRANSCEIVER_LOOPBACK));
        // Released within the loop because a later row may open the same port with other flags.
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(DiagHooksTest, AListLongerThanTheCallersArrayIsCountedWhole)
{
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it.
    for (uint8_t bus : {uint8_t(kBusSivo), uint8_t(kBusDorvGen1), uint8_t(kBusTeskJ46), uint8_t(kBusOlviQ61)}) {
        // Widened to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(bus));
        BROX_ADAPTER_NODE *node = bus == kBusSivo ? OpenSivo() : Open(bus);
        ASSERT_NE(nullptr, node);
        const Ids full = ListOf(node);
        // With three ids or fewer, room for three would be no shortage, and the slice of the first
        // three below could run past the end.
        ASSERT_GT(full.size(), 3u);

        // No room: the full count and "not enough space", nothing written.
        uint32_t ids[4] = {0xEEEEEEEEu, 0xEEEEEEEEu, 0xEEEEEEEEu, 0xEEEEEEEEu};
        uint32_t count = 0;
        EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, node->Functions.FuncGetSupportedTests(node, &count, ids));
        EXPECT_EQ(full.size(), count);
        EXPECT_EQ(0xEEEEEEEEu, ids[0]);

        // Room for three: the first three, the rest counted.
        count = 3;
        // The count is set anew before this call, since the first one left the full length in it,
        // which would claim more room than the four elements of ids. With 11 ids listed, the call
        // writes three and returns a count of 11.
        EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, node->Functions.FuncGetSupportedTests(node, &count, ids));
        EXPECT_EQ(full.size(), count);
        EXPECT_EQ(Ids(full.begin(), full.begin() + 3), Ids(ids, ids + 3));
        // The fourth element lies past the stated room, so its fill pattern must survive.
        EXPECT_EQ(0xEEEEEEEEu, ids[3]);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

}  // namespace
