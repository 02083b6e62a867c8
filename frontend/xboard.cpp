/*
 * Carries out one input line: do_command offers it to the handlers in a fixed order, and a line
 * that none of them claims is tried as a move of the opponent. A legal move goes through
 * opponent_move to opponent_reply, which plays it with execute_move, gets an answer from
 * engine_reply and sends it unless a command that came in meanwhile forbids that. Pondering may
 * follow, and engine_reply can use its result for the next move. The handlers share global state
 * such as game, the mode flags and mainStats, so flags are tested again after a search.
 */
#include "frontend/xboard.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/notation.h"
#include "frontend/bookmoves.h"
#include "frontend/chessio.h"
#include "frontend/cmdtext.h"
#include "frontend/evalcmd.h"
#include "frontend/gamecmds.h"
#include "frontend/globals.h"
#include "frontend/log.h"
#include "frontend/movearr.h"
#include "frontend/options.h"
#include "frontend/ponder.h"
#include "frontend/position.h"
#include "frontend/searchdrv.h"
#include "frontend/testmode.h"
#include "frontend/trace.h"
#include "frontend/uci.h"
#include "platform/console.h"
#include "platform/input.h"
#include "search/calctime.h"
#include "search/searchc.h"

using namespace frontend;

namespace {

constexpr int kScoreCentipawns = 100;
// Ratings are kept within 0..kMaxRating, so their difference cannot overflow.
constexpr int kMaxRating = 5000;

void write_features() {
  const int cpus = options.search.ncpus;
  console::Line() << "feature name=1 setboard=1 san=1 usermove=1 ping=1 ics=1 playother=0 "
                     "analyze=1 myname=\""
                  << kEngineName << kEngineVersion << " (" << cpus
                  << (cpus > 1 ? " cpus)" : " cpu)") << "\"";
  // Otherwise xboard kills the engine with SIGTERM right after "quit", before
  // the game that "result" just ended is stored.
  console::writeLine("feature sigterm=0");
  ++protoverCount;
  // done=0 tells xboard to go on waiting, so run_delayed_init may take its time; done=1 ends the
  // exchange and therefore comes after it.
  console::writeLine("feature done=0");
  run_delayed_init();
  console::writeLine("feature done=1");
}

void set_level(const char* text) {
  int moves = levelMoves;
  int baseSeconds = levelSeconds;
  int inc = 0;
  // A text that cannot be read leaves the whole time control as it was. With "5:30" as base,
  // levelSeconds becomes 330 and levelMinutes 5, rounded down.
  if (!read_level(text, moves, baseSeconds, inc)) return;
  levelMoves = moves;
  levelSeconds = baseSeconds;
  levelMinutes = baseSeconds / 60;
  increment = inc;
  searchType = SearchController::TimedSearch;
}

void set_fixed_time(const char* text) {
  int seconds = 0;
  // The upper limit keeps seconds * 100 within an int; fixedTime is in hundredths of a second, so
  // "st 5" gives 500.
  if (!read_int(text, seconds) || seconds < 0 || seconds > INT_MAX / 100) return;
  fixedTime = seconds * 100;
  searchType = SearchController::FixedTime;
}

void set_depth(const char* text) {
  if (!read_int(text, searchDepth)) return;
  searchType = SearchController::FixedDepth;
}

void read_clock(const char* text, int& clock) {
  int value = 0;
  if (read_int(text, value)) clock = clamp_clock(value);
}

// The engine's own rating comes first: "rating 2000 1800" gives the controller a difference of
// -200. Without a second number the earlier opponentRating stays in use, and without a first one
// nothing changes.
void set_rating(const char* command) {
  trace("rating = ", command);
  const char* text = command_argument(command, 7);
  int value = 0;
  if (!read_int(text, value)) return;
  computerRating = std::clamp(value, 0, kMaxRating);
  while (*text == ' ') ++text;
  while (*text != '\0' && *text != ' ') ++text;
  if (read_int(text, value)) opponentRating = std::clamp(value, 0, kMaxRating);
  controller->setRatingDiff(opponentRating - computerRating);
}

// The result enters the log before save_game, so the stored game can carry it, and the move list
// is emptied only afterwards. With gameEnd set, opponent_reply ignores further moves unless force
// mode is on.
void set_result(const char* text) {
  theLog->setResult(text);
  save_game();
  game.gameEnd = 1;
  gameMoves->removeAll();
}

void resign_game() {
  debug_line("setting log result");
  theLog->setResult(game.computerPlaysWhite ? "0-1" : "1-0");
  debug_line("set log result");
}

void offer_draw_answer(Board& board) {
  if (accept_draw(board)) {
    console::writeLine("offer draw");
  } else {
    trace("draw declined");
  }
}

// The FEN tag gets the whole FEN of the position read (PGN readers need all
// six fields, which a setboard text may lack), with the counts it gave.
void set_board(const char* command, Board& board) {
  const char* fen = command_argument(command, 9);
  if (!set_position_from_fen(fen, board)) {
    console::writeLine("tellusererror Illegal position");
    return;
  }
  game.setboardFen = position_fen(board, fen_counters(fen).moveNumber);
}

// The engine plays the side to move from here on.
void go(Board& board) {
  // Cleared before the search, so that finding it set afterwards means "force" arrived while the
  // engine was thinking; the move is then dropped.
  game.forceMode = 0;
  game.computerPlaysWhite = board.Side() == White;
  Move move = search(controller.get(), board, mainStats);
  if (game.forceMode) return;
  if (position_change_pending()) {
    trace("position changed: move not sent");
    return;
  }
  send_move(board, move, mainStats);
}

// The return value tells whether the line was recognised, while result is what do_command passes
// on: false only for "quit" and "end".
bool xboard_command(const char* command, Board& board, bool& result) {
  result = true;
  if (exact(command, "help")) {
    do_help();
  } else if (exact(command, "quit") || exact(command, "end")) {
    result = false;
  } else if (exact(command, "new")) {
    new_game(board);
  } else if (prefix(command, "protover", 8)) {
    write_features();
  } else if (prefix(command, "ping", 4)) {
    console::Line() << "pong " << command_argument(command, 5);
  } else if (prefix(command, "ics", 3)) {
    // xboard sends "ics -" when it is not connected to a server.
    const std::string site = command_argument(command, 4);
    icsSite = site == "-" ? "" : site;
  } else if (exact(command, "bk")) {
    write_book_moves(board);
  } else if (prefix(command, "result", 6)) {
    set_result(command_argument(command, 7));
  } else if (exact(command, "remove")) {
    // Two half-moves, one of each side, so the same side is to move again.
    undo(board);
    undo(board);
  } else if (exact(command, "undo")) {
    undo(board);
  } else if (exact(command, "resign")) {
    resign_game();
  } else if (prefix(command, "setboard", 8)) {
    set_board(command, board);
  } else if (exact(command, "edit")) {
    edit_board(platform::standardInput(), board);
  } else if (exact(command, "analyze")) {
    analyzeMode = 1;
    analyze(board);
  } else if (exact(command, "exit")) {
    analyzeMode = 0;
  } else if (exact(command, ".")) {
  } else if (exact(command, "go")) {
    go(board);
  } else if (exact(command, "white")) {
    game.computerPlaysWhite = 1;
  } else if (exact(command, "black")) {
    game.computerPlaysWhite = 0;
  } else if (prefix(command, "force", 5)) {
    game.forceMode = 1;
  } else {
    return settings_command(command, board, true);
  }
  return true;
}

// Step 1 to 3 of the move road: the move text, then the legality test.
void move_text(const char* command, const char* text, bool announced, Board& board) {
  trace("move text = ", command);
  std::string word = strip_move_number(text);
  // The length is tested first so that long unknown lines never reach is_move. Only a line sent as
  // "usermove" gets an error; other text is dropped silently, as it may be an unknown command and
  // not a move.
  if (word.size() > kMaxMoveText || !is_move(board, word.c_str())) {
    if (announced) console::Line() << "Illegal move: " << text;
    return;
  }
  opponent_move(board, word.c_str());
}

// Sends the reply found by a finished ponder search, or searches anew.
Move engine_reply(Board& board, Move move) {
  if (!IsNull(ponderMove) && MovesEqual(move, game.predictedReply)) {
    trace("pondering complete already");
    trace("sending ponder move ", MoveImage(ponderMove));
    Move reply = ponderMove;
    mainStats = ponderStats;
    game.gameEnd = game.gameEnd || mainStats.endOfGame;
    trace("game_end = ", game.gameEnd);
    ponderMove = NullMove;
    game.predictedReply = NullMove;
    return reply;
  }
  // A result for another reply belongs to a different position, so it is discarded before the new
  // search.
  ponderMove = NullMove;
  game.predictedReply = NullMove;
  game.computerPlaysWhite = board.Side() == White;
  Move reply = search(controller.get(), board, mainStats);
  game.gameEnd = game.gameEnd || mainStats.endOfGame;
  trace("state = ", mainStats.state);
  trace("game_end = ", game.gameEnd);
  return reply;
}

}  // namespace

