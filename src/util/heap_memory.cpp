#include "util/heap_memory.h"

// <cstddef> pulls in the C library's own configuration first, which is what defines __GLIBC__: tested
// before any header, the macro would be missing in a build without precompiled headers, and giveBack()
// would compile to nothing there.
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(__linux__)
#error "heap_memory: the heap settings are written for glibc's malloc; port them to this C library"
#endif

namespace heapmemory {

void giveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace heapmemory
