// Setup words, capabilities, boot protocols, the word-0x48 check and the
// FCoE target block of the boot configuration library.
#include "drevkep_fixture.h"

namespace {

using DrevSetup = DrevTest;

TEST_F(DrevSetup, SetupWordOffsetByKindAndFunction)
{
    struct Case {
        uint32_t Module;
        uint64_t MacType;  // 0: the module's usual one
        uint32_t Function;
        uint32_t Code;
        uint32_t Word;
    } cases[] = {
        {0, 0, 0, DREV_SUCCESS, 0x30},       {0, 0, 1, DREV_SUCCESS, 0x34},      {0, 0, 2, DREV_SUCCESS, 0x38},
        {3, 0, 3, DREV_SUCCESS, 0x3A},       {0, 0, 4, DREV_NVM_ACCESS_FAILED, 0}, {5, 0, 0, DREV_SUCCESS, 0x501},
        {5, 0, 3, DREV_SUCCESS, 0x504},      {7, 0, 2, DREV_SUCCESS, 0x502},     {3, 0x30007, 1, DREV_SUCCESS, 0x501},
    };
    for (const Case &c : cases) {
        SetUp();
        Kind(c.Module, c.Function);
        if (c.MacType != 0) {
            fake.MacType = c.MacType;
        }
        fake.Eeprom[0x30] = 0x500;
        DREV_ADAPTER a = {};
        ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &a));
        uint32_t word = 0;
        EXPECT_EQ(c.Code, DrevGetSetupWordOffset(&a, &word)) << c.Module << " " << c.Function;
        EXPECT_EQ(c.Word, word) << c.Module << " " << c.Function;
    }
    DREV_ADAPTER a = Open(5);
    uint32_t word = 0;
    fake.Eeprom[0x30] = 0xFFFF;  // garbage base: past the end
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevGetSetupWordOffset(&a, &word));
    fake.ReadFails.insert(0x30);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevGetSetupWordOffset(&a, &word));
}

TEST_F(DrevSetup, CapabilitiesNeedBit14)
{
    struct Case {
        uint16_t Word;
        bool Pxe, Iscsi, Fcoe;
    } cases[] = {{0x4033, true, true, true},  {0x0033, false, false, false}, {0x4001, false, false, false},
                 {0x4003, true, false, false}, {0x4010, false, true, false}, {0x4020, false, false, true}};
    DREV_ADAPTER a = Open(3);
    for (const Case &c : cases) {
        fake.Eeprom[0x33] = c.Word;
        bool pxe = !c.Pxe, iscsi = !c.Iscsi, fcoe = !c.Fcoe;
        ASSERT_EQ(DREV_SUCCESS, DrevGetCapabilities(&a, &pxe, &iscsi, &fcoe));
        EXPECT_EQ(c.Pxe, pxe) << std::hex << c.Word;
        EXPECT_EQ(c.Iscsi, iscsi) << std::hex << c.Word;
        EXPECT_EQ(c.Fcoe, fcoe) << std::hex << c.Word;
    }
    fake.ReadFails.insert(0x33);
    bool pxe = true, iscsi = true, fcoe = true;
    EXPECT_EQ(DREV_SUCCESS, DrevGetCapabilities(&a, &pxe, &iscsi, &fcoe));
    EXPECT_FALSE(pxe || iscsi || fcoe);
}

TEST_F(DrevSetup, Word48)
{
    struct Case {
        uint16_t Pointer;
        uint16_t Flags;
        uint32_t Register;
        bool Usable;
    } cases[] = {
        {0x200, 0x0001, 0x8, false}, {0x200, 0x0004, 0x8, false}, {0x200, 0x0002, 0x8, true},
        {0x200, 0x0005, 0x0, true},  {0x0000, 0x0001, 0x8, true}, {0x7FFF, 0x0001, 0x8, true},
        {0xFFFF, 0x0001, 0x8, true}, {0x8200, 0x0001, 0x8, true},  // 0x8200 + 3 passes the end
    };
    DREV_ADAPTER a = Open(5);
    for (const Case &c : cases) {
        fake.Eeprom.assign(0x1000, 0);
        fake.Eeprom[0x48] = c.Pointer;
        if (c.Pointer < 0x1000) {
            fake.Eeprom[c.Pointer + 3u] = c.Flags;
        }
        fake.Registers[0xBE000] = c.Register;
        EXPECT_EQ(c.Usable, DrevIsWord48Usable(&a)) << std::hex << c.Pointer << " " << c.Flags;
    }
}

