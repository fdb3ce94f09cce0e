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

constexpr uint8_t kHasPointer = 1 << 1, kNoPointer = 1 << 2;

// What is wrong with a user's pointer record, or nullptr: FlagsB flag 1
// says the user has a pointer, and only then may Pointer be other than 0;
// pointers go up to 32767; flags 1 and 2 of FlagsB exclude each other.
const char* PointerFault(const PointerRecord& r) {
  if ((r.FlagsB & kHasPointer) && (r.FlagsB & kNoPointer)) {
    return "FlagsB has both flag 1 (a pointer) and flag 2";
  }
  if (!(r.FlagsB & kHasPointer) && r.Pointer != 0) return "Pointer is set without flag 1 of FlagsB";
  if (r.Pointer > 32767) return "Pointer is above 32767";
  return nullptr;
}

// Whether any of the pointer records in `records` is faulty: the same
// rules as PointerFault, in a form the compiler can run on many records at
// once, since most files have no fault at all.
bool AnyPointerFault(std::span<const uint8_t> records) {
  uint32_t any = 0;
  for (size_t at = 0; at + PointerRecord::kSize <= records.size(); at += PointerRecord::kSize) {
    const uint32_t pointer = records[at] | (records[at + 1] << 8);
    const uint32_t flags_b = records[at + 3];
    const uint32_t both = (flags_b & (kHasPointer | kNoPointer)) == (kHasPointer | kNoPointer);
    const uint32_t unflagged = ((flags_b & kHasPointer) == 0) & (pointer != 0);
    any |= both | unflagged | (pointer >> 15);
  }
  return any != 0;
}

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
  // Whole records only: a cut-short tail, already reported, is not read.
  for (uint64_t k = 0; k < users;) {
    auto batch = reader.NextRecords();
    if (batch.empty()) break;
    batch = batch.first(std::min<uint64_t>(batch.size(), PointerRecord::kSize * (users - k)));
    if (!AnyPointerFault(batch)) {
      k += batch.size() / PointerRecord::kSize;
      continue;
    }
    for (size_t at = 0; at < batch.size(); at += PointerRecord::kSize, ++k) {
      const PointerRecord r = PointerRecord::Decode(batch.subspan(at, PointerRecord::kSize));
      if (const char* fault = PointerFault(r)) {
        b.report.Problem(name, [&] {
          return "user " + std::to_string(k) + ": " + fault + " (Pointer " +
                 std::to_string(r.Pointer) + ", FlagsB " + std::to_string(r.FlagsB) + ")";
        });
      }
    }
  }
}

// One header, record k, beside the one before it: message numbers go up
// by one, sender and addressee are users of this board (or 65535), and a
// placeholder (Flags 5) has no text and no links and repeats the header
// before it.
[[gnu::noinline]] void CheckHeader(Board& b, const std::string& name, uint64_t k,
                                   std::span<const uint8_t> h, std::span<const uint8_t> previous) {
  using H = MessageHeader;
  const uint16_t number = GetU16(h, H::kNumber);
  // Made only for a finding: most headers have none.
  auto where = [&] {
    return "header " + std::to_string(k) + " (message " + std::to_string(number) + ")";
  };
  const uint16_t before = GetU16(previous, H::kNumber);
  if (k > 0 && number != static_cast<uint16_t>(before + 1)) {
    b.report.Problem(name, [&] {
      return where() + " follows message " + std::to_string(before) +
             (number > before ? ": a gap" : ": out of order");
    });
  }
  struct UserField {
    const char* name;
    size_t offset;
  };
  for (const UserField field : {UserField{"FromUser", H::kFromUser}, {"ToUser", H::kToUser}}) {
    const uint16_t user = GetU16(h, field.offset);
    if (!b.IsUserOrNone(user)) {
      b.report.Problem(name, [&] {
        return where() + ": " + field.name + " " + std::to_string(user) +
               " is not a user of pelkusr.dat (" + std::to_string(*b.users) + " users)";
      });
    }
  }
  if (GetU8(h, H::kFlags) != H::kPlaceholderFlags) return;
  const auto text_and_links = h.subspan(H::kLinkA, H::kBbsFields - H::kLinkA);
  if (k == 0) {
    b.report.Note(name, [&] { return where() + ": a placeholder (Flags 5) as the first header"; });
  } else if (std::any_of(text_and_links.begin(), text_and_links.end(),
                         [](uint8_t x) { return x != 0; })) {
    b.report.Note(name, [&] { return where() + ": a placeholder (Flags 5) with a text or links"; });
  } else if (std::memcmp(h.data() + H::kFromName, previous.data() + H::kFromName,
                         H::kLinkA - H::kFromName) != 0) {
    b.report.Note(name, [&] {
      return where() +
             ": a placeholder (Flags 5) whose names, users, subject or "
             "date differ from the header before it";
    });
  }
}

