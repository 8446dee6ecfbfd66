// portwright: the port-configuration tool.
#include <cstdio>

#include "kep_platform.h"

int main(int, char **)
{
    if (KepPlatGetRealUserId() != 0) {
        std::printf("Administrator privileges are needed to run application.\n");
        return 1;
    }
    return 0;
}
