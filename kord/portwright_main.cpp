// portwright: the port-configuration tool.
#include <cstdio>

#include "kephost.h"
#include "kord.h"

int main(int argc, char **argv)
{
    if (KepGetRealUserId() != 0) {
        std::printf("Administrator privileges are needed to run application.\n");
        return 1;
    }
    return KordMain(argc, argv);
}
