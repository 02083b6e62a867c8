/*
 * Turns FEN text into a position, SAN or coordinate text into moves, and moves back into SAN or
 * UCI text. readFen fills a board field by field; the checked route does so on a temporary board,
 * trims impossible castling and en-passant rights, tests the men and only then copies the result
 * out. The move readers work out start, destination and promotion and look these up among the
 * legal moves, so the move they return is the generator's own. The SAN writer uses the same legal
 * list to tell rival pieces apart. Squares run from a8 = 0 to h1 = 63, so a step towards rank 1
 * adds 8.
 */
#include "board/notation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "board/bearing.h"
#include "board/movegen.h"

namespace {

constexpr int BoardSquares = 64;
constexpr int RankSquares = 8;
constexpr int MaxPawns = 8;
constexpr int MaxMen = 16;
constexpr int FenLineLength = 127;
constexpr int FenBlanks = 4;
// Room for the five characters of O-O-O, a check mark and a little more; Value looks at no more
// than this of a castling text.
constexpr int CastlingTextLength = 9;
// parseSan takes the position of a letter in this string as its PieceType, so the order must
// follow the enum; '?' fills the places that are no piece.
constexpr const char* PieceLetters = "?PNBRQK?";
// Offsets from Pawn for readPlacement: 'N' stands at 1, so Pawn + 1 must be Knight, and so on up
// to King.
constexpr const char* WhiteLetters = "PNBRQK";

// Castling weights of the FEN field and the status each pair of bits gives.
constexpr int WhiteKingSide = 1;
constexpr int WhiteQueenSide = 2;
constexpr int BlackKingSide = 4;
constexpr int BlackQueenSide = 8;
constexpr CastleType CastleFromBits[4] = {CastleNone, CastleKingSideOnly, CastleQueenSideOnly,
                                          CastleBoth};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

bool isPromotionPiece(int type) {
  return type == Knight || type == Bishop || type == Rook || type == Queen;
}

// Lets callers pass a pointer that already stands on the terminator, as happens when a text ends
// too early.
int squareAt(const char* p) { return p[0] != '\0' ? SquareValue(p) : InvalidSquare; }

// The whole text is the word, up to trailing white space.
bool isWord(const char* text, const char* word) {
  // Only white space may follow the word, so "O-O" does not match the text "O-O-O", where the next
  // character is '-'.
  const size_t length = std::strlen(word);
  if (std::strncmp(text, word, length) != 0) return false;
  for (const char* p = text + length; *p != '\0'; ++p) {
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// ---- FEN ----

// Fills the placement, each rank from its first square; returns the text
// after it, or null on failure.
const char* readPlacement(Board& board, const char* p) {
  int rank = 0;
  int square = 0;
  for (; *p != '\0' && !isBlank(*p); ++p) {
    const char c = *p;
    if (c == '/') {
      // Jumps to the start of the next rank however many squares were read, so a short rank just
      // leaves its rest empty. The second slash gives 2 * 8 = 16, which is a6.
      square = ++rank * RankSquares;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      square += c - '0';
      continue;
    }
    const char* letter = std::strchr(WhiteLetters, std::toupper(static_cast<unsigned char>(c)));
    // The loop ends before the terminator, which strchr would otherwise find at the end of
    // WhiteLetters. The square test stops a write beyond h1.
    if (letter == nullptr || square >= BoardSquares) return nullptr;
    const ColorType side = std::isupper(static_cast<unsigned char>(c)) ? White : Black;
    board.setContents(MakePiece(PieceType(Pawn + (letter - WhiteLetters)), side), square++);
  }
  return p;
}

// The castling field as FEN weights (each letter counted once), or -1.
int readCastling(const char*& p) {
  if (*p == '-') {
    ++p;
    // No rights. p is a reference, so the caller goes on behind the field.
    return 0;
  }
  int weights = 0;
  for (; *p != '\0' && !isBlank(*p); ++p) {
    switch (*p) {
      case 'K':
        weights |= WhiteKingSide;
        break;
      case 'Q':
        weights |= WhiteQueenSide;
        break;
      case 'k':
        weights |= BlackKingSide;
        break;
      case 'q':
        weights |= BlackQueenSide;
        break;
      default:
        // An unknown letter makes the whole FEN fail instead of being passed over.
        return -1;
    }
  }
  return weights;
}

// The castling status of a side without the rights whose king or rook is
// not at home.
CastleType homeCastling(const Board& board, ColorType side) {
  const int status = board.CastleStatus(side);
  // A status outside these three is handed back unchanged.
  if (status != CastleBoth && status != CastleKingSideOnly && status != CastleQueenSideOnly) {
    return CastleType(status);
  }
  const int home = side == White ? E1 : E8;
  const Piece rook = MakePiece(Rook, side);
  const bool king = board.contents[home] == MakePiece(King, side);
  // From e1 (60) the rooks belong on h1 (63) and a1 (56), and the same offsets hold from e8. A
  // right survives only if the status already held it, so this function can remove rights but not
  // add them.
  const bool kingSide = king && status != CastleQueenSideOnly && board.contents[home + 3] == rook;
  const bool queenSide = king && status != CastleKingSideOnly && board.contents[home - 4] == rook;
  if (kingSide && queenSide) return CastleBoth;
  if (kingSide) return CastleKingSideOnly;
  return queenSide ? CastleQueenSideOnly : CastleNone;
}

// Whether the board's en-passant square can be one: a pawn of the side not
// to move that has just stepped two squares (both squares it crossed and
// left empty) with a pawn of the side to move beside it.
bool possibleEnPassant(const Board& board) {
  const int pawnSquare = board.EnPassantSq();
  // Having no en-passant square is a normal state and needs no correction.
  if (pawnSquare == InvalidSquare) return true;
  const ColorType side = board.Side();
  const ColorType mover = OppositeColor(side);
  // Points from the pawn back to where it came from: a white pawn on e4 (36) is tested against e3
  // (44) and e2 (52).
  const int back = mover == White ? RankSquares : -RankSquares;
  // OnBoard comes first because the later terms index contents; rank 4 then guarantees that both
  // squares behind the pawn exist.
  if (!OnBoard(pawnSquare) || Rank(pawnSquare, mover) != 4 ||
      board.contents[pawnSquare] != MakePiece(Pawn, mover) ||
      board.contents[pawnSquare + back] != Empty ||
      board.contents[pawnSquare + 2 * back] != Empty) {
    return false;
  }
  const Piece ownPawn = MakePiece(Pawn, side);
  // Without the file tests the neighbour would wrap round the edge: the square after h4 (39) is a3
  // (40).
  return (File(pawnSquare) != 8 && board.contents[pawnSquare + 1] == ownPawn) ||
         (File(pawnSquare) != 1 && board.contents[pawnSquare - 1] == ownPawn);
}

// The square of the pawn that an en-passant target square names, one rank
// nearer to the side not to move; 127 for a target on a rank that no double
// step crosses.
int pawnBehindTarget(int target, ColorType side) {
  if (Rank(target, side) != 6) return InvalidSquare;
  // The board keeps the square of the pawn, not the FEN target: with White to move, e6 (20) gives
  // the black pawn on e5 (28).
  return side == White ? target + RankSquares : target - RankSquares;
}

// read_fen's steps up to the repetition list.
int readFen(Board& board, const char* text) {
  board.Reset();
  // readPlacement writes only the squares that hold a man, so the others must be empty beforehand.
  for (int square = 0; square < BoardSquares; ++square) board.setContents(Empty, square);
  const char* p = readPlacement(board, skipBlanks(text));
  if (p == nullptr) return 0;

  p = skipBlanks(p);
  const char sideLetter = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  // The end of the text fails here too, so the ++p below cannot step over the terminator.
  if (sideLetter != 'w' && sideLetter != 'b') return 0;
  const ColorType side = sideLetter == 'w' ? White : Black;
  // Must come before the en-passant field, because possibleEnPassant takes the side from the
  // board.
  board.setSide(side);
  ++p;

  p = skipBlanks(p);
  const int weights = readCastling(p);
  if (weights < 0) return 0;
  // White has the low two bits and Black the next two. "Kq" gives 1 + 8 = 9: 9 & 3 = 1 is king
  // side for White, 9 >> 2 & 3 = 2 is queen side for Black.
  board.setCastleStatus(CastleFromBits[weights & 3], White);
  board.setCastleStatus(CastleFromBits[weights >> 2 & 3], Black);

  p = skipBlanks(p);
  board.state.epSquare = InvalidSquare;
  if (*p != '-') {
    const int target = squareAt(p);
    // A missing or unreadable square fails the FEN, while a readable one that cannot be an
    // en-passant target is merely dropped.
    if (target == InvalidSquare) return 0;
    board.state.epSquare = pawnBehindTarget(target, side);
    if (!possibleEnPassant(board)) board.state.epSquare = InvalidSquare;
  }
  // Comes last, when contents, side and rights are all settled.
  board.set_secondary_vars();
  return 1;
}

// A rank of the placement with more than 8 squares, or more than 8 ranks.
bool placementTooLong(const char* text) {
  int ranks = 1;
  int squares = 0;
  // Any character that is neither digit nor slash counts as one square, since bad letters are left
  // to readPlacement. "4p4" adds up to 9 and is too long; a slash after the eighth rank already
  // counts as a ninth.
  for (const char* p = skipBlanks(text); *p != '\0' && !isBlank(*p); ++p) {
    if (*p == '/') {
      ++ranks;
      squares = 0;
    } else {
      squares += std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : 1;
    }
    if (squares > RankSquares || ranks > RankSquares) return true;
  }
  return false;
}

// Goes through Black and then White and returns the first rule that is broken, so a position with
// several faults reports just one.
PositionStatus checkMen(const Board& board) {
  // The two outer bytes of the bitmap, one for each edge rank.
  constexpr Bitmap EdgeRanks = 0xFF000000000000FFULL;
  for (ColorType side : {Black, White}) {
    int kings = 0;
    int pawns = 0;
    int men = 0;
    for (int square = 0; square < BoardSquares; ++square) {
      const int piece = board.contents[square];
      if (piece == Empty || PieceColor(piece) != side) continue;
      ++men;
      if (TypeOfPiece(piece) == King) ++kings;
      if (TypeOfPiece(piece) == Pawn) ++pawns;
    }
    // check_position depends on this test when it looks up a king's square afterwards.
    if (kings != 1) return PositionStatus::KingCount;
    if (board.pawn_bits[side] & EdgeRanks) return PositionStatus::PawnOnEdgeRank;
    if (pawns > MaxPawns) return PositionStatus::TooManyPawns;
    if (men > MaxMen) return PositionStatus::TooManyMen;
  }
  return PositionStatus::Accepted;
}

// ---- moves ----

// The legal moves of the side to move, on a private copy of the board.
int legalMoves(const Board& board, Move* moves) {
  // DoMove changes the board it works on, so the moves are tried on the copy. The caller's array
  // needs room for MaxMoves entries.
  Board copy(board);
  Move_Generator generator(copy, nullptr, 0, NullMove);
  Move pseudo[MaxMoves];
  const int n = generator.GenerateAllMoves(pseudo, 0);
  const ColorType mover = copy.Side();
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // UndoMove takes back the state from before the move, so it is saved anew for each one.
    const BoardState saved = copy.state;
    copy.DoMove(pseudo[i]);
    // After DoMove the opponent is to move. If that side attacks the mover's king, the move is
    // dropped, which covers both pins and checks left unanswered.
    if (!copy.any_attacks(copy.KingPos(mover), copy.Side())) moves[count++] = pseudo[i];
    copy.UndoMove(pseudo[i], saved);
  }
  return count;
}

// Reads an optional promotion piece after a destination: '=' and a letter,
// or a letter directly when direct is true. Returns InvalidPiece for none,
// Empty for a letter that is no promotion piece.
PieceType readPromotion(const char* p, bool direct, bool anyCase) {
  const bool withSign = *p == '=';
  if (withSign) ++p;
  if (!withSign && !direct) return InvalidPiece;
  const char letter =
      anyCase ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
  // In "e4+" the next character is no letter and means no promotion, but "e8=" promises a piece
  // and names none, which is an error.
  if (!std::isalpha(static_cast<unsigned char>(*p))) return withSign ? Empty : InvalidPiece;
  const PieceType type = PieceCharValue(letter);
  return isPromotionPiece(type) ? type : Empty;
}

// The start squares a SAN text leaves open, before the legality test.
struct SanFields {
  PieceType type = Empty;
  // Set when the text spells out the start, as in Ng1-f3; if it stays InvalidSquare, Value asks
  // sanCandidates.
  int start = InvalidSquare;
  int fileHint = 0;  // 'a' to 'h', or 0
  int rankHint = 0;  // '1' to '8', or 0
  int dest = InvalidSquare;
  PieceType promotion = InvalidPiece;
};

// Parses the parts of a SAN text; false when it has no such form.
bool parseSan(const char* p, SanFields& san) {
  const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (std::islower(static_cast<unsigned char>(*p))) {
    san.type = Pawn;
    san.fileHint = *p;
    // "e2-e4" skips three characters to reach its destination, "exd5" two and "ed5" one. Plain
    // "e4" takes neither branch, because it is itself the destination.
    if (isDigit(p[1]) && (p[2] == '-' || p[2] == 'x')) {
      san.start = squareAt(p);
      p += 3;
    } else if (!isDigit(p[1])) {
      p += p[1] == 'x' ? 2 : 1;
    }
  } else {
    const char* letter = std::strchr(PieceLetters, *p);
    if (letter == nullptr) return false;
    san.type = PieceType(letter - PieceLetters);
    if (san.type == Empty || san.type == InvalidPiece) return false;
    ++p;
    // A square right after the piece letter is the start only if a destination follows, as in
    // "Qh4e1" or "Ng1-f3"; in "Nf3" it is the destination.
    const bool squareFollows = isLetter(p[0]) && isDigit(p[1]);
    if (squareFollows &&
        (std::strpbrk(p + 2, "-x") != nullptr || (isLetter(p[2]) && isDigit(p[3])))) {
      san.start = squareAt(p);
      p += 2;
    } else if (isDigit(p[0])) {
      san.rankHint = *p++;
    } else if (p[0] != 'x' && isLetter(p[0]) && isLetter(p[1])) {
      // "Nbd2" gives the hint b and leaves d2. An 'x' is excluded above, or "Nxf3" would take it
      // for a file.
      san.fileHint = *p++;
    }
    if (*p == 'x' || *p == '-') ++p;
  }
  san.dest = squareAt(p);
  if (san.dest == InvalidSquare) return false;
  san.promotion = readPromotion(p + 2, san.type == Pawn, false);
  if (san.promotion == Empty) return false;
  // A promotion is accepted for pawns only, so "Nf3=Q" is refused here.
  return san.promotion == InvalidPiece || san.type == Pawn;
}

// Candidate start squares of a SAN move without an explicit start.
Bitmap sanCandidates(const Board& board, ColorType side, const SanFields& san) {
  const int forward = side == White ? -RankSquares : RankSquares;
  if (san.type == Pawn && board.contents[san.dest] == Empty) {
    // A pawn move onto an empty square starts on the hint file one rank
    // behind (an en-passant capture when the files differ), or two ranks
    // behind for a double step.
    if (san.fileHint == 0) return 0;
    const int behind = san.dest - forward;
    if (behind < 0 || behind >= BoardSquares) return 0;
    const int start = behind - (File(behind) - 1) + (san.fileHint - 'a');
    const bool pushes = start == behind || Rank(san.dest, side) == 8;
    // White's e4 (36) gives start e3 (44); if that is empty, the pawn can only come from e2 (52).
    // For exd6 onto an empty d6 (19), start is e5 (28), and LegalMove decides later whether the
    // capture is allowed.
    if (pushes && board.contents[start] == Empty && Rank(san.dest, side) == 4) {
      return Bitmap::square(start - forward);
    }
    return Bitmap::square(start);
  }
  // Serves pieces and pawn captures onto an occupied square. These are candidates only; Value
  // sends each through LegalMove.
  Bitmap candidates = board.calc_attacks(san.dest, side);
  Bitmap result = 0;
  while (candidates) {
    const int square = candidates.pop_first();
    if (TypeOfPiece(board.contents[square]) != san.type) continue;
    if (san.fileHint != 0 && FileImage(square) != san.fileHint) continue;
    if (san.rankHint != 0 && RankImage(square) != san.rankHint) continue;
    result |= Bitmap::square(square);
  }
  return result;
}

// Writes no terminator; it returns the place after the two characters so that writers can go on
// from there.
char* appendSquare(char* out, int square) {
  *out++ = FileImage(square);
  *out++ = RankImage(square);
  return out;
}

// The start file, rank or square that tells a piece move from the legal
// moves of other pieces of its type to the same square.
char* appendDisambiguation(const Board& board, Move move, char* out) {
  const int start = StartSquare(move);
  Move moves[MaxMoves];
  // Taken from legal moves rather than attackers, so a pinned rival causes no needless hint.
  const int count = legalMoves(board, moves);
  bool rival = false;
  bool sameFile = false;
  bool sameRank = false;
  for (int i = 0; i < count; ++i) {
    const int other = StartSquare(moves[i]);
    if (PieceMoved(moves[i]) != PieceMoved(move) || DestSquare(moves[i]) != DestSquare(move) ||
        other == start) {
      continue;
    }
    rival = true;
    sameFile = sameFile || File(other) == File(start);
    sameRank = sameRank || Row(other) == Row(start);
  }
  if (!rival) return out;
  // File first, then rank, then both. Knights on b1 and f3 that reach d2 give "Nbd2"; rooks on a1
  // and a5 that reach a3 give "R1a3". A queen on h4 with others on h1 and e4, all reaching e1,
  // needs "Qh4e1".
  if (!sameFile) {
    *out++ = FileImage(start);
  } else if (!sameRank) {
    *out++ = RankImage(start);
  } else {
    out = appendSquare(out, start);
  }
  return out;
}

// '+' when the move checks and a reply exists, '#' when it mates.
char* appendCheckMark(const Board& board, Move move, char* out) {
  Board copy(board);
  copy.DoMove(move);
  // Stalemate also leaves here without a mark, as the side to move is not in check.
  if (copy.CheckStatus() != InCheck) return out;
  Move_Generator generator(copy, nullptr, 0, NullMove);
  Move replies[MaxMoves];
  *out++ = generator.GenerateEvasions(replies) > 0 ? '+' : '#';
  return out;
}

}  // namespace

// A new status needs its own case, or it falls through to the last line and gives the same empty
// text as Accepted.
const char* position_status_text(PositionStatus status) {
  switch (status) {
    case PositionStatus::Accepted:
      return "";
    case PositionStatus::Unreadable:
      return "illegal position: bad FEN text";
    case PositionStatus::LongRank:
      return "illegal position: a rank with more than 8 squares";
    case PositionStatus::KingCount:
      return "illegal position: each side needs exactly one king";
    case PositionStatus::PawnOnEdgeRank:
      return "illegal position: pawn on the first or last rank";
    case PositionStatus::TooManyPawns:
      return "illegal position: more than 8 pawns of one side";
    case PositionStatus::TooManyMen:
      return "illegal position: more than 16 men of one side";
    case PositionStatus::OpponentInCheck:
      return "illegal position: the side not to move is in check";
  }
  return "";
}

int read_fen(Board& board, const char* text) {
  if (!readFen(board, text)) return 0;
  // Starts the repetition list again with the position just read as its first entry.
  board.clear_repetitions();
  board.append_rep();
  return 1;
}

PositionStatus check_position(Board& board) {
  // Castling rights and en-passant square are trimmed before set_secondary_vars, so that the
  // derived fields match what is kept.
  board.setCastleStatus(homeCastling(board, White), White);
  board.setCastleStatus(homeCastling(board, Black), Black);
  if (!possibleEnPassant(board)) board.state.epSquare = InvalidSquare;
  board.set_secondary_vars();
  const PositionStatus men = checkMen(board);
  if (men != PositionStatus::Accepted) return men;
  // Has to follow checkMen, which has made sure that this side has exactly one king to look up.
  if (board.any_attacks(board.KingPos(board.OppositeSide()), board.Side())) {
    return PositionStatus::OpponentInCheck;
  }
  return PositionStatus::Accepted;
}

PositionStatus read_checked_fen(Board& board, const char* text) {
  // Tested on the text because the board cannot show it: in readPlacement a ninth man simply runs
  // on into the next rank.
  if (placementTooLong(text)) return PositionStatus::LongRank;
  Board candidate;
  if (!readFen(candidate, text)) return PositionStatus::Unreadable;
  const PositionStatus status = check_position(candidate);
  if (status != PositionStatus::Accepted) return status;
  candidate.clear_repetitions();
  candidate.append_rep();
  board = candidate;
  return PositionStatus::Accepted;
}

void set_bad(std::istream& in) { in.setstate(std::ios::badbit); }

std::istream& operator>>(std::istream& in, Board& board) {
  char text[FenLineLength + 1];
  int length = 0;
  int blanks = 0;
  // The fourth blank ends the en-passant field, so of "w KQkq - 0 1" the counters "0 1" stay in
  // the stream. Leading and doubled blanks count as well.
  while (length < FenLineLength && blanks < FenBlanks) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof() || c == '\n') break;
    text[length++] = static_cast<char>(c);
    if (isBlank(static_cast<char>(c))) ++blanks;
  }
  // length is at most 127 here, the last index of text. At the end of input, get has set failbit
  // along with eofbit; the clear below drops failbit when something was read.
  text[length] = '\0';
  // A last line without a newline is read as well.
  if (in.eof() && !in.bad() && length > 0) in.clear(std::ios::eofbit);
  // With nothing read before the end of input, failbit stays and the board is not touched, so a
  // reading loop stops. An empty line, however, is passed on as text and sets badbit.
  if (!in.fail() && !in.bad() && read_checked_fen(board, text) != PositionStatus::Accepted) {
    set_bad(in);
  }
  return in;
}

