/*
 * Computes king and passer terms for endings and judges pawn races. calc_endgame fills a cache
 * entry from the pawn records of both sides, and score_endgame later reads that entry for one
 * side, so the entry must belong to the same kings, pawns and side to move. Elementary endings
 * return early from score_endgame; other positions sum king activity, passers and proximity.
 * score_pawn_race works apart from the entry, on the best passer of each side, and race_term then
 * weighs its result.
 */
#include "eval/endgame.h"

#include <algorithm>
#include <cstdlib>

#include "eval/bitprobe.h"
#include "eval/evalboard.h"

using namespace evalboard;
using namespace evaltables;

namespace {

constexpr int kWingTerm = 4;
constexpr int kProximityReach = 4;
constexpr int kSupportSixth = 24;
constexpr int kSupportSeventh = 48;
constexpr int kOppositionWeight = 6;
constexpr int kKbnBase = 10;
constexpr int kMatingBase = 35;
constexpr int kMatingDistanceWeight = 3;
constexpr int kMatingCentreWeight = 2;
constexpr int kKpkWinScale = 128;
constexpr int kDrawnPawnBehindKing = -42;
constexpr int kDrawnKingInFront = -38;
constexpr int kDrawnKingAside = -50;
constexpr int kKingPawnDistanceWeight = 4;
constexpr int kPasserKingSupport = 6;
constexpr int kWinnerAgainstPawns = 128;
constexpr int kWinnerPerMissingPiece = 6;
constexpr int kPiecesForNoWinnerBonus = 4;
constexpr int kRaceWin = 128;
constexpr int kRaceLead = 3;
constexpr int kRaceWinThreshold = 64;
constexpr int kRaceForLessPassers = 48;

// Each piece type is counted in its own hex digit, with pawns in the lowest: 0x100110 is a king,
// one bishop and one knight. kPiecesAndKing masks out the pawn digit, so any number of pawns
// passes kingAndPawnsOnly.
constexpr int kBareKingPieces = 0x100000;
constexpr int kKingKnightBishop = 0x100110;
constexpr int kKingRook = 0x101000;
constexpr int kKingQueen = 0x110000;
constexpr int kKingKnight = 0x100010;
constexpr int kKingBishop = 0x100100;
constexpr int kKingPawn = 0x100001;
constexpr int kPiecesAndKing = 0x1ffff0;

int wordOf(const Board& board, int side) { return materialOf(board, side).infobits(); }
bool kingOnly(const Board& board, int side) { return materialOf(board, side).king_only(); }
bool kingAndPawnsOnly(const Board& board, int side) {
  return (wordOf(board, side) & kPiecesAndKing) == kBareKingPieces;
}

// King placement toward the only wing that has pawns.
int wingTerm(const Board& board, int king) {
  Bitmap all = allPawns(board);
  bool queenSide = (all & queenSideFiles) != 0;
  bool kingSide = (all & kingSideFiles) != 0;
  bool onKingSide = (kingSideFiles & Bitmap::square(king)) != 0;
  // A board without pawns also ends here, and a king on the king side then gets +4.
  if (!queenSide) return onKingSide ? kWingTerm : -kWingTerm;
  if (!kingSide) return onKingSide ? -kWingTerm : kWingTerm;
  return 0;
}

bool fileNextTo(int a, int b) { return std::abs(file0(a) - file0(b)) == 1; }
bool fileNear(int a, int b) { return std::abs(file0(a) - file0(b)) <= 1; }

// Bit i belongs to record.passers[i], so readers must walk the passers in the same order. Each
// passer is probed as if it and the two kings stood alone on the board.
uint8_t kpkWinners(const PawnData& record, int king, int otherKing, int side, int toMove) {
  uint8_t winners = 0;
  for (int i = 0; i < record.passerCount; ++i) {
    if (lookupBitbase(king, record.passers[i], otherKing, side, toMove)) winners |= 1 << i;
  }
  return winners;
}

// Support of the side's king for a passer on its sixth or seventh rank.
template <int Side>
int kingSupport(const PawnData& record, int king) {
  int support = 0;
  for (int i = 0; i < record.passerCount; ++i) {
    int p = record.passers[i];
    int rr = relativeRank<Side>(p);
    // The king must be on a neighbouring file, not the passer's own, and at least as far advanced.
    // A passer on relative rank 6 with such a king adds 24, one on rank 7 adds 48.
    if (rr < 6 || !fileNextTo(king, p) || relativeRank<Side>(king) < rr) continue;
    support += rr == 6 ? kSupportSixth : kSupportSeventh;
  }
  return support;
}

int mirroredRelativeRank(int side, int square) {
  return side == White ? relativeRank<White>(square) : relativeRank<Black>(square);
}

// The table is used as it stands for a dark bishop. For a light one the bare king's square is
// turned a quarter of the board, which swaps corner colours: a8 (0) becomes 72 - 8 - 8 = 56, a1,
// and h1 (63) becomes 72 - 64 - 1 = 7, h8.
int kbnCornerTerm(const Board& board, int side, int bareKing) {
  int target = bareKing;
  if (isLight(lowest(bishops(board, side)))) {
    target = 72 - 8 * (file0(bareKing) + 1) - Rank(bareKing, White);
  }
  return kbnMateTable[target];
}

// Against a bare king the lone pawn is passers[0], so bit 0 tells whether it wins: on relative
// rank 5 a win is base + 5 * 128 / 7 = base + 91. A drawn pawn scores below base: on rank 4 with
// its king behind at distance 2 it gets -42 - 8 - 8 = -58.
int kingPawnScore(int side, const PawnData& record, const KingPawnHashEntry& entry, int king,
                  int base) {
  int p = record.passers[0];
  int rr = mirroredRelativeRank(side, p);
  uint8_t winners = side == White ? entry.whiteKpkWinners : entry.blackKpkWinners;
  if (winners & 1) return base + rr * kKpkWinScale / 7;
  int kr = mirroredRelativeRank(side, king);
  int v;
  if (kr - rr <= 0) {
    v = base + kDrawnPawnBehindKing - 2 * rr;
  } else {
    v = base + (fileNear(king, p) ? kDrawnKingInFront : kDrawnKingAside);
  }
  return v - kKingPawnDistanceWeight * distance1(king, p);
}

// Two squares on a common line with only empty squares between them.
bool onLine(const Board& board, int a, int b) {
  int df = file0(b) - file0(a);
  int dr = Rank(b, White) - Rank(a, White);
  // Unaligned squares must be refused here, since the walk below stops only on reaching b and
  // would otherwise run off the board. The contents of a and b themselves are not tested.
  if (a == b || !(df == 0 || dr == 0 || df == dr || df == -dr)) return false;
  int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int t = stepFrom(a, sf, sr); t != b; t = stepFrom(t, sf, sr)) {
    if (pieceAt(board, t) != 0) return false;
  }
  return true;
}

