// A PCI VPD record as the simulated NVMs hold it: the identifier string, a
// read-only part (part number, engineering change level "A-1", serial
// number and the checksum that makes the bytes up to it sum to zero) and the
// end tag, padded to a whole number of 16-bit words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> SimFwBuildVpd(const std::string &name, const std::string &partNumber, const std::string &serial);
