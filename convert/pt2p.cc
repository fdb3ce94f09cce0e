#include "convert/pt2p.h"

#include "platform/dos_error.h"

namespace pelk {

void RunPt2p(Context& ctx) {
  ctx.out << "PT2P is not available in this build yet.\n";
  throw ProgramExit(3);
}

}  // namespace pelk