Move Notation::LegalMove(const Board& board, int start, int dest, PieceType promotion) {
  if (start < 0 || start >= BoardSquares || dest < 0 || dest >= BoardSquares) return NullMove;
  // Both values stand for no promotion, but the comparison below knows only InvalidPiece.
  if (promotion == Empty) promotion = InvalidPiece;
  Move moves[MaxMoves];
  const int count = legalMoves(board, moves);
  for (int i = 0; i < count; ++i) {
    // The promotions of one pawn to one square differ only in PromoteTo, so e7e8 without a piece
    // letter matches none of them.
    if (StartSquare(moves[i]) == start && DestSquare(moves[i]) == dest &&
        PromoteTo(moves[i]) == promotion) {
      return moves[i];
    }
  }
  return NullMove;
}

Move Notation::MoveValue(const Board& board, const char* text, ColorType side) {
  // side chooses only the home square, while LegalMove goes by the board's side to move, so the
  // two must agree. From e1 (60) the destinations are g1 (62) and c1 (58).
  const int home = side == White ? E1 : E8;
  if (isWord(text, "O-O")) return LegalMove(board, home, home + 2, InvalidPiece);
  if (isWord(text, "O-O-O")) return LegalMove(board, home, home - 2, InvalidPiece);
  const char* p = skipBlanks(text);
  const int start = squareAt(p);
  if (start == InvalidSquare) return NullMove;
  p += 2;
  if (*p == 'x' || *p == '-') ++p;
  const int dest = squareAt(p);
  if (dest == InvalidSquare) return NullMove;
  // Takes the piece letter with or without '=' and in either case, so both e7-e8=Q and e7e8q are
  // read.
  const PieceType promotion = readPromotion(p + 2, true, true);
  if (promotion == Empty) return NullMove;
  return LegalMove(board, start, dest, promotion);
}

