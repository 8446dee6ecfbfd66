// The built-in default host: one adapter per family, from the table below.
#include <string>
#include <vector>

#include "sim_host.h"

namespace {
struct DefaultAdapter {
    const char *name;
    const char *family;
    const char *location;
    const char *device;
    const char *driver;
    const char *extra; // further keys of the section, one "key = value" line each
};

// One row per family; a family adds its row when its adapters are simulated.
const std::vector<DefaultAdapter> kDefaultAdapters = {
    {"sivo0", "100g", "0000:3b:00.0", "0x1592", "sivon", ""},
    {"dorv0", "40g", "0000:5e:00.0", "0x1572", "dorvn", ""},
    // A J46 with its 1 MiB serial flash behind the 128 KiB EEPROM area.
    {"tesk0", "10g", "0000:af:00.0", "0x1528", "teskn", "nvm_size = 0x120000\nflash_jedec = 0xEF4014\n"},
    // A server-family 1-gigabit controller with a 1K-word SPI EEPROM.
    {"olvi0", "1g", "0000:d8:00.0", "0x1EF0", "xoln", "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n"},
};
} // namespace

std::string SimHostDefaultDescriptionText(void)
{
    std::string text = "# Simulated ESXi host (built-in default).\n"
                       "[host]\n"
                       "sysname = VMkernel\n";
    for (const auto &row : kDefaultAdapters) {
        text += std::string("\n[adapter ") + row.name + "]\n" + "family = " + row.family + "\n" +
                "location = " + row.location + "\n" + "device = " + row.device + "\n" + "driver = " + row.driver +
                "\n" + row.extra;
    }
    return text;
}