constexpr uint8_t kNoTextOrLinks[MessageHeader::kBbsFields - MessageHeader::kLinkA] = {};

// The offset in `headers` (whole headers) of the first one from `at` on
// that fails this quick test and needs a closer look: its number is the
// number of the header before (`previous`) plus one, its user numbers are
// below `users` or 65535, and a placeholder has no text or links and
// repeats the header before it. Most headers pass; the loop is kept to a
// few values so that it runs through them fast.
size_t FindHeaderToLookAt(std::span<const uint8_t> headers, size_t at, const uint8_t* previous,
                          uint32_t users) {
  using H = MessageHeader;
  for (; at < headers.size(); at += H::kSize) {
    const uint8_t* h = headers.data() + at;
    const uint16_t number = h[H::kNumber] | h[H::kNumber + 1] << 8;
    const uint16_t before = previous[H::kNumber] | previous[H::kNumber + 1] << 8;
    const uint32_t from = h[H::kFromUser] | h[H::kFromUser + 1] << 8;
    const uint32_t to = h[H::kToUser] | h[H::kToUser + 1] << 8;
    const bool ok = (number == static_cast<uint16_t>(before + 1)) &
                    ((from < users) | (from == H::kNoUser)) & ((to < users) | (to == H::kNoUser));
    if (!ok) break;
    // A placeholder passes when it has no text or links and repeats the
    // header before it.
    if (h[H::kFlags] == H::kPlaceholderFlags &&
        (std::memcmp(h + H::kLinkA, kNoTextOrLinks, sizeof kNoTextOrLinks) != 0 ||
         std::memcmp(h + H::kFromName, previous + H::kFromName, H::kLinkA - H::kFromName) != 0)) {
      break;
    }
    previous = h;
  }
  return at;
}

// The headers one after the other, with the size of the file.
void CheckHeaders(Board& b, const std::string& name, File& file) {
  using H = MessageHeader;
  const uint64_t size = file.Size();
  const uint64_t headers = size / H::kSize;
  if (size % H::kSize != 0) {
    b.report.Problem(name, std::to_string(size) +
                               " bytes, not a whole number of 140-byte headers (" +
                               std::to_string(headers) + " whole ones)");
  }
  RecordReader reader(file, H::kSize, kBufferBytes);
  // The header before the one looked at: in the same batch, or kept from
  // the end of the batch before.
  std::array<uint8_t, H::kSize> kept{};
  const uint8_t* previous = kept.data();
  const uint32_t users = b.users.value_or(H::kNoUser);
  for (uint64_t k = 0; k < headers;) {
    auto batch = reader.NextRecords();
    if (batch.empty()) break;
    batch = batch.first(std::min<uint64_t>(batch.size(), H::kSize * (headers - k)));
    size_t at = 0;
    while (at < batch.size()) {
      // The first header has none before it and is always looked at.
      if (k > 0) {
        const size_t next = FindHeaderToLookAt(batch, at, previous, users);
        if (next > at) previous = batch.data() + next - H::kSize;
        k += (next - at) / H::kSize;
        at = next;
        if (at == batch.size()) break;
      }
      const auto h = batch.subspan(at, H::kSize);
      CheckHeader(b, name, k, h, std::span<const uint8_t>(previous, H::kSize));
      previous = h.data();
      at += H::kSize;
      ++k;
    }
    std::copy_n(previous, H::kSize, kept.begin());
    previous = kept.data();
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