TEST_F(DrevSetup, BootProtocol)
{
    struct Case {
        uint16_t Setup;
        uint16_t Capabilities;
        uint32_t Protocol;
    } cases[] = {{0x0100, 0x4003, DREV_PROTOCOL_PXE},          {0x0100, 0x4010, DREV_PROTOCOL_NONE},
                 {0x0102, 0x4010, DREV_PROTOCOL_ISCSI_PRIMARY}, {0x0103, 0x4010, DREV_PROTOCOL_ISCSI_SECONDARY},
                 {0x0103, 0x0010, DREV_PROTOCOL_NONE},          {0x0104, 0x4020, DREV_PROTOCOL_FCOE},
                 {0x0101, 0x4033, DREV_PROTOCOL_NONE},          {0x0107, 0x4033, DREV_PROTOCOL_NONE}};
    DREV_ADAPTER a = Open(0, 1);
    for (const Case &c : cases) {
        fake.Eeprom[0x34] = c.Setup;
        fake.Eeprom[0x33] = c.Capabilities;
        uint32_t protocol = 99;
        ASSERT_EQ(DREV_SUCCESS, DrevGetBootProtocol(&a, &protocol));
        EXPECT_EQ(c.Protocol, protocol) << std::hex << c.Setup << " " << c.Capabilities;
    }
    fake.Eeprom[0x33] = 0x4010;  // no PXE, no FCoE
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetBootProtocol(&a, DREV_PROTOCOL_PXE));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetBootProtocol(&a, DREV_PROTOCOL_FCOE));
    fake.Eeprom[0x33] = 0x4023;
    fake.Eeprom[0x34] = 0xAB02;
    ASSERT_EQ(DREV_SUCCESS, DrevSetBootProtocol(&a, DREV_PROTOCOL_PXE));
    EXPECT_EQ(0xAB00, fake.Eeprom[0x34]);
    ASSERT_EQ(DREV_SUCCESS, DrevSetBootProtocol(&a, DREV_PROTOCOL_FCOE));
    EXPECT_EQ(0xAB04, fake.Eeprom[0x34]);
    ASSERT_EQ(DREV_SUCCESS, DrevSetBootProtocol(&a, DREV_PROTOCOL_ISCSI_PRIMARY));
    EXPECT_EQ(0xAB01, fake.Eeprom[0x34]);
    EXPECT_EQ(3u, fake.ChecksumUpdates);
    DREV_ADAPTER far = Open(0, 5);
    uint32_t protocol = 0;
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevGetBootProtocol(&far, &protocol));
}

TEST_F(DrevSetup, DisableBootProtocolOnMatchingContextsOnly)
{
    Kind(0, 0);
    DREV_ADAPTER adapters[2] = {};
    ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &adapters[0]));
    Kind(0, 1);
    ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &adapters[1]));
    fake.Eeprom[0x33] = 0x4010;
    fake.Eeprom[0x30] = 0x0102;
    fake.Eeprom[0x34] = 0x0103;
    ASSERT_EQ(DREV_SUCCESS, DrevDisableBootProtocol(DREV_PROTOCOL_ISCSI_SECONDARY, 2, adapters));
    EXPECT_EQ(0x0102, fake.Eeprom[0x30]);
    EXPECT_EQ(0x0101, fake.Eeprom[0x34]);
    EXPECT_EQ(1u, fake.ChecksumUpdates);
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevDisableBootProtocol(DREV_PROTOCOL_PXE, 2, adapters));
    fake.WriteFails.insert(0x30);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevDisableBootProtocol(DREV_PROTOCOL_ISCSI_PRIMARY, 2, adapters));
}

