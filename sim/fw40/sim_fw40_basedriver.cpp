// The simulated native 40-gigabit driver's side of the tool's driverless
// road: the admin channel (a command block of descriptor and data run on the
// firmware, its write-back and its events read back), the driver's own
// status byte and feature block, and the NVM requests it turns into the
// firmware's NVM commands under the NVM resource, as the real driver does.
#include <cerrno>
#include <cstring>
#include <vector>

#include "sim_fw40_i.h"

namespace {
constexpr uint16_t kRequestResource = 0x0008;
constexpr uint16_t kReleaseResource = 0x0009;
constexpr uint16_t kNvmRead = 0x0701;
constexpr uint16_t kNvmErase = 0x0702;
constexpr uint16_t kNvmUpdate = 0x0703;
constexpr uint16_t kNvmResource = 1;
constexpr uint16_t kAccessRead = 1;
constexpr uint16_t kAccessWrite = 2;
constexpr uint16_t kFlagBuffer = 0x1000;
constexpr uint16_t kFlagBufferIn = 0x0400;

// Queries of the driver itself (reads of the admin channel, the code in the
// opcode field).
constexpr uint16_t kQueryStatus = 0xFFFE;
constexpr uint16_t kQueryFeatures = 0xFFFD;
constexpr uint32_t kFeaturesSize = 16;
constexpr uint8_t kStatusReady = 0;
constexpr uint8_t kStatusBusy = 3;
constexpr uint8_t kStatusError = 5;

// Transaction codes (configuration bits 11-8).
constexpr uint32_t kCodeClose = 0x2;
constexpr uint32_t kCodeStandAlone = 0x3;
constexpr uint32_t kCodeErase = 0x4;
constexpr uint32_t kCodeCloseChecksum = 0xA;

constexpr uint8_t kLastCommand = 0x01;
// The tool's preservation choice (request bits 13-12) becomes the command
// flags of the firmware's NVM update as the driver's shared code sets them:
// on the second generation only, choice 1 as 0x06 and choice 2 as 0x02;
// other choices add nothing.
constexpr uint32_t kPreservationShift = 12;
constexpr uint32_t kPreservationMask = 0x3;
constexpr uint32_t kPreservationChoice1 = 1;
constexpr uint32_t kPreservationChoice2 = 2;
constexpr uint8_t kPreservationChoice1Flags = 0x06;
constexpr uint8_t kPreservationChoice2Flags = 0x02;
constexpr uint32_t kChecksumWord = 0x3F;

void KeepEvents(SimFw40 *fw, const SimFw40Call &call)
{
    for (const SimFw40Event &event : call.events) {
        fw->driverEvents[SimFwDescOpcode(event.descriptor)] =
            std::vector<uint8_t>(event.descriptor, event.descriptor + SIM_FW_DESC_SIZE);
    }
}

// One firmware command for the driver; false when the firmware did not answer.
bool Run(SimFw40 *fw, uint8_t *descriptor, uint8_t *buffer, uint32_t size)
{
    SimFw40Call call;
    call.set = SIM_FW40_SET_PF;
    call.descriptor = descriptor;
    call.buffer = size != 0 ? buffer : nullptr;
    call.bufferSize = size;
    fw->inCommand = true;
    SimFw40Dispatch(fw, &call);
    fw->inCommand = false;
    if (call.critical || call.noAnswer) {
        return false;
    }
    SimFwDescSetFlags(descriptor, static_cast<uint16_t>(SimFwDescFlags(descriptor) | SIM_FW_FLAG_DD |
                                                        SIM_FW_FLAG_CMP |
                                                        (SimFwDescReturnValue(descriptor) != 0 ? SIM_FW_FLAG_ERR : 0)));
    KeepEvents(fw, call);
    if (fw->pendingResets != 0) {
        SimFw40RunResets(fw);
    }
    return true;
}

// The firmware's return code as the driver's errno.
int32_t Errno(uint16_t code)
{
    switch (code) {
    case SIM_FW_RC_OK:
        return 0;
    case SIM_FW_RC_EPERM:
    case SIM_FW_RC_EACCES:
        return -EACCES;
    case SIM_FW_RC_EBUSY:
    case SIM_FW_RC_EAGAIN:
        return -EBUSY;
    case SIM_FW_RC_EINVAL:
        return -EINVAL;
    default:
        return -EIO;
    }
}

uint16_t Command(SimFw40 *fw, uint16_t opcode, uint8_t flags, uint8_t pointer, uint32_t offset, uint8_t *buffer,
                 uint32_t length, bool input)
{
    uint8_t d[SIM_FW_DESC_SIZE] = {};
    SimFwDescSetOpcode(d, opcode);
    SimFwDescSetFlags(d, static_cast<uint16_t>(length != 0 ? kFlagBuffer | (input ? kFlagBufferIn : 0) : 0));
    SimFwDescSetDataLength(d, static_cast<uint16_t>(length));
    d[16] = flags;
    d[17] = pointer;
    SimFwPut16(d, 18, static_cast<uint16_t>(length));
    SimFwPut32(d, 20, offset);
    return Run(fw, d, buffer, length) ? SimFwDescReturnValue(d) : SIM_FW_RC_EIO;
}

uint16_t Resource(SimFw40 *fw, uint16_t opcode, uint16_t access)
{
    uint8_t d[SIM_FW_DESC_SIZE] = {};
    SimFwDescSetOpcode(d, opcode);
    SimFwPut16(d, 16, kNvmResource);
    SimFwPut16(d, 18, access);
    return Run(fw, d, nullptr, 0) ? SimFwDescReturnValue(d) : SIM_FW_RC_EIO;
}

// Reads in pieces that stay inside a 4 KiB sector, as the firmware wants them.
uint16_t Read(SimFw40 *fw, uint8_t pointer, uint32_t offset, uint8_t *data, uint32_t length)
{
    for (uint32_t done = 0; done < length;) {
        uint32_t at = offset + done;
        uint32_t piece = SIM_FW40_SECTOR - at % SIM_FW40_SECTOR;
        piece = piece < length - done ? piece : length - done;
        uint16_t code = Command(fw, kNvmRead, 0, pointer, at, data + done, piece, false);
        if (code != SIM_FW_RC_OK) {
            return code;
        }
        done += piece;
    }
    return SIM_FW_RC_OK;
}

uint16_t Write(SimFw40 *fw, uint8_t flags, uint8_t pointer, uint32_t offset, uint8_t *data, uint32_t length)
{
    for (uint32_t done = 0; done < length;) {
        uint32_t at = offset + done;
        uint32_t piece = SIM_FW40_SECTOR - at % SIM_FW40_SECTOR;
        piece = piece < length - done ? piece : length - done;
        bool last = done + piece == length;
        uint16_t code = Command(fw, kNvmUpdate, static_cast<uint8_t>(last ? flags : flags & ~kLastCommand), pointer,
                                at, data + done, piece, true);
        if (code != SIM_FW_RC_OK) {
            return code;
        }
        done += piece;
    }
    return SIM_FW_RC_OK;
}

// The checksum word of the valid Shadow RAM bank, made right again.
uint16_t UpdateChecksum(SimFw40 *fw)
{
    std::vector<uint8_t> bank(SIM_FW40_SR_BANK_SIZE);
    if (!SimFw40FlashRead(fw, SimFw40ShadowBank(fw), bank.data(), SIM_FW40_SR_BANK_SIZE)) {
        return SIM_FW_RC_EIO;
    }
    uint8_t word[2] = {};
    SimFwPut16(word, 0, SimFw40Checksum(bank.data()));
    return Command(fw, kNvmUpdate, kLastCommand, 0, kChecksumWord * 2, word, sizeof word, true);
}

uint8_t PreservationFlags(const SimFw40 *fw, const SimNvmRequest &request)
{
    if (fw->macType != SIM_FW40_MAC_SECOND) {
        return 0;
    }
    switch ((request.configuration >> kPreservationShift) & kPreservationMask) {
    case kPreservationChoice1:
        return kPreservationChoice1Flags;
    case kPreservationChoice2:
        return kPreservationChoice2Flags;
    default:
        return 0;
    }
}

uint16_t Serve(SimFw40 *fw, const SimNvmRequest &request, uint8_t *data, uint32_t length)
{
    const uint32_t code = (request.configuration >> 8) & 0xF;
    const auto pointer = static_cast<uint8_t>(request.configuration & 0xFF);
    if (request.command == SIM_NVM_READ) {
        return Read(fw, pointer, request.offset, data, length);
    }
    if (code == kCodeErase) {
        return Command(fw, kNvmErase, kLastCommand, pointer, 0, nullptr, 0, false);
    }
    if (code == kCodeCloseChecksum) {
        return UpdateChecksum(fw);
    }
    // Only the closing piece of a transaction (or a single request) is the
    // firmware's last command of the write.
    const bool last = code == kCodeClose || code == kCodeStandAlone;
    const uint8_t flags = static_cast<uint8_t>(PreservationFlags(fw, request) | (last ? kLastCommand : 0));
    return Write(fw, flags, pointer, request.offset, data, length);
}
} // namespace

