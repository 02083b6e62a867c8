/*
 * Tests and splits command text without copying it. The two argument helpers return pointers into
 * the caller's string, or an empty literal, so a result is valid only while that string lives.
 */
#include "frontend/cmdtext.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

bool exact(const char* command, const char* word) { return std::strcmp(command, word) == 0; }

bool prefix(const char* command, const char* word, std::size_t n) {
  return std::strncmp(command, word, n) == 0;
}

bool starts_with(const std::string& text, const char* word) {
  return text.compare(0, std::strlen(word), word) == 0;
}

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* command_argument(const char* command, std::size_t position) {
  // A position equal to the length is allowed and lands on the terminating NUL, which reads as an
  // empty argument.
  return std::strlen(command) >= position ? command + position : "";
}

const char* text_after_word(const char* command) {
  const char* blank = std::strchr(command, ' ');
  return blank == nullptr ? "" : blank + 1;
}

bool read_int(const char* text, int& value) {
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text) return false;
  // Where long is 32 bits errno reports the overflow; where it is wider the INT limits do, so
  // 3000000000 is refused either way.
  if (errno == ERANGE || number > INT_MAX || number < INT_MIN) return false;
  value = static_cast<int>(number);
  return true;
}

bool get_value(const char*& cursor, std::string& word) {
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  if (*cursor == '\0') return false;
  const char* start = cursor;
  while (*cursor != '\0' && *cursor != ' ' && *cursor != '\t') ++cursor;
  word.assign(start, cursor);
  return true;
}
