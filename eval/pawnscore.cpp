/*
 * Scores one side's pawns into a PawnData record and measures the pawn shelter and the pawn storm
 * around one king. PawnScan visits the pawns one by one, collecting points in an accumulator and
 * facts such as weak files, strong pawns and passers in the record, which the piece terms read
 * later. fillCover works from the pawn records of both sides, so these must be filled before
 * calc_cover runs. Both parts are templates on the side, and the two public functions at the end
 * pick the instance.
 */
#include "eval/pawnscore.h"

#include <algorithm>
#include <cstring>

#include "eval/evalboard.h"

using namespace evalboard;
using namespace evaltables;

namespace {

constexpr int kDoubledPenalty = 10;
constexpr int kBackwardPenalty = 4;
constexpr int kLoosePenalty = 4;
constexpr int kRookFileMajority = 15;
constexpr int kNeighbourBonus = 5;
constexpr int kDistantConnection = 8;
// The flag set at this count halves the bishop pair bonus in the piece terms.
constexpr int kBlockedPawnsForFlag = 6;
constexpr int kFileB = 1, kFileC = 2, kFileF = 5, kFileG = 6, kFileH = 7;

template <int Side>
Bitmap passedMask(int q) {
  return Side == White ? passedMaskW[q] : passedMaskB[q];
}
template <int Side>
Bitmap fileAhead(int q) {
  return Side == White ? fileAheadW[q] : fileAheadB[q];
}
template <int Side>
Bitmap supportSpan(int q) {
  return Side == White ? supportSpanW[q] : supportSpanB[q];
}

// The analysis of one side's pawns while the record is being filled.
template <int Side>
class PawnScan {
 public:
  PawnScan(const Board& board, PawnData& record)
      : record_(record), own_(pawns(board, Side)), enemy_(pawns(board, 1 - Side)) {}

  void run() {
    std::memset(&record_, 0, sizeof(record_));
    // Passer files are stored as 1 to 8, so 9 and 0 lie outside the range and a record without
    // passers has its minimum above its maximum.
    record_.minPasserFile = 9;
    record_.maxPasserFile = 0;
    record_.noPawnFiles = 0xff;
    // Set before the early return because piece mobility reads it even for a side without pawns,
    // and before the loop because the strong pawn test reads it.
    record_.enemyPawnAttacks = pawnAttacks<1 - Side>(enemy_);
    if (own_ == 0) return;
    for (Bitmap set = own_; set; set &= set - 1) scorePawn(lowest(set));
    if (blockCount_ >= kBlockedPawnsForFlag) record_.blockedFlag = 1;
    // The isolated penalty depends on the total count, so it can be added after the last pawn is
    // seen.
    record_.score = acc_ + isolatedPawnPenalty[isolatedCount_];
  }

 private:
  void scorePawn(int q) {
    int rr = relativeRank<Side>(q);
    int file = file0(q);
    if (rr == 2) ++record_.unmovedPawns;
    if (isLight(q)) {
      ++record_.lightSquarePawns;
    } else {
      ++record_.darkSquarePawns;
    }
    record_.noPawnFiles &= static_cast<uint8_t>(~(1 << file));
    // 63 - q turns the board by half a turn. The table is symmetric between the wings, so this
    // matches a plain flip of the ranks.
    record_.midgameScore += pawnSquareMidgame[Side == White ? q : 63 - q];

    // No own pawn on a neighbouring file, beside or behind. An isolated pawn has none on those
    // files at any rank.
    bool unsupported = (own_ & supportSpan<Side>(q)) == 0;
    bool passed = (enemy_ & passedMask<Side>(q)) == 0;
    bool isolated = (own_ & neighbourFiles(file)) == 0;
    int defenders = count(own_ & pawnAttackersOf<Side>(q));

    int ahead = count(own_ & fileAhead<Side>(q));
    bool doubled = ahead > 0;
    if (doubled) {
      // Charged to the pawns behind, not to the front one: three pawns on a file cost 20 for the
      // rear, 10 for the middle and 0 for the front.
      acc_ -= kDoubledPenalty;
      if (ahead >= 2) acc_ -= kDoubledPenalty;
      // Leaves at most one passer per file, the front pawn, which also bounds the passer list at
      // eight.
      passed = false;
    }
    // Must follow the doubled test. Of two isolated pawns on a file just the front one is counted.
    if (isolated && !passed && !doubled) ++isolatedCount_;

    int front = forward<Side>(q);
    bool frontEnemy = (enemy_ & Bitmap::square(front)) != 0;
    bool backward = false;
    if (frontEnemy) {
      ++blockCount_;
    } else if (defenders == 0) {
      // Weighs enemy pawns that could take on the square ahead against own pawns guarding it.
      // White e4 facing d6 and f6, with no pawn on d4 or f4, has an excess of 2: it costs 8 and
      // counts as blocked.
      int excess = count(enemy_ & pawnAttackersOf<1 - Side>(front)) -
                   count(own_ & pawnAttackersOf<Side>(front));
      if (excess > 0) {
        backward = true;
        acc_ -= kBackwardPenalty;
        if (excess > 1) {
          acc_ -= kBackwardPenalty;
          ++blockCount_;
        }
      }
    }
    // Defended by a pawn and not attacked by one. Such a pawn stops a rook's or queen's walk
    // toward its king in the piece terms.
    if (defenders > 0 && (record_.enemyPawnAttacks & Bitmap::square(q)) == 0)
      record_.strongPawns |= Bitmap::square(q);

    if (passed) {
      scorePasser(q, rr, defenders > 0);
    } else {
      if (backward || unsupported) {
        // The opponent's rooks treat a file marked here like an open one.
        record_.weakFiles |= 1 << file;
        if ((enemy_ & fileSet(file)) == 0) ++record_.weakOnOpenFiles;
      } else if (rr >= 5 && defenders == 0) {
        acc_ -= kLoosePenalty;
      }
      if ((file == 0 || file == kFileH) && rr >= 5) scoreRookFileMajority(q, file);
    }
    if (rr >= 4) scoreNeighbourAndAdvance(q, rr, passed, defenders > 0, frontEnemy);
  }

