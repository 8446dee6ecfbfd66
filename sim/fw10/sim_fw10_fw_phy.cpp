// The firmware-managed PHY of the simulated J47EM_a copper devices (0x15E4,
// 0x15E5): the management firmware takes the PHY-activity command of the
// host interface and answers the activities the host asks for. The PHY
// reports 100 Mb/s, 1 Gb/s and 10 Gb/s and the identifier of the host
// description's "phy_id" (a default one when it is 0); its link follows the
// description's "link", and its link information shows the pause bits of
// the last link set-up against a partner that offers both.
#include "kepbytes.h"
#include "sim_fw10_i.h"

namespace {
constexpr uint16_t kFirmwarePhyDevices[] = {0x15E4, 0x15E5};
constexpr uint32_t kActivityOffset = 2u; // bytes 6-7 of the command, after the 4-byte header
constexpr uint32_t kDataOffset = 4u;     // bytes 8-23
constexpr uint32_t kMinimumLength = kDataOffset + 16u;
constexpr uint32_t kReplyBytes = 16u;
constexpr uint32_t kDefaultPhyId = 0x01540E20u;
constexpr uint32_t kSpeeds = 0x2u | 0x4u | 0x20u; // firmware bits: 100 Mb/s, 1 Gb/s, 10 Gb/s
constexpr uint32_t kLinkUp = 0x1u;
constexpr uint32_t kAnComplete = 0x01000000u;
constexpr uint32_t kPartnerPause = 0x30000000u; // symmetric and asymmetric
constexpr uint32_t kRequestPauseShift = 16u;    // set-up word 0 bits 17-16 (rx, tx)
constexpr uint32_t kLocalPauseShift = 20u;      // link information bits 21-20 (symmetric, asymmetric)

enum Activity : uint16_t {
    kInit = 1,
    kSetupLink = 2,
    kGetLinkInfo = 3,
    kForceLinkDown = 4,
    kReset = 5,
    kGetPhyInfo = 7,
};

uint32_t GetBe32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

void PutBe32(uint8_t *bytes, uint32_t value)
{
    for (uint32_t i = 0; i < 4; i++) {
        bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}
} // namespace

bool SimFw10FirmwarePhy(const SimFw10 *fw)
{
    for (uint16_t id : kFirmwarePhyDevices) {
        if (fw->device->adapter->deviceId == id) {
            return true;
        }
    }
    return false;
}

uint8_t SimFw10FirmwarePhyAnswer(SimFw10 *fw, const uint8_t *command, uint32_t length, uint8_t *reply,
                                 uint32_t *replyLength)
{
    if (length < kMinimumLength) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    const uint8_t *data = command + SIM_FW10_HI_HEADER;
    const uint16_t activity = KepGetLe16(data + kActivityOffset);
    uint32_t words[4] = {};
    const SimAdapter &adapter = *fw->device->adapter;
    switch (activity) {
    case kGetPhyInfo: {
        const uint32_t id = adapter.phyId != 0 ? adapter.phyId : kDefaultPhyId;
        words[0] = (id & 0xFFFF0000u) | kSpeeds;
        words[1] = id & 0xFFFFu;
        break;
    }
    case kSetupLink:
        fw->fwPhySetup = GetBe32(data + kDataOffset);
        break;
    case kGetLinkInfo:
        if (adapter.linkStatus == "Up") {
            const uint32_t pause = (fw->fwPhySetup >> kRequestPauseShift) & 0x3u;
            words[0] = kLinkUp | kAnComplete | kPartnerPause | pause << kLocalPauseShift;
        }
        break;
    case kInit:
    case kForceLinkDown:
    case kReset:
        break;
    default:
        return SIM_FW10_HI_STATUS_FAILED;
    }
    for (uint32_t i = 0; i < 4; i++) {
        PutBe32(reply + 4 * i, words[i]);
    }
    *replyLength = kReplyBytes;
    return SIM_FW10_HI_STATUS_OK;
}
