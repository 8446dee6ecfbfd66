// The 1-gigabit emulator's command of simhost that builds a newer image
// (image1: EEPROM text or words, or the flash of a Q70 or Q71) and its part
// of simhost sample, which its family row lists.
#pragma once

#include <string>

#include "sim_host.h"
#include "sim_image_command.h"

extern const SimImageCommand kSimFw1ImageCommands[];
bool SimFw1SampleImage(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                       std::string *error);
