// Synthetic firmware update packages for the simulated host and the tests.
#include "sim_pldm_package.h"

#include <cstdio>

#include "kepbytes.h"
#include "kepcrc32.h"
#include "sim_byte_text.h"

namespace {

const uint8_t kIdentifier[16] = {0xF0, 0x18, 0x87, 0x8C, 0xCB, 0x7D, 0x49, 0x43,
                                 0x98, 0x00, 0xA0, 0x2F, 0x05, 0x9A, 0xCA, 0x02};
constexpr size_t kHeaderFixedSize = 36;  // identifier to PackageVersionStringLength
constexpr size_t kRecordFixedSize = 11;
constexpr size_t kComponentFixedSize = 22;
constexpr size_t kDescriptorFixedSize = 4;
constexpr size_t kChecksumSize = 4;
constexpr uint8_t kStringTypeAscii = 1;
constexpr uint16_t kTlvTypePair = 1;
constexpr uint16_t kTlvTypePfa = 16;
constexpr uint16_t kTlvTypeValue = 17;
constexpr uint16_t kPfaFixedWords = 3;    // PFA TLV type, word offset, word count
constexpr uint16_t kValueFixedWords = 2;  // value, byte count
// Descriptor types of an adapter's device ID record.
constexpr uint16_t kDescriptorVendor = 0x0000;
constexpr uint16_t kDescriptorDevice = 0x0100;
constexpr uint16_t kDescriptorSubVendor = 0x0101;
constexpr uint16_t kDescriptorSubDevice = 0x0102;

void PutLe16(std::vector<uint8_t> *bytes, uint16_t value)
{
    uint8_t field[2];
    KepPutLe16(field, value);
    bytes->insert(bytes->end(), field, field + 2);
}

void PutLe32(std::vector<uint8_t> *bytes, uint32_t value)
{
    uint8_t field[4];
    KepPutLe32(field, value);
    bytes->insert(bytes->end(), field, field + 4);
}

void PutString(std::vector<uint8_t> *bytes, const std::string &text)
{
    bytes->insert(bytes->end(), text.begin(), text.end());
}

size_t RecordLength(const SimPldmDeviceRecord &record, size_t bitmapBytes)
{
    size_t length = kRecordFixedSize + bitmapBytes + record.version.size() + record.packageData.size();
    for (const SimPldmDescriptor &descriptor : record.descriptors) {
        length += kDescriptorFixedSize + descriptor.data.size();
    }
    return length;
}

bool CheckFits(const SimPldmPackage &package, size_t bitmapBytes, std::string *error)
{
    if (package.version.size() > 0xFF) {
        *error = "package version string longer than 255 bytes";
        return false;
    }
    if (package.records.size() > 0xFF || package.components.size() > 0xFFFF) {
        *error = "too many device ID records or components";
        return false;
    }
    for (const SimPldmDeviceRecord &record : package.records) {
        if (record.version.size() > 0xFF || record.descriptors.size() > 0xFF ||
            record.packageData.size() > 0xFFFF || RecordLength(record, bitmapBytes) > 0xFFFF) {
            *error = "a device ID record outgrows its fields";
            return false;
        }
        for (const SimPldmDescriptor &descriptor : record.descriptors) {
            if (descriptor.data.size() > 0xFFFF) {
                *error = "a descriptor longer than 65535 bytes";
                return false;
            }
        }
    }
    for (const SimPldmComponent &component : package.components) {
        if (component.version.size() > 0xFF) {
            *error = "component version string longer than 255 bytes";
            return false;
        }
    }
    return true;
}

void PutRecord(std::vector<uint8_t> *bytes, const SimPldmDeviceRecord &record, size_t bitmapBytes,
               size_t componentCount)
{
    PutLe16(bytes, static_cast<uint16_t>(RecordLength(record, bitmapBytes)));
    bytes->push_back(static_cast<uint8_t>(record.descriptors.size()));
    PutLe32(bytes, record.updateOptionFlags);
    bytes->push_back(kStringTypeAscii);
    bytes->push_back(static_cast<uint8_t>(record.version.size()));
    PutLe16(bytes, static_cast<uint16_t>(record.packageData.size()));
    for (size_t i = 0; i < bitmapBytes; i++) {
        uint8_t bits = 0;
        for (size_t bit = 0; bit < 8; bit++) {
            if (i * 8 + bit < componentCount) {
                bits = static_cast<uint8_t>(bits | (1u << bit));
            }
        }
        bytes->push_back(bits);
    }
    PutString(bytes, record.version);
    for (const SimPldmDescriptor &descriptor : record.descriptors) {
        PutLe16(bytes, descriptor.type);
        PutLe16(bytes, static_cast<uint16_t>(descriptor.data.size()));
        bytes->insert(bytes->end(), descriptor.data.begin(), descriptor.data.end());
    }
    bytes->insert(bytes->end(), record.packageData.begin(), record.packageData.end());
}

}  // namespace

