// The ESXi platform texts the OS layer parses, driven with one input on the
// simulated host in use: the input is /etc/vmware/esx.conf, a driver's VIB
// XML, the /proc/bus/pci configuration file of a legacy function, and the
// output of every shell command these readers scan (the current shell, the
// esxcli network and VIB listings, the esxcfg-module listing). The fuzz
// target and the corpus test share it; a broken rule (a name handed out that
// fails the safe-name pattern, a text without its end) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void KepExerciseEsxTextsInput(const uint8_t *Data, size_t Size);