// Branches with an empty body still return true: such commands are accepted without effect and do
// not fall through to the move parser. An exact "computer" sets computerOpponent, while longer
// lines that begin with it are only swallowed.
bool settings_command(const char* command, Board& board, bool searchAllowed) {
  if (exact(command, "computer")) {
    game.computerOpponent = 1;
  } else if (exact(command, "hint")) {
    doHint(searchAllowed);
  } else if (exact(command, "depth") || exact(command, "savegame")) {
  } else if (prefix(command, "level", 5)) {
    set_level(command_argument(command, 6));
  } else if (prefix(command, "st ", 3)) {
    set_fixed_time(command_argument(command, 3));
  } else if (prefix(command, "sd ", 3)) {
    set_depth(command_argument(command, 3));
  } else if (prefix(command, "time", 4)) {
    read_clock(text_after_word(command), computerTime);
  } else if (prefix(command, "otim", 4)) {
    read_clock(text_after_word(command), opponentTime);
  } else if (exact(command, "post")) {
    postMode = 1;
  } else if (exact(command, "nopost")) {
    postMode = 0;
  } else if (exact(command, "draw")) {
    offer_draw_answer(board);
  } else if (exact(command, "easy")) {
    easyMode = 1;
  } else if (exact(command, "hard")) {
    easyMode = 0;
  } else if (prefix(command, "name", 4)) {
    opponentName = command_argument(command, 5);
  } else if (prefix(command, "bogus", 5)) {
  } else if (prefix(command, "rating", 6)) {
    set_rating(command);
  } else if (prefix(command, "accepted", 8) || prefix(command, "computer", 8)) {
  } else if (prefix(command, "option", 6)) {
    do_options(command_argument(command, 7));
  } else {
    return false;
  }
  return true;
}

