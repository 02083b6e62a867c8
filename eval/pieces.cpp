/*
 * Scores the knights, bishops, rooks and queens of one side by placement and mobility and, before
 * the endgame, by their pressure on the other king. PieceTerms holds the running state: each piece
 * adds to the score, and those bearing on the king also raise the attacker count and the attack
 * weight. When the pieces are done, the bishop terms use the bishop colours counted on the way,
 * and kingAttack turns pressure, storm and shelter into one bonus. The endgame path leaves out
 * queens, outposts and king attack. Results are from the viewpoint of the side scored, and an
 * object serves one evaluation because its sums start at zero only on construction.
 */
#include "eval/pieces.h"

#include <algorithm>
#include <bit>

#include "eval/evalboard.h"

using namespace evalboard;
using namespace evaltables;

namespace {

constexpr int kRookAttackWeight = 2;
constexpr int kQueenAttackWeight = 3;
constexpr int kOpenFileLevel = 4;
constexpr int kOpenFileBonus = 12;
constexpr int kDoubledRookBonus = 8;
constexpr int kSeventhRankBonus = 25;
constexpr int kSeventhRankEndgameBonus = 12;
constexpr int kBishopPair = 20;
constexpr int kBlockedBishopPair = 10;
constexpr int kBadBishopBase = 8;
constexpr int kBadBishopStep = 4;
constexpr int kDefendingRookOnOpenFile = 8;
constexpr int kStormForExtraWeight = 16;
constexpr int kWeightCap = 19;
constexpr int kAttackUnit = 8;
constexpr int kKingSafetyCap = 224;
constexpr int kKnightHalvingLevel = 6;
constexpr int kMobilityCap = 2;

// kingSafetyBonus, inlined into the piece terms that run on every full
// evaluation.
[[gnu::always_inline]] inline int safetyBonus(int storm, int attackers, int weight, int ks,
                                              int ownLevel) {
  if (storm >= kStormForExtraWeight && attackers > 0) ++weight;
  // The first attacker adds its weight but no extra for number. With storm 0, two attackers,
  // weight 4, ks -36 and level 16: a = 8 * 5 = 40, x = 16 * 40 / 64 = 10, and the result is 24 *
  // (40 + 36 + 10) / 32 = 64.
  int a = storm + kAttackUnit * std::min(std::max(attackers - 1, 0) + weight, kWeightCap);
  // Adds a product of attack and shelter once the shelter is worse than -20, so both together
  // count for more than their sum, up to 64.
  int x = std::min(64, (-std::min(ks + 20, 0) * a) / 64);
  return std::min(kKingSafetyCap, kingSafetyScale[ownLevel] * (a - ks + x) / 32);
}

// The squares a bishop on a square reaches along its four diagonals, each
// up to and including the first square of stops.
uint64_t diagonalReach(int square, uint64_t stops) {
  uint64_t reach = 0;
  // Cutting away the ray that starts at the nearest stop removes the squares behind it but leaves
  // the stop itself in the set, so captures are counted.
  for (int dir = 0; dir < 4; ++dir) {
    uint64_t ray = Bearing::diagonal_rays[dir][square];
    uint64_t hits = ray & stops;
    if (hits != 0)
      ray &= ~Bearing::diagonal_rays[dir][nearestSquare(hits, fallingDiagonal(dir))].value();
    reach |= ray;
  }
  return reach;
}

// The same along the four lines of a rook.
uint64_t lineReach(int square, uint64_t stops) {
  uint64_t reach = 0;
  for (int dir = 0; dir < 4; ++dir) {
    uint64_t ray = Bearing::rays[dir][square];
    uint64_t hits = ray & stops;
    if (hits != 0) ray &= ~Bearing::rays[dir][nearestSquare(hits, fallingLine(dir))].value();
    reach |= ray;
  }
  return reach;
}

// The piece terms of one side against the other side's king.
template <int Side>
class PieceTerms {
 public:
  static constexpr int Enemy = 1 - Side;
  // Lines toward the side's promotion rank and back.
  static constexpr int kUp = Side == White ? Bearing::TowardRank8 : Bearing::TowardRank1;
  static constexpr int kDown = Side == White ? Bearing::TowardRank1 : Bearing::TowardRank8;

