// An adapter record registered with the access layer whose EEPROM (or
// shadow RAM) and flash are in-memory arrays, with a MAC type, an EEPROM
// kind, failing offsets and a count of flash ownership calls. One at a
// time: the record's operations reach the arrays through a process-wide
// pointer.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "device_priv_i.h"

struct NvmFakeAdapter {
    explicit NvmFakeAdapter(uint64_t MacType, uint32_t EepromWords = 0x800, uint32_t EepromKind = 0);
    ~NvmFakeAdapter();
    NvmFakeAdapter(const NvmFakeAdapter &) = delete;
    NvmFakeAdapter &operator=(const NvmFakeAdapter &) = delete;

    KEP_ADAPTER_HANDLE Handle() const { return Record; }
    void PutWord(uint32_t WordOffset, uint16_t Value) { Eeprom.at(WordOffset) = Value; }
    void PutFlashWord(uint32_t WordOffset, uint16_t Value);

    KEP_ADAPTER_STRUCTURE *Record = nullptr;
    std::vector<uint16_t> Eeprom;
    std::vector<uint8_t> Flash = std::vector<uint8_t>(0x40000, 0xFF);
    std::set<uint32_t> FailingWords;       // EEPROM word offsets
    std::set<uint32_t> FailingFlashBytes;  // flash byte offsets
    bool SizeFails = false;
    KEP_STATUS OwnershipAnswer = 0;
    uint32_t Acquired = 0;
    uint32_t Released = 0;
    uint32_t EepromReads = 0;
    uint32_t FlashReads = 0;
    // The EEPROM module's services: the checksum check, the serial number,
    // the EEPROM detection and the whole-image write.
    KEP_STATUS ChecksumAnswer = 0;
    KEP_STATUS SerialAnswer = 0;
    uint64_t SerialNumber = 0;
    uint32_t ImageWrites = 0;
    uint8_t ImageWriteFlags = 0;  // of the last whole-image write
};
