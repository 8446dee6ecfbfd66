// FCoE boot targets and the adapter walk: several in-memory adapters behind
// the access table and a fake adapter list.
#include <map>
#include <memory>
#include <vector>

#include "drevkep_fixture.h"
#include "drevkep_i.h"

namespace {

// One more adapter of the host, beside the fixture's own.
struct HostAdapter {
    std::vector<uint16_t> Eeprom = std::vector<uint16_t>(0x1000, 0xFFFF);
    KEP_DEVICE_LOCATION Location = {};
    bool OpenFails = false;
};

// The host: the fixture's adapter (handle 0x5000) and the added ones
// (0x5001 on), each with its own NVM words; the adapter list holds a node
// for each of them in order.
struct Host {
    WyxFakeAdapter *Primary = nullptr;
    std::map<uintptr_t, HostAdapter> Others;
    std::vector<std::unique_ptr<BROX_ADAPTER_NODE>> Nodes;
    std::vector<uintptr_t> NodeHandles;
    bool PrimaryOpenFails = false;
    KEP_STATUS GenerateStatus = 0;
    uint32_t Frees = 0;
    uint32_t LastFlags = 0;
    uint32_t LastFilter = 0;
    uint32_t LastInitialize = 99;
};
Host *gHost = nullptr;

std::vector<uint16_t> &EepromOf(KEP_ADAPTER_HANDLE Handle)
{
    auto found = gHost->Others.find((uintptr_t)Handle);
    return found == gHost->Others.end() ? gHost->Primary->Eeprom : found->second.Eeprom;
}

KEP_STATUS Read16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    std::vector<uint16_t> &words = EepromOf(Handle);
    if (Offset >= words.size()) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    *Value = words[Offset];
    return 0;
}
KEP_STATUS Write16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    std::vector<uint16_t> &words = EepromOf(Handle);
    if (Offset >= words.size()) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    words[Offset] = Value;
    return 0;
}
KEP_STATUS Size(KEP_ADAPTER_HANDLE Handle, uint32_t *Words)
{
    *Words = (uint32_t)EepromOf(Handle).size();
    return 0;
}
KEP_STATUS Location(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Location)
{
    auto found = gHost->Others.find((uintptr_t)Handle);
    *Location = found == gHost->Others.end() ? gHost->Primary->Location : found->second.Location;
    return 0;
}

KEP_STATUS Generate(uint32_t Filter, uint8_t Initialize, BROX_ADAPTER_LIST *List)
{
    gHost->LastFilter = Filter;
    gHost->LastInitialize = Initialize;
    if (gHost->GenerateStatus != 0) {
        return gHost->GenerateStatus;
    }
    *List = gHost->Nodes.empty() ? nullptr : gHost->Nodes[0].get();
    return 0;
}
uint32_t Count(BROX_ADAPTER_LIST) { return (uint32_t)gHost->Nodes.size(); }
BROX_ADAPTER_NODE *Nth(BROX_ADAPTER_LIST, int32_t N)
{
    return N >= 0 && (size_t)N < gHost->Nodes.size() ? gHost->Nodes[N].get() : nullptr;
}
KEP_STATUS Initialize(uint32_t Flags, BROX_ADAPTER_NODE *Node)
{
    gHost->LastFlags = Flags;
    for (size_t i = 0; i < gHost->Nodes.size(); i++) {
        if (gHost->Nodes[i].get() == Node) {
            uintptr_t handle = gHost->NodeHandles[i];
            bool fails = handle == 0x5000 ? gHost->PrimaryOpenFails : gHost->Others[handle].OpenFails;
            if (fails) {
                return KEP_STATUS_PCI_MEMORY_EXCLUSIVE;
            }
            Node->AdapterHandle = (KEP_ADAPTER_HANDLE)handle;
            return 0;
        }
    }
    return 1;
}
KEP_ADAPTER_HANDLE Handle(const BROX_ADAPTER_NODE *Node) { return Node->AdapterHandle; }
void Free(BROX_ADAPTER_LIST *List)
{
    gHost->Frees++;
    *List = nullptr;
}

const DREV_WALK_SERVICES kWalk = {Generate, Count, Nth, Initialize, Handle, Free};

