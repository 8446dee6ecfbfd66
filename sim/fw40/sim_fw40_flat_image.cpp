// The flat form of a synthetic 40-gigabit NVM image: the NVM bank at the
// flash start holds both Shadow RAM banks (its signed header in their last
// bytes), its second copy follows it, the transition firmware (an EMP image
// with the transition mark) lies behind that copy, the option ROM sits in
// its own area (two copies), and word 0x40 names a PFA that carries no
// fields.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "kepbytes.h"
#include "sim_fw40_i.h"
#include "sim_fw40_nvm_image.h"

namespace {
constexpr uint32_t kPfaPointerWord = 0x40;
constexpr uint16_t kPfaWord = 0x0F80;
constexpr uint16_t kPfaEnd = 0xFFFF;
constexpr uint32_t kBankSwitchWord = 0x10;
constexpr uint16_t kBankSwitchWanted = 0x8000;
// The NVM bank (module 14) holds both Shadow RAM banks: its signed header
// lies in the last bytes of the Shadow RAM (both copies), checksum included.
constexpr uint32_t kNvmBankModule = 14;
// The PHY analog modules have no place in a flat NVM: the flat bank's second
// copy and the transition firmware lie where they were, so their pointer
// words name no module.
const uint8_t kAbsentModulePointers[] = {0x0E, 0x0F};
constexpr uint16_t kNoModule = 0x7FFF;
// Modules of the structured layout behind the flat bank's second copy.
const uint8_t kCoveredModules[] = {0x03, 0x04, 0x09, 0x0E, 0x0F, 0x53, 0x3D, 0x54, 0x56, 0x57, 0x4D, 0x4F, 0x70};

uint32_t OffsetOf(const std::vector<uint8_t> &image, uint32_t word)
{
    const uint16_t pointer = SimFw40ImageWord(image, word);
    return (pointer & 0x8000u) != 0 ? (pointer & 0x7FFFu) * SIM_FW40_SECTOR : 2u * pointer;
}

void Put(std::vector<uint8_t> *image, uint32_t word, uint16_t value) { KepPutLe16(image->data() + 2 * word, value); }
} // namespace

void SimFw40LayOutFlat(std::vector<uint8_t> *image, const SimFw40NvmImageSpec &spec)
{
    // The option ROM (in its flat form, with its signed header) and the EMP
    // image move to their flat places first (the structured pointer words
    // still name them).
    const std::vector<uint8_t> rom = SimFw40FlatOptionRom(*image, spec.deviceId);
    std::vector<uint8_t> tfw(image->begin() + OffsetOf(*image, 0x0B), image->begin() + OffsetOf(*image, 0x0B) + SIM_FW40_EMP_SIZE);
    std::copy_n(SIM_FW40_TFW_MARK, 3, tfw.begin() + SIM_FW40_TFW_MARK_BYTE);
    tfw[SIM_FW40_TFW_MARK_BYTE + 3] = SIM_FW40_REARRANGE_TO_FLAT;
    // Both copies of the option ROM hold it: the one word 0x05 names is the
    // one the tool reads from the image.
    std::memcpy(image->data() + SIM_FW40_FLAT_OPTION_ROM, rom.data(), rom.size());
    std::memcpy(image->data() + SIM_FW40_FLAT_OPTION_ROM + rom.size(), rom.data(), rom.size());
    // The signed headers at the ends of the structured modules that the
    // transition firmware covers stay in place: a tool checks an image
    // against a structured device's modules before it starts the transition.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> headers;
    for (uint8_t pointer : kCoveredModules) {
        const SimFw40Region *region = SimFw40FindRegion(pointer);
        const uint32_t header = region->offset + region->size - SIM_FW40_SIGNED_HEADER_SIZE;
        headers.push_back({header, std::vector<uint8_t>(image->begin() + header,
                                                         image->begin() + header + SIM_FW40_SIGNED_HEADER_SIZE)});
    }
    std::memcpy(image->data() + SIM_FW40_FLAT_TFW_OFFSET, tfw.data(), tfw.size());
    for (const auto &[header, bytes] : headers) {
        std::memcpy(image->data() + header, bytes.data(), bytes.size());
    }
    for (const SimFw40WordValue &word : SimFw40FlatPointerWords()) {
        Put(image, word.index, word.value);
    }
    for (uint8_t pointer : kAbsentModulePointers) {
        Put(image, pointer, kNoModule);
    }
    Put(image, kPfaPointerWord, kPfaWord);
    Put(image, kPfaWord, 1);
    Put(image, kPfaWord + 1u, kPfaEnd);
    if (spec.tfwToStructured) {
        Put(image, kBankSwitchWord, static_cast<uint16_t>(SimFw40ImageWord(*image, kBankSwitchWord) | kBankSwitchWanted));
    }
    SimFw40PutSignedHeader(image->data() + SIM_FW40_SR_BANK_SIZE - SIM_FW40_SIGNED_HEADER_SIZE, SIM_FW40_FLAT_BANK_SIZE,
                           kNvmBankModule, spec.deviceId);
    Put(image, 0x3F, SimFw40Checksum(image->data()));
    std::memcpy(image->data() + SIM_FW40_SR_BANK_SIZE, image->data(), SIM_FW40_SR_BANK_SIZE);
    std::memcpy(image->data() + SIM_FW40_FLAT_BANK_SIZE, image->data(), SIM_FW40_FLAT_BANK_SIZE);
}
