#include "util/heap_memory.h"

// <cstddef> pulls in the C library's own configuration first, which is what defines __GLIBC__: testing it
// before any header (as this file once did) compiled giveBack() to nothing in every build without
// precompiled headers.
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
