#pragma once

namespace platform::heap {

// Sets the allocator up once, at the start of a run, for answers of tens of megabytes: blocks
// up to 32 MB come from the heap, which grows in steps of 64 MB and keeps what it grew, and the
// first step is backed by huge pages where the system offers them; freed blocks merge at once.
// Reading a large answer then costs a few dozen page faults instead of thousands, freeing it
// costs no deferred walk over its blocks, and nothing is returned to the system that the next
// answer would fault in again. Call it before the first large allocation;
// it changes nothing that the program can observe but its speed and its address space.
void prepare_for_large_answers();

} // namespace platform::heap
