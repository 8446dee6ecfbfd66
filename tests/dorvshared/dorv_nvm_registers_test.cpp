// NVM access of the 40-gigabit shared code through the Shadow RAM control
// registers: word and buffer reads, the checksum, the PBA string and the
// protected blocks of an image.
#include <gtest/gtest.h>

#include "dorv_aq_cmds.h"
#include "dorv_fake_registers.h"
#include "dorv_nvm.h"
#include "sim_control.h"

namespace {
constexpr uint32_t kSizeExponent2048 = 2u << 5;

// A register file with a Shadow RAM of `words` words (512 << exponent).
void UseShadowRam(DorvFakeRegisters &fake, uint32_t exponent, uint16_t fill)
{
    // The exponent is stored from bit 5 upwards: 2 is written as 0x40 and gives 2048 words.
    fake.Set(DORV_GLNVM_GENS, exponent << 5);
    // Without the locked bit the NVM would be taken as blank.
    fake.Set(DORV_GLNVM_FLA, DORV_GLNVM_FLA_LOCKED);
    ASSERT_EQ(dorv_init_nvm(&fake.Hw()), DORV_SUCCESS);
    // The size is known only after dorv_init_nvm, so the words are allocated last.
    fake.ShadowRam().assign(fake.Hw().nvm.sr_size, fill);
}

TEST(DorvNvmRegisters, WordReadsCheckTheLimitBeforeTheRegisters)
{
    DorvFakeRegisters fake;
    UseShadowRam(fake, 2, 0);
    fake.ShadowRam()[0x123] = 0xBEEF;
    uint16_t word = 0;
    ASSERT_EQ(dorv_read_nvm_word(&fake.Hw(), 0x123, &word), DORV_SUCCESS);
    EXPECT_EQ(word, 0xBEEF);
    // A register read would start with a logged write to the control register. An unchanged count
    // therefore proves that word 2048, the first one past the end, was refused without touching
    // the hardware.
    size_t writes = fake.Writes().size();
    EXPECT_EQ(dorv_read_nvm_word_srctl(&fake.Hw(), 2048, &word), DORV_ERR_PARAM);
    EXPECT_EQ(fake.Writes().size(), writes);
}

TEST(DorvNvmRegisters, MissingDoneBitTimesOut)
{
    DorvFakeRegisters fake;
    UseShadowRam(fake, 2, 0);
    fake.SetStuck(true);
    uint16_t word = 0;
    // The wait counter belongs to the simulated clock and not to this object, so it is measured as
    // a difference; the read count starts at zero with each new register file.
    uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(dorv_read_nvm_word_srctl(&fake.Hw(), 1, &word), DORV_ERR_TIMEOUT);
    EXPECT_EQ(fake.ReadCount(DORV_GLNVM_SRCTL), 100000u);
    EXPECT_EQ(SimClockWaitCount() - waits, 100000u);
}

TEST(DorvNvmRegisters, BufferReadStopsAtTheFirstFailure)
{
    DorvFakeRegisters fake;
    UseShadowRam(fake, 2, 0x1111);
    std::vector<uint16_t> out(8);
    uint16_t words = 8;
    // Words 2044 to 2047 exist and the fifth, 2048, does not. The count is therefore lowered from
    // 8 to 4, and the words already read stay in the buffer.
    EXPECT_EQ(dorv_read_nvm_buffer(&fake.Hw(), 2044, &words, out.data()), DORV_ERR_PARAM);
    EXPECT_EQ(words, 4);
    EXPECT_EQ(out[3], 0x1111);
}

TEST(DorvNvmRegisters, ChecksumSkipsItsWordAndTheTwoAreas)
{
    DorvFakeRegisters fake;
    UseShadowRam(fake, 2, 0);
    std::vector<uint16_t> &sr = fake.ShadowRam();
    sr[DORV_SR_VPD_PTR] = 0x100;
    sr[DORV_SR_PCIE_ALT_AUTO_LOAD_PTR] = 0x400;
    sr[5] = 0x1234;
    // The last word of the Shadow RAM is set so that a sum ending too early gives a wrong result.
    sr[0x7FF] = 0x0101;
    // The pointer words themselves are part of the sum, unlike the areas they point to. The result
    // is 0xA285.
    uint16_t expected = static_cast<uint16_t>(0xBABA - 0x100 - 0x400 - 0x1234 - 0x0101);
    // None of these enter the sum.
    sr[DORV_SR_SW_CHECKSUM_WORD] = 0x5555;
    // Each area is 512 words long, and its first and last words are filled: 0x100 and 0x2FF here,
    // 0x400 and 0x5FF below. A skip that is one word short at either end would change the
    // checksum.
    sr[0x100] = 0x7777;
    sr[0x2FF] = 0x7777;
    sr[0x400] = 0x6666;
    sr[0x5FF] = 0x6666;
    uint16_t checksum = 0;
    ASSERT_EQ(dorv_calc_nvm_checksum(&fake.Hw(), &checksum), DORV_SUCCESS);
    EXPECT_EQ(checksum, expected);

    // On a mismatch the computed checksum is still handed back, so the caller can see the value
    // the image should hold.
    EXPECT_EQ(dorv_validate_nvm_checksum(&fake.Hw(), &checksum), DORV_ERR_NVM_CHECKSUM);
    EXPECT_EQ(checksum, expected);
    // Storing the result does not alter the sum, because this word is left out of it. The null
    // pointer shows that the output is optional.
    sr[DORV_SR_SW_CHECKSUM_WORD] = expected;
    EXPECT_EQ(dorv_validate_nvm_checksum(&fake.Hw(), nullptr), DORV_SUCCESS);
}

TEST(DorvNvmRegisters, ChecksumOfSmallOrEmptyShadowRam)
{
    DorvFakeRegisters fake;
    UseShadowRam(fake, 0, 0); // 512 words: the first 2048-word block cannot be read
    uint16_t checksum = 0;
    EXPECT_EQ(dorv_calc_nvm_checksum(&fake.Hw(), &checksum), DORV_ERR_NVM_CHECKSUM);
    fake.Hw().nvm.sr_size = 0;
    // The two pointer words cannot be read either: a size of 0 refuses every word.
    EXPECT_EQ(dorv_calc_nvm_checksum(&fake.Hw(), &checksum), DORV_ERR_NVM_CHECKSUM);
}

TEST(DorvNvmRegisters, PbaString)
{
    DorvFakeRegisters fake;
    UseShadowRam(fake, 2, 0);
    std::vector<uint16_t> &sr = fake.ShadowRam();
    sr[DORV_SR_PBA_FLAGS] = 0xFAFA;
    sr[DORV_SR_PBA_BLOCK_PTR] = 0x200;
    // The length counts its own word: 1 plus five words of text make 6.
    sr[0x200] = 6;
    const char text[] = "G12345-001";
    for (int i = 0; i < 5; i++) {
        // The first character of each pair goes into the high byte, so "G1" is stored as 0x4731.
        sr[0x201 + i] = static_cast<uint16_t>((text[2 * i] << 8) | text[2 * i + 1]);
    }
    // Ten characters need eleven bytes with the terminator, so this buffer is one byte too small.
    uint8_t small[10];
    EXPECT_EQ(dorv_read_pba_string(&fake.Hw(), small, sizeof small), DORV_ERR_PARAM);
    uint8_t out[11];
    ASSERT_EQ(dorv_read_pba_string(&fake.Hw(), out, sizeof out), DORV_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char *>(out), text);

    // With any other flag value than 0xFAFA used above, the call here succeeds without writing,
    // which the marker 'x' in the buffer proves.
    sr[DORV_SR_PBA_FLAGS] = 0x1234;
    out[0] = 'x';
    EXPECT_EQ(dorv_read_pba_string(&fake.Hw(), out, sizeof out), DORV_SUCCESS);
    EXPECT_EQ(out[0], 'x');
}

TEST(DorvNvmRegisters, ModuleDataPointerChecks)
{
    struct Row {
        uint16_t pointer;
        dorv_status status;
    };
    // 0x7FFF and 0xFFFF mark an absent module, while 0x8000, with only the top bit set, is refused
    // with a different status.
    const Row rows[] = {{0x7FFF, DORV_ERR_BAD_PTR}, {0xFFFF, DORV_ERR_BAD_PTR}, {0x8000, DORV_ERR_PARAM}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pointer);
        DorvFakeRegisters fake;
        UseShadowRam(fake, 2, 0);
        fake.ShadowRam()[0x40] = row.pointer;
        uint16_t out[2] = {};
        EXPECT_EQ(dorv_read_nvm_module_data(&fake.Hw(), 0x40, 0, 0, 2, out), row.status);
    }
    DorvFakeRegisters fake;
    UseShadowRam(fake, 2, 0);
    std::vector<uint16_t> &sr = fake.ShadowRam();
    sr[0x40] = 0x300; // module at 0x300
    sr[0x302] = 0x10; // section offset word at module offset 2
    // The address is the sum of the module start, the offset word's position, the offset found
    // there and the data offset of 1 passed below: 0x300 + 2 + 0x10 + 1 = 0x313.
    sr[0x300 + 2 + 1 + 0x10] = 0xABCD;
    uint16_t out[1] = {};
    ASSERT_EQ(dorv_read_nvm_module_data(&fake.Hw(), 0x40, 2, 1, 1, out), DORV_SUCCESS);
    EXPECT_EQ(out[0], 0xABCD);
}