Move Notation::Value(const Board& board, ColorType side, const char* text) {
  const char* p = skipBlanks(text);
  if (!std::isalpha(static_cast<unsigned char>(*p)) && *p != '0') return NullMove;
  if (*p == 'O' || *p == 'o' || *p == '0') {
    // Brings the variants to one spelling: "0-0+" becomes "O-O+", is cut to "O-O" and then matches
    // the word in MoveValue.
    std::string castling(p, strnlen(p, CastlingTextLength));
    for (char& c : castling) c = c == '0' ? 'O' : c;
    size_t cut = castling.find('+');
    if (cut == std::string::npos) cut = castling.find('#');
    if (cut != std::string::npos) castling.resize(cut);
    // Without white space find_first_of returns npos, the largest size_t, and min keeps the whole
    // text.
    castling.resize(std::min(castling.size(), castling.find_first_of(" \t\r\n")));
    for (char& c : castling) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return MoveValue(board, castling.c_str(), side);
  }
  SanFields san;
  if (!parseSan(p, san)) return NullMove;
  const int target = board.contents[san.dest];
  if (target != Empty && PieceColor(target) == side) return NullMove;
  Bitmap candidates =
      san.start != InvalidSquare ? Bitmap::square(san.start) : sanCandidates(board, side, san);
  Move found = NullMove;
  int legal = 0;
  while (candidates) {
    const int start = candidates.pop_first();
    const Move move = LegalMove(board, start, san.dest, san.promotion);
    // Matters when the start is spelt out: "Ng1-f3" must fail if the man on g1 is no knight.
    if (IsNull(move) || PieceMoved(move) != san.type) continue;
    found = move;
    ++legal;
  }
  // If two knights reach the square and one is pinned, the single legal move is taken; two legal
  // moves make the text ambiguous and give NullMove.
  return legal == 1 ? found : NullMove;
}

