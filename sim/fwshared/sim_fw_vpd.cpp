/*
 * Builds the record front to back in one byte vector, with placeholders for the read-only part's
 * length and checksum, which are filled in once the bytes they cover are in place.
 */
#include "sim_fw_vpd.h"

#include <utility>

std::vector<uint8_t> SimFwBuildVpd(const std::string &name, const std::string &partNumber, const std::string &serial)
{
    std::vector<uint8_t> bytes = {0x82, static_cast<uint8_t>(name.size()), 0x00};
    bytes.insert(bytes.end(), name.begin(), name.end());
    const size_t tag = bytes.size();
    bytes.insert(bytes.end(), {0x90, 0x00, 0x00});
    const std::pair<const char *, std::string> fields[] = {{"PN", partNumber}, {"EC", "A-1"}, {"SN", serial}};
    for (const auto &field : fields) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(field.first[0]), static_cast<uint8_t>(field.first[1]),
                                   static_cast<uint8_t>(field.second.size())});
        bytes.insert(bytes.end(), field.second.begin(), field.second.end());
    }
    bytes.insert(bytes.end(), {'R', 'V', 0x01, 0x00});
    // Counts everything after the three-byte tag header, checksum field included: a 6-character
    // part number and 12-character serial give 9 + 6 + 15 + 4 = 34.
    const size_t length = bytes.size() - tag - 3;
    bytes[tag + 1] = static_cast<uint8_t>(length);
    bytes[tag + 2] = static_cast<uint8_t>(length >> 8);
    // The length bytes must be final by now, as the sum covers them.
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i++) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    bytes.back() = static_cast<uint8_t>(0u - sum);
    bytes.push_back(0x78);
    if (bytes.size() % 2 != 0) {
        bytes.push_back(0x00);
    }
    return bytes;
}
