// Loopback modes of the 1-gigabit module: the selection from the link
// settings, MAC, PHY (one register script per PHY generation), transceiver,
// external and lane-PHY loopbacks, and the line loopback.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"


// Every routine answers true (1) or false (0).
bool _KepOlviSetLoopbackMode(KEP_ADAPTER_STRUCTURE *Adapter, KEP_LINK_SETTINGS *Settings);
bool _KepOlviSetMacLoopback(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepOlviSetPhyLoopback(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviSetSerdesLoopback(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepOlviSetExternalLoopback(KEP_ADAPTER_STRUCTURE *Adapter, KEP_LINK_SETTINGS *Settings);
bool _KepOlviSetExternalLoopbackQ71(KEP_ADAPTER_STRUCTURE *Adapter, KEP_LINK_SETTINGS *Settings);

// PHY scripts; Speed in Mb/s.
bool _KepOlviLoopbackBrakkel(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackAth(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackBrennoch(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackQ76(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackStrevan(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackMorvagh(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackZav(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackKelvash(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackM88(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackQ70(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackQ71(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Speed);
bool _KepOlviLoopbackQ19(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviMarvellDebugWrite(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviMarvellDebugClear(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepOlviExternalLoopbackPhy3(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepOlviExternalLoopbackPhy4(KEP_ADAPTER_STRUCTURE *Adapter);

[[nodiscard]] KEP_STATUS _KepOlviSetLineLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable);
