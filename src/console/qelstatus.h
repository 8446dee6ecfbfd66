// Status words of the console layer (component 0x0C), named in
// kepstatuses.inc. The access layer's status registry holds their texts
// from process start.
#pragma once

#include "kepstatus.h"

