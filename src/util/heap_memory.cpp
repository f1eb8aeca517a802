#include "util/heap_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heapmemory {

void giveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace heapmemory