TEST(DorvProtectedBlocks, SizesFromTheLengthWords)
{
    DorvFakeRegisters fake;
    UseShadowRam(fake, 2, 0);
    std::vector<uint16_t> image(0x800, 0);
    // The boot block keeps its length in its second word: 10 bytes are 5 words. The other kinds
    // add the length word, 10 + 1 = 11.
    image[0x100 + 1] = 10; // boot block: bytes
    image[0x200] = 10;     // VPD and PCIe blocks: words after the length word
    struct Row {
        uint32_t kind;
        uint16_t pointer;
        uint32_t size;
        dorv_status status;
    };
    const Row rows[] = {
        {DORV_SR_PROTECTED_KIND_BOOT, 0x100, 5, DORV_SUCCESS},
        {DORV_SR_PROTECTED_KIND_VPD, 0x200, 11, DORV_SUCCESS},
        {DORV_SR_PROTECTED_KIND_PCIE, 0x200, 11, DORV_SUCCESS},
        {DORV_SR_PROTECTED_KIND_VPD, 0x7FFF, 0, DORV_SUCCESS},
        {0x20, 0x200, 0, DORV_ERR_PARAM},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        // All rows share the pointer word at 0x30. The device's own Shadow RAM is zero, so the
        // sizes can only come from the image.
        image[0x30] = row.pointer;
        dorv_protected_block block = {0x30, row.kind, true, 0, 0, 0xFFFF, nullptr};
        EXPECT_EQ(dorv_get_protected_block_size(&fake.Hw(), &block, image.data(), image.size()), row.status);
        EXPECT_EQ(block.size, row.size);
    }
    // 0x900 lies past the 0x800 words of the image, so the pointer itself cannot be read.
    dorv_protected_block outside = {0x900, DORV_SR_PROTECTED_KIND_VPD, true, 0, 0, 0xFFFF, nullptr};
    EXPECT_EQ(dorv_get_protected_block_size(&fake.Hw(), &outside, image.data(), image.size()), DORV_ERR_PARAM);
}

