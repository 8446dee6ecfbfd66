// portwright: the port-configuration tool.
#include <cstdio>

#include "kephost.h"

int main(int, char **)
{
    if (KepGetRealUserId() != 0) {
        std::printf("Administrator privileges are needed to run application.\n");
        return 1;
    }
    return 0;
}
