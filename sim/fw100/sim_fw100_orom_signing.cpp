// The signing structure that ends the option ROM of a 100-gigabit FLB file:
// the FLB component the firmware checks before it takes the option ROM into
// its option-ROM module.
#include <cstring>

#include "sim_fw100.h"
#include "sim_fw100_layout.h"
#include "sim_fw_common.h"

namespace {
// The signing structure a signed option ROM ends with: "$CSS", its header
// length word at 32 and, 10 bytes before its end, the length of the signed
// option ROM in 16-bit words; the module's security header is its last 660
// bytes. The FLB keeps it in 3,464 bytes.
constexpr uint32_t kCssBlockSize = 688;
constexpr uint32_t kCssBlockSignedWords = kCssBlockSize - 10;
constexpr uint32_t kCssBlockFlbSize = 3464;
constexpr uint16_t kModuleOrom = 7;
} // namespace

// An option ROM that fills the option-ROM module, signed with the adapter's
// key for its device ID.
std::string SimFw100OromSigningStructure(const SimAdapter &adapter)
{
    const uint32_t moduleBytes = SIM_FW100_OROM_SIZE * 0x1000u;
    std::string block(kCssBlockFlbSize, '\0');
    uint8_t *bytes = reinterpret_cast<uint8_t *>(block.data());
    std::memcpy(bytes, "$CSS", 4);
    SimFw100PutSecurityHeader(bytes + kCssBlockSize - SIM_FW100_CSS_SIZE, SimFw100DefaultCssLayout(), moduleBytes,
                              adapter.minSrev, kModuleOrom, adapter.deviceId);
    SimFwPut32(bytes, kCssBlockSignedWords, moduleBytes / 2);
    return block;
}
