// The seed's values in the kept PFA TLVs of a two-bank NVM's Shadow RAM.
#include "sim_fw_kept_tlvs.h"

namespace {
// Spreads the word index over all sixteen bits, so that neighbouring words
// differ from each other as well.
constexpr uint32_t kWordSpread = 0x0F1Du;
} // namespace

uint16_t SimFwKeptWordValue(uint16_t seed, uint32_t word)
{
    return static_cast<uint16_t>(seed ^ (word * kWordSpread));
}

std::vector<uint32_t> SimFwPfaTlvWords(const std::vector<uint16_t> &words, uint32_t pfaPointerWord, uint16_t type)
{
    std::vector<uint32_t> found;
    if (pfaPointerWord >= words.size()) {
        return found;
    }
    const uint32_t pfa = words[pfaPointerWord];
    if (pfa == 0 || pfa >= words.size()) {
        return found;
    }
    const uint32_t end = pfa + words[pfa];
    for (uint32_t at = pfa + 1; at + 1 < end && at + 1 < words.size(); at += 2u + words[at + 1]) {
        if (words[at] == type) {
            for (uint32_t i = 0; i < words[at + 1] && at + 2 + i < words.size(); i++) {
                found.push_back(at + 2 + i);
            }
            break;
        }
    }
    return found;
}

void SimFwPutKeptTlvs(std::vector<uint16_t> *words, uint32_t pfaPointerWord, const std::vector<SimFwKeptTlv> &tlvs,
                      uint16_t seed)
{
    for (const SimFwKeptTlv &tlv : tlvs) {
        const std::vector<uint32_t> data = SimFwPfaTlvWords(*words, pfaPointerWord, tlv.type);
        for (uint32_t i = tlv.skip; i < data.size(); i++) {
            (*words)[data[i]] = SimFwKeptWordValue(seed, data[i]);
        }
    }
}
