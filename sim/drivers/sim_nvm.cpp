// NVM requests as the base drivers serve them: the fault switches, the
// transaction protocol of the configuration word, and the hand-off of the
// request to the family's firmware model or to the flat NVM image.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim_device.h"
#include "sim_family.h"

namespace {
const uint32_t kCodeContinue = 0x0;
const uint32_t kCodeOpen = 0x1;
const uint32_t kCodeClose = 0x2;
const uint32_t kCodeStandAlone = 0x3;
const uint32_t kCodeErase = 0x4;
const uint32_t kCodeCloseChecksum = 0xA;
const uint32_t kCodeAdminEvent = 0xE;
const uint32_t kCodeAdminCommand = 0xF;

// A counted fault: answers while fewer than its value were given ("always"
// never runs out).
bool CountedFault(const SimDevice *device, const char *name, uint64_t *given)
{
    std::string value = SimHostFault(device->adapter->name, name);
    if (value.empty()) {
        return false;
    }
    if (value != "always" && *given >= std::strtoull(value.c_str(), nullptr, 0)) {
        return false;
    }
    (*given)++;
    return true;
}

int32_t InjectedFault(SimDevice *device, const SimNvmRequest &request)
{
    if (CountedFault(device, "nvm_reconfiguring", &device->reconfiguringAnswers)) {
        return SIM_NVM_RECONFIGURING;
    }
    if (CountedFault(device, "nvm_busy", &device->busyAnswers)) {
        std::string code = SimHostFault(device->adapter->name, "nvm_busy_errno");
        return code.empty() ? -EBUSY : -std::atoi(code.c_str());
    }
    if (request.command == SIM_NVM_WRITE) {
        device->nvmWrites++;
        std::string chunk = SimHostFault(device->adapter->name, "nvm_write_fail_chunk");
        if (!chunk.empty() && device->nvmWrites == std::strtoull(chunk.c_str(), nullptr, 0)) {
            return -EIO;
        }
    }
    return 0;
}

// Module access of the generic model: module 0 is the flat NVM image.
int32_t AccessModule(SimDevice *device, const SimNvmRequest &request, uint8_t *data, uint32_t *length, bool erase)
{
    const SimFamilyModel *model = device->state->model; // found once, when the device was made
    int32_t status = 0;
    if (model != nullptr && model->nvmAccess != nullptr && model->nvmAccess(device, request, data, length, &status)) {
        return status;
    }
    if ((request.configuration & 0xFF) != 0) {
        return -EOPNOTSUPP;
    }
    if (erase) {
        std::vector<uint8_t> blank(*length, 0xFF);
        return SimDeviceWriteNvm(device, request.offset, blank.data(), *length) ? 0 : -EINVAL;
    }
    bool done = request.command == SIM_NVM_READ ? SimDeviceReadNvm(device, request.offset, data, *length)
                                                : SimDeviceWriteNvm(device, request.offset, data, *length);
    return done ? 0 : -EINVAL;
}

int32_t AccessAdmin(SimDevice *device, const SimNvmRequest &request, uint32_t code, uint8_t *data, uint32_t *length)
{
    const SimFamilyModel *model = device->state->model; // found once, when the device was made
    uint16_t opcode = static_cast<uint16_t>(request.offset);
    bool read = request.command == SIM_NVM_READ;
    if (code == kCodeAdminEvent && !read) {
        return -EINVAL;
    }
    if (!read) {
        return model != nullptr && model->adminCommand != nullptr ? model->adminCommand(device, opcode, data, length)
                                                                   : -EOPNOTSUPP;
    }
    return model != nullptr && model->adminRead != nullptr
               ? model->adminRead(device, opcode, code == kCodeAdminEvent, data, length)
               : -EOPNOTSUPP;
}
} // namespace

int32_t SimNvmServe(SimDevice *device, const SimNvmRequest &request, uint8_t *data, uint32_t *length)
{
    device->nvmRequests++;
    if (request.command != SIM_NVM_READ && request.command != SIM_NVM_WRITE) {
        return -EINVAL;
    }
    if ((request.configuration >> 16) != device->adapter->deviceId) {
        return -EINVAL;
    }
    int32_t fault = InjectedFault(device, request);
    if (fault != 0) {
        return fault;
    }
    uint32_t code = (request.configuration >> 8) & 0xF;
    bool &open = device->transactionOpen[request.command == SIM_NVM_WRITE ? 1 : 0];
    switch (code) {
    case kCodeAdminEvent:
    case kCodeAdminCommand:
        return AccessAdmin(device, request, code, data, length);
    case kCodeErase:
        return request.command == SIM_NVM_WRITE ? AccessModule(device, request, data, length, true) : -EINVAL;
    case kCodeStandAlone:
        return AccessModule(device, request, data, length, false);
    case kCodeOpen: {
        int32_t status = AccessModule(device, request, data, length, false);
        open = open || status == 0;
        return status;
    }
    case kCodeContinue:
    case kCodeClose:
    case kCodeCloseChecksum: {
        if (!open && code != kCodeCloseChecksum) {
            return -EINVAL; // no transaction to continue or close
        }
        // A closing request ends the transaction even when its piece is
        // refused: the driver keeps nothing of it.
        int32_t status = AccessModule(device, request, data, length, false);
        if (code != kCodeContinue) {
            open = false;
        }
        return status;
    }
    default:
        return -EINVAL;
    }
}