bool far(int king, int square) { return distance1(king, square) > 1; }

}  // namespace

void calc_endgame(const Board& board, const PawnData& white, const PawnData& black,
                  KingPawnHashEntry& entry) {
  int wk = kingSquare(board, White), bk = kingSquare(board, Black);
  int toMove = sideToMove(board);
  entry.whiteKingActivity = static_cast<int8_t>(kingActivityW[wk] + wingTerm(board, wk));
  entry.blackKingActivity = static_cast<int8_t>(kingActivityB[bk] + wingTerm(board, bk));
  entry.whiteKingProximity = 0;
  entry.blackKingProximity = 0;
  Bitmap all = allPawns(board);
  if ((all & queenSideFiles) == 0 || (all & kingSideFiles) == 0) {
    for (Bitmap set = all; set; set &= set - 1) {
      int p = lowest(set);
      // The sum is kept modulo 256 in an unsigned byte: a pawn at distance 6 adds 4 - 6 = -2,
      // stored as 254. score_endgame casts the byte back to signed to recover -2.
      entry.whiteKingProximity += static_cast<uint8_t>(kProximityReach - distance1(wk, p));
      entry.blackKingProximity += static_cast<uint8_t>(kProximityReach - distance1(bk, p));
    }
  }
  // White's support minus Black's, so this field is seen from White, unlike the per-side fields
  // around it.
  entry.score = kingSupport<White>(white, wk) - kingSupport<Black>(black, bk);
  entry.whiteKpkWinners = kpkWinners(white, wk, bk, White, toMove);
  entry.blackKpkWinners = kpkWinners(black, bk, wk, Black, toMove);
}

