// Fuse bits and the end-of-manufacturing step of a simulated adapter.
#include "sim_fw_fuses.h"

#include <algorithm>
#include <string>

#include "sim_fw_common.h"

namespace {

const char kStateFile[] = "security.txt";
const char kEomKey[] = "eom_done";
constexpr uint32_t kAddressAt = 16;
constexpr uint32_t kFlagsAt = 20;
constexpr uint32_t kValueAt = 22;
constexpr uint8_t kEomFlag = 0x1;

std::string Hex(const std::vector<uint8_t> &bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

std::vector<uint8_t> Unhex(const std::string &text)
{
    std::vector<uint8_t> bytes;
    // Two digits make one byte and an odd last digit is dropped. Empty text gives no bytes;
    // std::stoul throws on a pair that does not start with a number.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The address is written in decimal, so address 0x10 is kept under "fuse_16".
std::string FuseKey(uint32_t address) { return "fuse_" + std::to_string(address); }

} // namespace

uint16_t SimFwProgramFuses(SimDevice *device, const uint8_t *descriptor, const std::vector<uint8_t> &data)
{
    const uint32_t address = SimFwGet32(descriptor, kAddressAt);
    const bool endOfManufacturing = (SimFwGet8(descriptor, kFlagsAt) & kEomFlag) != 0;
    // The end-of-manufacturing request passes this check as well, so it must carry data even
    // though none of it is stored.
    if (data.empty() || data.size() > SIM_FW_FUSE_ROW_BYTES) {
        return SIM_FW_RC_EINVAL;
    }
    auto state = SimFwLoadState(device, kStateFile);
    const bool eomDone = SimFwStateNumber(state, kEomKey, 0) != 0;
    // Tested before the request's own flag, so a second end-of-manufacturing request is refused
    // with EPERM too.
    if (eomDone) {
        return SIM_FW_RC_EPERM; // after manufacturing the fuses are closed
    }
    // This step records only the marker; the address and the data bytes are ignored.
    if (endOfManufacturing) {
        SimFwSetStateNumber(&state, kEomKey, 1);
        return SimFwSaveState(device, kStateFile, state) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
    }
    // A fuse, once blown, stays blown: programming only adds bits.
    std::vector<uint8_t> row = Unhex(state[FuseKey(address)]);
    // A row never programmed comes back empty. Padding it to full length gives each data byte a
    // place, as data was limited to the row size above.
    row.resize(SIM_FW_FUSE_ROW_BYTES, 0);
    for (size_t i = 0; i < data.size(); i++) {
        // A stored 0x05 programmed with 0x02 becomes 0x07, and programming 0x00 changes nothing.
        // Bytes beyond the data keep their old value.
        row[i] = static_cast<uint8_t>(row[i] | data[i]);
    }
    state[FuseKey(address)] = Hex(row);
    // The new row exists only in the loaded map until this save, so a failed save is answered with
    // EIO.
    return SimFwSaveState(device, kStateFile, state) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFwReadFuses(SimDevice *device, uint8_t *descriptor, std::vector<uint8_t> *buffer, uint32_t *answerLength)
{
    const uint32_t address = SimFwGet32(descriptor, kAddressAt);
    if (buffer->empty()) {
        return SIM_FW_RC_EINVAL;
    }
    auto state = SimFwLoadState(device, kStateFile);
    uint8_t status = 0;
    std::vector<uint8_t> row;
    if (address == SIM_FW_FUSE_EOM_STATUS) {
        status = SimFwStateNumber(state, kEomKey, 0) != 0 ? kEomFlag : 0;
        row.push_back(status);
    } else {
        // Indexing the map adds an empty entry for an unknown address, but only in this local
        // copy, which is never saved; the row then reads as zeros.
        row = Unhex(state[FuseKey(address)]);
    }
    row.resize(SIM_FW_FUSE_ROW_BYTES, 0);
    // A short buffer gets the start of the row, and a longer one keeps its own bytes past the row.
    const size_t length = std::min<size_t>(buffer->size(), SIM_FW_FUSE_ROW_BYTES);
    std::copy(row.begin(), row.begin() + static_cast<long>(length), buffer->begin());
    *answerLength = static_cast<uint32_t>(length);
    // The request's flags byte is overwritten: the marker shows only when the status address was
    // read, and any other address answers 0 here even after the end of manufacturing.
    SimFwPut8(descriptor, kFlagsAt, status);
    // The first two row bytes go out with row[0] as the low one: 0x34, 0x12 give 0x1234.
    SimFwPut16(descriptor, kValueAt, static_cast<uint16_t>(row[0] | row[1] << 8));
    return SIM_FW_RC_OK;
}
