// flashwright: the NVM update tool.
#include <cstdio>

#include "kep_platform.h"

int main(int, char **)
{
    if (KepPlatGetRealUserId() != 0) {
        std::printf("Administrator privileges are needed to run application.\n");
        return 1;
    }
    std::printf("\nTarvo(R) Ethernet Romsmith Tool\nRomsmith version 1.43.8.0\n"
                "Copyright (C) Tarvo Corporation. All rights reserved.\n\n");
    return 0;
}
