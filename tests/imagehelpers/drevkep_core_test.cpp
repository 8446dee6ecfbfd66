// The boot configuration library's context, word access, iSCSI block
// presence and combo image version, against an in-memory adapter.
#include <vector>

#include "drevkep_fixture.h"

namespace {

using DrevCore = DrevTest;

TEST_F(DrevCore, ContextFromTheFamilyModule)
{
    struct Case {
        uint32_t Module;
        uint32_t Kind;
    } cases[] = {{0, DREV_KIND_1G}, {3, DREV_KIND_10G}, {5, DREV_KIND_40G}, {7, DREV_KIND_100G}};
    for (const Case &c : cases) {
        DREV_ADAPTER adapter = Open(c.Module, 2);
        EXPECT_EQ(c.Kind, adapter.FamilyKind) << c.Module;
        EXPECT_EQ(2u, adapter.FunctionNumber);
        EXPECT_EQ(fake.Handle(), adapter.Handle);
        EXPECT_EQ(nullptr, adapter.AdapterList);
    }
    DREV_ADAPTER adapter = {};
    fake.ModuleId = 4;
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevInitAdapter(fake.Handle(), &adapter));
    fake.ModuleId = 0;
    fake.LocationFails = true;
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevInitAdapter(fake.Handle(), &adapter));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevInitAdapter(nullptr, &adapter));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevInitAdapter(fake.Handle(), nullptr));
}

TEST_F(DrevCore, MacType57IsAlwaysFunctionZero)
{
    Kind(0, 1);
    fake.MacType = 57;
    DREV_ADAPTER adapter = {};
    ASSERT_EQ(DREV_SUCCESS, DrevInitAdapter(fake.Handle(), &adapter));
    EXPECT_EQ(0u, adapter.FunctionNumber);
}

TEST_F(DrevCore, WordsInsideTheEepromOnly)
{
    DREV_ADAPTER a = Open(0);
    uint16_t value = 0;
    fake.Eeprom[0x10] = 0x1234;
    ASSERT_EQ(DREV_SUCCESS, DrevReadWord(&a, 0x10, &value));
    EXPECT_EQ(0x1234, value);
    ASSERT_EQ(DREV_SUCCESS, DrevWriteWord(&a, 0x0FFF, 0xBEEF));
    EXPECT_EQ(0xBEEF, fake.Eeprom[0x0FFF]);
    uint32_t reads = fake.EepromReads;
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevReadWord(&a, 0x1000, &value));
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevWriteWord(&a, 0x1000, 1));
    EXPECT_EQ(reads, fake.EepromReads);  // the device was not asked
    fake.ReadFails.insert(0x20);
    fake.WriteFails.insert(0x21);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevReadWord(&a, 0x20, &value));
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevWriteWord(&a, 0x21, 1));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevReadWord(nullptr, 0x10, &value));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevReadWord(&a, 0x10, nullptr));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevWriteWord(nullptr, 0x10, 1));
}

TEST_F(DrevCore, WordRunsUseTheBufferServiceWhereTheFamilyHasOne)
{
    struct Case {
        uint64_t MacType;
        bool ReadBuffer;
        bool WriteBuffer;
    } cases[] = {{70, true, true},       {72, true, true},       {0x30003, true, true}, {0x30005, true, true},
                 {0x30007, true, false}, {0x30002, false, false}, {66, false, false}};
    uint16_t words[4] = {1, 2, 3, 4};
    for (const Case &c : cases) {
        DREV_ADAPTER a = Open(3);
        fake.MacType = c.MacType;
        fake.BufferReads = fake.BufferWrites = 0;
        ASSERT_EQ(DREV_SUCCESS, DrevWriteWords(&a, 0x100, 4, words));
        uint16_t back[4] = {};
        ASSERT_EQ(DREV_SUCCESS, DrevReadWords(&a, 0x100, 4, back));
        EXPECT_EQ(3, back[2]);
        EXPECT_EQ(c.ReadBuffer ? 1u : 0u, fake.BufferReads) << c.MacType;
        EXPECT_EQ(c.WriteBuffer ? 1u : 0u, fake.BufferWrites) << c.MacType;
    }
    DREV_ADAPTER a = Open(3);
    fake.MacType = 70;
    fake.BufferStatus = KEP_STATUS_NOT_IMPLEMENTED;  // no such service: word by word
    uint16_t back[4] = {};
    EXPECT_EQ(DREV_SUCCESS, DrevReadWords(&a, 0x100, 4, back));
    EXPECT_EQ(DREV_SUCCESS, DrevWriteWords(&a, 0x200, 4, words));
    EXPECT_EQ(4, fake.Eeprom[0x203]);
    fake.BufferStatus = KEP_STATUS_ADAPTER_RESET_FAILED;  // any other answer is final
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevReadWords(&a, 0x100, 4, back));
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevWriteWords(&a, 0x300, 4, words));
    EXPECT_EQ(0xFFFF, fake.Eeprom[0x300]);
    fake.BufferStatus = 0;
    fake.MacType = 66;
    fake.ReadFails.insert(0x102);
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevReadWords(&a, 0x100, 4, back));
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevReadWords(&a, 0x100, 0, back));
    // A run passing the end is refused before its first word is written.
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevWriteWords(&a, 0x0FFE, 4, words));
    EXPECT_EQ(0xFFFF, fake.Eeprom[0x0FFE]);
}