// An FCoE target block for function 0 (word 370) and 1 (word 672) behind word 0x17.
void FcoeLayout(WyxFakeAdapter &Fake, uint16_t Pointer)
{
    Fake.Eeprom[0x33] = 0x4020;
    Fake.Eeprom[0x17] = Pointer;
    Fake.Eeprom[Pointer] = 0x5369;
    for (uint32_t i = 0; i < DREV_FCOE_BLOCK_WORDS; i++) {
        Fake.Eeprom[Pointer + 370 + i] = (uint16_t)(0x1000 + i);
        Fake.Eeprom[Pointer + 672 + i] = (uint16_t)(0x2000 + i);
    }
}

TEST_F(DrevSetup, FcoeTargetBlockOfFunctionsZeroAndOne)
{
    for (uint32_t function = 0; function < 2; function++) {
        SetUp();
        DREV_ADAPTER a = Open(5, function);
        FcoeLayout(fake, 0x100);
        uint16_t block[DREV_FCOE_BLOCK_WORDS] = {};
        ASSERT_EQ(DREV_SUCCESS, DrevReadFcoeTargets(&a, block));
        EXPECT_EQ(function == 0 ? 0x1000 : 0x2000, block[0]);
        EXPECT_EQ(function == 0 ? 0x1023 : 0x2023, block[35]);
        block[35] = 0x7777;
        ASSERT_EQ(DREV_SUCCESS, DrevWriteFcoeTargets(&a, block));
        EXPECT_EQ(0x7777, fake.Eeprom[0x100 + (function == 0 ? 370 : 672) + 35]);
        EXPECT_EQ(1u, fake.ChecksumUpdates);
    }
}

TEST_F(DrevSetup, FcoeTargetBlockRefusals)
{
    uint16_t block[DREV_FCOE_BLOCK_WORDS] = {};
    struct Case {
        const char *Name;
        uint32_t Function;
        void (*Change)(WyxFakeAdapter &);
        uint32_t Code;
    } cases[] = {
        {"no FCoE bit", 0, [](WyxFakeAdapter &f) { f.Eeprom[0x33] = 0x4010; }, DREV_INVALID_ARGUMENT},
        {"capability read", 0, [](WyxFakeAdapter &f) { f.ReadFails.insert(0x33); }, DREV_NVM_ACCESS_FAILED},
        {"pointer read", 0, [](WyxFakeAdapter &f) { f.ReadFails.insert(0x17); }, DREV_NVM_ACCESS_FAILED},
        {"pointer 0", 0, [](WyxFakeAdapter &f) { f.Eeprom[0x17] = 0; }, DREV_INVALID_ARGUMENT},
        {"pointer FFFF", 0, [](WyxFakeAdapter &f) { f.Eeprom[0x17] = 0xFFFF; }, DREV_INVALID_ARGUMENT},
        {"signature", 0, [](WyxFakeAdapter &f) { f.Eeprom[0x100] = 0; }, DREV_INVALID_ARGUMENT},
        {"function 2", 2, [](WyxFakeAdapter &) {}, DREV_INVALID_ARGUMENT},
        {"block past the end", 1, [](WyxFakeAdapter &f) {
             f.Eeprom[0x17] = 0x0E00;  // 0x0E00 + 672 + 36 passes 0x1000
             f.Eeprom[0x0E00] = 0x5369;
         }, DREV_NVM_ACCESS_FAILED},
        {"pointer past the end", 0, [](WyxFakeAdapter &f) { f.Eeprom[0x17] = 0x4000; }, DREV_NVM_ACCESS_FAILED},
    };
    for (const Case &c : cases) {
        SetUp();
        DREV_ADAPTER a = Open(5, c.Function);
        FcoeLayout(fake, 0x100);
        c.Change(fake);
        std::vector<uint16_t> before = fake.Eeprom;
        EXPECT_EQ(c.Code, DrevReadFcoeTargets(&a, block)) << c.Name;
        EXPECT_EQ(c.Code, DrevWriteFcoeTargets(&a, block)) << c.Name;
        EXPECT_EQ(before, fake.Eeprom) << c.Name;
        EXPECT_EQ(0u, fake.ChecksumUpdates) << c.Name;
    }
    DREV_ADAPTER a = Open(5);
    FcoeLayout(fake, 0x100);
    fake.WriteFails.insert(0x100 + 370 + 3);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevWriteFcoeTargets(&a, block));
    fake.WriteFails.clear();
    fake.ChecksumFails = true;
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevWriteFcoeTargets(&a, block));
}

}  // namespace