TEST(DorvProtectedBlocks, SelectionReadAndMergeIntoAnImage)
{
    DorvFakeRegisters fake;
    UseShadowRam(fake, 2, 0);
    std::vector<uint16_t> &sr = fake.ShadowRam();
    sr[0x17] = 0x100; // boot block
    sr[0x101] = 4;    // 2 words
    sr[0x100] = 0xA1A1;
    sr[0x30] = 0xFFFF; // absent VPD blocks are skipped
    sr[0x31] = 0xFFFF;
    sr[0x33] = 0x3333; // the fixed one-word block
    sr[0x37] = 0xFFFF;
    uint16_t count = 0;
    // A null block array asks only for the count, which the caller then uses to size the array.
    ASSERT_EQ(dorv_get_protected_blocks(&fake.Hw(), nullptr, &count, 0xFFFFFFFF, nullptr, 0), DORV_SUCCESS);
    EXPECT_EQ(count, 2);
    dorv_protected_block blocks[2] = {};
    uint16_t one = 1;
    EXPECT_EQ(dorv_get_protected_blocks(&fake.Hw(), blocks, &one, 0xFFFFFFFF, nullptr, 0), DORV_ERR_BUF_TOO_SHORT);
    ASSERT_EQ(dorv_get_protected_blocks(&fake.Hw(), blocks, &count, 0xFFFFFFFF, nullptr, 0), DORV_SUCCESS);
    EXPECT_EQ(blocks[0].size, 2u);
    EXPECT_EQ(blocks[1].location, 0x33u);
    EXPECT_EQ(blocks[1].size, 1u);

    // The blocks have no data buffers yet; the caller must supply one of the reported size for
    // each block before reading.
    EXPECT_EQ(dorv_read_protected_blocks(&fake.Hw(), blocks, count, nullptr, 0), DORV_ERR_PARAM);
    uint16_t boot[2] = {};
    uint16_t vpd[1] = {};
    blocks[0].data = boot;
    blocks[1].data = vpd;
    ASSERT_EQ(dorv_read_protected_blocks(&fake.Hw(), blocks, count, nullptr, 0), DORV_SUCCESS);
    EXPECT_EQ(boot[0], 0xA1A1);
    // The length word belongs to the block, so it is copied along with the contents.
    EXPECT_EQ(boot[1], 4);
    EXPECT_EQ(vpd[0], 0x3333);

    // Merged into a new image under the write mask, against the device's words.
    std::vector<uint16_t> image(0x800, 0);
    // The image needs its own boot pointer, because the block is placed where the image says and
    // not where the device has it.
    image[0x17] = 0x100;
    // Mask bits that are set take the new data and the others keep the device's word: 0xAB from
    // 0x12AB and 0x33 from 0x3333 give 0x33AB.
    blocks[1].write_mask = 0x00FF;
    vpd[0] = 0x12AB;
    ASSERT_EQ(dorv_write_protected_blocks(&fake.Hw(), blocks, count, image.data(), image.size()), DORV_SUCCESS);
    EXPECT_EQ(image[0x100], 0xA1A1);
    EXPECT_EQ(image[0x33], 0x33AB);
    // The block now has no place in the image, so writing it is reported as a configuration error.
    image[0x17] = 0xFFFF;
    EXPECT_EQ(dorv_write_protected_block(&fake.Hw(), &blocks[0], image.data(), image.size()), DORV_ERR_CONFIG);
}

TEST(DorvNvmLock, BlankNvmNeedsNoLock)
{
    // The record has no adapter or queue behind it, so the lock must be granted from the blank
    // flag alone.
    dorv_hw hw = {};
    hw.nvm.blank_nvm_mode = true;
    EXPECT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_WRITE), DORV_SUCCESS);
    dorv_release_nvm(&hw);
}
} // namespace
