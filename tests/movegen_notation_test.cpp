// FEN reading, the position check, and move texts: SAN, coordinate and UCI.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "tests/support/movegen_fixtures.h"

using namespace movegen_test;

namespace {

// Checks chess text handling in three layers: reading FEN into a board, checking and repairing the
// position that was read, and turning move texts into moves and back. The helpers set up a
// position, call one reader or writer and return plain strings, so the tables compare text with
// text and a refused move appears as "null". Writers are given the position before the move is
// made. The round trip tests close the loop: a legal move is written in several forms, and each
// form must read back as the same move.
std::string san(const Board& board, Move move) {
  char text[Notation::SanSize];
  Notation::Image(board, move, text);
  return text;
}

std::string sanValue(const char* fen, const char* text) {
  Board board;
  setPosition(board, fen);
  const Move move = Notation::Value(board, board.Side(), text);
  return IsNull(move) ? "null" : uci(move);
}

std::string coordinateValue(const char* fen, const char* text) {
  Board board;
  setPosition(board, fen);
  // MoveValue takes the text before the side, while Value takes the side before the text.
  const Move move = Notation::MoveValue(board, text, board.Side());
  return IsNull(move) ? "null" : uci(move);
}

// ---- FEN ----

TEST(ReadFen, EnPassantSquareOnlyWithAPawnBeside) {
  Board board;
  initTables();
  // The field names e3 after e2-e4, but no black pawn stands on d4 or f4 to capture, so the square
  // is dropped.
  ASSERT_EQ(read_fen(board, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 1);
  EXPECT_EQ(board.Side(), Black);
  EXPECT_EQ(board.CastleStatus(White), CastleBoth);
  EXPECT_EQ(board.CastleStatus(Black), CastleBoth);
  EXPECT_EQ(board.EnPassantSq(), InvalidSquare);
  ASSERT_EQ(read_fen(board, "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 1);
  // The board keeps the square of the pawn that can be taken, e4, and not the e3 named in the FEN
  // field.
  EXPECT_EQ(board.EnPassantSq(), E4);
  // HashCode() and hashCode() are two methods whose names differ only in case. They have to agree
  // once the en passant square is set.
  EXPECT_EQ(board.HashCode(), board.hashCode());
  EXPECT_EQ(board.rep_length(), 1);
}

TEST(ReadFen, FieldsAndFailures) {
  Board board;
  initTables();
  // Four fields are enough, since the move counters may be missing. read_fen does not ask for
  // kings either; an empty board is turned down only by read_checked_fen, as KingCount.
  ASSERT_EQ(read_fen(board, "8/8/8/8/8/8/8/8 w - -"), 1);
  EXPECT_EQ(board.Side(), White);
  for (int square = 0; square < 64; ++square) ASSERT_EQ(board[square], EmptyPiece);
  EXPECT_EQ(read_fen(board, "8/8/8/8/8/8/8/8 w -"), 0);
  ASSERT_EQ(read_fen(board, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"), 1);
  EXPECT_EQ(board.CastleStatus(White), CastleKingSideOnly);
  EXPECT_EQ(board.CastleStatus(Black), CastleQueenSideOnly);
  // A repeated castling letter counts once, so KKq gives the same rights as Kq.
  ASSERT_EQ(read_fen(board, "r3k2r/8/8/8/8/8/8/R3K2R w KKq - 0 1"), 1);
  EXPECT_EQ(board.CastleStatus(White), CastleKingSideOnly);
  // This line and the next three each spoil one field of a readable text: the castling letters,
  // the side to move, a piece letter and the en passant square.
  EXPECT_EQ(read_fen(board, "r3k2r/8/8/8/8/8/8/R3K2R w x - 0 1"), 0);
  EXPECT_EQ(read_fen(board, "r3k2r/8/8/8/8/8/8/R3K2R x KQkq - 0 1"), 0);
  EXPECT_EQ(read_fen(board, "r3k2r/8/8/8/8/8/8/R3K2X w KQkq - 0 1"), 0);
  EXPECT_EQ(read_fen(board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq z9 0 1"), 0);
  // The square e3 is well formed, so the text is accepted, but there is no pawn it could refer to
  // and the field has no effect.
  ASSERT_EQ(read_fen(board, "4k3/8/8/8/8/8/8/4K3 w - e3 0 1"), 1);
  EXPECT_EQ(board.EnPassantSq(), InvalidSquare);
}

// A rank that ends early is padded with empty squares: "4k" covers files a to e and leaves f, g
// and h empty. Ranks that run too long are a separate matter, reported as LongRank by the checked
// reader.
TEST(ReadFen, ShortRanksLeaveTheRestEmpty) {
  Board board;
  initTables();
  ASSERT_EQ(read_fen(board, "4k/8/8/8/8/8/8/4K w - - 0 1"), 1);
  EXPECT_EQ(board[E8], BlackKing);
  EXPECT_EQ(board[E1], WhiteKing);
  EXPECT_EQ(board.KingPos(White), E1);
}

struct CheckCase {
  const char* fen;
  PositionStatus status;
};

class PositionCheck : public ::testing::TestWithParam<CheckCase> {};

// A new Board already holds the starting position, so the pawn on e2 serves as the mark of an
// untouched board. The text with two white kings, for example, has nothing on e2, and writing it
// to the board before the check would show here.
TEST_P(PositionCheck, RejectsAndKeepsTheOldPosition) {
  Board board;
  initTables();
  const PositionStatus status = read_checked_fen(board, GetParam().fen);
  EXPECT_EQ(status, GetParam().status) << GetParam().fen;
  // Accepted texts skip this block, because the board then holds the new position and there is no
  // refusal to describe.
  if (status != PositionStatus::Accepted) {
    EXPECT_EQ(board[E2], WhitePawn);
    EXPECT_EQ(board.rep_length(), 1);
    EXPECT_STRNE(position_status_text(status), "");
  }
}

// The cases are built to meet one fault at a time. The nine pawns are 1 + 8 with few other men,
// while the case with too many men has 8 pawns, 8 knights, a rook and a king, 18 in all, and so
// stays within the pawn limit. In the last case the rook on e1 attacks the king on e8 although
// White is to move.
INSTANTIATE_TEST_SUITE_P(
    Texts, PositionCheck,
    ::testing::Values(
        CheckCase{StartFen, PositionStatus::Accepted},
        CheckCase{"xyz w - - 0 1", PositionStatus::Unreadable},
        CheckCase{"4k3/8/8/8/8/8/8/4K3 w", PositionStatus::Unreadable},
        CheckCase{"9/4k3/8/8/8/8/8/4K3 w - - 0 1", PositionStatus::LongRank},
        CheckCase{"4k3/8/8/8/8/8/8/4K3p w - - 0 1", PositionStatus::LongRank},
        CheckCase{"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", PositionStatus::LongRank},
        CheckCase{"8/8/8/8/8/8/8/8 w - - 0 1", PositionStatus::KingCount},
        CheckCase{"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", PositionStatus::KingCount},
        CheckCase{"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", PositionStatus::PawnOnEdgeRank},
        CheckCase{"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", PositionStatus::PawnOnEdgeRank},
        CheckCase{"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", PositionStatus::TooManyPawns},
        CheckCase{"4k3/8/8/8/NNNNNNNN/8/PPPPPPPP/R3K3 w - - 0 1", PositionStatus::TooManyMen},
        CheckCase{"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", PositionStatus::OpponentInCheck}));

// Rights that the men on the board cannot support are removed and the position is still accepted.
// In the first text the h-file rooks are missing, so only the queen side is left.
TEST(PositionCheckRepairs, CastlingRightsWithoutKingOrRookAreDropped) {
  Board board;
  initTables();
  ASSERT_EQ(read_checked_fen(board, "r3k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1"),
            PositionStatus::Accepted);
  EXPECT_EQ(board.CastleStatus(White), CastleQueenSideOnly);
  EXPECT_EQ(board.CastleStatus(Black), CastleQueenSideOnly);
  // The white king stands on f1, so both white rights go even though both rooks are at home. Black
  // keeps both.
  ASSERT_EQ(read_checked_fen(board, "r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1"),
            PositionStatus::Accepted);
  EXPECT_EQ(board.CastleStatus(White), CastleNone);
  EXPECT_EQ(board.CastleStatus(Black), CastleBoth);
  // The hash has to match the reduced rights, not the ones named in the text.
  EXPECT_EQ(board.HashCode(), board.hashCode());
}

TEST(PositionCheckRepairs, ImpossibleEnPassantFieldIsIgnored) {
  Board board;
  initTables();
  ASSERT_EQ(read_checked_fen(board, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"), PositionStatus::Accepted);
  // The field says d6, the square the capturing pawn lands on; the board holds d5, where the
  // captured pawn stands.
  EXPECT_EQ(board.EnPassantSq(), D5);
  // Three ways for the field to be impossible: no black pawn on d5, a square on the wrong rank for
  // White to move, and a black pawn still on d7, which means the pawn on d5 cannot just have come
  // from there.
  for (const char* fen : {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1",
                          "4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1"}) {
    ASSERT_EQ(read_checked_fen(board, fen), PositionStatus::Accepted) << fen;
    EXPECT_EQ(board.EnPassantSq(), InvalidSquare) << fen;
    EXPECT_EQ(board.HashCode(), board.hashCode()) << fen;
  }
}

TEST(PositionCheckRepairs, EditedBoardIsCheckedAndRepaired) {
  initTables();
  Board board;
  // Without the rook on h1, White can keep only the queen side right, and check_position has to
  // notice this on a board changed by hand.
  board.setContents(EmptyPiece, H1);
  board.setContents(EmptyPiece, E7);
  board.setContents(BlackPawn, E4);
  // White is to move, so a pawn open to en passant would have to stand on the fifth rank. A black
  // pawn on e4 cannot be one, and the square is cleared.
  board.state.epSquare = E4;
  // This runs after the last edit and before the check, so that the board's derived values follow
  // the changed squares.
  board.set_secondary_vars();
  EXPECT_EQ(check_position(board), PositionStatus::Accepted);
  EXPECT_EQ(board.CastleStatus(White), CastleQueenSideOnly);
  EXPECT_EQ(board.CastleStatus(Black), CastleBoth);
  EXPECT_EQ(board.EnPassantSq(), InvalidSquare);
  EXPECT_EQ(board.HashCode(), board.hashCode());
  // Together with the king on e1 this makes two white kings, which is refused and not repaired.
  board.setContents(WhiteKing, D4);
  EXPECT_EQ(check_position(board), PositionStatus::KingCount);
}

TEST(FenStream, ReadsFourFieldsAndLeavesTheRest) {
  initTables();
  std::istringstream in("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nnext\n");
  Board board;
  in >> board;
  ASSERT_TRUE(in);
  std::string rest;
  std::getline(in, rest);
  // The stream operator stops after the fourth field and also takes the space behind it, so the
  // move counters are left for the caller to read.
  EXPECT_EQ(rest, "0 1");
  EXPECT_EQ(board.CastleStatus(White), CastleBoth);
}

TEST(FenStream, LastLineWithoutNewlineIsRead) {
  initTables();
  std::istringstream in("4k3/8/8/8/8/8/8/4K2R b K -");
  Board board;
  in >> board;
  // Reaching the end of the input may set eofbit, which fail() ignores. A check with good() could
  // reject this valid last line.
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(board.Side(), Black);
  EXPECT_EQ(board.KingPos(White), E1);
}

// The texts fail for different reasons: a leading space, no kings, two white kings and no text at
// all. fail() is true for failbit as well as badbit, and the pawn on e2 shows that the starting
// position is still there.
TEST(FenStream, BadTextSetsBadbitAndKeepsTheBoard) {
  initTables();
  for (const char* text : {" rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n",
                           "8/8/8/8/8/8/8/8 w - -\n", "4k3/8/8/8/8/8/8/4KK2 w - -\n", ""}) {
    std::istringstream in(text);
    Board board;
    in >> board;
    EXPECT_TRUE(in.fail()) << text;
    EXPECT_EQ(board[E2], WhitePawn) << text;
  }
}

TEST(FenStream, LongLineIsCutAt127Characters) {
  initTables();
  // The board part has 19 characters and the filler 120, which makes 139 before the first space.
  // The reader takes 127 of them, so 12 x characters stay in the stream.
  const std::string text = "4k3/8/8/8/8/8/8/4K3" + std::string(120, 'x') + " w - -\n";
  std::istringstream in(text);
  Board board;
  in >> board;
  EXPECT_TRUE(in.fail());
  std::string rest;
  // getline extracts nothing while the stream is in a failed state, so the state is cleared before
  // the rest is read.
  in.clear();
  std::getline(in, rest);
  EXPECT_EQ(rest, std::string(12, 'x') + " w - -");
}

// ---- SAN reading ----

struct SanCase {
  const char* fen;
  const char* text;
  const char* move;  // UCI text, or "null"
};

class SanReading : public ::testing::TestWithParam<SanCase> {};

TEST_P(SanReading, GivesTheMoveOrNull) {
  EXPECT_EQ(sanValue(GetParam().fen, GetParam().text), GetParam().move)
      << GetParam().text << " in " << GetParam().fen;
}

// The bishop on b4 pins the knight on c3 to the king on e1. Both knights reach e2 by their moves,
// but only the one on g1 may go, so plain Ne2 is not ambiguous.
constexpr const char* PinnedKnight = "4k3/8/8/8/1b6/2N5/8/4K1N1 w - - 0 1";
// Both rooks stand on the a-file and reach a4, so the file letter cannot separate them and the
// rank digit is needed.
constexpr const char* TwoRooks = "4k3/R7/8/8/8/8/8/R3K3 w - - 0 1";
constexpr const char* PromotionH = "k7/7P/8/8/8/8/8/7K w - - 0 1";
constexpr const char* Castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* EnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
// Queens on e4, h4 and h1 all reach e1. The one on h4 shares its rank with e4 and its file with
// h1, so it needs both: Qh4e1. The file is enough for e4, and the rank for h1.
constexpr const char* ThreeQueens = "2K5/8/k7/8/4Q2Q/8/8/7Q w - - 0 1";

// The reader is lenient about spaces, hyphens, check signs and zeros for castling, but strict
// where a text could mean two moves or none. "Raa4" is refused because both rooks are on the
// a-file, and "h8" because the promotion piece is missing. Plain "e2e4" is not read as SAN here,
// although "e2-e4" is.
INSTANTIATE_TEST_SUITE_P(
    Texts, SanReading,
    ::testing::Values(SanCase{StartFen, "e4", "e2e4"}, SanCase{StartFen, "Nf3", "g1f3"},
                      SanCase{StartFen, "Ng1-f3", "g1f3"}, SanCase{StartFen, "e2-e4", "e2e4"},
                      SanCase{StartFen, "  Nf3+", "g1f3"}, SanCase{StartFen, "Ng1f3", "g1f3"},
                      SanCase{StartFen, "e5", "null"}, SanCase{StartFen, "Nd2", "null"},
                      SanCase{StartFen, "Ke2", "null"}, SanCase{StartFen, "exd5", "null"},
                      SanCase{StartFen, "O-O", "null"}, SanCase{StartFen, "0-0", "null"},
                      SanCase{StartFen, "Bb5", "null"}, SanCase{StartFen, "Zf3", "null"},
                      SanCase{StartFen, "Pe4", "null"}, SanCase{StartFen, "Bf1-c4", "null"},
                      SanCase{StartFen, "Nb1-f3", "null"}, SanCase{StartFen, "e2e4", "null"},
                      SanCase{StartFen, "?", "null"}, SanCase{StartFen, "", "null"},
                      SanCase{Castles, "O-O", "e1g1"}, SanCase{Castles, "0-0-0", "e1c1"},
                      SanCase{Castles, "o-o+", "e1g1"}, SanCase{Castles, "O-O-O#", "e1c1"},
                      SanCase{Castles, "O-O\n", "e1g1"}, SanCase{Castles, "O-O-O+ ", "e1c1"},
                      SanCase{StartFen, "Nf3\n", "g1f3"}, SanCase{Castles, "O-O-O-O", "null"},
                      SanCase{PinnedKnight, "Ne2", "g1e2"}, SanCase{PinnedKnight, "Nce2", "null"},
                      SanCase{PinnedKnight, "Nge2", "g1e2"}, SanCase{TwoRooks, "Ra4", "null"},
                      SanCase{TwoRooks, "R1a4", "a1a4"}, SanCase{TwoRooks, "R7a4", "a7a4"},
                      SanCase{TwoRooks, "Raa4", "null"}, SanCase{TwoRooks, "Ra1a4", "a1a4"},
                      SanCase{PromotionH, "h8=Q", "h7h8q"}, SanCase{PromotionH, "h8Q", "h7h8q"},
                      SanCase{PromotionH, "h8=N+", "h7h8n"}, SanCase{PromotionH, "h8=K", "null"},
                      SanCase{PromotionH, "h8=P", "null"}, SanCase{PromotionH, "h8", "null"},
                      SanCase{PromotionH, "Kg1=Q", "null"}, SanCase{EnPassant, "exd6", "e5d6"},
                      SanCase{EnPassant, "ed6", "e5d6"}, SanCase{EnPassant, "e6", "e5e6"},
                      SanCase{"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "exd6", "null"},
                      SanCase{ThreeQueens, "Qh4e1", "h4e1"}, SanCase{ThreeQueens, "Q1e1", "h1e1"},
                      SanCase{ThreeQueens, "Qee1", "e4e1"}, SanCase{ThreeQueens, "Qe1", "null"},
                      SanCase{ThreeQueens, "Qhe1", "null"}));

// ---- coordinate text ----

struct CoordinateCase {
  const char* fen;
  const char* text;
  const char* move;
};

class CoordinateReading : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateReading, GivesTheLegalMoveOrNull) {
  EXPECT_EQ(coordinateValue(GetParam().fen, GetParam().text), GetParam().move) << GetParam().text;
}

constexpr const char* PromotionE = "k7/4P3/8/8/8/8/8/7K w - - 0 1";

// Squares alone do not make a move: "e7e5" belongs to the other side, and "e1g1" is refused in the
// starting position but read where castling is legal. A promotion needs its piece letter, so
// "e7e8" gives null.
INSTANTIATE_TEST_SUITE_P(
    Texts, CoordinateReading,
    ::testing::Values(
        CoordinateCase{StartFen, "e2e4", "e2e4"}, CoordinateCase{StartFen, "e2-e4", "e2e4"},
        CoordinateCase{StartFen, "e2z9", "null"}, CoordinateCase{StartFen, "e2e5", "null"},
        CoordinateCase{StartFen, "e7e5", "null"}, CoordinateCase{StartFen, "O-O", "null"},
        CoordinateCase{StartFen, "e1g1", "null"}, CoordinateCase{Castles, "O-O", "e1g1"},
        CoordinateCase{Castles, "O-O-O\n", "e1c1"}, CoordinateCase{Castles, "O-O-", "null"},
        CoordinateCase{StartFen, "e2e4\n", "e2e4"}, CoordinateCase{Castles, "e1c1", "e1c1"},
        CoordinateCase{PromotionE, "e7e8q", "e7e8q"},
        CoordinateCase{PromotionE, "e7-e8=Q", "e7e8q"},
        CoordinateCase{PromotionE, "e7e8n", "e7e8n"}, CoordinateCase{PromotionE, "e7e8k", "null"},
        CoordinateCase{PromotionE, "e7e8", "null"}, CoordinateCase{EnPassant, "e5xd6", "e5d6"},
        CoordinateCase{"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", "null"}));

TEST(LegalMove, MatchesStartDestinationAndPromotion) {
  Board board;
  setPosition(board, PromotionE);
  const Move queen = Notation::LegalMove(board, E7, E8, Queen);
  EXPECT_EQ(uci(queen), "e7e8q");
  EXPECT_EQ(TypeOfMove(queen), Promotion);
  // Several legal moves share e7 and e8 and differ only in the new piece, so leaving the piece out
  // matches none of them.
  EXPECT_TRUE(IsNull(Notation::LegalMove(board, E7, E8, InvalidPiece)));
  EXPECT_TRUE(IsNull(Notation::LegalMove(board, E7, E8, King)));
  EXPECT_TRUE(IsNull(Notation::LegalMove(board, InvalidSquare, E8, Queen)));
  EXPECT_TRUE(IsNull(Notation::LegalMove(board, E7, InvalidSquare, Queen)));
  // A move that does not promote is found with Empty as the promotion piece.
  EXPECT_EQ(uci(Notation::LegalMove(board, H1, G1, Empty)), "h1g1");
}

// ---- writing ----

struct ImageCase {
  const char* fen;
  const char* move;
  const char* text;
};

class SanWriting : public ::testing::TestWithParam<ImageCase> {};

TEST_P(SanWriting, WritesTheExpectedText) {
  Board board;
  setPosition(board, GetParam().fen);
  // The move is found through the coordinate reader, so a fault there would appear here too. The
  // assertion stops the test before a null move could reach the writer and be taken for a writing
  // error.
  const Move move = Notation::MoveValue(board, GetParam().move, board.Side());
  ASSERT_FALSE(IsNull(move)) << GetParam().move;
  EXPECT_EQ(san(board, move), GetParam().text);
}

// The two Ra8 cases differ by one pawn. With pawns on f7, g7 and h7 the king on g8 is shut in and
// the text ends in #; without the one on h7 it can step there and the text ends in +. The queen on
// g7 mates because the king on g6 guards it.
INSTANTIATE_TEST_SUITE_P(
    Moves, SanWriting,
    ::testing::Values(ImageCase{Castles, "e1g1", "O-O"}, ImageCase{Castles, "e1c1", "O-O-O"},
                      ImageCase{EnPassant, "e5d6", "exd6"},
                      ImageCase{"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
                      ImageCase{"6k1/5pp1/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8+"},
                      ImageCase{ThreeQueens, "h4e1", "Qh4e1"},
                      ImageCase{ThreeQueens, "h1e1", "Q1e1"},
                      ImageCase{ThreeQueens, "e4e1", "Qee1"},
                      ImageCase{PinnedKnight, "g1e2", "Ne2"}, ImageCase{TwoRooks, "a1a4", "R1a4"},
                      ImageCase{StartFen, "g1f3", "Nf3"}, ImageCase{PromotionH, "h7h8q", "h8=Q+"},
                      ImageCase{"1r5k/P7/8/8/8/8/8/7K w - - 0 1", "a7b8n", "axb8=N"},
                      ImageCase{"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "f7g7", "Qg7#"},
                      ImageCase{"7k/5Q2/8/6K1/8/8/8/8 w - - 0 1", "f7f8", "Qf8+"},
                      ImageCase{"7k/5Q2/8/8/6K1/8/8/8 w - - 0 1", "f7f6", "Qf6+"}));

TEST(SanWriting, NullMove) {
  Board board;
  setPosition(board, StartFen);
  EXPECT_EQ(san(board, NullMove), "(null)");
}

TEST(UciWriting, PromotionAndCastling) {
  char text[Notation::UciSize];
  Notation::UCIMoveImage(CreateMove(H7, H8, Queen, Pawn, Empty, Promotion), text);
  EXPECT_STREQ(text, "h7h8q");
  // Castling is written as the king's own move from e1 to g1, with no mention of the rook. This
  // writer takes no board, so the move alone has to carry all it needs.
  Notation::UCIMoveImage(CreateMove(E1, G1, InvalidPiece, King, Empty, KCastle), text);
  EXPECT_STREQ(text, "e1g1");
}

// ---- round trips over every legal move ----

class RoundTrip : public ::testing::TestWithParam<const char*> {};

// Writes each legal move as SAN, as UCI text and with MoveImage, and reads each form back on the
// same board. The last two go through the same coordinate reader. For SAN the move type is
// compared as well, so a castling or en passant move read back as a normal one would fail.
void expectRoundTrips(Board& board) {
  for (Move move : legalMoves(board)) {
    const std::string text = san(board, move);
    const Move back = Notation::Value(board, board.Side(), text.c_str());
    EXPECT_TRUE(MovesEqual(back, move) && TypeOfMove(back) == TypeOfMove(move))
        << text << " for " << uci(move);
    const std::string coordinate = uci(move);
    EXPECT_TRUE(MovesEqual(Notation::MoveValue(board, coordinate.c_str(), board.Side()), move))
        << coordinate;
    std::ostringstream image;
    MoveImage(move, image);
    EXPECT_TRUE(MovesEqual(Notation::MoveValue(board, image.str().c_str(), board.Side()), move))
        << image.str();
  }
}

TEST_P(RoundTrip, EveryLegalMoveAndItsReplies) {
  Board board;
  setPosition(board, GetParam());
  expectRoundTrips(board);
  for (Move move : legalMoves(board)) {
    // The state is copied before DoMove because UndoMove needs it to restore the position. The
    // loop runs over a list made before the first move, so the board must be back at the starting
    // point each time round.
    const BoardState saved = board.state;
    board.DoMove(move);
    expectRoundTrips(board);
    board.UndoMove(move, saved);
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, RoundTrip,
                         ::testing::Values(StartFen, Kiwipete, EndgamePins, PromotionTangle,
                                           BishopsAndChecks, MiddleGame, MostMoves, ThreeQueens,
                                           "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1",
                                           "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"));

// Plays 4 positions with 4 seeds each, 16 games of at most 100 plies. The moves depend only on the
// seed, so a failure comes back on the next run.
TEST(RoundTripGames, EveryLegalMoveAlongFixedGames) {
  for (const char* fen : {StartFen, Kiwipete, PromotionTangle, EndgamePins}) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      Board board;
      setPosition(board, fen);
      uint64_t random = seed;
      for (int ply = 0; ply < 100; ++ply) {
        expectRoundTrips(board);
        const std::vector<Move> legal = legalMoves(board);
        // Mate or stalemate ends the game here, which also keeps the remainder below from dividing
        // by zero.
        if (legal.empty()) break;
        // A linear congruential step on an unsigned 64-bit value, where wrapping round is well
        // defined. The shift below drops the low 33 bits, because the low bits of such a sequence
        // repeat after short periods.
        random = random * 6364136223846793005ULL + 1442695040888963407ULL;
        board.DoMove(legal[(random >> 33) % legal.size()]);
      }
    }
  }
}

}  // namespace