int score_endgame(const Board& board, int side, const PawnData& record,
                  const KingPawnHashEntry& entry) {
  int other = 1 - side;
  int k = kingSquare(board, side), e = kingSquare(board, other);
  int wk = kingSquare(board, White), bk = kingSquare(board, Black);
  int own = wordOf(board, side), theirs = wordOf(board, other);
  int base = 0;
  // Opposition counts only for the side that has just moved, and the bonus is carried into each of
  // the returns below.
  if (side != sideToMove(board) && oppositionCode[k][e] > 0) {
    base = kOppositionWeight * oppositionCode[k][e];
  }
  bool bare = kingOnly(board, other);
  if (own == kKingKnightBishop && bare) {
    return base - distance1(wk, bk) + kKbnBase + kbnCornerTerm(board, side, e);
  }
  if (((own == kKingRook || own == kKingQueen) && bare) ||
      (own == kKingQueen && (theirs == kKingKnight || theirs == kKingBishop))) {
    return base + kMatingBase - kMatingDistanceWeight * distance1(wk, bk) -
           kMatingCentreWeight * centralTable[e];
  }
  if (own == kKingPawn && bare) return kingPawnScore(side, record, entry, k, base);

  int s = base + (side == White ? entry.whiteKingActivity : entry.blackKingActivity);
  uint8_t winnerBits = side == White ? entry.whiteKpkWinners : entry.blackKpkWinners;
  int winners = 0;
  for (int i = 0; i < record.passerCount; ++i) {
    // A passer that wins by the bitbase is rewarded once after the loop and skips the blockade and
    // king terms.
    if (winnerBits & (1 << i)) {
      ++winners;
      continue;
    }
    int p = record.passers[i];
    int rr = mirroredRelativeRank(side, p);
    Bitmap mask = side == White ? passedMaskW[p] : passedMaskB[p];
    if (mask & Bitmap::square(e)) s -= blockedPasserPenalty[rr];
    if (fileNear(k, p) && mirroredRelativeRank(side, k) >= rr) s += kPasserKingSupport;
    if (fileNear(e, p) && mirroredRelativeRank(side, e) >= rr) s -= kPasserKingSupport;
  }
  if (winners > 0) {
    const Material& m = materialOf(board, other);
    // The last 1 stands for the king. Against one remaining piece each winner is worth 6 * (4 - 1)
    // = 18, against four or more nothing, and against king and pawns 128. At most two winners
    // count.
    int pieces = m.men() - m.pawn_count() - 1;
    int w = kingAndPawnsOnly(board, other)
                ? kWinnerAgainstPawns
                : kWinnerPerMissingPiece * std::max(0, kPiecesForNoWinnerBonus - pieces);
    s += std::min(winners, 2) * w;
  }
  uint8_t proximity = side == White ? entry.whiteKingProximity : entry.blackKingProximity;
  return s + static_cast<int8_t>(proximity);
}

