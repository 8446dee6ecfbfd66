// The version pass the EEPROM map and NVM settings readers share: both files
// carry 'EEPROM MAP FILE VERSION' and are parsed in the NVM map mode.
#pragma once

#include <cstdio>

#include "vud_markup.h"

// Parses File once with the version pass on, to learn the file version into
// the version store; then Reset restores the reader's table copy Top and
// drops what the pass listed, and the file is rewound. Returns the parse's
// status, or Failure when no version was found or the file cannot be
// rewound.
[[nodiscard]] uint32_t _VudRunNvmMapVersionPass(FILE *File, VUD_MARKUP *Top, void (*Reset)(VUD_MARKUP *Top), uint32_t Failure);
