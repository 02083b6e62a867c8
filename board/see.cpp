#include "board/see.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "board/bearing.h"
#include "board/bitmap.h"
#include "board/movegen.h"

namespace {

// Longest exchange on one square: every man of both sides once.
constexpr int MaxExchange = 33;
constexpr int QueenPromotionGain = 512;
// quiescence margins: the futility margin and the tolerated loss.
constexpr int FutilityMargin = 80;
constexpr int CaptureTolerance = 8;

bool movesAlong(int type, int step) {
  const int length = step < 0 ? -step : step;
  if (length == 1 || length == 8) return type == Rook || type == Queen;
  if (length == 7 || length == 9) return type == Bishop || type == Queen;
  return false;
}

// The slider of side behind square on the line from target through square,
// as a set of at most one square.
Bitmap xray(const Board& board, int square, int target, ColorType side) {
  const int step = Bearing::directions[square][target];
  if (step == 0) return 0;
  const Bitmap behind = Bearing::nearest_blocker(board.allOccupied, square, -step);
  if (behind == 0) return 0;
  const int piece = board.contents[behind.first_one()];
  return PieceColor(piece) == side && movesAlong(TypeOfPiece(piece), step) ? behind : Bitmap();
}

// The square of the cheapest man of side in attackers (lowest square within
// the cheapest type).
int cheapest(const Board& board, Bitmap attackers, ColorType side) {
  return board.min_attacker(attackers, side).first_one();
}

// The estimate from the running balances of an exchange (count >= 1),
// going backward: each side stops where going on would cost it. The other
// side's last capture always pays, so it is taken as made.
int foldExchange(int* gains, int count) {
  int n = count;
  if (n % 2 == 0) {
    gains[n - 2] = gains[n - 1];
    --n;
  }
  if (n >= 3) {
    int value = gains[n - 1];
    for (int k = 0; k < (n - 1) / 2; ++k) {
      value = std::max(value, gains[n - 2 - 2 * k]);
      value = std::min(value, gains[n - 3 - 2 * k]);
      gains[n - 3 - 2 * k] = value;
    }
  }
  return gains[0];
}

// Neighbour-exchange passes until none exchanges: highest first, equal
// scores keep their order.
void sortKeepingTies(Move* moves, int* scores, int n) {
  for (bool exchanged = n > 1; exchanged;) {
    exchanged = false;
    for (int i = 0; i + 1 < n; ++i) {
      if (scores[i] < scores[i + 1]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(moves[i], moves[i + 1]);
        exchanged = true;
      }
    }
  }
}

}  // namespace

int attack_estimate(const Board& board, const Move& move) {
  const int start = StartSquare(move);
  const Piece mover = board.contents[start];
  const ColorType side = PieceColor(mover);
  const ColorType enemy = OppositeColor(side);
  const int target = TypeOfMove(move) == EnPassant ? board.state.epSquare : DestSquare(move);
  const int victim = board.contents[target];
  const bool promotes = TypeOfMove(move) == Promotion;

  // A pawn's guard settles a piece's capture before the other defenders
  // are looked up.
  const Bitmap pawnDefenders = Bearing::pawn_attacks[target][enemy] & board.pawn_bits[enemy];
  if (TypeOfPiece(mover) != Pawn && pawnDefenders != 0) {
    return PieceValue(TypeOfPiece(victim)) - PieceValue(TypeOfPiece(mover));
  }
  Bitmap defenders = board.calc_attacks(target, enemy);
  if (defenders == 0) {
    return PieceValue(TypeOfPiece(victim)) +
           (promotes ? PieceValue(PromoteTo(move)) - PieceValue(Pawn) : 0);
  }
  Bitmap attackers = board.calc_attacks(target, side) & ~Bitmap::square(start);
  if (TypeOfPiece(mover) != Knight) attackers |= xray(board, start, target, side);

  int gains[MaxExchange];
  int count = 0;
  int running = 0;
  ColorType toCapture = side;
  int capturer = mover;
  int nextVictim = victim;
  for (int captures = 0; count < MaxExchange; ++captures) {
    int value = PieceValue(TypeOfPiece(nextVictim));
    nextVictim = capturer;
    if (TypeOfPiece(capturer) == Pawn && Rank(target, toCapture) == 8) {
      if (captures == 0) {
        value += PieceValue(PromoteTo(move)) - PieceValue(Pawn);
        nextVictim = MakePiece(PromoteTo(move), side);
      } else {
        value += QueenPromotionGain;
        nextVictim = MakePiece(Queen, toCapture);
      }
    }
    running += toCapture == side ? value : -value;
    gains[count++] = running;

    toCapture = OppositeColor(toCapture);
    Bitmap& set = toCapture == side ? attackers : defenders;
    if (set == 0) break;
    const int square = cheapest(board, set, toCapture);
    set &= ~Bitmap::square(square);
    set |= xray(board, square, target, toCapture);
    capturer = board.contents[square];
  }

  return foldExchange(gains, count);
}

int order_captures(const Board& board, Move* moves, int n, int alpha, int standPat) {
  if (n <= 0) return 0;
  int scores[MaxMoves];
  int kept = 0;
  for (int j = 0; j < n; ++j) {
    const Move move = moves[j];
    const PieceType captured = Capture(move);
    const bool promotes = TypeOfMove(move) == Promotion;
    int score;
    if (captured == King) {
      moves[0] = move;
      return 1;
    }
    if (captured != Empty) {
      const int gain =
          PieceValue(captured) + (promotes ? PieceValue(PromoteTo(move)) - PieceValue(Pawn) : 0);
      if (standPat + gain + FutilityMargin < alpha) continue;
      const int plain = gain - PieceValue(TypeOfPiece(board.contents[StartSquare(move)]));
      if (plain > CaptureTolerance) {
        score = captured + plain;
      } else {
        const int estimate = attack_estimate(board, move);
        if (estimate < -CaptureTolerance || standPat + estimate + FutilityMargin < alpha) continue;
        score = captured + estimate;
      }
    } else if (promotes) {
      if (standPat + PieceValue(PromoteTo(move)) + FutilityMargin < alpha) continue;
      score = PieceValue(PromoteTo(move)) - PieceValue(Pawn);
    } else {
      continue;
    }
    if (kept < MaxMoves) {
      moves[kept] = move;
      scores[kept++] = score;
    }
  }
  sortKeepingTies(moves, scores, kept);
  return kept;
}

void sort_moves(Move* moves, int* scores, int n) {
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      for (int j = i - gap; j >= 0 && scores[j] < scores[j + gap]; j -= gap) {
        std::swap(moves[j], moves[j + gap]);
        std::swap(scores[j], scores[j + gap]);
      }
    }
  }
}
