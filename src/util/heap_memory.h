#pragma once
// The client keeps the memory it frees for its next use (one heap, never trimmed of itself; see
// decodeworker::keepMemoryWarm). After the rare release far larger than a list's records (a large
// picture's decode, the pictures of a closed article) that memory would stay resident for the rest
// of the run: giveBack() hands the heap's free pages back to the system. It walks the heap's free
// blocks (about 15 ms for half a gigabyte of heap), so it is kept for such releases.
namespace heapmemory {
void giveBack();
} // namespace heapmemory
