/*
 * Turns a scanned PT2P plan into the dry-run report: totals first, then one line per conference
 * text to rename, the files to write, and the existing files to replace. Every figure comes from
 * the plan. When the plan left users or files converted unset, they count as zero, so the skipped
 * figure is then the whole count.
 */
#include "convert/conversion_summary.h"

#include "convert/tavi_files.h"
#include "formats/config_record.h"

namespace pelk {
namespace {

// Uses the singular only for exactly 1, so 0 reads "0 messages".
std::string Count(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Folder(const std::string& dir) {
  // An empty MainDir means the current folder, which is named in words instead of being left
  // blank.
  return dir.empty() ? "the current folder" : dir;
}

}  // namespace

void WriteConversionSummary(std::ostream& out, const Pt2pPlan& plan,
                            const std::optional<std::string>& existing_board) {
  const std::string& dir = plan.tavi.MainDir;
  const int high = plan.high_conference();
  // The totals are summed before printing because the totals line comes before the per-conference
  // lines.
  uint64_t messages = 0, placeholders = 0;
  for (const Pt2pPlan::Conference& c : plan.conferences) {
    messages += c.messages;
    placeholders += c.placeholders;
  }
  const uint64_t users = plan.users_converted.value_or(0);
  const uint64_t files = plan.files_converted.value_or(0);
  // The header count is messages plus placeholders. Skipped is the scanned count minus the
  // converted count: 3 users with 2 converted shows 1 skipped.
  out << "PT2P dry run: every check passed; nothing has been changed.\n\n"
      << "TAVI installation: " << plan.config_path << ", board \"" << plan.tavi.BbsName
      << "\", main folder " << Folder(dir) << "\n"
      << "Users:        " << plan.tavi_users << " in users.dat: " << users << " converted, "
      << plan.tavi_users - users << " skipped\n"
      << "Conferences:  " << high + 1 << " (0 to " << high << "): "
      << Count(messages, "message", "messages") << ", "
      << Count(messages + placeholders, "header", "headers") << " with "
      << Count(placeholders, "placeholder", "placeholders") << "\n"
      << "File entries: " << plan.file_entries << " in fildir: " << files << " converted, "
      << plan.file_entries - files << " skipped; "
      << Count(static_cast<uint64_t>(plan.high_file_area()) + 1, "file area", "file areas")
      << " (0 to " << plan.high_file_area() << ")\n\n"
      << "Texts it would rename, and the headers it would write beside them:\n";
  // Reads plan.conferences by index up to high, so it must hold at least high + 1 entries.
  for (int c = 0; c <= high; ++c) {
    const Pt2pPlan::Conference& conference = plan.conferences[c];
    out << "  " << InDir(dir, TaviMessageTextName(c)) << " -> "
        << InDir(dir, MessageTextName(c)) << ": "
        << Count(conference.messages, "message", "messages");
    if (conference.placeholders != 0) {
      out << ", " << Count(conference.placeholders, "placeholder", "placeholders");
    }
    out << "\n";
  }
  // With high 0 one name is shown; otherwise the first and the last, as in msgheade.000 to
  // msgheade.001.
  auto range = [&](std::string (*name)(int)) {
    std::string first = InDir(dir, name(0));
    return high == 0 ? first : first + " to " + InDir(dir, name(high));
  };
  out << "\nFiles it would write: " << ConvertedConfigName() << ", " << AreaListName()
      << " (current folder)\n"
      << "  " << InDir(dir, PelkUsersName()) << ", " << InDir(dir, PelkUsersIndexName()) << ", "
      << InDir(dir, FileDatabaseName()) << "\n"
      << "  " << range(MessageHeadersName) << ", " << range(ConferencePointersName) << "\n";
  // When nothing would be replaced, the note about a PELK installation is left out.
  if (plan.replaced.empty()) {
    out << "Existing files it would replace: none\n";
    return;
  }
  out << "Existing files it would replace (" << plan.replaced.size() << "):\n";
  for (const std::string& path : plan.replaced) out << "  " << path << "\n";
  out << "A PELK installation is here already";
  if (existing_board) {
    out << " (" << ConvertedConfigName() << " of board \"" << *existing_board << "\")";
  }
  out << ": the conversion would overwrite the files above.\n";
}

}  // namespace pelk
