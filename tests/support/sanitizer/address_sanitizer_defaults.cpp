// Linked into every test program of a sanitizer build (never into the shared
// test library, whose members are only pulled in when something names them).
//
// The address sanitizer of this compiler records the dynamic thread-local
// blocks of loaded libraries as extra leak-check roots and, for a block that
// lands 16 bytes past a page start, guesses its bounds from the 16 bytes before
// it: a heuristic for an old C library, which here reads the heap's own chunk
// header instead. The leak check then scans a range made of garbage and dies
// ("Tracer caught signal 11") after every test has passed; the libraries of the
// OpenGL stack hit it about once in a hundred runs. Without the interception
// those blocks are what the C library made them, heap blocks allocated by the
// dynamic linker, which the leak check takes as reachable and scans: a pointer
// held in them still counts, and no leak of the program's own is hidden.
extern "C" const char *__asan_default_options() { return "intercept_tls_get_addr=0"; }
