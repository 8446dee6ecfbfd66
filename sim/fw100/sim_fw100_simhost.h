// The 100-gigabit emulator's commands of simhost that build newer images
// (image100, netlist100, orom100) and its part of simhost sample, which its
// family row lists.
#pragma once

#include <string>

#include "sim_host.h"
#include "sim_image_command.h"

extern const SimImageCommand kSimFw100ImageCommands[];
bool SimFw100SampleImage(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                         std::string *error);
