// PrefetchLine asks the processor to start fetching the cache line that
// holds `p`, for a lookup a little later. It is an instruction of its own:
// the compiler's built-in can be dropped together with a function whose only
// effect is the prefetch, as such a function is taken for one without
// effects.
#pragma once

namespace pelk {

inline void PrefetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

}  // namespace pelk
