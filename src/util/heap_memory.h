#pragma once
// The client keeps the memory it frees for its next use (one heap, never trimmed of itself; see
// decodeworker::keepMemoryWarm), and maps the blocks of several megabytes for themselves, which go
// back as they are freed. What a release of many smaller blocks leaves (the pictures of a closed
// article, the records of a long list) would stay resident for the rest of the run: giveBack() hands
// the heap's free pages back to the system. It walks the heap's free blocks and holds every thread's
// allocations meanwhile (a tenth of a second for a heap of half a gigabyte), so it is kept for such
// releases and never follows a picture's decode.
namespace heapmemory {
void giveBack();
} // namespace heapmemory
