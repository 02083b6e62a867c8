#include "eval/pieces.h"

#include <algorithm>

#include "eval/evalboard.h"

using namespace evalboard;
using namespace evaltables;

namespace {

constexpr int kAttackReach = 2;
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

constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// The piece terms of one side against the other side's king.
template <int Side>
class PieceTerms {
 public:
  static constexpr int Enemy = 1 - Side;

  PieceTerms(const Board& board, const PawnHashEntry& pawnEntry, int phase)
      : board_(board),
        own_(Side == White ? pawnEntry.white : pawnEntry.black),
        enemy_(Side == White ? pawnEntry.black : pawnEntry.white),
        phase_(phase),
        ek_(kingSquare(board, Enemy)),
        ownLevel_(level(board, Side)),
        enemyLevel_(level(board, Enemy)),
        safe_(~own_.enemyPawnAttacks) {}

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
  static void forEach(SquareSet set, Visit visit) {
    for (; set; set &= set - 1) visit(lowest(set));
  }

  static int rel(int square) { return Side == White ? square : square ^ kMirror; }
  int piece(int square) const { return pieceAt(board_, square); }
  bool empty(int square) const { return piece(square) == 0; }
  bool isOwnType(int square, int type) const { return piece(square) == pieceOf(type, Side); }
  bool isOwnRookOrQueen(int square) const {
    return isOwnType(square, Rook) || isOwnType(square, Queen);
  }
  bool isEnemyPiece(int square) const {
    int p = piece(square);
    return isSide(p, Enemy) && typeOf(p) != Pawn;
  }
  bool nearKing(int square) const { return distance1(square, ek_) <= kAttackReach; }
  bool isSafe(int square) const { return (safe_ & bit(square)) != 0; }

  void setUpKingZone(const KingCoverHashEntry& cover) {
    int file = fileOf(ek_);
    zone_ = threeFiles[file];
    SquareSet pawnsOnBoard = allPawns(board_);
    if (file <= 3 && (pawnsOnBoard & fileSet(0)) == 0) zone_ |= fileSet(0);
    if (file >= 4 && (pawnsOnBoard & fileSet(7)) == 0) zone_ |= fileSet(7);
    ks_ = cover.shield;
    if (cover.kingRank != 0) ks_ += cover.kingRank * kingSafetyScale[enemyLevel_] / 32;
    storm_ = cover.storm;
  }