// "40 5:30 2" gives 40 moves, 5 * 60 + 30 = 330 seconds and increment 2. The three outputs are
// written only after moves and base have been accepted, so a false return leaves the caller's
// values alone.
bool read_level(const char* text, int& moves, int& baseSeconds, int& inc) {
  char* end = nullptr;
  const long mps = std::strtol(text, &end, 10);
  if (end == text || mps < 0 || mps > INT_MAX) return false;
  const char* base = end;
  const long minutes = std::strtol(base, &end, 10);
  if (end == base || minutes < 0 || minutes > INT_MAX / 60) return false;
  long seconds = 0;
  if (*end == ':') {
    const char* sec = end + 1;
    seconds = std::strtol(sec, &end, 10);
    if (end == sec || seconds < 0 || seconds >= 60) return false;
  }
  const char* incText = end;
  const long incValue = std::strtol(incText, &end, 10);
  moves = static_cast<int>(mps);
  baseSeconds = static_cast<int>(minutes * 60 + seconds);
  // A missing, negative or too large increment counts as 0 and does not reject the level.
  inc =
      (end == incText || incValue < 0 || incValue > INT_MAX / 100) ? 0 : static_cast<int>(incValue);
  return true;
}

std::string strip_move_number(const char* text) {
  std::string word = text;
  if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
    const auto letter =
        std::find_if(word.begin(), word.end(), [](char c) { return std::isalpha(c) != 0; });
    // Castling written "0-0" also starts with a digit but has no letter, so it is kept whole.
    if (letter != word.end()) word.erase(word.begin(), letter);
  }
  return word.substr(0, word.find(' '));
}

Move text_to_move(const Board& board, const char* text) {
  if (std::strlen(text) > kMaxMoveText) return NullMove;
  Move move = Notation::Value(board, board.Side(), text);
  if (!IsNull(move)) return move;
  return Notation::MoveValue(board, text, board.Side());
}

void execute_move(Board& board, Move move) {
  trace("execute_move: ", MoveImage(move));
  game.lastMove = move;
  // The short notation depends on the position before the move, so it is made before DoMove, as is
  // the log entry.
  game.lastMoveImage = san_image(board, move);
  theLog->add_move(board, move, game.lastMoveImage, nullptr, nullptr, true);
  // A copy of the state before the move: DoMove changes the board, and the move list is given the
  // old state.
  const BoardState state = board.state;
  board.DoMove(move);
  if (gameMoves->num_moves() > 0 && (*gameMoves)[gameMoves->num_moves() - 1].image().empty()) {
    gameMoves->remove_move();
  }
  gameMoves->add_move(board, state, move, game.lastMoveImage);
}

