#pragma once
// Book_Entry: one decoded entry of the opening book, a book move of one
// position with its frequency, recommendation, win/loss record and what
// learning stored in it. The reader decodes entries into it; the move choice
// reads its fields through the accessors.

#include <cstdint>

struct Book_Entry {
  uint64_t hashCode = 0;  // of the position, as Board::HashCode gives it
  uint8_t frequency = 0;
  uint8_t moveIndex = 0;  // in the position's repeatable move list
  uint8_t flags = 0;
  int8_t winloss = 0;
  float learnedScore = 0.0f;  // pawns
  uint8_t learnedResult = 0;  // the raw byte; its low 7 bits hold the value

  // Sets hash code, frequency, flags and move index; win/loss and learned
  // result become 0.
  void init(uint64_t hash, uint8_t freq, uint8_t entryFlags, uint8_t index);

  uint64_t hash_code() const { return hashCode; }
  bool is_last() const;
  // 0 to 155; 0 means the move is not to be played.
  int get_recommend() const;
  int get_winloss() const { return winloss; }
  // The frequency with its scale flags applied.
  unsigned get_frequency() const;
  // The 7-bit two's complement value of the learned-result byte.
  int get_learned_result() const;
  // Adds delta to the learned result when the sum stays within -63 to 63;
  // bit 7 of the byte keeps its value.
  void update_learned_result(int delta);
};
