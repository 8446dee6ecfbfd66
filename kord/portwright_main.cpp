// portwright: the port-configuration tool.
#include <cstdio>

#include "kephost.h"
#include "kord.h"

int main(int argc, char **argv)
{
    // Only root may touch the adapters; nothing else runs for another user.
    if (KepGetRealUserId() != 0) {
        std::printf("\nError: Administrator privileges are required to run the tool.\n");
        return 2;
    }
    return KordMain(argc, argv);
}
