// The 40-gigabit emulator's command of simhost that builds a newer NVM image
// (image40) and its part of simhost sample, which its family row lists.
#pragma once

#include <string>

#include "sim_host.h"
#include "sim_image_command.h"

extern const SimImageCommand kSimFw40ImageCommands[];
bool SimFw40SampleImage(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                        std::string *error);
