// A phase that fails half-way leaves what it has written so far on disk,
// as an unbuffered writer would: on an error the records gathered in the
// buffer are written out (as far as the disk takes them) before the error
// goes on.
#pragma once

#include "platform/dos_error.h"
#include "platform/record_io.h"

namespace pelk {

template <typename Body>
void KeepWrittenOnFailure(BufferedWriter& out, Body body) {
  try {
    body();
  } catch (const DosError&) {
    try {
      out.Flush();
    } catch (const DosError&) {
      // The first error is the one to report.
    }
    throw;
  }
}

}  // namespace pelk