int32_t SimFw40DriverCommand(SimDevice *device, uint16_t opcode, uint8_t *data, uint32_t *length)
{
    SimFw40 *fw = SimFw40Of(device);
    // The request names the event the tool will wait for (an NVM write's own
    // opcode) or 0; the command is the block's descriptor.
    if (fw == nullptr || data == nullptr || *length < SIM_FW_DESC_SIZE ||
        (opcode != 0 && SimFwDescOpcode(data) != opcode)) {
        return -EINVAL;
    }
    std::vector<uint8_t> block(data, data + *length);
    fw->driverWriteBack.clear();
    // An NVM write the tool waits for: only this command's event answers it,
    // and the driver holds the NVM resource for writing around it (the tool
    // owns no lock on this road) unless the tool took it itself.
    const bool nvmWrite = opcode != 0;
    bool locked = false;
    if (nvmWrite) {
        fw->driverEvents.erase(opcode);
        if (!SimFw40HoldsWriteLock(fw)) {
            if (Resource(fw, kRequestResource, kAccessWrite) != SIM_FW_RC_OK) {
                return -EBUSY; // another agent writes the NVM
            }
            locked = true;
        }
    }
    const bool answered = Run(fw, block.data(), block.data() + SIM_FW_DESC_SIZE, *length - SIM_FW_DESC_SIZE);
    if (locked) {
        (void)Resource(fw, kReleaseResource, 0);
    }
    if (!answered) {
        return -EIO;
    }
    fw->driverWriteBack = block;
    return 0;
}

