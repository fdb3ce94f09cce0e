/*
 * Converts each conference's TAVI message records into PELK message headers. ConvertMessageBases
 * first renames the conference's text file through the journaled RenameStep. It then streams the
 * records through a fresh MessageBaseConverter, which keeps the numbering state and the last
 * header for that conference. Each header is encoded straight into the output buffer together with
 * its name fields. Names are prefetched eight records ahead. ThrowMessageRecordError reproduces
 * the converter's checks, in the same order, for use before any file changes.
 */
#include "convert/message_conversion.h"

#include "convert/keep_partial.h"
#include "convert/progress.h"
#include "convert/tavi_files.h"
#include "platform/dos_error.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

// How many records ahead the names are fetched: far enough for a fetch
// from memory to finish before the message is converted.
constexpr size_t kNamePrefetchDistance = 8;

// "ALL", the addressee or sender -1.
const MessageHeader::NameField& AllField() {
  // A function-local static is built once, on first use, so the pointers that from_ and to_ keep
  // to it stay valid for the rest of the run.
  static const MessageHeader::NameField field = MessageHeader::EncodeName("ALL");
  return field;
}

// Only -1 means no link and becomes 0. Other negative values wrap in the cast.
uint16_t Link(int16_t tavi_link) {
  return tavi_link == -1 ? 0 : static_cast<uint16_t>(tavi_link);
}

}  // namespace

DosError NoSuchUserError(const std::string& users_path, int tavi_number,
                         const std::string& source) {
  // kReadPastEnd is the code the read of a missing users.dat record would fail with; the test
  // expects code 100 and the users path.
  return DosError(kReadPastEnd, "read", users_path,
                  "user " + IntToStr(tavi_number) + " named in " + source);
}

DosError TextPositionError(const std::string& source, int number) {
  return DosError(kInvalidFloatingPoint, "convert", source,
                  "text position of message " + IntToStr(number) + " out of range");
}

void ThrowMessageRecordError(std::span<const uint8_t> record, size_t users,
                             const std::string& users_path, const std::string& source) {
  // Sender first, then addressee, as BuildHeader calls Party. The first unknown party decides the
  // error.
  for (int16_t party : TaviMessage::PartiesOf(record)) {
    if (!IsKnownParty(party, users)) throw NoSuchUserError(users_path, party, source);
  }
  // Reaching this line assumes that MessageRecordConverts was false. With both parties known, the
  // text position must be what failed.
  throw TextPositionError(source, TaviMessage::NumberOf(record));
}

MessageBaseConverter::MessageBaseConverter(const TaviUsers& users,
                                           std::string users_path, std::string source)
    : users_(users),
      users_path_(std::move(users_path)),
      source_(std::move(source)),
      from_(&AllField()),
      to_(&AllField()) {}

void MessageBaseConverter::Party(int16_t tavi_number, const NameField*& name,
                                 uint16_t& user) const {
  // A party of -1 is named "ALL" and gets no PELK user number.
  if (tavi_number == -1) {
    name = &AllField();
    user = kNoUser;
    return;
  }
  // The range check must come before indexing MessageNames and UserNumberMap, since -2 or a number
  // at or past the count would read outside them.
  if (!IsKnownParty(tavi_number, users_.count())) {
    throw NoSuchUserError(users_path_, tavi_number, source_);
  }
  name = &users_.MessageNames.field(static_cast<size_t>(tavi_number));
  // This can be kNoUser for a TAVI user who was not taken over; the name is still that user's.
  user = users_.UserNumberMap[tavi_number];
}

void MessageBaseConverter::MakePlaceholder() {
  // Names, user numbers, subject and date stay those of the header before.
  last_.Flags = MessageHeader::kPlaceholderFlags;
  last_.LinkA = last_.LinkB = last_.LinkC = 0;
  last_.TextPos = 0;
  last_.TextLen = 0;
}

void MessageBaseConverter::BuildHeader(const TaviMessage& m) {
  MessageHeader& h = last_;
  h.Number = static_cast<uint16_t>(m.Number);
  // Bit 8 is always set, 1 comes from FirstFlag and 4 from SecondFlag, so both flags set give 13.
  h.Flags = static_cast<uint8_t>(8 | (m.FirstFlag != 0 ? 1 : 0) | (m.SecondFlag != 0 ? 4 : 0));
  // The sender is checked before the addressee, the order CheckMessageRecord follows.
  Party(m.Sender, from_, h.FromUser);
  Party(m.Addressee, to_, h.ToUser);
  h.Subject = m.Subject;
  h.DateTime = m.DateTime;
  // TAVI keeps its second and third links the other way round.
  h.LinkA = Link(m.Link46);
  h.LinkB = Link(m.Link50);
  h.LinkC = Link(m.Link48);
  // TruncReal48 returns nothing when the position does not fit an int32, that is at 2^31 or more.
  std::optional<int32_t> pos = TruncReal48(m.TextPos);
  if (!pos) throw TextPositionError(source_, m.Number);
  h.TextPos = *pos;
  h.TextLen = m.TextLen;
}

void ConvertMessageBases(Context& ctx, int high_conference, const TaviUsers& users,
                         const JournaledUpdate& update) {
  const std::string& dir = ctx.config.MainDir;
  for (int c = 0; c <= high_conference; ++c) {
    ShowLine(ctx.out, IntToStr(c));
    // The text is renamed before the headers are written.
    RenameStep(ctx.fs, update, InDir(dir, TaviMessageTextName(c)), InDir(dir, MessageTextName(c)));
    std::string source = InDir(dir, TaviMessagesName(c));
    auto in_file = ctx.fs.Open(source, OpenMode::kReadWrite);
    auto out_file = ctx.fs.Create(InDir(dir, MessageHeadersName(c)));
    RecordReader in(*in_file, TaviMessage::kSize);
    BufferedWriter out(*out_file);
    // A new converter for each conference restarts the expected message number and the repeated
    // header.
    MessageBaseConverter converter(users, InDir(dir, TaviUsersName()), source);
    KeepWrittenOnFailure(out, [&] {
      TaviMessage message;
      for (auto bytes = in.Next(); !bytes.empty(); bytes = in.Next()) {
        // PeekBuffered returns an empty span when the record eight ahead is not in the buffer, for
        // example near the end of the file. The prefetch is then skipped.
        if (auto ahead = in.PeekBuffered(kNamePrefetchDistance); !ahead.empty()) {
          converter.Prefetch(TaviMessage::PartiesOf(ahead));
        }
        TaviMessage::Decode(bytes, message);
        // The encoded name fields go straight into the record, so no name is decoded into a string
        // on this path.
        converter.Add(message, [&out](const MessageHeader& h, const auto& from,
                                      const auto& to) {
          h.EncodeTo(out.Extend(MessageHeader::kSize), from, to);
        });
      }
    });
    out.Flush();
    out_file->Close();
    in_file->Close();
  }
}

}  // namespace pelk
