// The simulated 100-gigabit firmware's package-data commands of a
// firmware-applied update: set package data (0x070A) keeps the length of
// the package data it was given; pass component table (0x070B) notes each
// entry's transfer flag in order, in the adapter's state file
// "package_data.txt", and accepts the component (response 0, code 0).
#include <string>

#include "sim_fw100.h"

namespace {

constexpr char kStateFile[] = "package_data.txt";
constexpr uint32_t kDeleteFlag = SIM_FW_DESC_PARAMS + 3;
constexpr uint32_t kTransferFlag = SIM_FW_DESC_PARAMS + 3;
constexpr uint32_t kResponse = SIM_FW_DESC_PARAMS + 0;
constexpr uint32_t kResponseCode = SIM_FW_DESC_PARAMS + 1;
constexpr uint8_t kTransferStart = 0x1;

} // namespace

uint16_t SimFw100SetPackageData(SimFw100Command *command)
{
    std::map<std::string, std::string> values;
    if ((SimFwGet8(command->descriptor, kDeleteFlag) & 0x01) == 0) {
        SimFwSetStateNumber(&values, "package_data", command->buffer.size());
    }
    return SimFwSaveState(command->device, kStateFile, values) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw100PassComponentTable(SimFw100Command *command)
{
    if (command->buffer.empty()) {
        return SIM_FW_RC_EINVAL;
    }
    std::map<std::string, std::string> values = SimFwLoadState(command->device, kStateFile);
    if (values.find("package_data") == values.end()) {
        return SIM_FW_RC_EPERM; // no package data yet
    }
    const uint8_t transfer = SimFwGet8(command->descriptor, kTransferFlag);
    std::string &list = values["transfers"];
    if ((transfer & kTransferStart) != 0) {
        list.clear();
    }
    list += (list.empty() ? "" : " ") + std::to_string(transfer);
    SimFwPut8(command->descriptor, kResponse, 0);
    SimFwPut8(command->descriptor, kResponseCode, 0);
    return SimFwSaveState(command->device, kStateFile, values) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}
