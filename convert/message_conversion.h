// The message-base phase of PT2P. For each conference 0 to the highest,
// TAVI's text file mtext.NN is renamed to msgtext.0NN and its message
// records in message.NN are rewritten into msgheade.0NN. Headers follow the
// expected message number: where TAVI skipped numbers, placeholders
// (Flags 5, no links, no text) fill the gap and repeat the header written
// before them. Senders and addressees are named from the in-memory copy of
// users.dat; a number that names no TAVI user record fails as the read of
// that record would (error 100).
#pragma once

#include <vector>

#include "common/context.h"
#include "common/prefetch.h"
#include "convert/user_conversion.h"
#include "formats/message_header.h"
#include "formats/tavi_message.h"

namespace pelk {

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
  // Advances the expected number before the message numbered `number`;
  // true when that calls for one more placeholder, which it then puts in
  // the header buffer.
  bool NextPlaceholder(int16_t number);
  void BuildHeader(const TaviMessage& message);

  const TaviUsers& users_;
  std::string users_path_;
  std::string source_;
  uint16_t expected_ = 0;
  bool started_ = false;  // the current message has advanced the number
  // The header written last, which a placeholder repeats, and its names.
  MessageHeader last_;
  const NameField* from_;
  const NameField* to_;
};

template <typename Emit>
void MessageBaseConverter::Add(const TaviMessage& message, Emit&& emit) {
  started_ = false;
  while (NextPlaceholder(message.Number)) {
    emit(static_cast<const MessageHeader&>(last_), *from_, *to_);
  }
  BuildHeader(message);
  emit(static_cast<const MessageHeader&>(last_), *from_, *to_);
}

void ConvertMessageBases(Context& ctx, int high_conference, const TaviUsers& users);

}  // namespace pelk