  // Keeps references to the board and the pawn entry, which must outlive the object. safe_ is
  // computed from own_, so own_ has to stay declared before it.
  PieceTerms(const Board& board, const PawnHashEntry& pawnEntry, int phase)
      : board_(board),
        own_(Side == White ? pawnEntry.white : pawnEntry.black),
        enemy_(Side == White ? pawnEntry.black : pawnEntry.white),
        phase_(phase),
        ek_(kingSquare(board, Enemy)),
        ownLevel_(level(board, Side)),
        enemyLevel_(level(board, Enemy)),
        safe_(~own_.enemyPawnAttacks) {}

  // The order matters: the zone must exist before rooks and queens test it, and the closing two
  // terms read the counts the piece loops leave behind. The cover is that of the enemy king.
  int middlegame(const KingCoverHashEntry& cover) {
    setUpKingZone(cover);
    forEach(knights(board_, Side), [&](int s) { knight(s, true); });
    forEach(bishops(board_, Side), [&](int s) { bishop(s); });
    forEach(rooks(board_, Side), [&](int s) { rook(s); });
    forEach(queens(board_, Side), [&](int s) { queen(s); });
    bishopTerms();
    kingAttack();
    return score_;
  }

  int endgame() {
    forEach(knights(board_, Side), [&](int s) { knight(s, false); });
    forEach(bishops(board_, Side), [&](int s) { endgameBishop(s); });
    forEach(rooks(board_, Side), [&](int s) { endgameRook(s); });
    bishopTerms();
    return score_;
  }

 private:
  template <typename Visit>
  static void forEach(Bitmap set, Visit visit) {
    for (; set; set &= set - 1) visit(lowest(set));
  }

  // Brings a Black square to White's viewpoint for the piece-square tables, which exist in one
  // copy.
  static int rel(int square) { return Side == White ? square : square ^ kMirror; }
  int piece(int square) const { return pieceAt(board_, square); }
  bool isOwnType(int square, int type) const { return piece(square) == pieceOf(type, Side); }
  bool nearKing(int square) const { return (kingReach[ek_] & Bitmap::square(square)) != 0; }
  // Squares a walk toward the king stops on: any piece but an own rook or
  // queen.
  Bitmap walkStops() const { return occupiedAll(board_) & ~rooksQueens(board_, Side); }

  void setUpKingZone(const KingCoverHashEntry& cover) {
    int file = file0(ek_);
    // Files on which rooks and queens count as bearing on the king: the three around it, plus the
    // edge file of its wing once that file has no pawns.
    zone_ = threeFiles[file];
    Bitmap pawnsOnBoard = allPawns(board_);
    if (file <= 3 && (pawnsOnBoard & fileSet(0)) == 0) zone_ |= fileSet(0);
    if (file >= 4 && (pawnsOnBoard & fileSet(7)) == 0) zone_ |= fileSet(7);
    ks_ = cover.shield;
    // Scaled by the level of the king's own side: a king rank value of -20 at level 16 gives -20 *
    // 24 / 32 = -15.
    if (cover.kingRank != 0) ks_ += cover.kingRank * kingSafetyScale[enemyLevel_] / 32;
    storm_ = cover.storm;
  }

