// simhost: creates, lists and fault-injects simulated ESXi hosts.
#include <cstdio>

int main(int argc, char **argv)
{
    (void)argv;
    if (argc < 2) {
        std::fprintf(stderr, "usage: simhost COMMAND ...\n");
        return 2;
    }
    return 2;
}
