// Newer NVM images of a simulated J46 or J47-family adapter: the whole flash
// the emulator gives a new adapter of that device (both Shadow RAM banks and
// the modules their pointer words locate), carrying a chosen NVM version,
// ETrack ID, device ID and security revision; and the configuration entry
// the update tool reads for it. Like a maker's image it carries placeholder
// identity words (the MAC addresses of location 0000:00:00.0, the default
// PBA), which an update replaces with the device's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_host.h"

struct SimFw10ImageSpec {
    uint16_t deviceId = 0;         // 0: the adapter's
    uint16_t nvmVersion = 0;       // word 0x18; 0: the generation's newer version
    uint32_t etrack = 0;           // 0: the newer ETrack ID of the generation
    uint32_t securityRevision = 0; // signed modules' revision; 0: the factory's
    bool securityRevisionGiven = false;
    uint8_t keptWordsSeed = 0;     // non-zero: the kept words' values of the seed (SimFw10PutKeptWords)
};

// The image bytes (the adapter's flash size) or false with a reason: the
// adapter (or the device ID the options give) must be a J46 or J47-family
// device with a flash behind its Shadow RAM.
bool SimFw10BuildUpdateImage(const SimAdapter &adapter, const SimFw10ImageSpec &spec, std::vector<uint8_t> *bytes,
                             std::string *error);

// The NVM version and ETrack ID the image of Spec carries for the adapter.
uint16_t SimFw10ImageNvmVersion(const SimAdapter &adapter, const SimFw10ImageSpec &spec);
uint32_t SimFw10ImageEtrack(const SimAdapter &adapter, const SimFw10ImageSpec &spec);

// "CONFIG VERSION" and the entry matching the adapter that names the image
// file (beside the configuration file) with the ETrack ID it carries.
std::string SimFw10ConfigEntry(const SimAdapter &adapter, const SimFw10ImageSpec &spec, const std::string &image);

// The NVM version word of a device as the inventory table shows it in
// decimal, the version it names first: "major.minor", the major version
// bits 15-12 and the minor bits 11-4 on J46 ("1.57" for 0x1390), bits 7-0
// on the J47 family ("2.05").
std::string SimFw10NvmVersionText(uint16_t deviceId, uint16_t version);
