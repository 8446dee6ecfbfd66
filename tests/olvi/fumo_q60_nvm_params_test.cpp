// The server family's NVM parameters: the size, page and address width
// that EECD gives, the read road that the size chooses, the operations each
// MAC type gets, and the LED default word.
#include <gtest/gtest.h>

#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q60.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_word_store.h"
#include "olvi_register_model.h"

namespace {

uint32_t SizeField(uint32_t Field) { return Field << FUMO_EECD_SIZE_EX_SHIFT; }

TEST(FumoQ60NvmParamsTest, EecdGivesTheSizePageAddressWidthAndReadRoad)
{
    struct Case {
        const char *Name;
        uint32_t Eecd;
        uint16_t WordSize;
        uint16_t PageSize;
        uint16_t AddressBits;
        bool Spi;
    };
    const Case cases[] = {
        {"smallest, 8 address bits", SizeField(0), 64, 8, 8, false},
        {"256 words, 16 address bits", SizeField(2) | FUMO_EECD_ADDR_BITS, 256, 32, 16, false},
        {"16K words", SizeField(8) | FUMO_EECD_ADDR_BITS, 16384, 32, 16, false},
        {"32K words: large pages, read over SPI", SizeField(9) | FUMO_EECD_ADDR_BITS, 32768, 128, 16, true},
        {"32K words with 8 address bits", SizeField(9), 32768, 128, 8, true},
        {"a field beyond 32K is capped", SizeField(15) | FUMO_EECD_ADDR_BITS, 32768, 128, 16, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        model.Hw().mac.type = fumo_Q61;
        model.Register(FUMO_EECD) = c.Eecd | FUMO_EECD_PRES;
        EXPECT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q60(&model.Hw()));
        const fumo_nvm_part &nvm = model.Hw().nvm;
        EXPECT_EQ(c.WordSize, nvm.word_size);
        EXPECT_EQ(c.PageSize, nvm.page_size);
        EXPECT_EQ(c.AddressBits, nvm.address_bits);
        EXPECT_EQ(FUMO_NVM_EEPROM_SPI, nvm.type);
        EXPECT_EQ(1u, nvm.delay_usec);
        EXPECT_EQ(8u, nvm.opcode_bits);
        EXPECT_EQ(c.Spi ? fumo_read_nvm_spi : fumo_read_nvm_eerd, nvm.ops.read);
    }
}

TEST(FumoQ60NvmParamsTest, EachMacTypeGetsItsWriteChecksumAndBlockOperations)
{
    using Write = int32_t (*)(fumo_hw *, uint16_t, uint16_t, uint16_t *);
    using Check = int32_t (*)(fumo_hw *);
    using Blocks = int32_t (*)(fumo_hw *, fumo_protected_block *, uint16_t *, uint32_t, uint16_t *, uint32_t);
    struct Case {
        const char *Name;
        uint32_t MacType;
        Write WriteOp;
        Check Validate;
        Check Update;
        Blocks GetBlocks;
    };
    const Case cases[] = {
        {"Q60", fumo_Q60, fumo_write_nvm_spi, fumo_validate_nvm_checksum_generic, fumo_update_nvm_checksum_generic,
         nullptr},
        {"Q61", fumo_Q61, fumo_write_nvm_spi, fumo_validate_nvm_checksum_generic, fumo_update_nvm_checksum_generic,
         fumo_get_protected_blocks_Q61},
        {"Q64", fumo_Q64, fumo_write_nvm_spi, fumo_validate_nvm_checksum_Q64, fumo_update_nvm_checksum_Q64,
         fumo_get_protected_blocks_Q64},
        {"Q73", fumo_Q73, fumo_write_nvm_q73, fumo_validate_nvm_checksum_q73, fumo_update_nvm_checksum_q73,
         fumo_get_protected_blocks_q73},
        {"Q74", fumo_Q74, fumo_write_nvm_spi, fumo_validate_nvm_checksum_generic, fumo_update_nvm_checksum_generic,
         fumo_get_protected_blocks_Q64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        model.Hw().mac.type = c.MacType;
        fumo_init_nvm_ops_generic(&model.Hw());
        EXPECT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q60(&model.Hw()));
        const fumo_nvm_ops &ops = model.Hw().nvm.ops;
        EXPECT_EQ(fumo_acquire_nvm_Q60, ops.acquire);
        EXPECT_EQ(fumo_release_nvm_Q60, ops.release);
        EXPECT_EQ(c.WriteOp, ops.write);
        EXPECT_EQ(c.Validate, ops.validate);
        EXPECT_EQ(c.Update, ops.update);
        EXPECT_EQ(c.GetBlocks, ops.get_protected_blocks);
        EXPECT_EQ(fumo_valid_led_default_Q60, ops.valid_led_default);
    }
}

TEST(FumoQ60NvmParamsTest, LaterMacTypesGetAHardwareFlashAndKeepTheirBitBangFields)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q70;
    hw.nvm.page_size = 7;
    hw.nvm.address_bits = 9;
    hw.nvm.opcode_bits = 5;
    hw.nvm.delay_usec = 3;
    model.Register(FUMO_EECD) = SizeField(4);
    EXPECT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q60(&hw));
    EXPECT_EQ(FUMO_NVM_FLASH_HW, hw.nvm.type);
    EXPECT_EQ(1024u, hw.nvm.word_size);
    EXPECT_EQ(7u, hw.nvm.page_size);
    EXPECT_EQ(9u, hw.nvm.address_bits);
    EXPECT_EQ(5u, hw.nvm.opcode_bits);
    EXPECT_EQ(3u, hw.nvm.delay_usec);
    EXPECT_EQ(fumo_acquire_nvm_Q60, hw.nvm.ops.acquire);
    EXPECT_EQ(fumo_read_nvm_eerd, hw.nvm.ops.read);
}

TEST(FumoQ60NvmParamsTest, AnUnsetLedWordGivesTheMediasDefault)
{
    struct Case {
        const char *Name;
        uint16_t Word;
        bool ReadFails;
        uint32_t Media;
        uint16_t Expected;
    };
    const Case cases[] = {
        {"set", 0x1234, false, FUMO_MEDIA_TYPE_COPPER, 0x1234},
        {"zero, copper", 0x0000, false, FUMO_MEDIA_TYPE_COPPER, FUMO_LED_DEFAULT_COPPER},
        {"erased, fiber", 0xFFFF, false, FUMO_MEDIA_TYPE_FIBER, FUMO_LED_DEFAULT_COPPER},
        {"erased, SerDes", 0xFFFF, false, FUMO_MEDIA_TYPE_INTERNAL_SERDES, FUMO_LED_DEFAULT_SERDES},
        {"read fails, SerDes", 0x1234, true, FUMO_MEDIA_TYPE_INTERNAL_SERDES, FUMO_LED_DEFAULT_SERDES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        FumoWordStore store;
        store.Attach(&model.Hw(), 64);
        store.Words[FUMO_NVM_LED_DEFAULT] = c.Word;
        if (c.ReadFails) {
            store.FailingReads.insert(FUMO_NVM_LED_DEFAULT);
        }
        model.Hw().phy.media_type = c.Media;
        uint16_t data = 0;
        EXPECT_EQ(c.ReadFails ? FUMO_ERR_NVM : FUMO_SUCCESS, fumo_valid_led_default_Q60(&model.Hw(), &data));
        EXPECT_EQ(c.Expected, data);
    }
}

} // namespace