bool SimBuildPldmPackage(const SimPldmPackage &package, std::vector<uint8_t> *bytes, std::string *error)
{
    size_t bitmapBytes = (package.components.size() + 7) / 8;
    if (!CheckFits(package, bitmapBytes, error)) {
        return false;
    }
    size_t headerSize = kHeaderFixedSize + package.version.size() + 1 + 2 + kChecksumSize;  // with both counts
    for (const SimPldmDeviceRecord &record : package.records) {
        headerSize += RecordLength(record, bitmapBytes);
    }
    for (const SimPldmComponent &component : package.components) {
        headerSize += kComponentFixedSize + component.version.size();
    }
    if (headerSize > 0xFFFF) {
        *error = "package header longer than 65535 bytes";
        return false;
    }

    std::vector<uint8_t> out(kIdentifier, kIdentifier + sizeof(kIdentifier));
    out.push_back(package.formatRevision);
    PutLe16(&out, static_cast<uint16_t>(headerSize));
    out.insert(out.end(), package.releaseDateTime.begin(), package.releaseDateTime.end());
    PutLe16(&out, static_cast<uint16_t>(bitmapBytes * 8));
    out.push_back(kStringTypeAscii);
    out.push_back(static_cast<uint8_t>(package.version.size()));
    PutString(&out, package.version);
    out.push_back(static_cast<uint8_t>(package.records.size()));
    for (const SimPldmDeviceRecord &record : package.records) {
        PutRecord(&out, record, bitmapBytes, package.components.size());
    }
    PutLe16(&out, static_cast<uint16_t>(package.components.size()));
    uint64_t location = headerSize;
    for (const SimPldmComponent &component : package.components) {
        if (location + component.image.size() > 0xFFFFFFFFu) {
            *error = "component images beyond 4 GiB";
            return false;
        }
        PutLe16(&out, component.classification);
        PutLe16(&out, component.identifier);
        PutLe32(&out, component.comparisonStamp);
        PutLe16(&out, component.options);
        PutLe16(&out, component.activationMethod);
        PutLe32(&out, static_cast<uint32_t>(location));
        PutLe32(&out, static_cast<uint32_t>(component.image.size()));
        out.push_back(kStringTypeAscii);
        out.push_back(static_cast<uint8_t>(component.version.size()));
        PutString(&out, component.version);
        location += component.image.size();
    }
    PutLe32(&out, KepCrc32(out.data(), out.size()));
    for (const SimPldmComponent &component : package.components) {
        out.insert(out.end(), component.image.begin(), component.image.end());
    }
    *bytes = std::move(out);
    return true;
}

SimPldmDeviceRecord SimPldmAdapterRecord(uint16_t vendorId, uint16_t deviceId, uint16_t subsystemVendorId,
                                         uint16_t subsystemId, const std::string &version)
{
    const auto le16 = [](uint16_t value) {
        std::vector<uint8_t> bytes;
        PutLe16(&bytes, value);
        return bytes;
    };
    SimPldmDeviceRecord record;
    record.version = version;
    record.descriptors = {{kDescriptorVendor, le16(vendorId)},
                          {kDescriptorDevice, le16(deviceId)},
                          {kDescriptorSubVendor, le16(subsystemVendorId)},
                          {kDescriptorSubDevice, le16(subsystemId)}};
    record.packageData = {0x01, 0x00};
    return record;
}

std::vector<uint8_t> SimPldmFlashSlice(const std::string &flash, uint32_t from, uint32_t to)
{
    return SimTextBytes(flash, from, to);
}

std::string SimPldmCivdText(uint32_t civd)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u", civd >> 24, (civd >> 8) & 0xFFFF, civd & 0xFF);
    return text;
}

void SimPldmAppendPairTlv(std::vector<uint8_t> *data, const std::array<uint8_t, 36> &first,
                          const std::array<uint8_t, 36> &second)
{
    PutLe16(data, kTlvTypePair);
    PutLe16(data, static_cast<uint16_t>((first.size() + second.size()) / 2));
    data->insert(data->end(), first.begin(), first.end());
    data->insert(data->end(), second.begin(), second.end());
}

void SimPldmAppendPfaTlv(std::vector<uint8_t> *data, uint16_t pfaTlvType, uint16_t wordOffset,
                         const std::vector<uint16_t> &words)
{
    PutLe16(data, kTlvTypePfa);
    PutLe16(data, static_cast<uint16_t>(words.size() + kPfaFixedWords));
    PutLe16(data, pfaTlvType);
    PutLe16(data, wordOffset);
    PutLe16(data, static_cast<uint16_t>(words.size()));
    for (uint16_t word : words) {
        PutLe16(data, word);
    }
}

void SimPldmAppendValueTlv(std::vector<uint8_t> *data, uint16_t value, const std::vector<uint8_t> &bytes)
{
    PutLe16(data, kTlvTypeValue);
    PutLe16(data, static_cast<uint16_t>(kValueFixedWords + (bytes.size() + 1) / 2));
    PutLe16(data, value);
    PutLe16(data, static_cast<uint16_t>(bytes.size()));
    data->insert(data->end(), bytes.begin(), bytes.end());
    if (bytes.size() % 2 != 0) {
        data->push_back(0);
    }
}
