// The integrated NVM records of the simulated Q70, kept in the adapter's
// state so that they are the same for every process.
#include "sim_fw1_invm.h"

#include "fumo_mac_type.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw1_shadow.h"
#include "sim_fw_common.h"

namespace {
// Keeps the iNVM as an array of dwords in memory with a copy in the adapter's state. Creation
// loads that copy, or builds the records from the adapter's settings and saves them. Host accesses
// are checked against one register window and leave the array unchanged, while programming changes
// the array first and then saves it whole.
const char *const kStateFile = "invm.bin";

// Word 2 with value 0x1234 becomes 0x12340000 | 0x400 | 1 = 0x12340401. The value is widened
// before the shift because a uint16_t would be promoted to a signed int. The word address is not
// masked, so it must stay below 128 to keep out of the value field.
uint32_t WordRecord(uint32_t word, uint16_t value)
{
    return static_cast<uint32_t>(value) << SIM_FW1_INVM_WORD_VALUE_SHIFT | word << SIM_FW1_INVM_WORD_ADDRESS_SHIFT |
           SIM_FW1_INVM_RECORD_WORD;
}
} // namespace

struct SimFw1Invm {
    std::vector<uint32_t> dwords;
};

bool SimFw1HasInvm(uint32_t macType) { return macType == fumo_Q70 || macType == fumo_Q70_flashless; }

std::vector<uint32_t> SimFw1InvmBuild(const SimAdapter &adapter)
{
    std::vector<uint32_t> dwords(SIM_FW1_INVM_DWORDS, 0);
    if (SimFw1FlashPresent(adapter)) {
        return dwords; // the flash holds the NVM: nothing was programmed
    }
    const std::vector<uint8_t> mac = SimFw1MacOf(adapter);
    for (uint32_t word = 0; word < 3; word++) {
        // The first byte of each pair is the low one: bytes 0x02, 0x1A give the word 0x1A02.
        dwords[word] = WordRecord(word, static_cast<uint16_t>(mac[2 * word] | mac[2 * word + 1] << 8));
    }
    const uint32_t version = adapter.eepromVersion != 0 ? adapter.eepromVersion : SIM_FW1_DEFAULT_VERSION;
    // Version 0x3256 gives major 3, minor 5 and image type 6, stored as 0x030001A8; bits 11-8 (the
    // 2) are dropped.
    const uint32_t major = (version >> 12) & 0xF;
    const uint32_t minor = (version >> 4) & 0xF;
    const uint32_t imageType = version & 0xF;
    dwords[SIM_FW1_INVM_VERSION_DWORD] = imageType << SIM_FW1_INVM_IMAGE_TYPE_SHIFT |
                                         major << SIM_FW1_INVM_MAJOR_SHIFT | minor << SIM_FW1_INVM_MINOR_SHIFT;
    return dwords;
}

SimFw1Invm *SimFw1InvmCreate(SimDevice *device, uint32_t macType)
{
    if (!SimFw1HasInvm(macType)) {
        return nullptr;
    }
    auto *invm = new SimFw1Invm();
    std::vector<uint8_t> bytes;
    // A state file of another size counts as none and is replaced by freshly built records.
    if (SimFwReadStateBytes(device, kStateFile, &bytes) && bytes.size() == SIM_FW1_INVM_DWORDS * 4) {
        invm->dwords.resize(SIM_FW1_INVM_DWORDS);
        for (uint32_t i = 0; i < SIM_FW1_INVM_DWORDS; i++) {
            invm->dwords[i] = SimFwGet32(bytes.data(), 4 * i);
        }
        return invm;
    }
    // The first use of the adapter: its records as the factory programmed them.
    invm->dwords = SimFw1InvmBuild(*device->adapter);
    bytes.assign(SIM_FW1_INVM_DWORDS * 4, 0);
    for (uint32_t i = 0; i < SIM_FW1_INVM_DWORDS; i++) {
        SimFwPut32(bytes.data(), 4 * i, invm->dwords[i]);
    }
    (void)SimFwWriteStateBytes(device, kStateFile, bytes);
    return invm;
}

void SimFw1InvmRelease(SimFw1Invm *invm) { delete invm; }

namespace {
bool InvmOffset(uint32_t offset, uint32_t *index)
{
    // The window runs from 0x12120 to 0x1221C; the lower bound also keeps the subtraction below
    // from wrapping.
    if (offset < SIM_FW1_INVM_DATA || offset >= SIM_FW1_INVM_DATA + 4 * SIM_FW1_INVM_DWORDS || offset % 4 != 0) {
        return false;
    }
    *index = (offset - SIM_FW1_INVM_DATA) / 4;
    return true;
}
} // namespace

bool SimFw1InvmRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    uint32_t index = 0;
    if (fw->invm == nullptr || !InvmOffset(offset, &index)) {
        return false;
    }
    *value = fw->invm->dwords[index];
    return true;
}

bool SimFw1InvmWrite(SimFw1 *fw, uint32_t offset, uint32_t)
{
    uint32_t index = 0;
    return fw->invm != nullptr && InvmOffset(offset, &index); // read only: the write goes nowhere
}

std::vector<uint32_t> SimFw1InvmDwords(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr && fw->invm != nullptr ? fw->invm->dwords : std::vector<uint32_t>();
}

bool SimFw1InvmProgram(SimDevice *device, uint32_t index, uint32_t value)
{
    SimFw1 *fw = SimFw1Of(device);
    if (fw == nullptr || fw->invm == nullptr || index >= fw->invm->dwords.size()) {
        return false;
    }
    // Programming 0x3 over 0x5 leaves 0x7: zeros in the value clear nothing.
    fw->invm->dwords[index] |= value;
    std::vector<uint8_t> bytes(SIM_FW1_INVM_DWORDS * 4, 0);
    for (uint32_t i = 0; i < SIM_FW1_INVM_DWORDS; i++) {
        SimFwPut32(bytes.data(), 4 * i, fw->invm->dwords[i]);
    }
    // False here means the save failed; the array in memory already has the new bits.
    return SimFwWriteStateBytes(device, kStateFile, bytes);
}
