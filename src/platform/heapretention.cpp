#include "platform/heapretention.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrum {

void RetainFreedMemory()
{
#if defined(__GLIBC__)
    // Trimming keeps the pad at the top of the heap; cards below the mapping threshold come from the heap.
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

} // namespace kestrum
