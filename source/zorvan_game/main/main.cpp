// Entry of the game. Until the program states exist it only proves that the
// shared library links and reports what it is.
#include <cstdio>

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    std::printf("Zorvan: the game program is not playable yet: its menus and renderer are not built.\n");
    return 0;
}