std::string move_image(const Board&, Move move, bool uci) {
  if (uci) return uci_image(move);
  if (TypeOfMove(move) == KCastle) return "o-o";
  if (TypeOfMove(move) == QCastle) return "o-o-o";
  const Square start = StartSquare(move);
  const Square dest = DestSquare(move);
  std::string text{FileImage(start), RankImage(start), FileImage(dest), RankImage(dest)};
  if (TypeOfMove(move) == Promotion) {
    text += static_cast<char>(std::tolower(PieceImage(PromoteTo(move))));
  }
  return text;
}

// False means that no pondering follows, whatever the cause: an ignored or illegal move, force,
// analyze or easy mode, a reply held back, or a game that is over.
bool opponent_reply(Board& board, const char* text, Move& reply) {
  if (game.gameEnd) {
    if (!game.forceMode) {
      trace("ignoring move ", text, " received after game end");
      return false;
    }
    game.gameEnd = 0;
  }
  const Move move = text_to_move(board, text);
  if (IsNull(move)) {
    console::Line() << "Illegal move: " << text;
    return false;
  }
  trace("got move: ", text);
  // Must run before execute_move adds to the list: with 4 half-moves recorded it prints 4 / 2 + 1
  // = 3.
  console::Line() << gameMoves->num_moves() / 2 + 1 << ". " << text;
  execute_move(board, move);
  if (analyzeMode) analyze(board);
  if (game.forceMode || analyzeMode) return false;
  reply = engine_reply(board, move);
  // Commands that came in during the search can end the game or change the position, and then the
  // reply just found must not be sent.
  const int pending = check_pending_before_reply(board);
  if (pending == kGameEndPending) {
    game.gameEnd = 1;
    return false;
  }
  if (pending == kPositionPending) {
    trace("position changed: reply not sent");
    return false;
  }
  if (game.forceMode) return false;
  send_move(board, reply, mainStats);
  return !(game.forceMode || analyzeMode || game.gameEnd || easyMode);
}

void opponent_move(Board& board, const char* text) {
  Move reply = NullMove;
  if (opponent_reply(board, text, reply)) ponder_loop(board, reply);
}

std::string thinking_line(const Statistics& stats) {
  int score = stats.displayValue;
  // Mate scores are left as they are, since scaling would distort them; an ordinary score of half
  // a PAWN_VALUE prints as 50.
  if (score > -kMateThreshold && score < kMateThreshold) {
    score = score * kScoreCentipawns / PAWN_VALUE;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%2u  %6d %6ld %8llu ", static_cast<unsigned>(stats.depth),
                score, static_cast<long>(stats.elapsedTime),
                static_cast<unsigned long long>(stats.nodes));
  return std::string(line) + stats.bestLineImage;
}

void post_output(const Statistics& stats) {
  // lastScore is updated even when no line is shown. In verbose mode only UCI gets output here,
  // whatever postMode says.
  lastScore = stats.value;
  if (verbose) {
    if (uciMode) uci_post(stats);
    return;
  }
  if (postMode) console::writeLine(thinking_line(stats));
}

void new_game(Board& board) {
  // The old game is saved before the log is cleared, which would lose it.
  save_game();
  board.Reset();
  theLog->clear();
  if (!uciMode) theLog->write_header();
  game = GameState{};
  mainStats.clear();
  ponderStats.clear();
  lastStats.clear();
  gameMoves->removeAll();
  register_callbacks();
  run_delayed_init();
  if (icsMode) console::Line() << "kib Hello from " << kEngineName << kEngineVersion;
}

bool do_command(const char* command, Board& board) {
  trace("do_command: ", command);
  if (doTrace && uciMode) {
    theLog->write(command);
    theLog->write_eol();
  }
  // Tested ahead of uciMode, because this is the command that switches it on.
  if (exact(command, "uci")) {
    uci_start();
    return true;
  }
  bool result = true;
  // Words such as "quit" and "go" exist in both protocols; in UCI mode the UCI handlers see them
  // before xboard_command does.
  if (uciMode && uci_first_block(command, board, result)) return result;
  if (prefix(command, "test", 4)) {
    test_command(command_argument(command, 5));
    return true;
  }
  if (prefix(command, "eval", 4)) {
    eval_command(command, board);
    return true;
  }
  if (uciMode && uci_second_block(command, board)) return true;
  if (xboard_command(command, board, result)) return result;
  if (prefix(command, "usermove", 8)) {
    move_text(command, command_argument(command, 9), true, board);
  } else {
    move_text(command, command, false, board);
  }
  return true;
}
