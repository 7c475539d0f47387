#include "platform/heap/heap.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform::heap {

void prepare_for_large_answers() {
#if defined(__GLIBC__)
  constexpr std::size_t k_step = std::size_t{64} << 20;
  constexpr std::uintptr_t k_huge_page = std::uintptr_t{2} << 20;
  // 32 MB is the largest threshold the allocator takes.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(k_step));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * k_step));
  // No fast bins: a freed block merges with its free neighbours at once. With them, freeing a
  // list of a hundred thousand strings defers the merging to one walk over all of them in
  // arbitrary order, at the next large block, which cost more than the whole reading.
  mallopt(M_MXFAST, 0);
  // One allocation larger than what the heap has left makes it grow by a step now, so that the
  // step can be advised as one range.
  void* probe = std::malloc(std::size_t{1} << 20);
  if (probe == nullptr) {
    return;
  }
  auto at = reinterpret_cast<std::uintptr_t>(probe);
  auto brk = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // Only when the block came from the heap's new step: below the break, and close to it.
  bool in_step = at < brk && brk - at <= 2 * k_step;
  auto first = (at + k_huge_page - 1) & ~(k_huge_page - 1);
  auto last = brk & ~(k_huge_page - 1);
#if defined(MADV_HUGEPAGE)
  if (in_step && last > first) {
    // Advice only: a refusal leaves ordinary pages.
    (void)madvise(static_cast<char*>(probe) + (first - at), last - first, MADV_HUGEPAGE);
  }
#endif
  std::free(probe);
#endif
}

} // namespace platform::heap
