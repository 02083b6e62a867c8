// The material balance with its drawish reductions, trade-down and minor
// piece imbalance terms, and the two score texts.

#include "eval/material.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/util.h"

namespace {

// Both score texts turn the gap to this base into a move count by halving it: a mate score of 9995
// gives (10001 - 9995) / 2 = 3.
constexpr int MateBase = 10001;
constexpr int TradeDownThreshold = 3 * PAWN_VALUE;
// Eight points per level of difference, so a lead of six levels gives 48 and seven already meets
// the cap of 50.
constexpr int TradeDownLevelFactor = 8;
constexpr int TradeDownCap = 50;
constexpr int TradeDownLevelSum = 32;
constexpr int ImbalanceBonus = 50;
constexpr int SmallImbalanceBonus = 25;
constexpr int MaxPawnDifferenceForBishops = 3;

// Asks for exactly these pieces under PiecesMask, in one direction; drawishBalance calls it with
// both orders.
bool rookAgainstMinor(const Material& rookSide, const Material& minorSide) {
  const int32_t minor = minorSide.infobits() & Material::PiecesMask;
  return (rookSide.infobits() & Material::PiecesMask) == Material::KR &&
         (minor == Material::KB || minor == Material::KN);
}

// Symmetric in its arguments, so both sides see the same verdict and MaterialScore shrinks the
// difference equally for each. Bishop against bishop counts while the pawn counts differ by at
// most three.
bool drawishBalance(const Material& own, const Material& other) {
  const bool bishops = (own.infobits() & Material::PiecesMask) == Material::KB &&
                       (other.infobits() & Material::PiecesMask) == Material::KB &&
                       Abs(own.pawn_count() - other.pawn_count()) <= MaxPawnDifferenceForBishops;
  return bishops || rookAgainstMinor(own, other) || rookAgainstMinor(other, own);
}

// Rewards the side with the higher level more as the board empties. With levels 12 and 9, h is 24
// and the sum 21 falls 11 short of 32, giving base + 35; with the sides swapped it gives base -
// 35.
int tradeDown(int base, const Material& own, const Material& other) {
  const int ownLevel = own.material_level();
  const int otherLevel = other.material_level();
  const int h =
      Max(-TradeDownCap, Min(TradeDownCap, TradeDownLevelFactor * (ownLevel - otherLevel)));
  const int sum = ownLevel + otherLevel;
  if (sum >= TradeDownLevelSum) return base + h;
  return h > 0 ? base + h + (TradeDownLevelSum - sum) : base + h - (TradeDownLevelSum - sum);
}

// Reached with equal queens but unequal rooks and minors. A lead of two or more minors decides by
// itself, so past the first two tests the minor counts differ by exactly one.
int rookMinorImbalance(int base, const Material& own, const Material& other) {
  const int ownMinors = own.minor_count();
  const int otherMinors = other.minor_count();
  const int ownRooks = own.rook_count();
  const int otherRooks = other.rook_count();
  if (ownMinors - otherMinors >= 2) return base + ImbalanceBonus;
  if (otherMinors - ownMinors >= 2) return base - ImbalanceBonus;
  if (ownRooks >= otherMinors) return base + (ownRooks == 1 ? ImbalanceBonus : SmallImbalanceBonus);
  if (otherRooks >= ownMinors)
    return base - (otherRooks == 1 ? ImbalanceBonus : SmallImbalanceBonus);
  return base;
}

int minorImbalance(int base, const Material& own, const Material& other) {
  const int ownMinors = own.minor_count();
  const int otherMinors = other.minor_count();
  if (ownMinors == otherMinors) return base;
  // With equal queens and rooks, exactly one extra minor earns the bonus; a larger lead leaves the
  // base as it is.
  if (own.queen_count() == other.queen_count()) {
    if (own.rook_count() != other.rook_count()) return rookMinorImbalance(base, own, other);
    if (otherMinors - ownMinors == 1) return base - ImbalanceBonus;
    if (ownMinors - otherMinors == 1) return base + ImbalanceBonus;
    return base;
  }
  // The queenless side needs at least two more minors than the other to escape the deduction:
  // three against two still costs 50, four against two does not.
  if (own.queen_count() == 0 && ownMinors <= otherMinors + 1) return base - ImbalanceBonus;
  if (other.queen_count() == 0 && otherMinors <= ownMinors + 1) return base + ImbalanceBonus;
  return base;
}

}  // namespace

int MaterialScore(const Board& board, ColorType side) {
  const Material& own = board.getMaterial(side);
  const Material& other = board.getMaterial(OppositeColor(side));
  const int diff = own.value() - other.value();
  // Takes a quarter off. The division truncates toward zero, so both signs shrink alike: 10
  // becomes 8 and -10 becomes -8.
  const int base = drawishBalance(own, other) ? diff - diff / 4 : diff;
  // Without pawns on either side the trade-down and imbalance terms are left out.
  if (own.no_pawns() && other.no_pawns()) return base;
  // Tests the unreduced difference, so the drawish cut does not change which term applies. Exactly
  // three pawns still goes to the imbalance branch.
  if (Abs(diff) > TradeDownThreshold) return tradeDown(base, own, other);
  return minorImbalance(base, own, other);
}

int material_score(const Board& board) { return MaterialScore(board, board.Side()); }

namespace {

// Copies a text into a caller's buffer of the given size, cut to fit.
void copyText(const char* text, char* buffer, int size) {
  // One byte is kept for the terminator, so size must be at least 1 and the buffer must hold that
  // many bytes.
  const size_t length = std::min(std::strlen(text), size_t(size - 1));
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

}  // namespace

void print_score(int score, char* buffer) {
  char text[32];
  if (score <= -kMateThreshold)
    std::snprintf(text, sizeof(text), "-Mate%d", (score + MateBase) / 2);
  else if (score >= kMateThreshold)
    std::snprintf(text, sizeof(text), "+Mate%d", (MateBase - score) / 2);
  else
    std::snprintf(text, sizeof(text), "%+6.2f", double(float(score) * 0.015625f));
  // The pawn text divides by 64, so 160 prints as " +2.50". Callers provide ScoreTextSize bytes;
  // anything beyond eight characters is cut.
  copyText(text, buffer, ScoreTextSize);
}

// The minus sign of a lost mate is part of the format because the halved gap itself is positive.
// Centipawns are cut toward zero by the integer division.
void print_score_uci(int score, char* buffer) {
  char text[32];
  if (score <= -kMateThreshold)
    std::snprintf(text, sizeof(text), "mate -%d", (score + MateBase) / 2);
  else if (score >= kMateThreshold)
    std::snprintf(text, sizeof(text), "mate %d", (MateBase - score) / 2);
  else
    std::snprintf(text, sizeof(text), "cp %d", (score * 100) / PAWN_VALUE);
  copyText(text, buffer, UciScoreTextSize);
}
