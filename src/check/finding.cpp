/*
 * Copies the arguments of a phrase into fixed storage inside the message and rebuilds them on
 * request. The constructor packs text end to end in one byte buffer and notes offsets, and Args
 * turns those back into views, so a copied message reads its own bytes. Phrases are held by
 * address and must outlive the message.
 */
#include "check/finding.h"

#include <algorithm>

namespace tw {

Message::Message(const Phrase& phrase, std::initializer_list<Arg> args) : phrase_(&phrase) {
  for (const Arg& arg : args) {
    if (count_ == kMaxArgs) break;
    Stored& stored = args_[count_++];
    stored.kind = arg.kind();
    switch (arg.kind()) {
      case Arg::Kind::kNumber:
        stored.number = arg.number();
        break;
      case Arg::Kind::kPhrase:
        stored.phrase = &arg.phrase();
        break;
      case Arg::Kind::kFileName:
      case Arg::Kind::kSystemText:
      case Arg::Kind::kProgramText:
      case Arg::Kind::kTableBytes: {
        // Text that no longer fits is cut: with 510 of the 512 bytes used, an argument of 6 bytes
        // keeps 2, and later ones keep none but still count as arguments.
        const std::size_t kept = std::min(arg.bytes().size(), kBytes - used_);
        std::copy_n(arg.bytes().begin(), kept, bytes_.begin() + used_);
        stored.offset = used_;
        stored.size = static_cast<std::uint16_t>(kept);
        stored.utf8 = arg.utf8();
        used_ = static_cast<std::uint16_t>(used_ + kept);
        break;
      }
    }
  }
}

// The span returned points into the caller's `storage`, which must live as long as the span is
// read.
std::span<const Arg> Message::Args(std::array<Arg, kMaxArgs>& storage) const {
  for (std::size_t a = 0; a < count_; ++a) {
    const Stored& stored = args_[a];
    const std::string_view bytes(bytes_.data() + stored.offset, stored.size);
    switch (stored.kind) {
      case Arg::Kind::kNumber:
        storage[a] = Arg(stored.number);
        break;
      case Arg::Kind::kPhrase:
        storage[a] = Arg(*stored.phrase);
        break;
      case Arg::Kind::kFileName:
        storage[a] = Arg::FileName(bytes);
        break;
      case Arg::Kind::kSystemText:
        storage[a] = Arg::SystemText(bytes);
        break;
      case Arg::Kind::kProgramText:
        storage[a] = Arg::ProgramText(bytes);
        break;
      case Arg::Kind::kTableBytes:
        storage[a] = Arg::TableBytes(bytes, stored.utf8);
        break;
    }
  }
  return {storage.data(), count_};
}

bool Message::SameCause(const Message& other) const {
  if (phrase_ != other.phrase_ || count_ != other.count_) return false;
  for (std::size_t a = 0; a < count_; ++a) {
    if (args_[a].kind != other.args_[a].kind) return false;
    // Phrases compare by address; numbers and text are passed over.
    if (args_[a].kind == Arg::Kind::kPhrase && args_[a].phrase != other.args_[a].phrase) {
      return false;
    }
  }
  return true;
}

}  // namespace tw
