// The token splitter of the locator answers, of the report lists' column
// texts and of the route page: given a text, it starts at its beginning;
// given none, it goes on where it stopped. Each call returns the text up to
// the first delimiter (two delimiters in a row give an empty text), or the
// whole rest when no delimiter follows; none once nothing is left.
// Double-byte characters are stepped over whole.
//
// The splitter keeps its position in the object, so every parse has its own
// and two parses never disturb each other; it never writes into the text it
// splits (the pieces are views of it), so splitting a stored text for
// drawing leaves it whole. The text must outlive the pieces.
#pragma once

#include <optional>
#include <string_view>

class CTokenSplitter {
 public:
  std::optional<std::string_view> SplitToken(std::optional<std::string_view> text, std::string_view delimiters);

 private:
  std::optional<std::string_view> rest_;
};
