#include "gl_driver_pin.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace ZorvanTest {

void pinGlDriverModules() {
    // Every shared object loaded by now: which of them belong to the driver
    // differs between GL vendors and versions, and keeping a library that
    // would stay loaded anyway costs nothing.
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *paths) {
            const char *name = info->dlpi_name;
            if (name != nullptr && name[0] != '\0') {
                static_cast<std::vector<std::string> *>(paths)->push_back(name);
            }
            return 0;
        },
        &loaded);
    for (const std::string &path : loaded) {
        // Never closed: RTLD_NODELETE keeps the module mapped until exit.
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace ZorvanTest
