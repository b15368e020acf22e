// Stand-in entry: the windowed tool is not built yet.
#include <cstdio>

int main() {
    std::fprintf(stderr, "talvor_editor: not built yet\n");
    return 1;
}