// The longest texts, such as "Qh4xe1+" and "exd8=Q+", have seven characters, which with the
// terminator fill SanSize exactly.
void Notation::Image(const Board& board, Move move, char* buffer) {
  if (IsNull(move)) {
    std::strcpy(buffer, "(null)");
    return;
  }
  char* out = buffer;
  const int dest = DestSquare(move);
  const bool captures = Capture(move) != Empty;
  if (IsCastling(move)) {
    std::strcpy(out, TypeOfMove(move) == KCastle ? "O-O" : "O-O-O");
    out += std::strlen(out);
  } else if (PieceMoved(move) == Pawn) {
    // The start file is enough for pawns, because only one pawn of a given file can capture on a
    // given square.
    if (captures) {
      *out++ = FileImage(StartSquare(move));
      *out++ = 'x';
    }
    out = appendSquare(out, dest);
    if (TypeOfMove(move) == Promotion) {
      *out++ = '=';
      *out++ = PieceImage(PromoteTo(move));
    }
  } else {
    *out++ = PieceImage(PieceMoved(move));
    out = appendDisambiguation(board, move, out);
    if (captures) *out++ = 'x';
    out = appendSquare(out, dest);
  }
  // Expects the board before the move, since it plays the move on its own copy.
  out = appendCheckMark(board, move, out);
  *out = '\0';
}

// Start and destination are written for every kind of move, castling included. A promotion such as
// e7e8q fills UciSize with its terminator.
void Notation::UCIMoveImage(Move move, char* buffer) {
  char* out = appendSquare(buffer, StartSquare(move));
  out = appendSquare(out, DestSquare(move));
  if (TypeOfMove(move) == Promotion && isPromotionPiece(PromoteTo(move))) {
    *out++ =
        static_cast<char>(std::tolower(static_cast<unsigned char>(PieceImage(PromoteTo(move)))));
  }
  *out = '\0';
}
