#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

// The OpenGL driver keeps a few allocations (made on the first draw) for the
// life of the process, pointed at from its own globals, and is unloaded when a
// test closes its display. Unloaded, its globals are gone and the exit-time
// leak check counts those blocks as leaked; pinned in memory, they stay
// reachable. Call once a context exists.
namespace ZorvanTest {

inline void pinGlDriverModules() {
    std::vector<std::string> driverPaths;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *paths) {
            const char *name = info->dlpi_name;
            if (name != nullptr && (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libgallium") != nullptr)) {
                static_cast<std::vector<std::string> *>(paths)->push_back(name);
            }
            return 0;
        },
        &driverPaths);
    for (const std::string &path : driverPaths) {
        // Never closed: RTLD_NODELETE keeps the module mapped for good.
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace ZorvanTest
