// TAVI's records as the conversion decodes them: the configuration (8813
// bytes), a user (512), a message (62) and a file-directory entry (256).
// The first byte picks the kind, the rest is the record. Each is decoded,
// converted as PT2P converts it, and the PELK record it gives must encode
// and decode back to the same bytes.
#include <span>
#include <vector>

#include "convert/config_conversion.h"
#include "convert/file_directory_conversion.h"
#include "convert/message_conversion.h"
#include "convert/user_conversion.h"
#include "formats/tavi_config.h"
#include "formats/tavi_file_entry.h"
#include "formats/tavi_message.h"
#include "formats/tavi_user.h"
#include "fuzz/support/check.h"
#include "platform/dos_error.h"

namespace {

// The run-time error of a text position that does not fit a longint.

template <typename Record>
void CheckStable(const Record& record) {
  auto bytes = record.Encode();
  auto again = Record::Decode(bytes).Encode();
  FUZZ_CHECK(bytes == again);
}

// Three TAVI users; the second is not taken over.
pelk::TaviUsers SmallUserTable() {
  pelk::TaviUsers users;
  users.UserNumberMap = {0, pelk::kNoUser, 1};
  users.MessageNames = {"Anna", "Gone", "Bo"};
  return users;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      if (rest.size() < pelk::TaviConfig::kSize) return 0;
      auto tavi = pelk::TaviConfig::Decode(rest.first(pelk::TaviConfig::kSize));
      CheckStable(pelk::ConvertConfig(tavi));
      break;
    }
    case 1: {
      if (rest.size() < pelk::TaviUserRecord::kSize) return 0;
      auto tavi = pelk::TaviUserRecord::Decode(rest.first(pelk::TaviUserRecord::kSize));
      (void)pelk::IsSkippedTaviUser(tavi);
      FUZZ_CHECK(pelk::MessageName(tavi.Name).size() <= tavi.Name.size());
      CheckStable(pelk::ConvertUser(tavi));
      break;
    }
    case 2: {
      // A conference's messages, in file order.
      pelk::TaviUsers users = SmallUserTable();
      pelk::MessageBaseConverter converter(users, "MAIN\\users.dat", "MAIN\\message.00");
      std::vector<pelk::MessageHeader> out;
      for (size_t at = 0; at + pelk::TaviMessage::kSize <= rest.size();
           at += pelk::TaviMessage::kSize) {
        auto m = pelk::TaviMessage::Decode(rest.subspan(at, pelk::TaviMessage::kSize));
        const bool position_fits = pelk::TruncReal48(m.TextPos).has_value();
        size_t before = out.size();
        try {
          converter.Add(m, out);
        } catch (const pelk::DosError& e) {
          // A sender or addressee beyond users.dat ends the conversion
          // with a read error, a text position beyond 2^31 with error 207.
          FUZZ_CHECK(e.code() == pelk::kReadPastEnd ||
                     (e.code() == pelk::kInvalidFloatingPoint && !position_fits));
          break;
        }
        FUZZ_CHECK(position_fits);
        FUZZ_CHECK(out.size() > before);
        // Placeholders fill a gap of at most the numbers in between.
        FUZZ_CHECK(out.size() - before <= 65536);
        for (size_t i = before; i < out.size(); ++i) CheckStable(out[i]);
        if (out.size() > 200000) break;
      }
      break;
    }
    case 3: {
      if (rest.size() < pelk::TaviFileEntry::kSize) return 0;
      auto entry = pelk::TaviFileEntry::Decode(rest.first(pelk::TaviFileEntry::kSize));
      pelk::TaviUsers users = SmallUserTable();
      if (auto record = pelk::ConvertFileEntry(entry, users)) CheckStable(*record);
      break;
    }
  }
  return 0;
}