class DrevFcoe : public DrevTest {
protected:
    void SetUp() override
    {
        DrevTest::SetUp();
        host.Primary = &fake;
        gHost = &host;
        fake.Table.ReadEeprom16 = Read16;
        fake.Table.WriteEeprom16 = Write16;
        fake.Table.GetEepromSize = Size;
        fake.Table.GetAdapterLocation = Location;
        _DrevSetWalkServicesForTest(&kWalk);
        Kind(5, 0);
    }
    void TearDown() override
    {
        _DrevSetWalkServicesForTest(nullptr);
        gHost = nullptr;
        DrevTest::TearDown();
    }
    // Adds a node for the handle (0x5000 is the fixture's adapter).
    void Node(uintptr_t Handle, uint32_t Function = 0)
    {
        host.Nodes.push_back(std::make_unique<BROX_ADAPTER_NODE>());
        host.NodeHandles.push_back(Handle);
        if (Handle != 0x5000) {
            host.Others[Handle].Location.DeviceFunction = (uint8_t)(Function << 5);
        }
    }
    // An FCoE target block with the four priorities; word 0x33 as given.
    static void Targets(std::vector<uint16_t> &Words, uint32_t Function, uint16_t Capabilities,
                        const uint8_t (&Priorities)[4])
    {
        Words[0x33] = Capabilities;
        Words[0x17] = 0x100;
        Words[0x100] = 0x5369;
        uint32_t first = 0x100 + (Function == 0 ? 370 : 672);
        for (uint32_t i = 0; i < DREV_FCOE_BLOCK_WORDS; i++) {
            Words[first + i] = 0;
        }
        for (uint32_t n = 0; n < 4; n++) {
            Words[first + 4 + 8 * n + 6] = Priorities[n];  // byte 12 of target n + 1
        }
    }
    static uint8_t Priority(const std::vector<uint16_t> &Words, uint32_t Function, uint32_t Target)
    {
        return (uint8_t)(Words[0x100 + (Function == 0 ? 370 : 672) + 4 + 8 * (Target - 1) + 6] & 0xFF);
    }
    Host host;
};

TEST_F(DrevFcoe, WalkMakesAContextForEveryAdapter)
{
    Node(0x5000);
    Node(0x5001, 1);
    Node(0x5002, 2);
    DREV_ADAPTER adapters[4] = {};
    uint32_t count = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetAllAdapters(4, adapters, &count));
    ASSERT_EQ(3u, count);
    EXPECT_EQ(3u, host.LastFilter);
    EXPECT_EQ(0u, host.LastInitialize);
    EXPECT_EQ(0x60000000u, host.LastFlags);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ((KEP_ADAPTER_HANDLE)(uintptr_t)(0x5000 + i), adapters[i].Handle);
        EXPECT_EQ(i, adapters[i].FunctionNumber);
        EXPECT_EQ(DREV_KIND_40G, adapters[i].FamilyKind);
        EXPECT_EQ(host.Nodes[0].get(), adapters[i].AdapterList);
    }
    EXPECT_EQ(0u, host.Frees);
    DrevFreeAllAdapters(count, adapters);
    EXPECT_EQ(1u, host.Frees);
    EXPECT_EQ(nullptr, adapters[2].AdapterList);
    DrevFreeAllAdapters(0, adapters);
    EXPECT_EQ(1u, host.Frees);
}

