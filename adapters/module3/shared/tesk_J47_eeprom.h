// The NVM words of the J47 generation (J47, J47EM_x, J47EM_a): the
// management firmware keeps a shadow RAM of the NVM's first sectors and
// serves reads and writes of it through host-interface commands; a further
// command writes the shadow RAM back into flash. Also the J47 checksum,
// which covers more words and fixed-size sections than the older one.
// Offsets and counts are in 16-bit words.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// Host-interface commands on the shadow RAM.
#define TESK_HI_CMD_SHADOW_RAM_WRITE 0x33u
#define TESK_HI_CMD_SHADOW_RAM_FLUSH 0x36u
// Data lengths of their headers (byte 1).
#define TESK_HI_SHADOW_RAM_READ_LEN 6u
#define TESK_HI_SHADOW_RAM_WRITE_LEN 10u
#define TESK_HI_SHADOW_RAM_FLUSH_LEN 0u
// Bytes sent: the read and write commands are four dwords, the flush one.
#define TESK_HI_SHADOW_RAM_CMD_BYTES 16u
#define TESK_HI_SHADOW_RAM_FLUSH_BYTES 4u
// Byte positions inside the commands: the big-endian byte address and
// length, and the little-endian data word of a write.
#define TESK_HI_SHADOW_RAM_ADDR_BYTE 4u
#define TESK_HI_SHADOW_RAM_LENGTH_BYTE 8u
#define TESK_HI_SHADOW_RAM_DATA_BYTE 12u
// A read leaves its data in the mailbox RAM from dword 3 on, two words a
// dword, the lower-addressed word in the low half.
#define TESK_HI_SHADOW_RAM_DATA_REG 0x1580Cu
// Words one read command moves at most.
#define TESK_HI_SHADOW_RAM_MAX_READ_WORDS 512u

// Reads hold the NVM and the management firmware for the whole read, so
// that no other command lands between a read and the copying of its data.
#define TESK_J47_READ_SEMAPHORE_MASK (TESK_GSSR_EEP_SM | TESK_GSSR_SW_MNG_SM)

// The J47 checksum layout: words 0 to 0x41 except the checksum word 0x3F;
// the sections of pointer words 0x02 to 0x0E except 0x04 (PHY) and 0x05
// (option ROM); the sections of words 0x06, 0x07 and 0x08 have fixed sizes,
// the others begin with their length.
#define TESK_J47_CHECKSUM_WORDS 0x42u
#define TESK_J47_FIRST_POINTER 0x02u
#define TESK_J47_LAST_POINTER 0x0Eu
#define TESK_J47_PHY_POINTER 0x04u
#define TESK_J47_OPTION_ROM_POINTER 0x05u
#define TESK_J47_FIXED_0x06_POINTER 0x06u
#define TESK_J47_FIXED_0x06_SIZE 0x24u
#define TESK_J47_FIXED_0x07_POINTER 0x07u
#define TESK_J47_FIXED_0x08_POINTER 0x08u
#define TESK_J47_FIXED_0x07_0x08_SIZE 8u
// Words the device checksum reads at a time from a section.
#define TESK_J47_SECTION_BLOCK_WORDS 256u

int32_t tesk_init_eeprom_params_J47(tesk_hw *hw);
int32_t tesk_read_ee_hostif_J47(tesk_hw *hw, uint16_t offset, uint16_t *data);
int32_t tesk_read_ee_hostif_buffer_J47(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
// One write command; takes no semaphore of its own beyond the command's.
int32_t tesk_write_ee_hostif_data_J47(tesk_hw *hw, uint16_t offset, uint16_t data);
int32_t tesk_write_ee_hostif_J47(tesk_hw *hw, uint16_t offset, uint16_t data);
int32_t tesk_write_ee_hostif_buffer_J47(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
// Adds the section at ptr to *checksum: size words from ptr, or with size 0
// the words after the section's length word. From the image when one is
// given (image_size words), else from the device.
int32_t tesk_checksum_ptr_j47(tesk_hw *hw, uint16_t ptr, uint16_t size, uint16_t *checksum, uint16_t *image,
                              uint32_t image_size);
// The checksum word (0 to 0xFFFF) of the image, or of the device when image
// is null; or a negative status.
int32_t tesk_calc_checksum_J47(tesk_hw *hw, uint16_t *image, uint32_t image_size);
int32_t tesk_calc_eeprom_checksum_J47(tesk_hw *hw);
// 0, TESK_ERR_EEPROM_CHECKSUM or an error; checksum_val may be null.
int32_t tesk_validate_eeprom_checksum_J47(tesk_hw *hw, uint16_t *checksum_val);
int32_t tesk_update_eeprom_checksum_J47(tesk_hw *hw);
// Makes the firmware write the shadow RAM into flash.
int32_t tesk_update_flash_J47(tesk_hw *hw);
