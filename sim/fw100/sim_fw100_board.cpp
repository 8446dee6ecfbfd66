// The board settings of a simulated 100-gigabit adapter that the port tool
// reads and changes: module cages, board power limit, transmit balancing,
// cage power overrides and S-IOV.
#include "sim_fw100_board.h"

#include "sim_fw100_i.h"
#include "sim_fw100_layout.h"
#include "sim_host.h"

namespace {

// The board data sits 128 KiB into each bank of the NVM module, past the
// bank's shadow RAM copy; the pointer counts 4 KiB sectors of the first bank.
constexpr uint32_t kBoardDataInBank = 0x20000u;
constexpr uint32_t kPowerLimitWord = 13u; // high byte, half-watts
constexpr uint16_t kSectorPointer = 0x8000u;
constexpr uint32_t kSectorBytes = 0x1000u;
constexpr uint16_t kCageHandleBase = 0x0180u;
constexpr uint8_t kNodeTypeMask = 0x0Fu;
constexpr uint8_t kEnabledFeature = 1;
constexpr uint8_t kDisabledFeature = 2;
constexpr uint16_t kTxBalancingEnabled = 0x10u;
// Each cage's override word as it leaves the factory: 2 W, no override.
constexpr uint16_t kFactoryCagePower = 0x0004u;
constexpr uint32_t kCageWords = 8u;

uint32_t BoardDataBytes(void)
{
    return SimFw100PointerBytes(SIM_FW100_NVM_POINTER) + kBoardDataInBank;
}

} // namespace

uint16_t SimFw100BoardDataPointer(void)
{
    return static_cast<uint16_t>(kSectorPointer | BoardDataBytes() / kSectorBytes);
}

void SimFw100PutBoardData(std::string *flash, const SimAdapter &adapter)
{
    const uint32_t bankBytes = SIM_FW100_NVM_SIZE * kSectorBytes;
    for (uint32_t bank = 0; bank < 2; bank++) {
        const uint32_t word = BoardDataBytes() + bank * bankBytes + 2 * kPowerLimitWord;
        if (word + 1 < flash->size()) {
            (*flash)[word] = 0;
            (*flash)[word + 1] = static_cast<char>(adapter.boardPowerLimit);
        }
    }
}

std::vector<std::pair<uint16_t, std::vector<uint16_t>>> SimFw100BoardTlvs(const SimAdapter &adapter)
{
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> tlvs;
    if (adapter.txBalancing != "absent") {
        tlvs.push_back({SIM_FW100_TLV_TX_BALANCING, {static_cast<uint16_t>(adapter.txBalancing == "enabled" ? kTxBalancingEnabled : 0u)}});
    }
    if (!adapter.cages.empty()) {
        tlvs.push_back({SIM_FW100_TLV_CAGE_POWER, std::vector<uint16_t>(kCageWords, kFactoryCagePower)});
    }
    return tlvs;
}

bool SimFw100CageNode(const SimAdapter &adapter, uint8_t typeContext, uint8_t index, uint16_t *handle,
                      uint8_t *part)
{
    if ((typeContext & kNodeTypeMask) != SIM_FW100_NODE_TYPE_CAGE || index >= adapter.cages.size()) {
        return false;
    }
    *handle = static_cast<uint16_t>(kCageHandleBase + index);
    *part = adapter.cages[index];
    return true;
}

void SimFw100AddFactorySiovFields(const SimAdapter &adapter, std::map<uint16_t, uint16_t> *fields)
{
    if (adapter.siov == "absent") {
        return;
    }
    const uint16_t value = adapter.siov == "enabled" ? kEnabledFeature : kDisabledFeature;
    (*fields)[SIM_FW100_FEATURE_SIOV_FIRST] = value;
    (*fields)[SIM_FW100_FEATURE_SIOV_SECOND] = value;
}
