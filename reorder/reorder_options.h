// The options of PCORDER and PFORDER, in any letter case and in any
// position after the command word: --list (print the items and stop),
// --order FILE (the new order from FILE, "-" for standard input, instead of
// the editor) and --dry-run (every check, then what the update would do,
// changing nothing). Other words are ignored, as they always were; an
// unknown word that starts with "--" is refused, so that a misspelt
// --dry-run never runs for real.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/context.h"
#include "reorder/order_file.h"

namespace pelk {

struct ReorderOptions {
  bool list = false;
  bool dry_run = false;
  // As given on the command line; "-" is standard input.
  std::optional<std::string> order_file;
  // Its numbers, read before the board is looked at.
  std::optional<OrderList> order;

  // --list and --dry-run change no file, not even the node start-up's.
  bool ChangesNothing() const { return list || dry_run; }
};

// Writes `message` and the list of options to `err` and ends the program
// with exit code 1.
[[noreturn]] void RefuseOptions(std::ostream& err, const std::string& message);

// The options among `words` (the command line after the command word).
// Refuses an unknown "--" word and --order without a file name.
ReorderOptions ParseReorderOptions(const std::vector<std::string>& words, std::ostream& err);

// Parses the options of the command line in ctx.args and reads the order
// file, if one is given. A file that cannot be read or whose lines are not
// numbers given once each is refused on standard error with exit code 1,
// before anything else happens.
ReorderOptions ReadReorderOptions(Context& ctx);

}  // namespace pelk
