// pelkbmsg.cfg, the conference list: every conference line names a
// conference of the board. The board may have no list at all (the
// conversion writes none); the BBS's own configuration makes it.
#include "check/checks.h"
#include "platform/text_file.h"
#include "reorder/conference_list.h"

namespace pelk {

void CheckConferenceList(Board& b) {
  const std::string name = "pelkbmsg.cfg";
  CheckFile(b, name, {FindingKind::kNote, ""}, [&](File& file) {
    const std::vector<std::string> lines = ReadAllLines(file);
    for (size_t at : ConferenceLinePositions(lines)) {
      const std::string line = "line " + std::to_string(at + 1);
      auto number = ConferenceLineNumber(lines[at]);
      if (!number) {
        b.report.Note(name, line +
                                " stands where a conference line belongs but carries no "
                                "conference number");
      } else if (*number < 0 || *number > b.config.HighConference) {
        b.report.Problem(name, line + " names conference " + std::to_string(*number) +
                                   ", which does not exist (HighConference " +
                                   std::to_string(b.config.HighConference) + ")");
      }
    }
  });
}

}  // namespace pelk