TEST_F(DrevFcoe, WalkRefusalsReleaseTheList)
{
    struct Case {
        const char *Name;
        uint32_t Nodes;
        uint32_t Capacity;
        void (*Change)(Host &, WyxFakeAdapter &);
        uint32_t Code;
        uint32_t Count;
    } cases[] = {
        {"too many", 3, 2, [](Host &, WyxFakeAdapter &) {}, DREV_ARRAY_TOO_SMALL, 0},
        {"no list", 1, 4, [](Host &h, WyxFakeAdapter &) { h.GenerateStatus = BROX_STATUS_ADAPTER_LIST_NOT_GENERATED; },
         DREV_ACCESS_FAILED, 0},
        {"only node fails", 1, 4, [](Host &h, WyxFakeAdapter &) { h.PrimaryOpenFails = true; }, DREV_ACCESS_FAILED, 0},
        {"one of three fails", 3, 4, [](Host &h, WyxFakeAdapter &) { h.Others[0x5001].OpenFails = true; }, DREV_SUCCESS,
         2},
        {"every node fails", 2, 4,
         [](Host &h, WyxFakeAdapter &) {
             h.PrimaryOpenFails = true;
             h.Others[0x5001].OpenFails = true;
         },
         DREV_SUCCESS, 0},
        {"unknown module", 2, 4, [](Host &, WyxFakeAdapter &f) { f.ModuleId = 4; }, DREV_ACCESS_FAILED, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        for (uint32_t i = 0; i < c.Nodes; i++) {
            Node(0x5000 + i, i);
        }
        c.Change(host, fake);
        DREV_ADAPTER adapters[4] = {};
        uint32_t count = 99;
        EXPECT_EQ(c.Code, DrevGetAllAdapters(c.Capacity, adapters, &count)) << c.Name;
        EXPECT_EQ(c.Count, count) << c.Name;
        DrevFreeAllAdapters(count, adapters);
        EXPECT_EQ(1u, host.Frees) << c.Name;  // released exactly once, by the walk or by the caller
        host = Host();
        host.Primary = &fake;
    }
    DREV_ADAPTER adapters[1];
    uint32_t count = 0;
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevGetAllAdapters(1, nullptr, &count));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevGetAllAdapters(1, adapters, nullptr));
}

TEST_F(DrevFcoe, PriorityRemovedFromTheBlockAndFromEveryFcoeAdapter)
{
    Node(0x5000, 0);
    Node(0x5001, 1);
    Node(0x5002, 0);
    Node(0x5003, 0);
    Targets(fake.Eeprom, 0, 0x4020, {3, 1, 0, 2});
    Targets(host.Others[0x5001].Eeprom, 1, 0x4020, {1, 2, 3, 4});
    Targets(host.Others[0x5002].Eeprom, 0, 0x4010, {1, 2, 3, 4});  // no FCoE capability
    Targets(host.Others[0x5003].Eeprom, 0, 0x0020, {1, 2, 3, 4});  // capability word not valid
    DREV_ADAPTER a = {};
    ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &a));
    ASSERT_EQ(DREV_SUCCESS, DrevSetFcoeTargetPriority(&a, 2, 3));

    const uint8_t own[4] = {0, 3, 0, 2};
    const uint8_t other[4] = {1, 0, 0, 4};
    for (uint32_t n = 1; n <= 4; n++) {
        EXPECT_EQ(own[n - 1], Priority(fake.Eeprom, 0, n)) << n;
        EXPECT_EQ(other[n - 1], Priority(host.Others[0x5001].Eeprom, 1, n)) << n;
        EXPECT_EQ(n, Priority(host.Others[0x5002].Eeprom, 0, n)) << n;
        EXPECT_EQ(n, Priority(host.Others[0x5003].Eeprom, 0, n)) << n;
    }
    EXPECT_EQ(1u, host.Frees);
    uint8_t priority = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetFcoeTargetPriority(&a, 2, &priority));
    EXPECT_EQ(3, priority);
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetFcoeTargetPriority(&a, 2, 5));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevClearDuplicatePriorities(nullptr, 1));
}