  static Bitmap neighbourFiles(int file) {
    Bitmap set = 0;
    if (file > 0) set |= fileSet(file - 1);
    if (file < kFileH) set |= fileSet(file + 1);
    return set;
  }

  void scorePasser(int q, int rr, bool defended) {
    int file = file0(q);
    // Runs before this pawn joins the list, so a pair is scored once, by the later of the two.
    for (int i = 0; i < record_.passerCount; ++i) {
      int other = record_.passers[i];
      if (std::abs(file0(other) - file) != 1) continue;
      int otherRank = relativeRank<Side>(other);
      int d = rr - otherRank;
      // The bonus goes by the more advanced pawn: ranks 5 and 6 earn connectedPasserBonus[6] = 25
      // in either order. Two or more ranks apart gives the flat bonus instead.
      if (d == 0 || d == 1) {
        acc_ += connectedPasserBonus[rr];
      } else if (d == -1) {
        acc_ += connectedPasserBonus[otherRank];
      } else {
        acc_ += kDistantConnection;
      }
    }
    record_.passers[record_.passerCount++] = q;
    // Strictly greater, so among equally advanced passers the first one visited is kept.
    if (rr > bestRank_) {
      bestRank_ = rr;
      record_.bestPasserRank = static_cast<uint8_t>(rr);
      record_.bestPasserSquare = static_cast<uint8_t>(q);
    }
    record_.minPasserFile = static_cast<uint8_t>(std::min<int>(record_.minPasserFile, file + 1));
    record_.maxPasserFile = static_cast<uint8_t>(std::max<int>(record_.maxPasserFile, file + 1));
    acc_ += passerBonus[rr];
    if (defended) record_.defendedPasser = 1;
    // Rook-file passers lose more the farther they are: -70 / 8 = -8 on the sixth rank, -10 on the
    // seventh.
    if (file == 0 || file == kFileH) acc_ += (-10 * rr - 10) / 8;
  }

  // A rook-file pawn with the b- (g-) pawn beside it and an empty c- (f-)
  // file: one of the two files still has a single enemy pawn in front.
  void scoreRookFileMajority(int q, int file) {
    int knightFile = file == 0 ? kFileB : kFileG;
    int bishopFile = file == 0 ? kFileC : kFileF;
    if (((own_ | enemy_) & fileSet(bishopFile)) != 0) return;
    Bitmap partners = own_ & fileSet(knightFile);
    if (partners == 0) return;
    int m1 = count(enemy_ & fileAhead<Side>(lowest(partners)));
    int m2 = count(enemy_ & fileAhead<Side>(q));
    // White a5 and b5 against a pawn on b7, with the c-file empty, has m1 = 1 and m2 = 0 and earns
    // 15.
    if ((m1 == 0 && m2 == 1) || (m1 == 1 && m2 == 0)) acc_ += kRookFileMajority;
  }

