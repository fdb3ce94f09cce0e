// Loaded into a run with LD_PRELOAD by heavy_ops_bench: every call that
// waits for the disk or starts writing back to it (fsync, fdatasync,
// syncfs, sync_file_range) returns at once, having done nothing. The same
// build run with and without it shows what its flushes cost.
#include <fcntl.h>
#include <unistd.h>

extern "C" {

int fsync(int) { return 0; }
int fdatasync(int) { return 0; }
int syncfs(int) noexcept { return 0; }
int sync_file_range(int, off64_t, off64_t, unsigned int) { return 0; }

}  // extern "C"