  void knight(int s, bool middlegame) {
    int v = knightSquare[rel(s)];
    // Placement matters half as much below this level; mobility on the next lines keeps its full
    // value.
    if (ownLevel_ < kKnightHalvingLevel) v /= 2;
    // Counts jumps to squares free of own pieces and not attacked by enemy pawns, 0 to 8, which
    // fits the table.
    int m = count(Bearing::knight_attacks[s].value() & ~occupiedBy(board_, Side) & safe_);
    score_ += v + knightMobility[m];
    if (!middlegame) return;
    int o = knightOutpost[rel(s)];
    Bitmap ahead = Side == White ? adjacentAheadW[s] : adjacentAheadB[s];
    // An outpost needs no enemy pawn ahead on a neighbouring file, since such a pawn could advance
    // and drive the knight off.
    if (o != 0 && (pawns(board_, Enemy) & ahead) == 0) {
      // enemy_.enemyPawnAttacks holds the squares attacked by this side's own pawns, as it is seen
      // from the enemy's record. The test therefore asks whether a pawn defends the knight: an
      // entry of 10 becomes 20, and 10 again in phase 1.
      if (enemy_.enemyPawnAttacks & Bitmap::square(s)) o *= 2;
      if (phase_ == 1) o /= 2;
      score_ += o;
    }
    if (knightZone[ek_] & Bitmap::square(s)) {
      ++weight_;
      ++attackers_;
    }
  }

  void countBishop(int s) {
    if (isLight(s)) {
      ++light_;
    } else {
      ++dark_;
    }
  }

  // Bishop mobility counts the safe squares reached that are empty, hold an
  // own queen or an enemy piece other than a pawn.
  int bishopMobilityOf(uint64_t reach, uint64_t passable) const {
    // Own pieces are excluded except those in passable, which lets the middlegame caller count the
    // square of its queen.
    uint64_t counted = ~occupiedBy(board_, Side) | passable;
    return count(reach & counted & ~pawns(board_, Enemy) & safe_);
  }

  // The walk looks through own queens.
  void bishop(int s) {
    int table = bishopSquare[rel(s)];
    score_ += phase_ == 0 ? table : table / 2;
    countBishop(s);
    uint64_t ownQueens = queens(board_, Side);
    uint64_t reach = diagonalReach(s, occupiedAll(board_) & ~ownQueens);
    score_ += bishopMobility[bishopMobilityOf(reach, ownQueens)];
    // The bishop's own square is added so that a bishop standing next to the king counts even if
    // its lines point away.
    if (kingArea[ek_] & (reach | Bitmap::square(s))) {
      ++weight_;
      ++attackers_;
    }
  }

  // Leaves out the square table and treats own queens as blockers, but still counts the bishop's
  // colour for bishopTerms.
  void endgameBishop(int s) {
    countBishop(s);
    uint64_t reach = diagonalReach(s, occupiedAll(board_));
    score_ += bishopMobility[bishopMobilityOf(reach, 0)];
  }

  // Walk along the file toward the enemy king's rank; 1 on a hit.
  int fileAttack(int s) const {
    if ((zone_ & Bitmap::square(s)) == 0) return 0;
    // Up and down are relative to the side, so the same walk serves both colours. On the king's
    // own rank the walk goes down.
    bool upward = relativeRank<Side>(s) < relativeRank<Side>(ek_);
    // Upward, a strong enemy pawn near the king stops the walk without a hit.
    Bitmap targets = kingReach[ek_];
    if (upward) targets &= ~enemy_.strongPawns;
    // Stops at the first target or blocker. White rook g1 against a king on g8 with g2 to g5 empty
    // reaches g6, two ranks from the king, and scores a hit.
    int t = nearestOnLine(targets | walkStops(), s, upward ? kUp : kDown);
    if (t < 0 || (targets & Bitmap::square(t)) == 0) return 0;
    // A blocker within the king's reach still counts as a hit, except an own pawn that stands in
    // the way going up.
    return upward && isOwnType(t, Pawn) ? 0 : 1;
  }

