#include "common/context.h"

namespace pelk {

std::ostream& NullStream() {
  // An ostream without a buffer drops what it is given.
  static std::ostream null(nullptr);
  return null;
}

}  // namespace pelk
