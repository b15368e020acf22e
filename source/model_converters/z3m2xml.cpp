// Stand-in entry: the converter is not built yet.
#include <cstdio>

int main() {
    std::fprintf(stderr, "z3m2xml: not built yet\n");
    return 1;
}
