/*
 * Reads the options of the reorder commands from the command words. When --order is given, it also
 * loads and parses the order file before anything else. ParseReorderOptions only sets the flags
 * and the file name. ReadReorderOptions then reads the text, from standard input for "-" or
 * through the file system otherwise, and hands it to ParseOrderText. Every refusal writes to the
 * error stream, flushes it and throws ProgramExit with code 1, so no later step of the run takes
 * place.
 */
#include "reorder/reorder_options.h"

#include <iterator>

#include "common/text.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

constexpr int kExitBadOption = 1;

const char kOptionList[] =
    "Options of PCORDER and PFORDER (in any letter case):\n"
    "  --list          print the current items, one per line: number, space, name\n"
    "  --order FILE    take the new order from FILE instead of the editor: the\n"
    "                  current numbers in their new order, one per line (\"-\" reads\n"
    "                  standard input; blank lines and lines starting with # are\n"
    "                  ignored)\n"
    "  --dry-run       check everything and show what the update would do,\n"
    "                  changing nothing\n";

// Reads 64 KiB at a time until ReadSome returns zero; an empty file gives an empty string.
std::string ReadAll(File& file) {
  std::string text;
  std::vector<uint8_t> buf(1 << 16);
  while (size_t n = file.ReadSome(buf)) text.append(buf.begin(), buf.begin() + n);
  return text;
}

std::string ReadOrderText(Context& ctx, const std::string& name) {
  if (name == "-") {
    // With no input stream, standard input counts as empty text, and the order parser then judges
    // that empty text like any other.
    if (ctx.in == nullptr) return "";
    return std::string(std::istreambuf_iterator<char>(*ctx.in), {});
  }
  try {
    // A name from the command line: it may also be a host path.
    auto file = ctx.fs.Open(ctx.fs.CommandLinePath(name), OpenMode::kRead);
    std::string text = ReadAll(*file);
    file->Close();
    return text;
  } catch (const DosError& e) {
    ctx.err << "Cannot read the order file " << name << ": " << DosErrorText(e.code())
            << ". Nothing was reordered.\n";
    ctx.err.flush();
    // Uses the same exit code as a bad option, so every refusal of the command line ends with 1.
    throw ProgramExit(kExitBadOption);
  }
}

}  // namespace

void RefuseOptions(std::ostream& err, const std::string& message) {
  err << message << "\n" << kOptionList;
  err.flush();
  throw ProgramExit(kExitBadOption);
}

ReorderOptions ParseReorderOptions(const std::vector<std::string>& words, std::ostream& err) {
  ReorderOptions options;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string word = UpperCase(words[i]);
    if (word == "--LIST") {
      options.list = true;
    } else if (word == "--DRY-RUN") {
      options.dry_run = true;
    } else if (word == "--ORDER") {
      // A following word that starts with "--" is taken as the next option, not as a file name, so
      // "--order --dry-run" is refused instead of reading a file named "--dry-run".
      if (i + 1 == words.size() || words[i + 1].rfind("--", 0) == 0) {
        RefuseOptions(err, "--order needs the name of a file (\"-\" for standard input).");
      }
      options.order_file = words[++i];
    } else if (word.rfind("--", 0) == 0) {
      RefuseOptions(err, "Unknown option \"" + words[i] + "\".");
    }
  }
  return options;
}

ReorderOptions ReadReorderOptions(Context& ctx) {
  std::vector<std::string> words;
  // The first word is the command word itself and is left out.
  if (ctx.args.size() > 1) words.assign(ctx.args.begin() + 1, ctx.args.end());
  ReorderOptions options = ParseReorderOptions(words, ctx.err);
  if (options.order_file) {
    const std::string& name = *options.order_file;
    const std::string text = ReadOrderText(ctx, name);
    try {
      // Parse errors name "standard input" for "-" and the file name as given otherwise.
      options.order = ParseOrderText(text, name == "-" ? "standard input" : name);
    } catch (const OrderError& e) {
      ctx.err << e.what() << " Nothing was reordered.\n";
      ctx.err.flush();
      throw ProgramExit(kExitBadOption);
    }
  }
  return options;
}

}  // namespace pelk
