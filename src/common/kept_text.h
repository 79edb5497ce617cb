// A text the run keeps from one nodelist line to the next (an entry's name, place,
// operator or telephone number), held in room made once, so it is handled 16 bytes a step.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

#include "common/failure.h"
#include "common/text.h"

namespace tabulon {

// Bytes past a kept text's end that may be read and written.
inline constexpr std::size_t kKeptRoom = 16;

class KeptText {
 public:
  KeptText() = default;
  KeptText(std::string_view text) { *this = text; }  // NOLINT: a text is what it keeps
  // Copies `text` into the room; one longer than kMaxTextLength is error 5 (Illegal
  // function call).
  KeptText& operator=(std::string_view text) {
    if (text.size() > kMaxTextLength) Raise(Error::kIllegalFunctionCall);
    std::memcpy(Room(), text.data(), text.size());
    size_ = text.size();
    return *this;
  }

  // The room: kMaxTextLength + kKeptRoom bytes, made at the first call.
  char* Room() {
    if (!room_) room_ = std::make_unique_for_overwrite<char[]>(kMaxTextLength + kKeptRoom);
    return room_.get();
  }
  // The text is now the first `size` bytes of the room.
  void SetSize(std::size_t size) { size_ = size; }

  // The text, with kKeptRoom readable bytes after it.
  std::string_view view() const { return {room_ ? room_.get() : kNoRoom, size_}; }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const KeptText& text, std::string_view other) {
    return text.view() == other;
  }
  friend std::ostream& operator<<(std::ostream& out, const KeptText& text) {
    return out << text.view();
  }

 private:
  // What an empty text that has no room yet reads.
  static constexpr char kNoRoom[kKeptRoom] = {};

  std::unique_ptr<char[]> room_;
  std::size_t size_ = 0;
};

}  // namespace tabulon
