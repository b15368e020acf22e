// Stand-in entry: the converter is not built yet.
#include <cstdio>

int main() {
    std::fprintf(stderr, "xml2z3m: not built yet\n");
    return 1;
}