  // A rook on the ranks around the enemy king that reaches the file in
  // front of it.
  int rankAttack(int s) const {
    if ((threeRanks[row0(ek_)] & Bitmap::square(s)) == 0) return 0;
    if (nearKing(s)) return 1;
    int kingFile = file0(ek_);
    // The file next to the king on the rook's side. For a king on g8 and a rook on a7 the target
    // is f7, and b7 to e7 must be empty; f7 itself may be occupied.
    int targetFile = kingFile > file0(s) ? std::max(kingFile - 1, 0) : std::min(kingFile + 1, 7);
    int target = targetFile + 8 * row0(s);
    if (target == s) return 0;
    int dir = target > s ? Bearing::TowardHFile : Bearing::TowardAFile;
    Bitmap between = Bearing::rays[dir][s] & ~Bearing::rays[dir][target] & ~Bitmap::square(target);
    return (between & occupiedAll(board_)) == 0 ? 1 : 0;
  }

  // Safe empty squares the rook reaches, counted up to the cap.
  int rookMobilityCount(int s) const {
    uint64_t occupied = occupiedAll(board_);
    // The cap keeps the result within the three entries of rookMobility.
    return std::min(kMobilityCap, count(lineReach(s, occupied) & ~occupied & safe_));
  }

  bool onOpenFile(int s) const {
    Bitmap file = fileSet(file0(s));
    // The bonus lapses once the opponent's level is below 4. An enemy pawn on the file is accepted
    // if its record marks the file as weak.
    if (enemyLevel_ < kOpenFileLevel || (pawns(board_, Side) & file) != 0) return false;
    return (pawns(board_, Enemy) & file) == 0 || (enemy_.weakFiles >> file0(s)) & 1;
  }

  bool onSeventh(int s) const {
    // The enemy's unmoved pawns stand on this side's seventh rank, so the rook has either them to
    // attack or a king to confine on the eighth.
    return relativeRank<Side>(s) == 7 && (relativeRank<Side>(ek_) == 8 || enemy_.unmovedPawns > 0);
  }

  void rook(int s) {
    int hit = fileAttack(s);
    weight_ += kRookAttackWeight * hit;
    int rankHit = rankAttack(s);
    weight_ += kRookAttackWeight * rankHit;
    hit += rankHit;
    // A rook that hits on both file and rank adds weight twice but is one attacker.
    if (hit > 0) ++attackers_;
    score_ += rookMobility[rookMobilityCount(s)];
    if (onOpenFile(s)) {
      score_ += kOpenFileBonus;
      if (phase_ == 0) {
        int ahead = nearestOnLine(occupiedAll(board_), s, kUp);
        // Looks just upward, so for a pair the rear rook collects the bonus and the front one does
        // not.
        if (ahead >= 0 && isOwnType(ahead, Rook)) score_ += kDoubledRookBonus;
      }
    }
    if (onSeventh(s)) score_ += kSeventhRankBonus;
  }

  void endgameRook(int s) {
    int n = rookMobilityCount(s);
    // Here the table only penalises: counts 0 and 1 cost 8 and 4, while a free rook gets nothing.
    if (n < kMobilityCap) score_ += rookMobility[n];
    if (onOpenFile(s)) score_ += kOpenFileBonus;
    if (onSeventh(s)) score_ += kSeventhRankEndgameBonus;
  }

  int queenDiagonalHits(int s) const {
    bool downward = relativeRank<Side>(s) > relativeRank<Side>(ek_);
    // Turns the relative direction into a board direction: White heading up and Black heading down
    // in its own view both go toward rank 8.
    bool towardRank8 = downward != (Side == White);
    Bitmap stops = kingArea[ek_] | occupiedAll(board_);
    int hits = 0;
    for (int dir : {Bearing::TowardH8, Bearing::TowardA8}) {
      if (!towardRank8) dir = dir == Bearing::TowardH8 ? Bearing::TowardH1 : Bearing::TowardA1;
      // Squares around the king are stops themselves, so the walk ends at the first of them unless
      // a piece blocks it earlier.
      int t = nearestOnDiagonal(stops, s, dir);
      if (t >= 0 && (kingArea[ek_] & Bitmap::square(t))) ++hits;
    }
    return hits;
  }

