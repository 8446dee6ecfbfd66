// The MAC-type facts table: its rows and their order, a few rows in full,
// the unknown row, and that every MAC type a family module can report has a
// row of that family.
#include <gtest/gtest.h>

#include <set>

#include "kepmactypefacts.h"
#include "module0.h"
#include "module3.h"
#include "module5.h"
#include "module7.h"
#include "wyxmacfamily.h"

namespace {

TEST(MacTypeFacts, RowsInFamilyAndMacTypeOrder)
{
    ASSERT_EQ(48u, KepMacTypeFactsTableRowCount);
    EXPECT_EQ(KEP_MAC_TYPE_1G_1, KepMacTypeFactsTable[0].MacType);
    EXPECT_EQ(KEP_MAC_TYPE_1G_72, KepMacTypeFactsTable[33].MacType);
    EXPECT_EQ(KEP_MAC_TYPE_10G_J21, KepMacTypeFactsTable[34].MacType);
    EXPECT_EQ(KEP_MAC_TYPE_40G_GENERATION_1, KepMacTypeFactsTable[42].MacType);
    EXPECT_EQ(KEP_MAC_TYPE_100G_W27, KepMacTypeFactsTable[KepMacTypeFactsTableRowCount - 1].MacType);
    for (uint32_t i = 1; i < KepMacTypeFactsTableRowCount; i++) {
        SCOPED_TRACE(i);
        EXPECT_LT(KepMacTypeFactsTable[i - 1].MacType, KepMacTypeFactsTable[i].MacType);
        EXPECT_LE(KepMacTypeFactsTable[i - 1].Module, KepMacTypeFactsTable[i].Module);
    }
}

TEST(MacTypeFacts, SelectedRows)
{
    struct Case {
        uint64_t MacType;
        KEP_MODULE_ID Module;
        uint32_t WyxFamily;
        uint8_t WyxRule;
        uint8_t OpRomStart;
        uint8_t OpRomSize;
        uint8_t OpRomWrite;
        uint8_t PartAdjust;
        uint32_t Flags;
    } cases[] = {
        {KEP_MAC_TYPE_1G_31, KEP_MODULE_ID_1G, 9, KEP_WYX_FAMILY_FIXED, KEP_OPROM_START_FIXED,
         KEP_OPROM_SIZE_TO_FLASH_END, KEP_OPROM_WRITE_WHOLE_FLASH, KEP_FLASH_PART_ADJUST_NONE, 0},
        {KEP_MAC_TYPE_1G_57, KEP_MODULE_ID_1G, WYX_MAC_FAMILY_NONE, KEP_WYX_FAMILY_FIXED, KEP_OPROM_START_NONE,
         KEP_OPROM_SIZE_TO_FLASH_END, KEP_OPROM_WRITE_WHOLE_FLASH, KEP_FLASH_PART_ADJUST_NONE,
         KEP_MAC_FACT_NO_FUNCTION_NUMBER},
        {KEP_MAC_TYPE_1G_72, KEP_MODULE_ID_1G, 15, KEP_WYX_FAMILY_FIXED, KEP_OPROM_START_WORD_4A,
         KEP_OPROM_SIZE_TO_FLASH_END, KEP_OPROM_WRITE_REGION, KEP_FLASH_PART_ADJUST_NONE,
         KEP_MAC_FACT_OPROM_CAP_512K | KEP_MAC_FACT_OPROM_WORD_10_OFF | KEP_MAC_FACT_EEPROM_BUFFER_READ |
             KEP_MAC_FACT_EEPROM_BUFFER_WRITE},
        {KEP_MAC_TYPE_10G_J46, KEP_MODULE_ID_10G, WYX_MAC_FAMILY_10G, KEP_WYX_FAMILY_FIXED, KEP_OPROM_START_WORD_05,
         KEP_OPROM_SIZE_TO_FLASH_END, KEP_OPROM_WRITE_REGION, KEP_FLASH_PART_ADJUST_10G_J46,
         KEP_MAC_FACT_OPROM_AREA_WORD_05 | KEP_MAC_FACT_FLASH_ENABLE_WORD_10 | KEP_MAC_FACT_OPROM_CAP_512K |
             KEP_MAC_FACT_EEPROM_BUFFER_READ | KEP_MAC_FACT_EEPROM_BUFFER_WRITE},
        {KEP_MAC_TYPE_10G_J63, KEP_MODULE_ID_10G, WYX_MAC_FAMILY_10G_X550, KEP_WYX_FAMILY_BEFORE_MODULE,
         KEP_OPROM_START_BANKED_WORD_44, KEP_OPROM_SIZE_FLASH_MODULE, KEP_OPROM_WRITE_MODULE_EX,
         KEP_FLASH_PART_ADJUST_NONE,
         KEP_MAC_FACT_FLASH_ENABLE_WORD_10 | KEP_MAC_FACT_EEPROM_BUFFER_READ | KEP_MAC_FACT_CIVD},
        {KEP_MAC_TYPE_40G_GENERATION_1, KEP_MODULE_ID_40G, WYX_MAC_FAMILY_40G, KEP_WYX_FAMILY_FIXED,
         KEP_OPROM_START_WORD_05, KEP_OPROM_SIZE_FLASH_MODULE, KEP_OPROM_WRITE_MODULE_OEM_POST,
         KEP_FLASH_PART_ADJUST_NONE,
         KEP_MAC_FACT_LOM_WORD_10 | KEP_MAC_FACT_FLASH_ENABLE_WORD_10 | KEP_MAC_FACT_SUBDEVICE_FROM_REGISTER},
        {KEP_MAC_TYPE_100G_W26_2, KEP_MODULE_ID_100G, WYX_MAC_FAMILY_100G, KEP_WYX_FAMILY_FIXED,
         KEP_OPROM_START_BANKED_WORD_44, KEP_OPROM_SIZE_FLASH_MODULE, KEP_OPROM_WRITE_MODULE_EX,
         KEP_FLASH_PART_ADJUST_NONE, KEP_MAC_FACT_LOM_WORD_10 | KEP_MAC_FACT_FLASH_ENABLE_WORD_10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.MacType);
        const KEP_MAC_TYPE_FACTS *row = KepGetMacTypeFacts(c.MacType);
        EXPECT_EQ(c.MacType, row->MacType);
        EXPECT_EQ(c.Module, row->Module);
        EXPECT_EQ(c.WyxFamily, row->WyxFamily);
        EXPECT_EQ(c.WyxRule, row->WyxRule);
        EXPECT_EQ(c.OpRomStart, row->OpRomStart);
        EXPECT_EQ(c.OpRomSize, row->OpRomSize);
        EXPECT_EQ(c.OpRomWrite, row->OpRomWrite);
        EXPECT_EQ(c.PartAdjust, row->PartAdjust);
        EXPECT_EQ(c.Flags, row->Flags);
        EXPECT_TRUE(KepMacTypeHasFacts(c.MacType, c.Flags));
    }
}

TEST(MacTypeFacts, UnknownMacTypesHaveNoFacts)
{
    for (uint64_t type : {0ull, 2ull, 56ull, 99ull, 0x30000ull, 0x50002ull, 0x70004ull, 0x71000ull}) {
        SCOPED_TRACE(type);
        const KEP_MAC_TYPE_FACTS *row = KepGetMacTypeFacts(type);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(KEP_MODULE_ID_NONE, row->Module);
        EXPECT_EQ(WYX_MAC_FAMILY_NONE, row->WyxFamily);
        EXPECT_EQ(KEP_OPROM_START_NONE, row->OpRomStart);
        EXPECT_EQ(KEP_OPROM_WRITE_WHOLE_FLASH, row->OpRomWrite);
        EXPECT_EQ(0u, row->Flags);
        EXPECT_FALSE(KepMacTypeHasFacts(type, KEP_MAC_FACT_CIVD));
    }
}

// Each trait answers a question the image helpers, the boot configuration
// library or the port tool ask of a MAC type: the rows that carry it are
// exactly the MAC types the question holds for, and an unknown MAC type has
// none.
TEST(MacTypeFacts, EachTraitIsCarriedByItsMacTypesAlone)
{
    struct Case {
        uint32_t Trait;
        std::set<uint64_t> MacTypes;
    } cases[] = {
        {KEP_MAC_TRAIT_PORT0_ADDRESS_COPY, {KEP_MAC_TYPE_10G_J23}},
        {KEP_MAC_TRAIT_CONTROL_BIT_WORD_1A, {KEP_MAC_TYPE_1G_31}},
        {KEP_MAC_TRAIT_CONTROL_BIT_WORD_6, {KEP_MAC_TYPE_10G_J23}},
        {KEP_MAC_TRAIT_SWITCH_WORD_6_PLUS_2, {KEP_MAC_TYPE_10G_J47}},
        {KEP_MAC_TRAIT_SWITCH_WORD_6_PLUS_7, {KEP_MAC_TYPE_10G_J23, KEP_MAC_TYPE_10G_J46}},
        {KEP_MAC_TRAIT_SWITCH_WORD_21,
         {KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_72}},
        {KEP_MAC_TRAIT_LAN_PORT_REGISTER_8, {KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_69}},
        {KEP_MAC_TRAIT_SIGNATURE_VARIANT, {KEP_MAC_TYPE_40G_GENERATION_2}},
        {KEP_MAC_TRAIT_ENABLE_BIT_SECOND_WORD, {KEP_MAC_TYPE_10G_J47, KEP_MAC_TYPE_10G_J47EM_X}},
        {KEP_MAC_TRAIT_ISCSI_POINTER_WIDE,
         {KEP_MAC_TYPE_10G_J21, KEP_MAC_TYPE_10G_J23, KEP_MAC_TYPE_10G_J46, KEP_MAC_TYPE_10G_J47,
          KEP_MAC_TYPE_10G_J47EM_X, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_2,
          KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W26_2, KEP_MAC_TYPE_100G_W27}},
        {KEP_MAC_TRAIT_TWO_PART_VERSION, {KEP_MAC_TYPE_1G_50, KEP_MAC_TYPE_1G_51, KEP_MAC_TYPE_1G_52}},
        {KEP_MAC_TRAIT_DEFAULT_ISCSI_BLOCK, {KEP_MAC_TYPE_1G_20}},
        {KEP_MAC_TRAIT_SETUP_WORD_POINTED, {KEP_MAC_TYPE_10G_J63}},
        {KEP_MAC_TRAIT_FIXED_COMBOS, {KEP_MAC_TYPE_100G_W26_2, KEP_MAC_TYPE_100G_W27}},
        {KEP_MAC_TRAIT_COMBO_AARCH64, {KEP_MAC_TYPE_100G_W26_2}},
        {KEP_MAC_TRAIT_PORT_OPTIONS,
         {KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W26_2, KEP_MAC_TYPE_100G_W27}},
        {KEP_MAC_TRAIT_PORT_OPTIONS_LISTED, {KEP_MAC_TYPE_40G_GENERATION_1}},
        {KEP_MAC_TRAIT_SIOV_MODE, {KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W26_2}},
        {KEP_MAC_TRAIT_WHOLE_TX_BLOCKS, {KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_71}},
        {KEP_MAC_TRAIT_PHY_LOOPBACK_NEEDS_LINK, {KEP_MAC_TYPE_10G_J63}},
        {KEP_MAC_TRAIT_K1_POWER_STATE, {KEP_MAC_TYPE_1G_54}},
        {KEP_MAC_TRAIT_FIFO_CONTROL_BIT_CLEAR,
         {KEP_MAC_TYPE_1G_55, KEP_MAC_TYPE_1G_57, KEP_MAC_TYPE_1G_58, KEP_MAC_TYPE_1G_59, KEP_MAC_TYPE_1G_60,
          KEP_MAC_TYPE_1G_61, KEP_MAC_TYPE_1G_62}},
        {KEP_MAC_TRAIT_MAY_CARRY_RETIMER,
         {KEP_MAC_TYPE_10G_J47EM_X, KEP_MAC_TYPE_10G_J47EM_A, KEP_MAC_TYPE_40G_GENERATION_2}},
        {KEP_MAC_TRAIT_COPPER_TEST_PORT, {KEP_MAC_TYPE_10G_J47}},
        {KEP_MAC_TRAIT_SINGLE_SIDEBAND_TARGET, {KEP_MAC_TYPE_10G_J47EM_X}},
        {KEP_MAC_TRAIT_M88_MDIX_OPTION_BITS, {KEP_MAC_TYPE_1G_3}},
        {KEP_MAC_TRAIT_M88_TEST_REGISTER_26, {KEP_MAC_TYPE_1G_40}},
        {KEP_MAC_TRAIT_FCOE_MODE_SWITCH, {KEP_MAC_TYPE_10G_J46}},
        {KEP_MAC_TRAIT_FCOE_DEFAULT_MODE,
         {KEP_MAC_TYPE_10G_J47, KEP_MAC_TYPE_10G_J47EM_X, KEP_MAC_TYPE_10G_J47EM_A, KEP_MAC_TYPE_10G_J63,
          KEP_MAC_TYPE_10G_VF, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_2, KEP_MAC_TYPE_40G_VF,
          KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W26_2, KEP_MAC_TYPE_100G_W27}},
    };
    uint32_t all = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Trait);
        EXPECT_EQ(0u, all & c.Trait);  // one case per trait
        all |= c.Trait;
        std::set<uint64_t> carriers;
        for (uint32_t i = 0; i < KepMacTypeFactsTableRowCount; i++) {
            if ((KepMacTypeFactsTable[i].Traits & c.Trait) != 0) {
                carriers.insert(KepMacTypeFactsTable[i].MacType);
            }
        }
        EXPECT_EQ(c.MacTypes, carriers);
        for (uint64_t macType : c.MacTypes) {
            EXPECT_TRUE(KepMacTypeHasTraits(macType, c.Trait));
        }
    }
    // No row carries a trait the cases do not name.
    for (uint32_t i = 0; i < KepMacTypeFactsTableRowCount; i++) {
        EXPECT_EQ(0u, KepMacTypeFactsTable[i].Traits & ~all) << std::hex << KepMacTypeFactsTable[i].MacType;
    }
    for (uint64_t type : {0ull, 99ull, 0x30000ull, 0x50002ull, 0x70004ull}) {
        EXPECT_EQ(0u, KepGetMacTypeFacts(type)->Traits);
        EXPECT_FALSE(KepMacTypeHasTraits(type, KEP_MAC_TRAIT_ISCSI_POINTER_WIDE));
    }
}

