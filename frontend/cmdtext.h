#pragma once
// Reading the text of a command: word tests, arguments, numbers and words.
// Used by the xboard dispatcher, the UCI handlers, pondering's queue, the
// game log and the test mode.

#include <cstddef>
#include <string>

// The command is the word.
bool exact(const char* command, const char* word);
// The command starts with the first n characters of the word.
bool prefix(const char* command, const char* word, std::size_t n);
// The text starts with the whole word.
bool starts_with(const std::string& text, const char* word);
bool is_blank(char c);

// The command from position onwards, or "" when it is shorter.
const char* command_argument(const char* command, std::size_t position);
// The text after the first blank of the command ("" when there is none).
const char* text_after_word(const char* command);
// Reads a decimal integer at the start of text (blanks skipped); false
// leaves value unchanged.
bool read_int(const char* text, int& value);
// The next blank-separated word at the cursor; false when only blanks remain.
bool get_value(const char*& cursor, std::string& word);