  int queenRankHit(int s) const {
    // A queen already within reach of the king gets no rank hit, unlike a rook in rankAttack.
    if ((threeRanks[row0(ek_)] & Bitmap::square(s)) == 0 || nearKing(s)) return 0;
    int dir = file0(ek_) > file0(s) ? Bearing::TowardHFile : Bearing::TowardAFile;
    int t = nearestOnLine(kingReach[ek_] | walkStops(), s, dir);
    return t >= 0 && nearKing(t) ? 1 : 0;
  }

  void queen(int s) {
    if (phase_ == 0) score_ += queenSquare[rel(s)];
    int hits = queenDiagonalHits(s) + fileAttack(s) + queenRankHit(s);
    // Several lines of attack still count once; the number of hits matters only in being above
    // zero.
    if (hits > 0) {
      weight_ += kQueenAttackWeight;
      ++attackers_;
    }
  }

  void bishopTerms() {
    int light = own_.lightSquarePawns, dark = own_.darkSquarePawns;
    // The pair needs bishops on both colours, so two on the same colour fall through to the test
    // below.
    if (light_ && dark_) {
      score_ += own_.blockedFlag ? kBlockedBishopPair : kBishopPair;
    } else if (light_) {
      // Applies with at least five pawns and at least three more on the bishop's colour, so the
      // result is negative: 5 against 1 gives 8 - 16 = -8.
      if (light + dark > 4 && light > dark + 2)
        score_ += kBadBishopBase - kBadBishopStep * (light - dark);
    } else if (dark_) {
      if (light + dark > 4 && dark > light + 2)
        score_ += kBadBishopBase - kBadBishopStep * (dark - light);
    }
  }

  void kingAttack() {
    int defended =
        fileGroups[file0(ek_)] & ~filesOf(allPawns(board_)) & filesOf(rooks(board_, Enemy));
    ks_ += kDefendingRookOnOpenFile * std::popcount(static_cast<unsigned>(defended));
    // Takes a quarter off after the rook credit, so -36 becomes -27 in phase 1 and the shelter
    // weighs less.
    if (phase_ == 1) ks_ -= ks_ / 4;
    score_ += safetyBonus(storm_, attackers_, weight_, ks_, ownLevel_);
  }

  const Board& board_;
  // Named from the attacker's view: own_ is the record of the side being scored, enemy_ that of
  // the side whose king is attacked.
  const PawnData& own_;
  const PawnData& enemy_;
  int phase_;
  int ek_;
  int ownLevel_;
  int enemyLevel_;
  Bitmap safe_;
  Bitmap zone_ = 0;
  int score_ = 0;
  // Counts pieces, while weight_ adds up how heavily they bear on the king; safetyBonus needs
  // both.
  int attackers_ = 0;
  int weight_ = 0;
  int light_ = 0;
  int dark_ = 0;
  int ks_ = 0;
  int storm_ = 0;
};

}  // namespace

int kingSafetyBonus(int storm, int attackers, int weight, int ks, int ownLevel) {
  return safetyBonus(storm, attackers, weight, ks, ownLevel);
}

// The cover passed must be the Black king's, since White's pieces are scored against it.
int pieceScoreW(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry& cover,
                int phase) {
  return PieceTerms<White>(board, pawns, phase).middlegame(cover);
}

// Takes the White king's cover and returns Black's terms with a plus for Black.
int pieceScoreB(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry& cover,
                int phase) {
  return PieceTerms<Black>(board, pawns, phase).middlegame(cover);
}

// Reads neither the cover nor the phase, so a null cover is accepted.
int pieceScoreWEndgame(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry*,
                       int phase) {
  return PieceTerms<White>(board, pawns, phase).endgame();
}

int pieceScoreBEndgame(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry*,
                       int phase) {
  return PieceTerms<Black>(board, pawns, phase).endgame();
}