  void knight(int s, bool middlegame) {
    int v = knightSquare[rel(s)];
    if (ownLevel_ < kKnightHalvingLevel) v /= 2;
    int m = count(Bearing::knight_attacks[s].value() & ~occupiedBy(board_, Side) & safe_);
    score_ += v + knightMobility[m];
    if (!middlegame) return;
    int o = knightOutpost[rel(s)];
    SquareSet ahead = Side == White ? adjacentAheadW[s] : adjacentAheadB[s];
    if (o != 0 && (pawns(board_, Enemy) & ahead) == 0) {
      if (enemy_.enemyPawnAttacks & bit(s)) o *= 2;
      if (phase_ == 1) o /= 2;
      score_ += o;
    }
    if (knightZone[ek_] & bit(s)) {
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

  void bishop(int s) {
    int table = bishopSquare[rel(s)];
    score_ += phase_ == 0 ? table : table / 2;
    countBishop(s);
    bool kingHit = (kingArea[ek_] & bit(s)) != 0;
    int mobility = 0;
    for (const auto& d : kDiagonals) {
      for (int t = stepFrom(s, d[0], d[1]); t >= 0; t = stepFrom(t, d[0], d[1])) {
        if (kingArea[ek_] & bit(t)) kingHit = true;
        if (empty(t) || isOwnType(t, Queen)) {
          mobility += isSafe(t);
          continue;
        }
        if (isEnemyPiece(t)) mobility += isSafe(t);
        break;
      }
    }
    score_ += bishopMobility[mobility];
    if (kingHit) {
      ++weight_;
      ++attackers_;
    }
  }

  void endgameBishop(int s) {
    countBishop(s);
    int mobility = 0;
    for (const auto& d : kDiagonals) {
      for (int t = stepFrom(s, d[0], d[1]); t >= 0; t = stepFrom(t, d[0], d[1])) {
        if (empty(t)) {
          mobility += isSafe(t);
          continue;
        }
        if (isEnemyPiece(t)) mobility += isSafe(t);
        break;
      }
    }
    score_ += bishopMobility[mobility];
  }

  // Walk along the file toward the enemy king's rank; 1 on a hit.
  int fileAttack(int s) const {
    if ((zone_ & bit(s)) == 0) return 0;
    bool upward = relativeRank<Side>(s) < relativeRank<Side>(ek_);
    int dr = upward ? up<Side>() : -up<Side>();
    for (int t = stepFrom(s, 0, dr); t >= 0; t = stepFrom(t, 0, dr)) {
      if (nearKing(t)) {
        if (!upward) return 1;
        if ((enemy_.strongPawns & bit(t)) == 0) return isOwnType(t, Pawn) ? 0 : 1;
      }
      if (isOwnRookOrQueen(t)) continue;
      if (!empty(t)) return 0;
    }
    return 0;
  }

  // A rook on the ranks around the enemy king that reaches the file in
  // front of it.
  int rankAttack(int s) const {
    if ((threeRanks[rowOf(ek_)] & bit(s)) == 0) return 0;
    if (nearKing(s)) return 1;
    int kingFile = fileOf(ek_);
    int targetFile = kingFile > fileOf(s) ? std::max(kingFile - 1, 0) : std::min(kingFile + 1, 7);
    int target = targetFile + 8 * rowOf(s);
    if (target == s) return 0;
    int step = target > s ? 1 : -1;
    for (int t = s + step; t != target; t += step) {
      if (!empty(t)) return 0;
    }
    return 1;
  }

  int rookMobilityCount(int s) const {
    constexpr int kLines[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int n = 0;
    for (const auto& d : kLines) {
      for (int t = stepFrom(s, d[0], d[1]); t >= 0 && empty(t); t = stepFrom(t, d[0], d[1])) {
        if (isSafe(t) && ++n == kMobilityCap) return n;
      }
    }
    return n;
  }

  bool onOpenFile(int s) const {
    SquareSet file = fileSet(fileOf(s));
    if (enemyLevel_ < kOpenFileLevel || (pawns(board_, Side) & file) != 0) return false;
    return (pawns(board_, Enemy) & file) == 0 || (enemy_.weakFiles >> fileOf(s)) & 1;
  }

  bool onSeventh(int s) const {
    return relativeRank<Side>(s) == 7 && (relativeRank<Side>(ek_) == 8 || enemy_.unmovedPawns > 0);
  }

  void rook(int s) {
    int hit = fileAttack(s);
    weight_ += kRookAttackWeight * hit;
    int rankHit = rankAttack(s);
    weight_ += kRookAttackWeight * rankHit;
    hit += rankHit;
    if (hit > 0) ++attackers_;
    score_ += rookMobility[rookMobilityCount(s)];
    if (onOpenFile(s)) {
      score_ += kOpenFileBonus;
      if (phase_ == 0) {
        int t = stepFrom(s, 0, up<Side>());
        while (t >= 0 && empty(t)) t = stepFrom(t, 0, up<Side>());
        if (t >= 0 && isOwnType(t, Rook)) score_ += kDoubledRookBonus;
      }
    }
    if (onSeventh(s)) score_ += kSeventhRankBonus;
  }

  void endgameRook(int s) {
    int n = rookMobilityCount(s);
    if (n < kMobilityCap) score_ += rookMobility[n];
    if (onOpenFile(s)) score_ += kOpenFileBonus;
    if (onSeventh(s)) score_ += kSeventhRankEndgameBonus;
  }

  int queenDiagonalHits(int s) const {
    int dr = relativeRank<Side>(s) > relativeRank<Side>(ek_) ? -up<Side>() : up<Side>();
    int hits = 0;
    for (int df : {-1, 1}) {
      for (int t = stepFrom(s, df, dr); t >= 0; t = stepFrom(t, df, dr)) {
        if (kingArea[ek_] & bit(t)) {
          ++hits;
          break;
        }
        if (!empty(t)) break;
      }
    }
    return hits;
  }

  int queenRankHit(int s) const {
    if ((threeRanks[rowOf(ek_)] & bit(s)) == 0 || nearKing(s)) return 0;
    int df = fileOf(ek_) > fileOf(s) ? 1 : -1;
    for (int t = stepFrom(s, df, 0); t >= 0; t = stepFrom(t, df, 0)) {
      if (nearKing(t)) return 1;
      if (isOwnRookOrQueen(t)) continue;
      if (!empty(t)) return 0;
    }
    return 0;
  }

  void queen(int s) {
    if (phase_ == 0) score_ += queenSquare[rel(s)];
    int hits = queenDiagonalHits(s) + fileAttack(s) + queenRankHit(s);
    if (hits > 0) {
      weight_ += kQueenAttackWeight;
      ++attackers_;
    }
  }

  void bishopTerms() {
    int light = own_.lightSquarePawns, dark = own_.darkSquarePawns;
    if (light_ && dark_) {
      score_ += own_.blockedFlag ? kBlockedBishopPair : kBishopPair;
    } else if (light_) {
      if (light + dark > 4 && light > dark + 2)
        score_ += kBadBishopBase - kBadBishopStep * (light - dark);
    } else if (dark_) {
      if (light + dark > 4 && dark > light + 2)
        score_ += kBadBishopBase - kBadBishopStep * (dark - light);
    }
  }

  void kingAttack() {
    SquareSet pawnsOnBoard = allPawns(board_);
    SquareSet enemyRooks = rooks(board_, Enemy);
    for (int f = 0; f < 8; ++f) {
      if (((fileGroups[fileOf(ek_)] >> f) & 1) == 0) continue;
      SquareSet file = fileSet(f);
      if ((pawnsOnBoard & file) == 0 && (enemyRooks & file) != 0) ks_ += kDefendingRookOnOpenFile;
    }
    if (phase_ == 1) ks_ -= ks_ / 4;
    score_ += kingSafetyBonus(storm_, attackers_, weight_, ks_, ownLevel_);
  }

  const Board& board_;
  const PawnData& own_;
  const PawnData& enemy_;
  int phase_;
  int ek_;
  int ownLevel_;
  int enemyLevel_;
  SquareSet safe_;
  SquareSet zone_ = 0;
  int score_ = 0;
  int attackers_ = 0;
  int weight_ = 0;
  int light_ = 0;
  int dark_ = 0;
  int ks_ = 0;
  int storm_ = 0;
};

}  // namespace

int kingSafetyBonus(int storm, int attackers, int weight, int ks, int ownLevel) {
  if (storm >= kStormForExtraWeight && attackers > 0) ++weight;
  int a = storm + kAttackUnit * std::min(std::max(attackers - 1, 0) + weight, kWeightCap);
  int x = std::min(64, (-std::min(ks + 20, 0) * a) / 64);
  return std::min(kKingSafetyCap, kingSafetyScale[ownLevel] * (a - ks + x) / 32);
}

int pieceScoreW(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry& cover,
                int phase) {
  return PieceTerms<White>(board, pawns, phase).middlegame(cover);
}

int pieceScoreB(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry& cover,
                int phase) {
  return PieceTerms<Black>(board, pawns, phase).middlegame(cover);
}

int pieceScoreWEndgame(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry*,
                       int phase) {
  return PieceTerms<White>(board, pawns, phase).endgame();
}

int pieceScoreBEndgame(const Board& board, const PawnHashEntry& pawns, const KingCoverHashEntry*,
                       int phase) {
  return PieceTerms<Black>(board, pawns, phase).endgame();
}
