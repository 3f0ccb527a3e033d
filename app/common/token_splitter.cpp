/*
 * Cuts a text into pieces at single-byte delimiters, keeping the unread remainder between calls.
 */
#include "app/common/token_splitter.h"

#include "platform/text/text.h"

std::optional<std::string_view> CTokenSplitter::SplitToken(std::optional<std::string_view> text,
                                                           std::string_view delimiters) {
  if (text) rest_ = text;
  // "a,b," gives a, b, then none: no empty piece follows a trailing delimiter.
  if (!rest_ || rest_->empty()) {
    rest_.reset();
    return std::nullopt;
  }
  const std::string_view rest = *rest_;
  for (std::size_t i = 0; i < rest.size(); i += plat::text::CharLength(rest, i)) {
    // A double-byte character's second byte may equal a delimiter.
    if (plat::text::CharLength(rest, i) == 1 && delimiters.find(rest[i]) != std::string_view::npos) {
      rest_ = rest.substr(i + 1);
      return rest.substr(0, i);
    }
  }
  rest_.reset();
  return rest;
}
