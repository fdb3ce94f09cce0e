// The files of every conference: msgusr.NNN (the users' pointers),
// msgtext.NNN (the texts) and msgheade.NNN (the headers).
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "check/checks.h"
#include "common/text.h"
#include "formats/coding.h"
#include "formats/conference_pointers.h"
#include "formats/message_header.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

constexpr size_t kBufferBytes = 1 << 16;
const IfMissing kRequired{FindingKind::kProblem, "missing"};

// A user's pointer record: FlagsB flag 1 says the user has a pointer, and
// only then may Pointer be other than 0; pointers go up to 32767; flags 1
// and 2 of FlagsB exclude each other.
void CheckPointers(Board& b, const std::string& name, File& file) {
  const uint64_t size = file.Size();
  constexpr uint64_t kHead = ConferenceHead::kSize + PointerRecord::kSize;
  if (b.users && size != kHead + PointerRecord::kSize * *b.users) {
    b.report.Problem(name, std::to_string(size) + " bytes, where " + std::to_string(*b.users) +
                               " users need 24 + 4 x " + std::to_string(*b.users) + " = " +
                               std::to_string(kHead + PointerRecord::kSize * *b.users));
  } else if (size < kHead) {
    b.report.Problem(name, std::to_string(size) + " bytes, shorter than the 24-byte head");
  }
  if (size <= kHead) return;
  uint64_t users = (size - kHead) / PointerRecord::kSize;
  if (b.users) users = std::min<uint64_t>(users, *b.users);
  file.Seek(kHead);
  RecordReader reader(file, PointerRecord::kSize, kBufferBytes);
  constexpr uint8_t kHasPointer = 1 << 1, kNoPointer = 1 << 2;
  for (uint64_t k = 0; k < users; ++k) {
    const PointerRecord r = PointerRecord::Decode(reader.Next());
    const char* wrong = nullptr;
    if ((r.FlagsB & kHasPointer) && (r.FlagsB & kNoPointer)) {
      wrong = "FlagsB has both flag 1 (a pointer) and flag 2";
    } else if (!(r.FlagsB & kHasPointer) && r.Pointer != 0) {
      wrong = "Pointer is set without flag 1 of FlagsB";
    } else if (r.Pointer > 32767) {
      wrong = "Pointer is above 32767";
    }
    if (wrong) {
      b.report.Problem(name, "user " + std::to_string(k) + ": " + wrong + " (Pointer " +
                                 std::to_string(r.Pointer) + ", FlagsB " +
                                 std::to_string(r.FlagsB) + ")");
    }
  }
}

// Reads the texts through once, so that a file that cannot be read shows.
void ReadThrough(File& file) {
  static std::vector<uint8_t> buffer(kBufferBytes);
  while (file.ReadSome(buffer) > 0) {
  }
}

// Headers: message numbers ascending without gaps, sender and addressee
// user numbers of this board (or 65535), and placeholders (Flags 5) with
// no text and no links that repeat the header before them.
void CheckHeaders(Board& b, const std::string& name, File& file) {
  const uint64_t size = file.Size();
  const uint64_t headers = size / MessageHeader::kSize;
  if (size % MessageHeader::kSize != 0) {
    b.report.Problem(name, std::to_string(size) + " bytes, not a whole number of 140-byte "
                           "headers (" + std::to_string(headers) + " whole ones)");
  }
  using H = MessageHeader;
  RecordReader reader(file, H::kSize, kBufferBytes);
  std::array<uint8_t, H::kSize> previous{};
  for (uint64_t k = 0; k < headers; ++k) {
    std::span<const uint8_t> h = reader.Next();
    const uint16_t number = GetU16(h, H::kNumber);
    // Made only for a finding: most headers have none.
    auto where = [&] {
      return "header " + std::to_string(k) + " (message " + std::to_string(number) + ")";
    };
    const uint16_t before = GetU16(previous, H::kNumber);
    if (k > 0 && number != static_cast<uint16_t>(before + 1)) {
      b.report.Problem(name, where() + " follows message " + std::to_string(before) +
                                 (number > before ? ": a gap" : ": out of order"));
    }
    for (auto [field, offset] : {std::pair{"FromUser", H::kFromUser}, {"ToUser", H::kToUser}}) {
      const uint16_t user = GetU16(h, offset);
      if (!b.IsUserOrNone(user)) {
        b.report.Problem(name, where() + ": " + field + " " + std::to_string(user) +
                                   " is not a user of pelkusr.dat (" +
                                   std::to_string(*b.users) + " users)");
      }
    }
    if (GetU8(h, H::kFlags) == H::kPlaceholderFlags) {
      const auto text_and_links = h.subspan(H::kLinkA, H::kBbsFields - H::kLinkA);
      if (k == 0) {
        b.report.Note(name, where() + ": a placeholder (Flags 5) as the first header");
      } else if (std::any_of(text_and_links.begin(), text_and_links.end(),
                             [](uint8_t x) { return x != 0; })) {
        b.report.Note(name, where() + ": a placeholder (Flags 5) with a text or links");
      } else if (std::memcmp(h.data() + H::kFromName, previous.data() + H::kFromName,
                             H::kLinkA - H::kFromName) != 0) {
        b.report.Note(name, where() + ": a placeholder (Flags 5) whose names, users, subject or "
                                    "date differ from the header before it");
      }
    }
    std::copy(h.begin(), h.end(), previous.begin());
  }
}

}  // namespace

void CheckConferences(Board& b) {
  const std::string& main = b.config.MainDir;
  for (int n = 0; n <= b.last_conference; ++n) {
    const std::string nnn = ThreeDigit(n);
    const std::string pointers = InDir(main, "msgusr." + nnn);
    const std::string texts = InDir(main, "msgtext." + nnn);
    const std::string headers = InDir(main, "msgheade." + nnn);
    CheckFile(b, pointers, kRequired, [&](File& f) { CheckPointers(b, pointers, f); });
    CheckFile(b, texts, kRequired, ReadThrough);
    CheckFile(b, headers, kRequired, [&](File& f) { CheckHeaders(b, headers, f); });
  }
}

}  // namespace pelk
