// The 10-gigabit emulator's command of simhost that builds a newer image
// (image10: the NVM image of a J46 or J47-family adapter, the update package
// of a J63) and its part of simhost sample, which its family row lists.
#pragma once

#include <string>

#include "sim_host.h"
#include "sim_image_command.h"

extern const SimImageCommand kSimFw10ImageCommands[];
bool SimFw10SampleImage(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                        std::string *error);