TEST_F(DrevFcoe, TargetFields)
{
    Targets(fake.Eeprom, 0, 0x4020, {0, 0, 0, 0});
    DREV_ADAPTER a = {};
    ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &a));
    struct Case {
        uint32_t Vlan;
        uint32_t Code;
    } vlans[] = {{0, DREV_INVALID_ARGUMENT}, {1, DREV_SUCCESS}, {4093, DREV_SUCCESS}, {4094, DREV_INVALID_ARGUMENT}};
    for (const Case &c : vlans) {
        EXPECT_EQ(c.Code, DrevSetFcoeTargetVlan(&a, 3, c.Vlan)) << c.Vlan;
    }
    uint16_t vlan = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetFcoeTargetVlan(&a, 3, &vlan));
    EXPECT_EQ(4093, vlan);
    EXPECT_EQ(4093, fake.Eeprom[0x100 + 370 + 4 + 16 + 5]);
    ASSERT_EQ(DREV_SUCCESS, DrevSetFcoeTargetLun(&a, 4, 0x1234));
    uint16_t lun = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetFcoeTargetLun(&a, 4, &lun));
    EXPECT_EQ(0x1234, lun);
    for (uint32_t target : {0u, 5u}) {
        EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetFcoeTargetLun(&a, target, 1)) << target;
        EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevGetFcoeTargetVlan(&a, target, &vlan)) << target;
    }

    ASSERT_EQ(DREV_SUCCESS, DrevSetFcoeTargetWwn(&a, 1, "50:06:01:60:3b:a0:12:34"));
    char text[DREV_WWN_TEXT_SIZE];
    ASSERT_EQ(DREV_SUCCESS, DrevGetFcoeTargetWwn(&a, 1, text, sizeof(text)));
    EXPECT_STREQ("50:06:01:60:3B:A0:12:34", text);
    EXPECT_EQ(0x0650, fake.Eeprom[0x100 + 370 + 4]);
    fake.ChecksumUpdates = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevSetFcoeTargetWwn(&a, 1, "not a world-wide name"));
    EXPECT_EQ(1u, fake.ChecksumUpdates);  // the block is written unchanged
    ASSERT_EQ(DREV_SUCCESS, DrevGetFcoeTargetWwn(&a, 1, text, sizeof(text)));
    EXPECT_STREQ("50:06:01:60:3B:A0:12:34", text);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevGetFcoeTargetWwn(&a, 1, text, 23));
}

TEST_F(DrevFcoe, ChecksAndWrappers)
{
    EXPECT_TRUE(DrevIsIpText("10.1.2.3"));
    EXPECT_FALSE(DrevIsIpText("0010.001.002.003"));
    EXPECT_TRUE(DrevIsMaskText("255.255.255.0"));
    EXPECT_FALSE(DrevIsMaskText("255.255.0.255"));
    EXPECT_TRUE(DrevIsWwnText("20:00:00:11:22:33:44:55"));
    EXPECT_FALSE(DrevIsWwnText("20:00:00:11:22:33:44:5"));
    EXPECT_FALSE(DrevIsWwnText(nullptr));
    EXPECT_TRUE(DrevIsBelow4095(4094));
    EXPECT_FALSE(DrevIsBelow4095(4095));
    EXPECT_TRUE(DrevIsIn5To60(5) && DrevIsIn5To60(60));
    EXPECT_FALSE(DrevIsIn5To60(4) || DrevIsIn5To60(61));
    EXPECT_TRUE(DrevIsPriorityValid(0) && DrevIsPriorityValid(4) && !DrevIsPriorityValid(5));

    DREV_ADAPTER a = {};
    ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &a));
    uint32_t value = 0;
    fake.Registers[0xBE000] = 0x1234;
    ASSERT_EQ(DREV_SUCCESS, DrevReadMacRegister(&a, 0xBE000, &value));
    EXPECT_EQ(0x1234u, value);
    fake.RegisterFails.insert(0xBE000);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevReadMacRegister(&a, 0xBE000, &value));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevReadMacRegister(nullptr, 0xBE000, &value));
    ASSERT_EQ(DREV_SUCCESS, DrevGetEepromSize(&a, &value));
    EXPECT_EQ(0x1000u, value);
    ASSERT_EQ(DREV_SUCCESS, DrevGetFlashSize(&a, &value));
    EXPECT_EQ(0x100000u, value);
    fake.FlashSizeStatus = KEP_STATUS_FLASH_DOES_NOT_EXIST;
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevGetFlashSize(&a, &value));
    fake.FlashSizeStatus = 0;
    fake.Eeprom[0x10] = 0;       // flash in use
    fake.Eeprom[5] = 0x0800;     // option ROM at 0x800
    fake.Flash[0x803] = 0xAB;
    uint8_t byte = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevReadOpRomByte(&a, 3, &byte));
    EXPECT_EQ(0xAB, byte);
    fake.Eeprom[0x10] = 0x0800;  // flash not in use: no option-ROM area
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevReadOpRomByte(&a, 3, &byte));
    void *block = DrevAllocateMemory(16);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ("./src/drevkep:501", fake.LastAllocation);
    DrevFreeMemory(block);
    EXPECT_EQ("./src/drevkep:521", fake.LastRelease);
}

}  // namespace
