// Stand-in entry: the windowed tool is not built yet.
#include <cstdio>

int main() {
    std::fprintf(stderr, "z3mviewer: not built yet\n");
    return 1;
}
