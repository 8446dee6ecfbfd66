// A 40-gigabit update for flashwright end-to-end tests: simhost image40
// writes the NVM image "dorv.bin" into a folder, and "update.cfg" there names
// it for the adapter (device 0x1572, or the given device ID, with the given
// subsystem device) with the ETrack ID the image carries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "program_runner.h"

// False with simhost's message in *Error when the image was not built.
inline bool MakeDorvUpdate(const std::string &Folder, uint32_t ETrack, const std::vector<std::string> &Options,
                           const char *Subdevice, std::string *Error, const char *Device = "1572")
{
    std::vector<std::string> arguments = {"image40", Folder + "/dorv.bin", "--etrack", std::to_string(ETrack)};
    arguments.insert(arguments.end(), Options.begin(), Options.end());
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, arguments);
    if (made.ExitCode != 0) {
        *Error = made.Err;
        return false;
    }
    char entry[512];
    std::snprintf(entry, sizeof entry,
                  "CONFIG VERSION: 1.26.0\n\nBEGIN DEVICE\nDEVICENAME: 40 Gigabit Ethernet Controller\n"
                  "VENDOR: 8086\nDEVICE: %s\nSUBVENDOR: 8086\nSUBDEVICE: %s\nNVM IMAGE: dorv.bin\n"
                  "EEPID: %08X\nEND DEVICE\n",
                  Device, Subdevice, ETrack);
    std::ofstream(Folder + "/update.cfg", std::ios::binary) << entry;
    return true;
}