  void scoreNeighbourAndAdvance(int q, int rr, bool passed, bool defended, bool frontEnemy) {
    // Looks toward the h-file alone, so a pair side by side is counted once. The h-file is
    // excluded because q + 1 would wrap to the a-file of the next row.
    bool neighbour = file0(q) != kFileH && (own_ & Bitmap::square(q + 1)) != 0;
    if (neighbour) acc_ += kNeighbourBonus;
    if (passed) return;
    // An unpassed pawn on rank 6 starts at 3, gains 1 with a neighbour or defender and 1 more with
    // an enemy pawn in front, 5 in all.
    int b = rr - 3;
    if (neighbour || defended) b += (rr - 3) / 2;
    if (rr >= 5 && frontEnemy) b += (rr - 3) / 2;
    acc_ += b;
  }

  PawnData& record_;
  Bitmap own_;
  Bitmap enemy_;
  int acc_ = 0;
  int isolatedCount_ = 0;
  int blockCount_ = 0;
  int bestRank_ = 0;
};

constexpr int kShieldBase = -60;
constexpr int kNeighbourWeight = 5;
constexpr int kFirstRowWeight = 18;
constexpr int kSecondRowWeight = 9;
constexpr int kOpenFilePenalty = 14;
constexpr int kSecondRankKing = -10;
constexpr int kAdvancedKing = -20;

int openFilesAmong(int openFiles, int firstFile, int lastFile) {
  int n = 0;
  for (int f = firstFile; f <= lastFile; ++f) n += (openFiles >> f) & 1;
  return n;
}

template <int Side>
void fillCover(const Board& board, int k, const PawnHashEntry& pawnEntry,
               KingCoverHashEntry& cover) {
  int rr = relativeRank<Side>(k);
  // Kept apart from the shield because the reader scales it by the king side's material level.
  cover.kingRank = rr <= 1 ? 0 : (rr == 2 ? kSecondRankKing : kAdvancedKing);
  int open = pawnEntry.white.noPawnFiles & pawnEntry.black.noPawnFiles;

  Bitmap own = pawns(board, Side);
  int n1 = count(own & rankNeighbours[k]);
  int n2 = count(own & (Side == White ? shieldRow1W[k] : shieldRow1B[k]));
  int n3 = count(own & (Side == White ? shieldRow2W[k] : shieldRow2B[k]));
  // Capped at 0, so a shelter can cancel its deduction but not earn points. King g1 behind f2, g2,
  // h2 gives -60 + 3 * 18 = -6; with the h-pawn on h3 it is -15.
  int s = std::min(
      0, kShieldBase + kNeighbourWeight * n1 + kFirstRowWeight * n2 + kSecondRowWeight * n3);
  int kingSide = s - kOpenFilePenalty * openFilesAmong(open, 5, 7);
  int queenSide = s - kOpenFilePenalty * openFilesAmong(open, 0, 2);
  int file = file0(k);
  if (file >= 5) {
    cover.shield = kingSide;
  } else if (file <= 2) {
    cover.shield = queenSide;
  } else {
    // A central king takes two thirds of the base, since s is in both wing values, plus the full
    // penalty for open d- and e-files. With s = -60 and no open file this is -40.
    cover.shield = (kingSide + queenSide) / 3 - kOpenFilePenalty * openFilesAmong(open, 3, 4);
  }

  int storm = 0;
  Bitmap zone = Side == White ? stormZoneW[k] : stormZoneB[k];
  Bitmap ownAttacks = pawnAttacks<Side>(own);
  for (Bitmap set = pawns(board, 1 - Side) & zone; set; set &= set - 1) {
    int p = lowest(set);
    int v = stormPenalty[std::abs(Rank(k, White) - Rank(p, White))];
    // An enemy pawn in contact with ours weighs half more, a blocked one half. With the king on
    // g1, a pawn on g4 adds 6; a White pawn on h3 attacking it makes that 9, and one on g3
    // blocking it makes it 3.
    if (ownAttacks & Bitmap::square(p)) {
      v += v / 2;
    } else if (own & Bitmap::square(forward<1 - Side>(p))) {
      v /= 2;
    }
    storm -= v;
  }
  cover.storm = storm;
}

}  // namespace

void pawn_structure_score(const Board& board, int side, PawnData& record) {
  if (side == White) {
    PawnScan<White>(board, record).run();
  } else {
    PawnScan<Black>(board, record).run();
  }
}

void calc_cover(const Board& board, int kingSquare, int side, const PawnHashEntry& pawns,
                KingCoverHashEntry& cover) {
  if (side == White) {
    fillCover<White>(board, kingSquare, pawns, cover);
  } else {
    fillCover<Black>(board, kingSquare, pawns, cover);
  }
}
