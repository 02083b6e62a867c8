#pragma once
// StringPair: a tag and its value (a PGN tag name and its text), used by the
// games-file writer's tag lists.

#include <string>

struct StringPair {
  StringPair() = default;
  StringPair(const char* tagText, const char* valueText)
      : tag(tagText ? tagText : ""), value(valueText ? valueText : "") {}

  std::string tag;
  std::string value;
};