int32_t SimFw40DriverRead(SimDevice *device, uint16_t opcode, bool event, uint8_t *data, uint32_t *length)
{
    SimFw40 *fw = SimFw40Of(device);
    if (fw == nullptr || data == nullptr) {
        return -EINVAL;
    }
    if (!event && opcode == kQueryStatus) {
        uint8_t status = kStatusReady;
        if (SimFwFaultCounted(device, "driver_busy")) {
            status = kStatusBusy;
        } else if (SimFwFaultCounted(device, "driver_error")) {
            status = kStatusError;
        }
        std::memset(data, 0, *length);
        data[0] = status;
        return 0;
    }
    if (!event && opcode == kQueryFeatures) {
        std::memset(data, 0, *length < kFeaturesSize ? *length : kFeaturesSize);
        return 0;
    }
    std::vector<uint8_t> *kept = &fw->driverWriteBack;
    if (event) {
        auto found = fw->driverEvents.find(opcode);
        if (found == fw->driverEvents.end()) {
            return -EBUSY; // the event has not come yet
        }
        kept = &found->second;
    }
    if (kept->empty()) {
        return -ENOENT;
    }
    uint32_t size = *length < kept->size() ? *length : static_cast<uint32_t>(kept->size());
    std::memset(data, 0, *length);
    std::memcpy(data, kept->data(), size);
    // A whole read (descriptor and every data byte) consumes an event.
    if (event && size == kept->size()) {
        fw->driverEvents.erase(opcode);
    }
    return 0;
}

bool SimFw40DriverNvm(SimDevice *device, const SimNvmRequest &request, uint8_t *data, uint32_t *length,
                      int32_t *status)
{
    SimFw40 *fw = SimFw40Of(device);
    if (fw == nullptr) {
        return false;
    }
    const bool write = request.command == SIM_NVM_WRITE;
    uint16_t code = Resource(fw, kRequestResource, write ? kAccessWrite : kAccessRead);
    if (code == SIM_FW_RC_OK) {
        code = Serve(fw, request, data, *length);
        (void)Resource(fw, kReleaseResource, 0);
    }
    *status = Errno(code);
    return true;
}