// Both sides must have a best passer, as the squares index tables without a test. The ranks are
// local copies that are adjusted below as a tempo count.
int score_pawn_race(const Board& board, const PawnHashEntry& pawns) {
  int wk = kingSquare(board, White), bk = kingSquare(board, Black);
  int pw = pawns.white.bestPasserSquare, pb = pawns.black.bestPasserSquare;
  int rw = pawns.white.bestPasserRank, rb = pawns.black.bestPasserRank;
  int toMove = sideToMove(board);
  bool whiteToMove = toMove == White;

  if (whiteToMove) {
    // The side to move can capture the rival passer with its own, or its king is attacked by that
    // passer, so counting moves would not settle the race.
    if ((pawnAttacks<Black>(Bitmap::square(pb)) & Bitmap::square(pw)) ||
        (pawnAttackersOf<White>(pb) & Bitmap::square(wk)))
      return 0;
  } else {
    if ((pawnAttacks<White>(Bitmap::square(pw)) & Bitmap::square(pb)) ||
        (pawnAttackersOf<Black>(pw) & Bitmap::square(bk)))
      return 0;
  }

  // Each probe leaves out the other side's pawn, so a win here is needed for a verdict but is not
  // enough alone.
  int winW = lookupBitbase(wk, pw, bk, White, toMove);
  int winB = lookupBitbase(bk, pb, wk, Black, toMove);
  // The tables are laid out for a White pawn; Black's case therefore flips both the king and the
  // pawn square. Which table applies depends on whether the pawn's side moves.
  Bitmap whiteOutside = whiteToMove ? outsideSquarePawnToMove[bk] : outsideSquareKingToMove[bk];
  Bitmap blackOutside =
      whiteToMove ? outsideSquareKingToMove[wk ^ kMirror] : outsideSquarePawnToMove[wk ^ kMirror];
  bool outW = winW && (whiteOutside & Bitmap::square(pw));
  bool outB = winB && (blackOutside & Bitmap::square(pb ^ kMirror));

  if (outW && (fileAheadB[pb] & Bitmap::square(wk))) return kRaceWin;
  if (outB && (fileAheadW[pw] & Bitmap::square(bk))) return -kRaceWin;

  int bkRank = relativeRank<Black>(bk);
  // A king ahead of its own passer on the same file costs a tempo, counted as one rank: a White
  // pawn on a4 with its king on a6 counts as rank 3. A king on relative rank 7 or 8 costs nothing.
  if (file0(bk) == file0(pb) && bkRank > rb && bkRank < 7) --rb;
  int wkRank = relativeRank<White>(wk);
  if (file0(wk) == file0(pw) && wkRank > rw && wkRank < 7) --rw;

  // The promotion squares: White's on rank 8 is the file number itself, Black's on rank 1 is 56
  // more.
  int qW = file0(pw);
  int qB = file0(pb) + kMirror;
  Bitmap aroundQW = kingArea[qW] & ~Bitmap::square(qW);
  Bitmap aroundQB = kingArea[qB] & ~Bitmap::square(qB);

  if (outB) {
    // Having the move is worth one rank. With Black to move, ranks 6 against 4 give 1 + 2 = 3, a
    // clear lead; with White to move they give 2, and Black's win stands only if the White king is
    // not beside its own promotion square.
    bool lead = (whiteToMove ? 0 : 1) + rb - rw >= kRaceLead;
    return lead || !(aroundQW & Bitmap::square(wk)) ? -kRaceWin : 0;
  }
  if (outW) {
    bool lead = (whiteToMove ? 1 : 0) - rb + rw >= kRaceLead;
    return lead || !(aroundQB & Bitmap::square(bk)) ? kRaceWin : 0;
  }
  if (rw != rb) return 0;
  if (whiteToMove) {
    // With level ranks the side to move promotions first, so it wins if the new queen checks the
    // king from afar, or if it bears on the other promotion square and the enemy king is too far
    // to guard it. Failing both, the second side may win by promoting with check.
    if (onLine(board, qW, bk) && far(bk, qW)) return winW ? kRaceWin : 0;
    if (onLine(board, qB, qW) && far(bk, qB)) return winW ? kRaceWin : 0;
    if (onLine(board, qB, wk)) return winB && far(wk, qB) ? -kRaceWin : 0;
  } else {
    if (onLine(board, qB, wk) && far(wk, qB)) return winB ? -kRaceWin : 0;
    if (onLine(board, qW, qB) && far(wk, qW)) return winB ? -kRaceWin : 0;
    if (onLine(board, qW, bk)) return winW && far(bk, qW) ? kRaceWin : 0;
  }
  return 0;
}

int race_term(int raceResult, int whitePassers, int blackPassers) {
  // With 128, one White passer against two gives 48 and two against two stays 128; a result of 0
  // meets neither threshold.
  if (raceResult >= kRaceWinThreshold && whitePassers < blackPassers) return kRaceForLessPassers;
  if (raceResult <= -kRaceWinThreshold && blackPassers < whitePassers) return -kRaceForLessPassers;
  return raceResult;
}
