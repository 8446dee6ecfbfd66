// DDP packages in the simulated 100-gigabit firmware: the download of a
// package buffer by buffer under the global configuration lock, package
// updates (table changes) under the change lock, the upload of the running
// package's sections, and the package info list (the package held in the
// NVM and the one downloaded last).
#include <cstring>

#include "sim_fw100.h"
#include "sim_fw100_i.h"

namespace {

constexpr uint32_t kBufferSize = 4096;
constexpr uint32_t kMaxSections = 511;
constexpr uint32_t kMinDataEnd = 12;
constexpr uint32_t kSectionTable = 4;
constexpr uint32_t kSectionEntrySize = 8;
constexpr uint32_t kMetadataSection = 1;
constexpr uint32_t kMetadataNameOffset = 4;
constexpr uint32_t kMetadataSize = 32;
constexpr uint8_t kLastBuffer = 0x01;
// Where a refused buffer gets the error offset and information.
constexpr uint32_t kErrorOffsetField = 0;
constexpr uint32_t kErrorInfoField = 4;
constexpr uint32_t kErrorInfoSize = 8;
constexpr uint32_t kErrorBadSectionCount = 1;
constexpr uint32_t kErrorBadDataEnd = 2;
constexpr uint32_t kErrorNoMetadata = 3;
constexpr uint32_t kErrorBadSection = 4;

// The package info list: count, then 40-byte entries.
constexpr uint32_t kListSize = 164;
constexpr uint32_t kListEntries = 4;
constexpr uint32_t kEntrySize = 40;
constexpr uint32_t kEntryName = 4;
constexpr uint32_t kEntryIdent = 32;
constexpr uint32_t kEntryInNvm = 36;
constexpr uint32_t kEntryActive = 37;
constexpr uint32_t kEntryActiveNext = 38;

// The package the NVM holds, which runs until a download replaces it.
constexpr uint8_t kNvmPackageVersion[4] = {1, 3, 30, 0};
constexpr char kNvmPackageName[] = "OS Default Package";
constexpr uint32_t kNvmPackageIdent = 0xC0000001u;
constexpr uint32_t kDownloadedIdent = 0xC0000002u;

struct Section {
    uint32_t type;
    uint32_t offset;
    uint32_t size;
};

Section SectionAt(const uint8_t *buffer, uint32_t index)
{
    const uint8_t *entry = buffer + kSectionTable + kSectionEntrySize * index;
    return {SimFwGet32(entry, 0), SimFwGet16(entry, 4), SimFwGet16(entry, 6)};
}

bool SectionInside(const Section &section)
{
    return section.offset >= kMinDataEnd && section.size > 0 && section.offset + section.size <= kBufferSize;
}

// 0 when the buffer's header is one a package buffer can have, else the
// error information the firmware reports.
uint32_t CheckBuffer(const uint8_t *buffer)
{
    const uint32_t sections = SimFwGet16(buffer, 0);
    const uint32_t dataEnd = SimFwGet16(buffer, 2);
    if (sections == 0 || sections > kMaxSections) {
        return kErrorBadSectionCount;
    }
    if (dataEnd < kMinDataEnd || dataEnd > kBufferSize) {
        return kErrorBadDataEnd;
    }
    return 0;
}

uint16_t Refuse(SimFw100Command *command, uint32_t info)
{
    if (command->buffer.size() >= kErrorInfoSize) {
        SimFwPut32(command->buffer.data(), kErrorOffsetField, 0);
        SimFwPut32(command->buffer.data(), kErrorInfoField, info);
        command->answerLength = kErrorInfoSize;
    }
    command->firmware->ddp.pending.clear();
    return SIM_FW_RC_EINVAL;
}

// The first metadata section of a run of buffers, or null.
const uint8_t *FindMetadata(const std::vector<uint8_t> &buffers)
{
    for (size_t at = 0; at + kBufferSize <= buffers.size(); at += kBufferSize) {
        const uint8_t *buffer = buffers.data() + at;
        const uint32_t sections = SimFwGet16(buffer, 0);
        for (uint32_t i = 0; i < sections; i++) {
            const Section section = SectionAt(buffer, i);
            if (section.type == kMetadataSection && SectionInside(section) && section.size >= kMetadataSize) {
                return buffer + section.offset;
            }
        }
    }
    return nullptr;
}

// The running package's section that answers a requested one: of the same
// type and size, with the same leading four bytes (a table's entry count
// and first index) when there is one, else the first of that type and size.
const uint8_t *FindActiveSection(const SimFw100Ddp &ddp, const uint8_t *request, const Section &wanted)
{
    const uint8_t *fallback = nullptr;
    for (size_t at = 0; at + kBufferSize <= ddp.active.size(); at += kBufferSize) {
        const uint8_t *buffer = ddp.active.data() + at;
        const uint32_t sections = SimFwGet16(buffer, 0);
        for (uint32_t i = 0; i < sections && i < kMaxSections; i++) {
            const Section section = SectionAt(buffer, i);
            if (section.type != wanted.type || section.size != wanted.size || !SectionInside(section)) {
                continue;
            }
            const uint8_t *data = buffer + section.offset;
            const uint32_t key = section.size < 4 ? section.size : 4;
            if (std::memcmp(data, request + wanted.offset, key) == 0) {
                return data;
            }
            if (fallback == nullptr) {
                fallback = data;
            }
        }
    }
    return fallback;
}

void PutEntry(uint8_t *entry, const uint8_t *version, const uint8_t *name, size_t nameLength, uint32_t ident,
              bool inNvm, bool active, bool activeNext)
{
    std::memcpy(entry, version, 4);
    std::memcpy(entry + kEntryName, name, nameLength);
    SimFwPut32(entry, kEntryIdent, ident);
    entry[kEntryInNvm] = inNvm ? 1 : 0;
    entry[kEntryActive] = active ? 1 : 0;
    entry[kEntryActiveNext] = activeNext ? 1 : 0;
}

// Whether the road that sent Command holds Resource for writing, within its
// grant.
bool HoldsForWrite(const SimFw100Command *command, uint32_t resource)
{
    const SimFw100Resource &lock = command->firmware->resources[resource];
    const uint32_t holder = static_cast<uint32_t>(command->road) + 1;
    return lock.holder == holder && lock.access == SIM_FW100_ACCESS_WRITE &&
           lock.deadline > SimFw100NowMilliseconds();
}

} // namespace

