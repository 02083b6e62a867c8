/*
 * Decides from material, king squares and the bitbases whether a position is drawn, and scores
 * king and pawn against a bare king. is_draw runs the cheap repetition and material tests first
 * and the recognised endings last. The endings are told apart by comparing a side's whole material
 * word, so the lone pawn or bishop is known to exist before its square is read.
 */
#include "eval/draw.h"

#include <cstdlib>

#include "eval/bitprobe.h"
#include "eval/evalboard.h"

using namespace evalboard;
using namespace evaltables;

namespace {

constexpr int kKingTwoKnights = 0x100020;
constexpr int kKingPawn = 0x100001;
constexpr int kKingBishopPawn = 0x100101;
constexpr int kWinBase = 128;
constexpr int kKingAheadBase = 140;
constexpr int kDistanceWeight = 4;
constexpr int kSquareA8 = 0, kSquareH8 = 7, kSquareA1 = 56, kSquareH1 = 63;

int wordOf(const Board& board, int side) { return materialOf(board, side).infobits(); }
bool kingOnly(const Board& board, int side) { return materialOf(board, side).king_only(); }
bool hasPawns(const Board& board, int side) { return !materialOf(board, side).no_pawns(); }
int valueOf(const Board& board, int side) { return materialOf(board, side).value(); }

// Neither side has more than a king and one minor piece, and no side can
// force mate: a bare king, or bishops of one colour. Knight against bishop
// and knight against knight can still be mated.
int insufficientMaterial(const Board& board) {
  // The caller has ruled out pawns and limited both sides to a minor piece's value, so one bare
  // king is enough for a draw.
  if (kingOnly(board, White) || kingOnly(board, Black)) return 1;
  Bitmap wb = bishops(board, White), bb = bishops(board, Black);
  if (wb == 0 || bb == 0) return 0;
  return isLight(lowest(wb)) == isLight(lowest(bb)) ? 1 : 0;
}

bool lightBishop(const Board& board, int side) { return isLight(lowest(bishops(board, side))); }

// The word must match exactly and the other king must be bare; -1 means neither side fits.
int pawnSideOf(const Board& board, int word) {
  if (wordOf(board, White) == word && kingOnly(board, Black)) return White;
  if (wordOf(board, Black) == word && kingOnly(board, White)) return Black;
  return -1;
}

// A drawn probe scores 0. A king level with or behind its pawn adjusts the win by 8 - 2 * rr, so
// -2 for a pawn on relative rank 5; a king ahead on the same or next file raises the base from 128
// to 140; a king ahead but farther aside keeps 128. The sign is turned last, for the side to move.
template <int Side>
int kpkScore(const Board& board) {
  int k = kingSquare(board, Side);
  int p = lowest(pawns(board, Side));
  if (!lookupBitbase(k, p, kingSquare(board, 1 - Side), Side, sideToMove(board))) return 0;
  int rr = relativeRank<Side>(p);
  int v = kWinBase + passerBonus[rr];
  if (relativeRank<Side>(k) <= rr) {
    v += 8 - 2 * rr;
  } else if (std::abs(file0(k) - file0(p)) <= 1) {
    v = passerBonus[rr] + kKingAheadBase;
  }
  v -= kDistanceWeight * distance1(k, p);
  return sideToMove(board) == Side ? v : -v;
}

bool nearCorner(int king, int corner) { return distance1(king, corner) <= 1; }

}  // namespace

int material_draw(const Board& board) {
  if (hasPawns(board, White) || hasPawns(board, Black)) return 0;
  if (valueOf(board, White) > kKingAndMinorValue || valueOf(board, Black) > kKingAndMinorValue)
    return 0;
  return insufficientMaterial(board);
}

int is_theoretical_draw(const Board& board) {
  if (valueOf(board, White) > kKingAndTwoKnightsValue ||
      valueOf(board, Black) > kKingAndTwoKnightsValue)
    return 0;
  int side = pawnSideOf(board, kKingPawn);
  if (side >= 0) {
    int p = lowest(pawns(board, side));
    // Only pawns on rookFiles are judged here; for others 0 means not recognised, even if the
    // bitbase holds a draw.
    if ((rookFiles & Bitmap::square(p)) == 0) return 0;
    return lookupBitbase(kingSquare(board, side), p, kingSquare(board, 1 - side), side,
                         sideToMove(board))
               ? 0
               : 1;
  }
  side = pawnSideOf(board, kKingBishopPawn);
  if (side >= 0) return side == White ? KBPDrawW(board) : KBPDrawB(board);
  return pawnSideOf(board, kKingTwoKnights) >= 0 ? 1 : 0;
}

int is_draw(const Board& board) {
  if (board.rep_count() >= 2) return 1;
  if (material_draw(board)) return 1;
  return is_theoretical_draw(board);
}

int KBPDrawW(const Board& board) {
  int p = lowest(pawns(board, White));
  int bk = kingSquare(board, Black);
  // a8 is a light square and h8 a dark one, so the bishop fails to cover the corner when it is
  // dark for the a-file and light for the h-file. For Black's pawns the corners are a1 and h1 and
  // both colour tests turn round.
  if (file0(p) == 0) return !lightBishop(board, White) && nearCorner(bk, kSquareA8) ? 1 : 0;
  if (file0(p) == 7) return lightBishop(board, White) && nearCorner(bk, kSquareH8) ? 1 : 0;
  return 0;
}

int KBPDrawB(const Board& board) {
  int p = lowest(pawns(board, Black));
  int wk = kingSquare(board, White);
  if (file0(p) == 0) return lightBishop(board, Black) && nearCorner(wk, kSquareA1) ? 1 : 0;
  if (file0(p) == 7) return !lightBishop(board, Black) && nearCorner(wk, kSquareH1) ? 1 : 0;
  return 0;
}

int tryBitbase(const Board& board) {
  int side = pawnSideOf(board, kKingPawn);
  if (side == White) return kpkScore<White>(board);
  if (side == Black) return kpkScore<Black>(board);
  // A drawn pawn ending returns 0, so other material needs this separate value.
  return kNoScore;
}
