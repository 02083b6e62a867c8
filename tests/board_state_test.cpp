// Board state: the initial position, en passant, castling rights, promotion,
// null moves, hash codes and their constants, repetition and copies.

#include <gtest/gtest.h>

#include "board/board.h"
#include "tests/support/board_positions.h"

namespace {

using boardtest::firstDifference;
using boardtest::loadFen;

// CreateMove reads the move type and the captured piece from the board, so it has to run before
// DoMove. The move is returned because the undo needs it.
Move make(Board& board, Square from, Square to, PieceType promotion = InvalidPiece) {
  const Move move = CreateMove(board, from, to, promotion);
  board.DoMove(move);
  return move;
}

// The incremental hash is right after the move, and the undo restores every
// field of the position before it.
void expectHashAndExactUndo(Board& board, Move move, const BoardState& saved,
                            const Board& snapshot) {
  EXPECT_EQ(board.HashCode(), board.hashCode());
  board.UndoMove(move, saved);
  EXPECT_EQ(firstDifference(board, snapshot), "");
}

TEST(HashCodesTest, SampleValues) {
  // Slot 0 is the code used when there is no en-passant square. It can share the table with the
  // squares because no pawn can make a double step to a8.
  EXPECT_EQ(ep_codes[0], 0x6c207454dd4a2536ULL);
  // The last three statuses share one code per side, so positions that differ only among them hash
  // alike.
  const uint64_t white[] = {0x85f1af3aaa504b75ULL, 0xc9a1e5942f5e4cdcULL, 0xdd3b5d06f7548d85ULL,
                            0xd62f296d208bec0cULL, 0xd62f296d208bec0cULL, 0xd62f296d208bec0cULL};
  const uint64_t black[] = {0x21972535ec9936ddULL, 0x8a0fc3066cfd4750ULL, 0xbb01866ba905e867ULL,
                            0x021c4564829a7b92ULL, 0x021c4564829a7b92ULL, 0x021c4564829a7b92ULL};
  for (int status = CastleBoth; status <= CastleNone; ++status) {
    EXPECT_EQ(castle_code(White, status), white[status]);
    EXPECT_EQ(castle_code(Black, status), black[status]);
    // The castling codes live in the same table as the en-passant codes, from a separate offset
    // for each side.
    EXPECT_EQ(ep_codes[WhiteCastleCodes + status], white[status]);
    EXPECT_EQ(ep_codes[BlackCastleCodes + status], black[status]);
  }
  EXPECT_EQ(hash_codes[A8][BlackRook], 0x6d1e3613c3afd02aULL);
  EXPECT_EQ(hash_codes[E1][WhiteKing], 0x62fa503596cb2982ULL);
  EXPECT_EQ(hash_codes[E2][WhitePawn], 0x4fed76e9af4e7fc7ULL);
  EXPECT_EQ(rep_codes[0], 0x194ca2c45c8e7baaULL);
  EXPECT_EQ(rep_codes[1], 0x804e48e8e8f5544fULL);
  EXPECT_EQ(rep_codes[2], 0xd4767986f0ab49a7ULL);
  // The last ten of the 96 slots are zero, so xoring one of them in changes nothing.
  for (int slot = 96 - 10; slot < 96; ++slot) EXPECT_EQ(ep_codes[slot], 0u);
}

TEST(BoardResetTest, InitialPosition) {
  Board board;
  EXPECT_EQ(board.KingPos(Black), E8);
  EXPECT_EQ(board.KingPos(White), E1);
  for (ColorType side : {Black, White}) {
    const Material& m = board.getMaterial(side);
    // One hex digit per kind, from the top: king 1, queen 1, then 2 for each of rooks, bishops and
    // knights, and 8 pawns.
    EXPECT_EQ(m.infobits(), 0x112228);
    EXPECT_EQ(m.value(), 4512);
    EXPECT_EQ(m.material_level(), 31);
    EXPECT_EQ(m.men(), 16);
    EXPECT_EQ(board.CastleStatus(side), CastleBoth);
  }
  EXPECT_EQ(board.Side(), White);
  EXPECT_EQ(board.EnPassantSq(), InvalidSquare);
  EXPECT_EQ(board.state.moveCount, 0);
  EXPECT_EQ(board.state.checkStatus, CheckUnknown);
  // The initial position itself is the first entry of the repetition list.
  EXPECT_EQ(board.rep_length(), 1);
  EXPECT_EQ(board.HashCode(), board.hashCode());
  // Bit 0 of the hash tells the side to move: 0 for White, 1 for Black.
  EXPECT_EQ(board.HashCode() & 1, 0u);
  EXPECT_EQ(board[A8], BlackRook);
  EXPECT_EQ(board[D1], WhiteQueen);
  EXPECT_EQ(board.allOccupied.bitCount(), 32);
  EXPECT_EQ(board.HashCode(0), board.HashCode() ^ rep_codes[0]);
  EXPECT_EQ(board.HashCode(2), board.HashCode() ^ rep_codes[2]);
  // A repetition count above 2 uses the code for 2.
  EXPECT_EQ(board.HashCode(3), board.HashCode(2));
}

TEST(BoardEnPassantTest, SetOnlyBesideAnEnemyPawn) {
  Board plain;
  make(plain, E2, E4);
  // No black pawn stands on d4 or f4, so the double step leaves no en-passant square. Recording
  // one would give equal positions different hashes and hide repetitions.
  EXPECT_EQ(plain.EnPassantSq(), InvalidSquare);
  EXPECT_EQ(plain.HashCode() & 1, 1u);

  Board beside;
  beside[D7] = EmptyPiece;
  beside[D4] = BlackPawn;
  beside.set_secondary_vars();
  const uint64_t before = beside.HashCode();
  make(beside, E2, E4);
  EXPECT_EQ(beside.EnPassantSq(), E4);
  EXPECT_EQ(beside.HashCode(), beside.hashCode());

  // The same move without the enemy pawn beside differs by the two ep codes.
  Board other;
  other[D7] = EmptyPiece;
  other[D5] = BlackPawn;
  other.set_secondary_vars();
  make(other, E2, E4);
  // Xoring a piece's code again takes it out of the hash. With the differing black pawn removed
  // from both boards, only the en-passant codes should remain different.
  const uint64_t withoutPawns = other.HashCode() ^ hash_codes[D5][BlackPawn];
  // Bit 0 only tells the side to move.
  constexpr uint64_t NoSideBit = ~uint64_t(1);
  EXPECT_EQ((beside.HashCode() ^ hash_codes[D4][BlackPawn]) & NoSideBit,
            (withoutPawns ^ ep_codes[0] ^ ep_codes[E4]) & NoSideBit);
  EXPECT_NE(before, beside.HashCode());

  // Taking en passant removes the pawn behind the destination.
  const BoardState saved = beside.state;
  const Board snapshot = beside;
  const Move ep = make(beside, D4, E3);
  EXPECT_EQ(TypeOfMove(ep), EnPassant);
  EXPECT_EQ(beside[E4], EmptyPiece);
  EXPECT_EQ(beside[E3], BlackPawn);
  EXPECT_EQ(beside.getMaterial(White).pawn_count(), 7);
  expectHashAndExactUndo(beside, ep, saved, snapshot);
}

TEST(BoardCastlingTest, KingSideAndBack) {
  Board board;
  ASSERT_TRUE(loadFen(board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"));
  const Board snapshot = board;
  const BoardState saved = board.state;
  const Move castle = make(board, E1, G1);
  EXPECT_EQ(TypeOfMove(castle), KCastle);
  EXPECT_EQ(board[G1], WhiteKing);
  EXPECT_EQ(board[F1], WhiteRook);
  EXPECT_EQ(board[H1], EmptyPiece);
  EXPECT_EQ(board.KingPos(White), G1);
  EXPECT_EQ(board.CastleStatus(White), CastledKingSide);
  // Castling leaves the count at 0 where a plain quiet move would raise it, so repetition searches
  // do not look back past it.
  EXPECT_EQ(board.state.moveCount, 0);
  expectHashAndExactUndo(board, castle, saved, snapshot);

  board.setSide(Black);
  // setSide alone would leave the hash belonging to White to move.
  board.set_secondary_vars();
  const BoardState blackSaved = board.state;
  const Move queenSide = make(board, E8, C8);
  EXPECT_EQ(TypeOfMove(queenSide), QCastle);
  EXPECT_EQ(board[C8], BlackKing);
  EXPECT_EQ(board[D8], BlackRook);
  EXPECT_EQ(board.CastleStatus(Black), CastledQueenSide);
  board.UndoMove(queenSide, blackSaved);
  EXPECT_EQ(board[E8], BlackKing);
  EXPECT_EQ(board[A8], BlackRook);
}

// A right is lost when its rook leaves home or is captured there, and both are lost when the king
// moves. The stored hash has to follow each change.
TEST(BoardCastlingTest, RightsFollowRooksAndKings) {
  Board board;
  ASSERT_TRUE(loadFen(board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"));
  make(board, H1, H2);
  EXPECT_EQ(board.CastleStatus(White), CastleQueenSideOnly);
  make(board, A8, A7);
  EXPECT_EQ(board.CastleStatus(Black), CastleKingSideOnly);
  make(board, A1, A2);
  EXPECT_EQ(board.CastleStatus(White), CastleNone);
  EXPECT_EQ(board.HashCode(), board.hashCode());

  Board captures;
  ASSERT_TRUE(loadFen(captures, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"));
  make(captures, A8, A1);
  // One capture changes both sides: Black's rook has left a8 and White's has gone from a1.
  EXPECT_EQ(captures.CastleStatus(White), CastleKingSideOnly);
  EXPECT_EQ(captures.CastleStatus(Black), CastleKingSideOnly);
  make(captures, E1, E2);
  EXPECT_EQ(captures.CastleStatus(White), CastleNone);

  Board second;
  ASSERT_TRUE(loadFen(second, "r3k2r/8/8/8/8/8/8/R3K2R b Kkq -"));
  make(second, H8, H1);
  EXPECT_EQ(second.CastleStatus(White), CastleNone);
  EXPECT_EQ(second.HashCode(), second.hashCode());

  Board castled;
  ASSERT_TRUE(loadFen(castled, "4k3/8/8/8/8/8/8/5RK1 w - -"));
  // A FEN can give remaining rights but not that a side has castled, so the status is set by hand
  // and the hash rebuilt. A later king move must not overwrite it with CastleNone.
  castled.setCastleStatus(CastledKingSide, White);
  castled.set_secondary_vars();
  make(castled, G1, H1);
  EXPECT_EQ(castled.CastleStatus(White), CastledKingSide);
}

TEST(BoardPromotionTest, CaptureOnTheEighthRankAndBack) {
  Board board;
  ASSERT_TRUE(loadFen(board, "1r2k3/P7/8/8/8/8/8/4K3 w - -"));
  const Board snapshot = board;
  const BoardState saved = board.state;
  const Move move = make(board, A7, B8, Queen);
  EXPECT_EQ(TypeOfMove(move), Promotion);
  EXPECT_EQ(Capture(move), Rook);
  EXPECT_EQ(board[B8], WhiteQueen);
  const Material& white = board.getMaterial(White);
  EXPECT_EQ(white.pawn_count(), 0);
  // The king digit and one queen digit remain; the pawn digit is back to 0. The value is 2000 for
  // the king and 576 for the queen.
  EXPECT_EQ(white.infobits(), 0x110000);
  EXPECT_EQ(white.value(), 2000 + 576);
  EXPECT_EQ(white.men(), 2);
  const Material& black = board.getMaterial(Black);
  EXPECT_EQ(black.infobits(), 0x100000);
  EXPECT_EQ(black.men(), 1);
  // With no white pawn left, every pawn code has been xored out again and the white pawn hash is
  // 0.
  EXPECT_EQ(board.pawnHashCodes[0], 0u);
  expectHashAndExactUndo(board, move, saved, snapshot);
}

TEST(BoardNullMoveTest, OnlySideAndEnPassantChange) {
  Board board;
  board[D7] = EmptyPiece;
  board[D4] = BlackPawn;
  board.set_secondary_vars();
  make(board, E2, E4);
  ASSERT_EQ(board.EnPassantSq(), E4);
  const Board snapshot = board;
  const BoardState saved = board.state;
  board.DoNull();
  EXPECT_EQ(board.Side(), White);
  EXPECT_EQ(board.EnPassantSq(), InvalidSquare);
  EXPECT_EQ(board.state.moveCount, saved.moveCount + 1);
  constexpr uint64_t NoSideBit = ~uint64_t(1);
  // Apart from the side bit, the null move swaps the code of e4 for the "no square" code in slot
  // 0.
  EXPECT_EQ(board.HashCode() & NoSideBit,
            (saved.hashCode ^ ep_codes[E4] ^ ep_codes[0]) & NoSideBit);
  EXPECT_EQ(board.HashCode() & 1, 0u);
  EXPECT_EQ(board.HashCode(), board.hashCode());
  // A null move adds an entry to the repetition list like any other move, and the undo must drop
  // it.
  EXPECT_EQ(board.rep_length(), snapshot.rep_length() + 1);
  board.UndoMove(NullMove, saved);
  EXPECT_EQ(firstDifference(board, snapshot), "");
}

TEST(BoardKingCaptureTest, MissingKingIsSquare127) {
  Board board;
  ASSERT_TRUE(loadFen(board, "4k3/8/8/8/8/8/8/4K2r b - -"));
  const Board snapshot = board;
  const BoardState saved = board.state;
  // The rook takes the king on e1. The board must survive this: the king square becomes
  // InvalidSquare, the king digit disappears, and a side without a king is not in check.
  const Move move = make(board, H1, E1);
  EXPECT_EQ(board.KingPos(White), InvalidSquare);
  EXPECT_TRUE(board.getMaterial(White).king_only());
  EXPECT_EQ(board.getMaterial(White).infobits(), 0);
  EXPECT_EQ(board.CheckStatus(), NotInCheck);
  expectHashAndExactUndo(board, move, saved, snapshot);
}

TEST(BoardRepetitionTest, KnightShuffles) {
  Board board;
  make(board, G1, F3);
  make(board, G8, F6);
  // rep_count gives the number of earlier occurrences, so a position seen for the first time has
  // 0.
  EXPECT_EQ(board.rep_count(), 0);
  make(board, F3, G1);
  make(board, F6, G8);
  EXPECT_EQ(board.rep_count(), 1);
  make(board, G1, F3);
  make(board, G8, F6);
  make(board, F3, G1);
  make(board, F6, G8);
  EXPECT_EQ(board.rep_count(), 2);
  make(board, G1, F3);
  // This position arose after moves 1 and 5 of the shuffle, so two earlier occurrences are found
  // here as well.
  EXPECT_EQ(board.rep_count(), 2);
  make(board, G8, F6);
  make(board, F3, G1);
  make(board, F6, G8);
  // The initial position has now occurred three times before, yet the count stops at 2.
  EXPECT_EQ(board.rep_count(), 2);
}

TEST(BoardRepetitionTest, NeedsThreeHalfMoves) {
  Board board;
  make(board, G1, F3);
  const BoardState saved = board.state;
  board.DoNull();
  board.UndoMove(NullMove, saved);
  board.DoNull();
  // Two null moves bring the position back, but moveCount is 2.
  make(board, F3, G1);
  EXPECT_EQ(board.state.moveCount, 3);
  // The pieces stand as at the start, but Black is to move, so the entry of the initial position
  // does not match.
  EXPECT_EQ(board.rep_count(), 0);
}

TEST(BoardRepetitionTest, NeverLooksBeforeTheFirstEntry) {
  Board board;
  ASSERT_TRUE(loadFen(board, "4k3/8/8/8/8/8/8/4K3 w - -"));
  // A loaded game can claim more reversible moves than the list has entries. The search back must
  // stop at the start of the list, not 90 entries before its end.
  board.state.moveCount = 90;
  EXPECT_EQ(board.rep_count(), 0);
  make(board, E1, E2);
  make(board, E8, E7);
  make(board, E2, E1);
  make(board, E7, E8);
  EXPECT_EQ(board.rep_count(), 1);
}

TEST(BoardRepetitionTest, ListGrowsPastItsFirstSize) {
  Board board;
  const Square route[4][2] = {{G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}};
  for (int i = 0; i < 3 * Board::RepListSize; ++i) make(board, route[i % 4][0], route[i % 4][1]);
  // One entry for each move and one for the initial position, none lost when the list grew.
  EXPECT_EQ(board.rep_length(), 3 * Board::RepListSize + 1);
  EXPECT_EQ(board.rep_count(), 2);
  Board copy;
  copy = board;
  // The copy has to take the grown length as well, not just the first RepListSize entries.
  EXPECT_EQ(copy.rep_length(), board.rep_length());
  EXPECT_EQ(copy.rep_count(), 2);
  board.Reset();
  EXPECT_EQ(board.rep_length(), 1);
}

TEST(BoardCopyTest, OwnStorageSameHistory) {
  Board board;
  make(board, E2, E4);
  make(board, E7, E5);
  Board copy;
  copy = board;
  EXPECT_EQ(firstDifference(copy, board), "");
  make(copy, G1, F3);
  // Three entries, the initial position and two moves; the move on the copy did not reach this
  // board's list.
  EXPECT_EQ(board.rep_length(), 3);
  EXPECT_EQ(copy.rep_length(), 4);
  const Board constructed(board);
  EXPECT_EQ(firstDifference(constructed, board), "");

  const Board before = board;
  Board& self = board;
  // Self-assignment must keep the repetition list, which would be lost if the old storage were
  // released before it is copied.
  board = self;
  EXPECT_EQ(firstDifference(board, before), "");
}

TEST(BoardSetupTest, SetSecondaryVarsRebuildsFromContents) {
  Board board;
  // setContents changes only the square. King positions, bitmaps, material and hashes are stale
  // until set_secondary_vars rebuilds them, and a board without a black king must come through
  // that too.
  board.setContents(EmptyPiece, E2);
  board.setContents(WhitePawn, E4);
  board.setContents(EmptyPiece, E8);
  board.set_secondary_vars();
  EXPECT_EQ(board.KingPos(Black), InvalidSquare);
  EXPECT_TRUE(board.pawn_bits[White].is_set(E4));
  EXPECT_FALSE(board.occupied[White].is_set(E2));
  EXPECT_EQ(board.getMaterial(Black).men(), 15);
  EXPECT_EQ(board.HashCode(), board.hashCode());
  EXPECT_EQ(board.PawnHash(White), board.pawnHashCodes[0]);
  EXPECT_EQ(board.PawnHash(Black), board.pawnHashCodes[1]);
}

}  // namespace

namespace {

TEST(BoardRepetitionTest, ClearedListAfterLoading) {
  Board board;
  board.DoMove(CreateMove(board, G1, F3, InvalidPiece));
  board.clear_repetitions();
  EXPECT_EQ(board.rep_length(), 0);
  // The move count is cleared together with the list, so later searches do not look back past the
  // cleared point.
  EXPECT_EQ(board.state.moveCount, 0);
  EXPECT_EQ(board.rep_count(), 0);
  const Square route[4][2] = {{G8, F6}, {F3, G1}, {F6, G8}, {G1, F3}};
  for (const auto& step : route) board.DoMove(CreateMove(board, step[0], step[1], InvalidPiece));
  // The loaded position itself is not in the list.
  EXPECT_EQ(board.rep_count(), 0);
  for (const auto& step : route) board.DoMove(CreateMove(board, step[0], step[1], InvalidPiece));
  // After the second round the position matches the entry made at the end of the first.
  EXPECT_EQ(board.rep_count(), 1);
}

TEST(BoardRepetitionTest, SearchScanStopsAtItsLimit) {
  Board board;
  const Square route[4][2] = {{G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}};
  for (int i = 0; i < 12; ++i)
    board.DoMove(CreateMove(board, route[i % 4][0], route[i % 4][1], InvalidPiece));
  // Before these calls the initial position has occurred three times already, after 0, 4 and 8
  // moves. The argument ends the scan early: a limit of 1 or 2 is reached, 5 is not and the full 3
  // come back, while rep_count still stops at 2.
  EXPECT_EQ(board.repetitions(1), 1);
  EXPECT_EQ(board.repetitions(2), 2);
  EXPECT_EQ(board.repetitions(5), 3);
  EXPECT_EQ(board.rep_count(), 2);
}

}  // namespace