uint16_t SimFw100DownloadPackage(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    if (!HoldsForWrite(command, SIM_FW100_RESOURCE_GLOBAL_CONFIG)) {
        return SIM_FW_RC_EPERM; // a download needs the global configuration lock
    }
    if (command->buffer.size() != kBufferSize) {
        return SIM_FW_RC_EINVAL;
    }
    const uint32_t error = CheckBuffer(command->buffer.data());
    if (error != 0) {
        return Refuse(command, error);
    }
    SimFw100Ddp &ddp = firmware->ddp;
    ddp.pending.insert(ddp.pending.end(), command->buffer.begin(), command->buffer.end());
    if ((SimFwGet8(command->descriptor, 16) & kLastBuffer) == 0) {
        return SIM_FW_RC_OK;
    }
    const uint8_t *metadata = FindMetadata(ddp.pending);
    if (metadata == nullptr) {
        return Refuse(command, kErrorNoMetadata);
    }
    std::memcpy(ddp.version, metadata, sizeof ddp.version);
    std::memcpy(ddp.name, metadata + kMetadataNameOffset, sizeof ddp.name);
    ddp.active.swap(ddp.pending);
    ddp.pending.clear();
    ddp.loaded = true;
    for (SimFw100PipeBlock &block : ddp.pipe) {
        block = SimFw100PipeBlock(); // the new package's own tables run
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw100UpdatePackage(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    if (!HoldsForWrite(command, SIM_FW100_RESOURCE_CHANGE)) {
        return SIM_FW_RC_EPERM; // a package change needs the change lock
    }
    std::vector<uint8_t> &request = command->buffer;
    if (request.size() < kMinDataEnd || request.size() > kBufferSize) {
        return SIM_FW_RC_EINVAL;
    }
    // The command carries its buffer up to the data end, no more, no less.
    uint32_t error = CheckBuffer(request.data());
    if (error == 0 && SimFwGet16(request.data(), 2) != request.size()) {
        error = kErrorBadDataEnd;
    }
    // Pipeline table sections are checked first, and written only when the
    // whole buffer is good.
    const uint32_t sections = SimFwGet16(request.data(), 0);
    for (uint32_t pass = 0; pass < 2 && error == 0; pass++) {
        for (uint32_t i = 0; i < sections && error == 0; i++) {
            const Section section = SectionAt(request.data(), i);
            if (kSectionTable + kSectionEntrySize * (i + 1) > request.size() || !SectionInside(section) ||
                section.offset + section.size > request.size() ||
                !SimFw100PipeSection(firmware->ddp, section.type, request.data() + section.offset, section.size,
                                     pass == 1)) {
                error = kErrorBadSection;
            }
        }
    }
    if (error != 0) {
        SimFwPut32(request.data(), kErrorOffsetField, 0);
        SimFwPut32(request.data(), kErrorInfoField, error);
        command->answerLength = kErrorInfoSize;
        return SIM_FW_RC_EINVAL;
    }
    firmware->ddp.updateBuffers++;
    firmware->ddp.updates.push_back(request);
    if ((SimFwGet8(command->descriptor, 16) & kLastBuffer) != 0) {
        firmware->ddp.updateRuns++;
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw100UploadSection(SimFw100Command *command)
{
    std::vector<uint8_t> &request = command->buffer;
    if (request.size() < kMinDataEnd || request.size() > kBufferSize) {
        return SIM_FW_RC_EINVAL;
    }
    std::vector<uint8_t> padded(kBufferSize, 0);
    std::memcpy(padded.data(), request.data(), request.size());
    const uint32_t sections = SimFwGet16(padded.data(), 0);
    if (sections == 0 || sections > kMaxSections) {
        return SIM_FW_RC_EINVAL;
    }
    for (uint32_t i = 0; i < sections; i++) {
        const Section wanted = SectionAt(padded.data(), i);
        if (!SectionInside(wanted) || wanted.offset + wanted.size > request.size()) {
            return SIM_FW_RC_EINVAL;
        }
        const uint8_t *data = FindActiveSection(command->firmware->ddp, padded.data(), wanted);
        if (data == nullptr) {
            return SIM_FW_RC_ENOENT; // the running package has no such section
        }
        std::memcpy(request.data() + wanted.offset, data, wanted.size);
    }
    command->answerLength = static_cast<uint32_t>(request.size());
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetPackageInfoList(SimFw100Command *command)
{
    if (command->buffer.size() < kListSize) {
        return SIM_FW_RC_ENOSPC;
    }
    uint8_t *list = command->buffer.data();
    std::memset(list, 0, kListSize);
    const SimFw100Ddp &ddp = command->firmware->ddp;
    const bool downloaded = !ddp.active.empty();
    PutEntry(list + kListEntries, kNvmPackageVersion, reinterpret_cast<const uint8_t *>(kNvmPackageName),
             sizeof kNvmPackageName - 1, kNvmPackageIdent, true, !downloaded, true);
    uint32_t count = 1;
    if (downloaded) {
        PutEntry(list + kListEntries + kEntrySize, ddp.version, ddp.name, sizeof ddp.name, kDownloadedIdent, false,
                 true, false);
        count++;
    }
    SimFwPut32(list, 0, count);
    command->answerLength = kListSize;
    return SIM_FW_RC_OK;
}