TEST_F(DrevCore, ChecksumAndPfaLookup)
{
    DREV_ADAPTER a = Open(7);
    EXPECT_EQ(DREV_SUCCESS, DrevUpdateChecksum(&a));
    EXPECT_EQ(1u, fake.ChecksumUpdates);
    fake.ChecksumFails = true;
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevUpdateChecksum(&a));
    uint32_t offset = 0;
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevFindPfaSubmodule(&a, 0x132, &offset));
    fake.PfaOffsets[0x132] = 0x480;
    ASSERT_EQ(DREV_SUCCESS, DrevFindPfaSubmodule(&a, 0x132, &offset));
    EXPECT_EQ(0x480u, offset);
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevFindPfaSubmodule(&a, 0x132, nullptr));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevFindPfaSubmodule(nullptr, 0x132, &offset));
}

TEST_F(DrevCore, IscsiBlockLengthMustSuitTheFunction)
{
    struct Case {
        uint32_t Module;
        uint32_t Function;
        uint16_t Length;
        bool Present;
    } cases[] = {
        {0, 0, 900, true},   {0, 1, 900, false},  {0, 0, 1504, true},  {0, 1, 1504, true},
        {0, 2, 1504, false}, {0, 2, 2712, true},  {0, 3, 2712, true},  {0, 3, 1504, false},
        {0, 0, 1000, false}, {3, 1, 1504, true},  {3, 2, 900, false},  {5, 3, 2712, true},
    };
    for (const Case &c : cases) {
        SetUp();
        DREV_ADAPTER a = Open(c.Module, c.Function);
        IscsiBlock(c.Module == 0 ? 0x3D : 0x17, 0x200, c.Length);
        bool present = !c.Present;
        uint16_t pointer = 0, length = 0;
        ASSERT_EQ(DREV_SUCCESS, DrevFindIscsiBlock(&a, &present, &pointer, &length));
        EXPECT_EQ(c.Present, present) << c.Module << " " << c.Function << " " << c.Length;
        EXPECT_EQ(c.Present, DrevIsIscsiBlockPresent(&a));
        if (c.Present) {
            EXPECT_EQ(0x200, pointer);
            EXPECT_EQ(c.Length, length);
        }
    }
}

TEST_F(DrevCore, IscsiBlockPointerAndSignature)
{
    DREV_ADAPTER a = Open(0);
    bool present = true;
    struct Case {
        uint16_t Pointer;
        bool Present;
    } cases[] = {{63, false}, {64, true}, {0, false}, {0xFFFF, false}};
    for (const Case &c : cases) {
        fake.Eeprom.assign(0x1000, 0xFFFF);
        if (c.Pointer >= 64 && c.Pointer < 0x1000) {
            IscsiBlock(0x3D, c.Pointer, 2712);
        }
        fake.Eeprom[0x3D] = c.Pointer;
        fake.Eeprom[63] = 0x5369;
        fake.Eeprom[64] = 0x5369;
        fake.Eeprom[65] = 2712;
        EXPECT_EQ(DREV_SUCCESS, DrevFindIscsiBlock(&a, &present, nullptr, nullptr)) << c.Pointer;
        EXPECT_EQ(c.Present, present) << c.Pointer;
    }
    IscsiBlock(0x3D, 0x200, 2712);
    fake.Eeprom[0x200] = 0x5368;
    EXPECT_EQ(DREV_SUCCESS, DrevFindIscsiBlock(&a, &present, nullptr, nullptr));
    EXPECT_FALSE(present);
    // The 1-gigabit kind never looks behind word 0x17.
    IscsiBlock(0x17, 0x300, 2712);
    fake.Eeprom[0x3D] = 0xFFFF;
    EXPECT_FALSE(DrevIsIscsiBlockPresent(&a));
    // Failures.
    fake.ReadFails.insert(0x3D);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevFindIscsiBlock(&a, &present, nullptr, nullptr));
    EXPECT_FALSE(DrevIsIscsiBlockPresent(&a));
    fake.ReadFails = {0x301};
    a = Open(3);
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevFindIscsiBlock(&a, &present, nullptr, nullptr));
    // A pointer beyond the EEPROM is a failed read, not a block.
    fake.ReadFails.clear();
    fake.Eeprom[0x17] = 0x2000;
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevFindIscsiBlock(&a, &present, nullptr, nullptr));
    EXPECT_FALSE(present);
    a = Open(7);
    EXPECT_EQ(DREV_NOT_ENABLED, DrevFindIscsiBlock(&a, &present, nullptr, nullptr));
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevFindIscsiBlock(&a, nullptr, nullptr, nullptr));
}