// A MAC type a module reports but the table lacks would lose its facts
// without notice.
TEST(MacTypeFacts, EveryReportedMacTypeHasARowOfItsFamily)
{
    struct Source {
        KEP_MODULE_ID Module;
        uint32_t Last;  // shared-code MAC types 1..Last
        uint64_t (*Map)(uint32_t);
    } sources[] = {
        {KEP_MODULE_ID_1G, 40, [](uint32_t t) -> uint64_t { return _KepOlviMacIdFromSharedMacType(t); }},
        {KEP_MODULE_ID_10G, 13, _KepTeskMacTypeFromSharedMacType},
        {KEP_MODULE_ID_40G, 4, _KepDorvMacTypeFromSharedMacType},
        {KEP_MODULE_ID_100G, 6, _KepSivoMacTypeFromSharedMacType},
    };
    std::set<uint64_t> reported;
    for (const Source &source : sources) {
        for (uint32_t shared = 1; shared <= source.Last; shared++) {
            uint64_t macType = source.Map(shared);
            SCOPED_TRACE(testing::Message() << source.Module << " " << shared << " " << std::hex << macType);
            ASSERT_NE(KEP_MAC_TYPE_NONE, macType);
            EXPECT_EQ(source.Module, KepGetMacTypeFacts(macType)->Module);
            reported.insert(macType);
        }
    }
    // Every row but the one the classification range 11-13 needs is reported.
    EXPECT_EQ(KepMacTypeFactsTableRowCount - 1, reported.size());
}

}  // namespace
