// The fillers of a device's operation table and the family deciders of the
// interface a device is driven through: the generic ones and one set per
// family module (families/<family>/vud_*_device.h).
#pragma once

#include "vud_dorv_device.h"
#include "vud_gen_device.h"
#include "vud_sivo_device.h"
#include "vud_tesk_device.h"
#include "vud_xol_device.h"