TEST_F(DrevCore, ComboImageVersionBehindTheIscsiBlock)
{
    struct Case {
        uint32_t Module;
        uint32_t PointerWord;
    } cases[] = {{0, 0x3D}, {3, 0x17}, {5, 0x17}};
    for (const Case &c : cases) {
        SetUp();
        DREV_ADAPTER a = Open(c.Module);
        EXPECT_EQ(DREV_ACCESS_FAILED, DrevSetComboImageVersion(&a, 0x01020304u));
        IscsiBlock(c.PointerWord, 0x400, 2712);
        ASSERT_EQ(DREV_SUCCESS, DrevSetComboImageVersion(&a, 0x01020304u));
        EXPECT_EQ(0x0102, fake.Eeprom[0x400 + 131]);
        EXPECT_EQ(0x0304, fake.Eeprom[0x400 + 132]);
        EXPECT_EQ(0u, fake.ChecksumUpdates);  // the caller updates it after all its writes
        uint32_t version = 0;
        ASSERT_EQ(DREV_SUCCESS, DrevGetComboImageVersion(&a, &version));
        EXPECT_EQ(0x01020304u, version);
        fake.WriteFails.insert(0x400 + 132);
        EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevSetComboImageVersion(&a, 0xFFFFFFFFu));
    }
}

TEST_F(DrevCore, ComboImageVersionOfThe100GigabitKindInThePfaSubmodule)
{
    DREV_ADAPTER a = Open(7);
    IscsiBlock(0x17, 0x400, 2712);
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevSetComboImageVersion(&a, 0xAABBCCDDu));
    fake.PfaOffsets[0x132] = 0x600;
    ASSERT_EQ(DREV_SUCCESS, DrevSetComboImageVersion(&a, 0xAABBCCDDu));
    EXPECT_EQ(0xAABB, fake.Eeprom[0x600]);
    EXPECT_EQ(0xCCDD, fake.Eeprom[0x601]);
    EXPECT_EQ(0xFFFF, fake.Eeprom[0x400 + 131]);
    EXPECT_EQ(0xFFFF, fake.Eeprom[0x400 + 132]);
    uint32_t version = 0;
    EXPECT_EQ(DREV_ACCESS_FAILED, DrevGetComboImageVersion(&a, &version));
}

TEST_F(DrevCore, ComboImageVersionPassingTheEndWritesNothing)
{
    DREV_ADAPTER a = Open(7);
    fake.PfaOffsets[0x132] = 0x0FFF;  // the second word would lie past the end
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevSetComboImageVersion(&a, 0x11112222u));
    EXPECT_EQ(0xFFFF, fake.Eeprom[0x0FFF]);
    fake.PfaOffsets[0x132] = 0xFFFFFFFFu;
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevSetComboImageVersion(&a, 0x11112222u));
    a = Open(0);
    IscsiBlock(0x3D, 0x0F7C, 2712);  // word 131 is the last one, word 132 passes the end
    EXPECT_EQ(DREV_NVM_ACCESS_FAILED, DrevSetComboImageVersion(&a, 0x11112222u));
    EXPECT_EQ(0xFFFF, fake.Eeprom[0x0FFF]);
    EXPECT_EQ(DREV_INVALID_ARGUMENT, DrevSetComboImageVersion(nullptr, 0));
}

}  // namespace
