// The message-base phase of PT2P. For each conference 0 to the highest,
// TAVI's text file mtext.NN is renamed to msgtext.0NN and its message
// records in message.NN are rewritten into msgheade.0NN. Headers follow the
// expected message number: where TAVI skipped numbers, placeholders
// (Flags 5, no links, no text) fill the gap and repeat the header written
// before them. Senders and addressees are named from the in-memory copy of
// users.dat; a number that names no TAVI user record fails as the read of
// that record would (error 100).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/context.h"
#include "common/journaled_update.h"
#include "common/prefetch.h"
#include "convert/user_conversion.h"
#include "formats/message_header.h"
#include "formats/tavi_message.h"
#include "platform/dos_error.h"

namespace pelk {

// The expected message number E of a conference. The first message sets
// it; each later one advances it by one, and where it is then still below
// the message's number, placeholders numbered from E on fill the gap up to
// that number. E counts unsigned (0 to 65535) and message numbers are
// signed, so a negative number never calls for placeholders; a first
// number of 0 leaves E at 0, so the next message sets it afresh.
class MessageNumbering {
 public:
  // The placeholders due before a message: `count` of them, numbered from
  // `first` on.
  struct Gap {
    uint16_t first = 0;
    uint32_t count = 0;
  };
  Gap Before(int16_t number) {
    if (expected_ == 0) {
      expected_ = static_cast<uint16_t>(number);
      return {};
    }
    ++expected_;
    if (static_cast<int32_t>(expected_) >= number) return {};
    Gap gap{expected_, static_cast<uint32_t>(number - expected_)};
    expected_ = static_cast<uint16_t>(number);
    return gap;
  }

 private:
  uint16_t expected_ = 0;
};

// A sender or addressee: -1 ("ALL") or the number of a record of users.dat,
// which holds `users` records.
inline bool IsKnownParty(int16_t tavi_number, size_t users) {
  return tavi_number == -1 || (tavi_number >= 0 && static_cast<size_t>(tavi_number) < users);
}
// The error the conversion ends with for a sender or addressee that names
// no record of users.dat (`users_path`): the read of that record fails.
DosError NoSuchUserError(const std::string& users_path, int tavi_number,
                         const std::string& source);
// The error for a text position of 2^31 or more.
DosError TextPositionError(const std::string& source, int number);
// Throws the first error the conversion of the record meets.
[[noreturn]] void ThrowMessageRecordError(std::span<const uint8_t> record, size_t users,
                                          const std::string& users_path,
                                          const std::string& source);
// Whether the conversion of an encoded message record goes through: its
// sender and addressee known, its text position in range.
inline bool MessageRecordConverts(std::span<const uint8_t> record, size_t users) {
  auto [from, to] = TaviMessage::PartiesOf(record);
  return IsKnownParty(from, users) && IsKnownParty(to, users) &&
         Real48FitsInt32(TaviMessage::TextPosExponentOf(record));
}
// Checks an encoded message record of `source` as its conversion will, in
// the same order (sender, addressee, text position), and throws the same
// error, without building anything.
inline void CheckMessageRecord(std::span<const uint8_t> record, size_t users,
                               const std::string& users_path, const std::string& source) {
  if (!MessageRecordConverts(record, users)) {
    ThrowMessageRecordError(record, users, users_path, source);
  }
}

// Converts the messages of one conference, in file order, into the headers
// to write. `source` names the file for error reports.
class MessageBaseConverter {
 public:
  MessageBaseConverter(const TaviUsers& users, std::string users_path,
                       std::string source);
  using NameField = MessageHeader::NameField;
  // Hands the headers for `message` (placeholders first) to `emit`, one
  // call each, as emit(header, from, to): the header is the converter's own
  // buffer, rebuilt in place for every header, and its names come apart as
  // encoded fields (its FromName and ToName stay empty).
  template <typename Emit>
  void Add(const TaviMessage& message, Emit&& emit);
  // Appends the headers for `message` (placeholders first), names and all,
  // to `out`.
  void Add(const TaviMessage& message, std::vector<MessageHeader>& out) {
    Add(message, [&out](const MessageHeader& h, const NameField& from, const NameField& to) {
      out.push_back(h);
      out.back().FromName = MessageHeader::DecodeName(from);
      out.back().ToName = MessageHeader::DecodeName(to);
    });
  }
  // Starts fetching the names of users `parties` from the users' table, so
  // that a message a few records on finds them in the cache.
  void Prefetch(std::array<int16_t, 2> parties) const {
    for (int16_t n : parties) {
      if (n < 0 || static_cast<size_t>(n) >= users_.count()) continue;
      users_.MessageNames.Prefetch(static_cast<size_t>(n));
      PrefetchLine(&users_.UserNumberMap[static_cast<size_t>(n)]);
    }
  }

 private:
  void Party(int16_t tavi_number, const NameField*& name, uint16_t& user) const;
  // Turns the header buffer into a placeholder (its number still to set).
  void MakePlaceholder();
  void BuildHeader(const TaviMessage& message);

  const TaviUsers& users_;
  std::string users_path_;
  std::string source_;
  MessageNumbering numbering_;
  // The header written last, which a placeholder repeats, and its names.
  MessageHeader last_;
  const NameField* from_;
  const NameField* to_;
};

template <typename Emit>
void MessageBaseConverter::Add(const TaviMessage& message, Emit&& emit) {
  MessageNumbering::Gap gap = numbering_.Before(message.Number);
  if (gap.count != 0) {
    MakePlaceholder();
    for (uint32_t k = 0; k < gap.count; ++k) {
      last_.Number = static_cast<uint16_t>(gap.first + k);
      emit(static_cast<const MessageHeader&>(last_), *from_, *to_);
    }
  }
  BuildHeader(message);
  emit(static_cast<const MessageHeader&>(last_), *from_, *to_);
}

// Part of PT2P's journaled update: finishing an interrupted one, a text
// renamed already is left as it is.
void ConvertMessageBases(Context& ctx, int high_conference, const TaviUsers& users,
                         const JournaledUpdate& update);

}  // namespace pelk
