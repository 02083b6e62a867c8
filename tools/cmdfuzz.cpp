// Seeded random-command run against the engine over xboard and UCI.
//
// Each session starts the engine, sends a few hundred commands (real moves,
// broken arguments, unknown words, long lines, searches that are stopped or
// raced by other commands) with random pauses, and ends with "quit" or with
// the end of input. A session fails when the engine dies on a signal or
// exits with a non-zero code, writes a sanitizer report, does not exit within
// a few seconds of the end, or announces a move that is illegal on every
// board it can hold at that moment.
//
// Which boards the engine can hold: it carries out its input in order, but
// from outside it is unknown how many of the commands sent it had carried out
// when it sent a move. The model therefore keeps every game state that the
// engine can be in (see Hypothesis) and moves it on when a move, a "pong" or
// a result line arrives. A command that arrives while the engine thinks may
// be carried out after the reply was sent (the reply then counts on the old
// board) or cancel the reply; it never lets a reply found on one board be
// played on another. Under UCI a "bestmove" answers a "go" and must be legal
// on the board that "go" searched; a "position" racing the search may leave
// that reply owed, cancel it, or have the new board searched instead. "0000"
// (no move) is always accepted as an answer.
//
// Usage: tovrel-cmdfuzz ENGINE FIRST_SEED [SESSIONS [COMMANDS]]
//        tovrel-cmdfuzz ENGINE --replay < COMMANDS   (one session, no pauses)
// TOVREL_FUZZ_TRANSCRIPTS=1 prints the transcripts of passed sessions too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "board/tables.h"
#include "frontend/chessio.h"
#include "frontend/epdrec.h"
#include "frontend/position.h"
#include "frontend/xboard.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLineLimit = 16383;  // the engine's command buffer, less the terminator
constexpr int kExitSeconds = 8;    // grace for the engine to end after quit or end of input
constexpr int kSyncSeconds = 10;   // wait for "pong" or "readyok"
constexpr std::size_t kMaxHypotheses = 20000;

bool starts(const std::string& text, const char* word) {
  return text.compare(0, std::strlen(word), word) == 0;
}

// ---------------------------------------------------------------- the model

// Legal moves of the side to move, through the engine's own validator.
std::vector<Move> legal_moves(const Board& board) {
  std::vector<Move> moves;
  for (int start = 0; start < 64; ++start) {
    const Piece piece = board[static_cast<Square>(start)];
    if (piece == EmptyPiece || PieceColor(piece) != board.Side()) continue;
    for (int dest = 0; dest < 64; ++dest) {
      for (PieceType promotion : {InvalidPiece, Queen, Rook, Bishop, Knight}) {
        const Move move = Notation::LegalMove(board, start, dest, promotion);
        if (!IsNull(move)) moves.push_back(move);
      }
    }
  }
  std::sort(moves.begin(), moves.end(), [](Move a, Move b) { return uint32_t(a) < uint32_t(b); });
  moves.erase(std::unique(moves.begin(), moves.end(), MovesEqual), moves.end());
  return moves;
}

// The position of a FEN text as the engine reads it, or false.
bool read_position(const std::string& fen, Board& board) {
  Board candidate;
  std::istringstream text(fen + "\n");
  if (!load_fen(text, candidate)) return false;
  board = candidate;
  return true;
}

// A move the engine announced ("e2e4", "e7e8q", "o-o"), as a legal move of
// board, or NullMove.
Move announced_move(const Board& board, std::string text) {
  if (text == "o-o" || text == "o-o-o")
    std::transform(text.begin(), text.end(), text.begin(), ::toupper);
  if (text.size() > 5) return NullMove;
  return Notation::MoveValue(board, text.c_str(), board.Side());
}

// The opponent's move text as the engine reads it.
Move user_move(const Board& board, const std::string& text) {
  const std::string word = strip_move_number(text.c_str());
  if (word.size() > kMaxMoveText) return NullMove;
  return text_to_move(board, word.c_str());
}

// One state the engine may be in: its board and game record, its modes,
// whether it owes a reply (and on which board), and how many of the commands
// sent it has carried out.
struct Hypothesis {
  Board board;
  Board searchBoard;
  std::vector<std::pair<Move, BoardState>> record;
  bool force = false;
  bool gameEnded = false;  // the game may be over
  bool thinking = false;
  std::size_t consumed = 0;

  auto key() const {
    return std::make_tuple(consumed, board.state.hashCode, int(board.Side()), record.size(), force,
                           gameEnded, thinking, thinking ? searchBoard.state.hashCode : 0);
  }
};

void think_on(Hypothesis& h) {
  h.thinking = true;
  h.searchBoard = h.board;
}

void play(Hypothesis& h, Move move) {
  h.record.emplace_back(move, h.board.state);
  h.board.DoMove(move);
  if (legal_moves(h.board).empty()) h.gameEnded = true;
}

// As the engine's undo: nothing at all, not even reopening the game, when
// no move is recorded.
void take_back(Hypothesis& h, int count) {
  for (; count > 0 && !h.record.empty(); --count) {
    h.board.UndoMove(h.record.back().first, h.record.back().second);
    h.record.pop_back();
    h.gameEnded = false;
  }
}

void set_board(Hypothesis& h, const Board& board) {
  h.board = board;
  h.record.clear();
}

// The opponent's move under xboard; the engine then replies unless in force
// mode. After the end of the game the engine ignores a move outside force
// mode; it is not judged here whether a reply found all the same (a ponder
// hit) is wrong, only that replies stay legal, so both are kept.
void xboard_move(const Hypothesis& h, const std::string& text, std::vector<Hypothesis>& out) {
  const Move move = user_move(h.board, text);
  if (IsNull(move)) {
    out.push_back(h);
    return;
  }
  if (h.gameEnded && !h.force) out.push_back(h);
  Hypothesis next = h;
  next.gameEnded = false;
  play(next, move);
  if (!next.force) think_on(next);
  out.push_back(next);
}

// Successors of h after it carried out one xboard command.
void xboard_step(const Hypothesis& h, const std::string& c, std::vector<Hypothesis>& out) {
  Hypothesis next = h;
  ++next.consumed;
  const bool changesGame = c == "new" || c == "undo" || c == "remove" || c == "force" ||
                           starts(c, "setboard") || starts(c, "result");
  if (next.thinking && changesGame) next.thinking = false;  // the reply is cancelled
  if (c.size() > kLineLimit) {
    out.push_back(h);  // dropped by the engine's line buffer
    out.back().consumed++;
  } else if (c == "new") {
    set_board(next, Board());
    next.force = false;
    next.gameEnded = false;
    out.push_back(next);
  } else if (c == "undo" || c == "remove") {
    take_back(next, c == "undo" ? 1 : 2);
    out.push_back(next);
  } else if (starts(c, "force")) {
    next.force = true;
    out.push_back(next);
  } else if (starts(c, "setboard")) {
    Board board;
    if (read_position(c.size() > 9 ? c.substr(9) : "", board)) set_board(next, board);
    out.push_back(next);
    if (h.thinking && next.board.state.hashCode == h.board.state.hashCode) {
      Hypothesis kept = next;  // a rejected text may leave the search alone
      kept.thinking = true;
      out.push_back(kept);
    }
  } else if (starts(c, "result")) {
    next.gameEnded = true;
    out.push_back(next);
  } else if (c == "go") {
    next.force = false;
    think_on(next);
    out.push_back(next);
  } else if (h.thinking && !changesGame &&
             user_move(h.board, starts(c, "usermove ") ? c.substr(9) : c) != NullMove) {
    Hypothesis cancelled = next;  // a move during the engine's own search
    cancelled.thinking = false;
    xboard_move(cancelled, starts(c, "usermove ") ? c.substr(9) : c, out);
  } else if (!h.thinking && !changesGame) {
    const std::string text = starts(c, "usermove ") ? c.substr(9) : c;
    xboard_move(next, text, out);
  } else {
    out.push_back(next);
  }
}

// Successors of h after it carried out one UCI command.
void uci_step(const Hypothesis& h, const std::string& c, std::vector<Hypothesis>& out) {
  Hypothesis next = h;
  ++next.consumed;
  if (c.size() > kLineLimit) {
    out.push_back(next);
  } else if (starts(c, "position") || c == "ucinewgame") {
    Board board = next.board;
    bool read = true;
    std::string moves;
    const std::string text = c.size() > 9 ? c.substr(9) : "";
    if (c == "ucinewgame") {
      board.Reset();
    } else if (starts(text, "startpos")) {
      board.Reset();
      moves = text.size() > 9 ? text.substr(9) : "";
    } else if (starts(text, "fen")) {
      const std::string rest = text.size() > 4 ? text.substr(4) : "";
      const std::size_t at = rest.find("moves");
      read = read_position(rest.substr(0, at), board);
      moves = at == std::string::npos ? "" : rest.substr(at);
    }
    while (!moves.empty() && moves[0] == ' ') moves.erase(0, 1);
    if (read && starts(moves, "moves")) {
      std::istringstream words(moves.substr(5));
      std::string word;
      while (words >> word) {
        const Move move = uci_text_to_move(board, word.c_str());
        if (IsNull(move)) break;
        board.DoMove(move);
      }
    }
    next.board = board;
    out.push_back(next);  // the reply of a running search stays owed
    if (h.thinking) {
      Hypothesis cancelled = next;
      cancelled.thinking = false;
      out.push_back(cancelled);
      think_on(cancelled);
      out.push_back(cancelled);
    }
  } else if (starts(c, "go")) {
    think_on(next);
    out.push_back(next);
  } else if (!h.thinking && !IsNull(user_move(h.board, c))) {
    out.push_back(next);  // an xboard move under UCI: played and answered
    Hypothesis moved = next;
    play(moved, user_move(h.board, c));
    think_on(moved);
    out.push_back(moved);
  } else {
    out.push_back(next);
  }
}

// ------------------------------------------------------------- the engine

struct Engine {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  std::string pending;    // output read and not yet taken as lines
  std::size_t taken = 0;  // the start of pending's first line not yet taken
  bool eof = false;
};

bool start_engine(Engine& e, const std::string& path, const std::vector<std::string>& args,
                  const std::string& errFile) {
  int toEngine[2];
  int fromEngine[2];
  if (pipe(toEngine) != 0 || pipe(fromEngine) != 0) return false;
  e.pid = fork();
  if (e.pid < 0) return false;
  if (e.pid == 0) {
    dup2(toEngine[0], 0);
    dup2(fromEngine[1], 1);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(toEngine[0]);
  close(fromEngine[1]);
  e.in = toEngine[1];
  e.out = fromEngine[0];
  fcntl(e.out, F_SETFL, O_NONBLOCK);
  return true;
}

// Reads one line within the time left; false at the end of the time or of output.
bool read_line(Engine& e, std::string& line, int milliseconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    // Lines are taken by moving a start, not by erasing the front: the
    // engine can write megabytes of thinking lines at once.
    const std::size_t nl = e.pending.find('\n', e.taken);
    if (nl != std::string::npos) {
      line = e.pending.substr(e.taken, nl - e.taken);
      e.taken = nl + 1;
      return true;
    }
    e.pending.erase(0, e.taken);
    e.taken = 0;
    if (e.eof) return false;
    const int left =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (left < 0) return false;
    pollfd p{e.out, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(e.out, buffer, sizeof buffer);
    if (n > 0) {
      e.pending.append(buffer, std::size_t(n));
    } else if (n == 0 || errno != EAGAIN) {
      e.eof = true;
    }
  }
}

// -------------------------------------------------------------- a session

const char* const kFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
    "7k/8/6K1/8/8/8/8/6Q1 w - - 0 1",
    "8/P7/8/8/8/8/6k1/K7 w - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "k7/8/1Q6/8/8/8/8/7K b - - 99 80",
};

const char* const kBadFens[] = {
    "",
    "garbage",
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
    "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w - - 0 1",
    "P6k/8/8/8/8/8/8/K7 w - - 0 1",
    "7k/6Q1/6K1/8/8/8/8/8 w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -5 -2147483648",
    "////////",
    "8/8/8/8/8/8/8/8/8/8/8 w - -",
};

// Words that are neither commands nor moves on any board.
const char* const kNoise[] = {
    "xyzzy",
    "e9e4",
    "z1z2",
    "Qz9",
    "",
    " ",
    "\t",
    "12345",
    "-2147483648",
    "99999999999999999999",
    "hello world",
    "~!@#$%^&*()",
    "a",
    "i9j0",
    "Nx",
    "\x7f\x01\x02",
};

const char* const kNumbers[] = {"0",           "1",   "-1", "2147483647", "-2147483648",
                                "99999999999", "abc", "",   "3.5",        "-99999999999"};

struct Transcript {
  std::vector<std::string> lines;
  Clock::time_point start = Clock::now();
  void add(char direction, const std::string& text) {
    const long ms =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    std::string shown = text.size() > 200
                            ? text.substr(0, 200) + "...(" + std::to_string(text.size()) + " chars)"
                            : text;
    lines.push_back(std::to_string(ms) + " " + direction + " " + shown);
  }
};

class Session {
 public:
  Session(std::string engine, std::string workDir, uint64_t seed, int commands)
      : engine_(std::move(engine)),
        workDir_(std::move(workDir)),
        seed_(seed),
        rng_(seed),
        commands_(commands),
        uci_(seed % 2 == 1) {}
  // A session that sends the given commands at once, then ends its input.
  Session(std::string engine, std::string workDir, std::vector<std::string> script)
      : Session(std::move(engine), std::move(workDir), 0, 0) {
    script_ = std::move(script);
    uci_ = std::find(script_.begin(), script_.end(), "uci") != script_.end();
  }

  // Empty when the session passed, else the reason.
  std::string run();
  const Transcript& transcript() const { return transcript_; }
  bool uci() const { return uci_; }

 private:
  int pick(int n) { return int(rng_() % uint64_t(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  template <std::size_t N>
  std::string any(const char* const (&list)[N]) {
    return list[pick(int(N))];
  }

  void send(const std::string& command);
  void read_available(int milliseconds);
  void on_line(const std::string& line);
  void announce(const std::string& moveText);
  void advance_past(std::size_t index);
  void expand_all(std::vector<Hypothesis>& all);
  const Board& likely_board() const;

  std::string real_move(bool san);
  std::string xboard_command();
  std::string uci_command();
  std::string go_command();
  void sync();
  void send_random_commands();
  std::string finish();

  std::string engine_;
  std::string workDir_;
  uint64_t seed_;
  std::mt19937_64 rng_;
  int commands_;
  bool uci_;
  Engine e_;
  Transcript transcript_;
  std::vector<std::string> script_;
  std::vector<std::string> sent_;
  std::vector<Hypothesis> hyps_{Hypothesis()};
  std::string failure_;
  int pings_ = 0;
  int syncs_ = 0;     // sync requests sent
  int answered_ = 0;  // and answered ("readyok", "pong sN")
  bool longSearch_ = false;
};

void Session::send(const std::string& command) {
  if (!failure_.empty()) return;
  transcript_.add('>', command);
  sent_.push_back(command);
  const std::string line = command + "\n";
  std::size_t done = 0;
  while (done < line.size() && failure_.empty()) {
    const ssize_t n = write(e_.in, line.data() + done, line.size() - done);
    if (n > 0) {
      done += std::size_t(n);
      continue;
    }
    if (errno == EINTR) continue;
    failure_ = "engine closed its input";
  }
  // Keep reading so that neither pipe fills up.
  read_available(0);
}

void Session::read_available(int milliseconds) {
  std::string line;
  while (read_line(e_, line, milliseconds)) {
    on_line(line);
    milliseconds = 0;
  }
}

void Session::expand_all(std::vector<Hypothesis>& all) {
  std::set<decltype(Hypothesis().key())> seen;
  std::vector<Hypothesis> frontier;
  all.clear();
  for (Hypothesis& h : hyps_) {
    if (seen.insert(h.key()).second) frontier.push_back(h);
  }
  while (!frontier.empty() && all.size() < kMaxHypotheses) {
    Hypothesis h = std::move(frontier.back());
    frontier.pop_back();
    if (h.consumed < sent_.size()) {
      std::vector<Hypothesis> next;
      (uci_ ? uci_step : xboard_step)(h, sent_[h.consumed], next);
      for (Hypothesis& n : next) {
        if (seen.insert(n.key()).second) frontier.push_back(std::move(n));
      }
    }
    all.push_back(std::move(h));
  }
}

// The distinct boards searched in the states, for the failure message.
std::string boards_searched(const std::vector<Hypothesis>& states) {
  std::set<std::string> fens;
  for (const Hypothesis& h : states) {
    if (h.thinking) fens.insert(position_fen(h.searchBoard));
  }
  std::string text;
  for (const std::string& fen : fens) text += "\n  " + fen;
  return text;
}

// A move (or "0000") came: keep the states that could have sent it.
void Session::announce(const std::string& moveText) {
  std::vector<Hypothesis> all;
  expand_all(all);
  std::vector<Hypothesis> kept;
  bool searching = false;
  for (Hypothesis& h : all) {
    if (!h.thinking) continue;
    searching = true;
    if (moveText == "0000") {
      h.thinking = false;
      kept.push_back(std::move(h));
      continue;
    }
    const Move move = announced_move(h.searchBoard, moveText);
    if (IsNull(move)) continue;
    h.thinking = false;
    const Move onBoard = announced_move(h.board, moveText);
    if (!IsNull(onBoard)) play(h, onBoard);
    kept.push_back(std::move(h));
  }
  if (kept.empty()) {
    failure_ = searching
                   ? "announced move " + moveText +
                         " is illegal on every board the engine can hold:" + boards_searched(all)
                   : "announced move " + moveText + " while no search was asked for";
    return;
  }
  hyps_ = std::move(kept);
}

// "pong" came: every state has carried out the ping.
void Session::advance_past(std::size_t index) {
  std::vector<Hypothesis> all;
  expand_all(all);
  std::vector<Hypothesis> kept;
  for (Hypothesis& h : all) {
    if (h.consumed > index) kept.push_back(std::move(h));
  }
  if (!kept.empty()) hyps_ = std::move(kept);
}

void Session::on_line(const std::string& line) {
  transcript_.add('<', line);
  if (!failure_.empty()) return;  // the rest is kept for the transcript only
  std::istringstream words(line);
  std::string first;
  std::string second;
  words >> first >> second;
  if (!uci_ && first == "move") {
    announce(second);
  } else if (uci_ && first == "bestmove") {
    announce(second);
  } else if (uci_ && line == "readyok") {
    ++answered_;
  } else if (!uci_ && first == "pong") {
    if (second == "s" + std::to_string(syncs_)) answered_ = syncs_;
    const std::string wanted = "ping " + second;
    for (std::size_t i = 0; i < sent_.size(); ++i) {
      if (sent_[i] == wanted) advance_past(i);
    }
  } else if (!uci_ && (starts(line, "1-0") || starts(line, "0-1") || starts(line, "1/2-1/2") ||
                       first == "resign")) {
    for (Hypothesis& h : hyps_) h.gameEnded = true;
  }
}

// The board of the state that has carried out the most commands: the one
// real moves are chosen on.
const Board& Session::likely_board() const {
  const Hypothesis* best = &hyps_.front();
  for (const Hypothesis& h : hyps_) {
    if (h.consumed > best->consumed) best = &h;
  }
  return best->board;
}

std::string Session::real_move(bool san) {
  const Board& board = likely_board();
  const std::vector<Move> moves = legal_moves(board);
  if (moves.empty()) return "a1a1";
  const Move move = moves[std::size_t(pick(int(moves.size())))];
  char text[Notation::SanSize + Notation::UciSize] = {};
  if (san) {
    Notation::Image(board, move, text);
  } else {
    Notation::UCIMoveImage(move, text);
  }
  return text;
}

std::string Session::xboard_command() {
  const int roll = pick(100);
  if (roll < 30) return (chance(20) ? "usermove " : "") + real_move(chance(40));
  if (roll < 34) return "go";
  if (roll < 38) return "undo";
  if (roll < 40) return "remove";
  if (roll < 43) return "new";
  if (roll < 46) return "setboard " + any(kFens);
  if (roll < 48) return "setboard " + any(kBadFens);
  if (roll < 51) return "force";
  if (roll < 54) return "?";
  if (roll < 58) return "ping " + std::to_string(++pings_);
  if (roll < 66) {
    if (chance(10)) {
      longSearch_ = true;
      return "sd " + any(kNumbers);
    }
    return "sd " + std::to_string(1 + pick(3));
  }
  if (roll < 69) return chance(50) ? "st " + any(kNumbers) : "st 0";
  if (roll < 72) return "level " + any(kNumbers) + " " + any(kNumbers) + " " + any(kNumbers);
  if (roll < 75)
    return (chance(50) ? "time " : "otim ") +
           (chance(50) ? any(kNumbers) : std::to_string(pick(300)));
  if (roll < 77) return chance(50) ? "post" : "nopost";
  if (roll < 79) return chance(50) ? "easy" : "hard";
  if (roll < 81) return "rating " + any(kNumbers) + " " + any(kNumbers);
  if (roll < 82) return "draw";
  if (roll < 83) return "hint";
  if (roll < 84) return chance(50) ? "white" : "black";
  if (roll < 85) return "result " + std::string(chance(50) ? "1-0" : "*");
  if (roll < 86) return "option search.hash_table_size=" + any(kNumbers);
  if (roll < 87) return "protover " + any(kNumbers);
  if (roll < 88) return std::string(std::size_t(kLineLimit + 1 + pick(5000)), 'x');
  if (roll < 89) return "ping " + std::string(std::size_t(1000 + pick(10000)), '7');
  if (roll < 91) return real_move(false).substr(0, 2) + "h9";
  return any(kNoise);
}

std::string Session::go_command() {
  const int roll = pick(100);
  if (roll < 35) return "go depth " + std::to_string(1 + pick(3));
  if (roll < 55) return "go movetime " + std::to_string(10 + pick(200));
  if (roll < 70) {
    return "go wtime " + std::to_string(pick(3000)) + " btime " + std::to_string(pick(3000)) +
           (chance(50) ? " winc 10 binc 10" : "") + (chance(30) ? " movestogo 1" : "");
  }
  longSearch_ = true;
  if (roll < 78) return "go infinite";
  if (roll < 84) return "go ponder movetime 100";
  if (roll < 92) return "go depth " + any(kNumbers);
  return std::string(chance(50) ? "go wtime " : "go movetime ") + any(kNumbers) + " btime " +
         any(kNumbers) + (chance(50) ? " movestogo " + any(kNumbers) : " binc");
}

std::string Session::uci_command() {
  const int roll = pick(100);
  if (roll < 20) {
    std::string text = chance(70) ? "position startpos" : "position fen " + any(kFens);
    if (chance(70)) {
      text += " moves";
      for (int n = pick(6); n > 0; --n) text += " " + std::string(chance(90) ? "e2e4" : "zz99");
    }
    return text;
  }
  if (roll < 23) return "position fen " + any(kBadFens) + (chance(50) ? " moves e2e4" : "");
  if (roll < 40) return go_command();
  if (roll < 52) return "stop";
  if (roll < 58) return "isready";
  if (roll < 61) return "ucinewgame";
  if (roll < 64) return "ponderhit";
  if (roll < 68)
    return "setoption name Threads value " +
           (chance(70) ? std::to_string(1 + pick(4)) : any(kNumbers));
  if (roll < 70) return "setoption name Hash value " + any(kNumbers);
  if (roll < 72)
    return "setoption name MultiPV value " +
           (chance(70) ? std::to_string(1 + pick(3)) : any(kNumbers));
  if (roll < 73) return "setoption name";
  if (roll < 75) return real_move(false);
  if (roll < 76) return std::string(std::size_t(kLineLimit + 1 + pick(5000)), 'x');
  if (roll < 77) return "position fen " + std::string(std::size_t(100 + pick(15000)), '8');
  return any(kNoise);
}

// Stops what may be a long search and waits for the engine to answer.
void Session::sync() {
  if (longSearch_) send(uci_ ? "stop" : "?");
  longSearch_ = false;
  const int wanted = ++syncs_;
  send(uci_ ? "isready" : "ping s" + std::to_string(wanted));
  const auto end = Clock::now() + std::chrono::seconds(kSyncSeconds);
  while (failure_.empty() && answered_ < wanted && Clock::now() < end && !e_.eof) {
    read_available(100);
  }
  answered_ = wanted;
}

// Closes the input; the engine must end soon, cleanly.
std::string Session::finish() {
  close(e_.in);
  const auto end = Clock::now() + std::chrono::seconds(kExitSeconds);
  int status = 0;
  pid_t done = 0;
  while (done == 0 && Clock::now() < end) {
    read_available(50);
    done = waitpid(e_.pid, &status, WNOHANG);
  }
  if (done == 0) {
    kill(e_.pid, SIGKILL);
    waitpid(e_.pid, &status, 0);
    read_available(0);
    return failure_.empty() ? "engine did not exit within " + std::to_string(kExitSeconds) +
                                  " s of the end of its input"
                            : failure_;
  }
  while (!e_.eof) read_available(100);
  close(e_.out);
  std::string result = failure_;
  if (WIFSIGNALED(status)) {
    result = "engine died on signal " + std::to_string(WTERMSIG(status)) +
             (failure_.empty() ? "" : " (" + failure_ + ")");
  } else if (result.empty() && WEXITSTATUS(status) != 0) {
    result = "engine exited with code " + std::to_string(WEXITSTATUS(status));
  }
  return result;
}

bool sanitizer_report(const std::string& errFile, std::string& report) {
  std::ifstream err(errFile);
  std::string line;
  while (std::getline(err, line)) {
    if (line.find("Sanitizer") != std::string::npos ||
        line.find("runtime error:") != std::string::npos) {
      report = line;
      return true;
    }
  }
  return false;
}

void Session::send_random_commands() {
  if (uci_) {
    send("uci");
    if (chance(50)) send("setoption name Threads value " + std::to_string(1 + pick(4)));
  } else {
    send("xboard");
    send("protover 2");
  }
  for (int i = 0; i < commands_ && failure_.empty() && !e_.eof; ++i) {
    if (i % 25 == 24) sync();
    send(uci_ ? uci_command() : xboard_command());
    const int pause = pick(100);
    if (pause < 10) {
      read_available(1 + pick(50));
    } else if (pause < 12) {
      read_available(100 + pick(200));
    }
  }
  if (chance(30)) {
    // A search raced by the end of the session.
    for (int n = 1 + pick(2); n > 0; --n) {
      send(uci_ ? go_command() : chance(50) ? "go" : real_move(false));
    }
  }
  if (chance(70)) send("quit");
}

std::string Session::run() {
  const std::string errFile = workDir_ + "/stderr-" + std::to_string(seed_) + ".txt";
  std::vector<std::string> args;
  if (script_.empty() && !uci_ && chance(70)) args = {"-c", std::to_string(1 + pick(4))};
  transcript_.add('$', engine_ + (args.empty() ? "" : " " + args[0] + " " + args[1]));
  if (!start_engine(e_, engine_, args, errFile)) return "cannot start the engine";
  if (script_.empty()) {
    send_random_commands();
  } else {
    for (const std::string& command : script_) send(command);
  }
  std::string result = finish();
  std::string report;
  if (sanitizer_report(errFile, report)) {
    result += (result.empty() ? "" : "; ") + ("sanitizer report: " + report);
  }
  if (result.empty()) std::remove(errFile.c_str());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ENGINE FIRST_SEED [SESSIONS [COMMANDS]] | ENGINE --replay\n",
                 argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  init_board_tables();
  const std::string engine = argv[1];
  const std::string dir =
      engine.rfind('/') == std::string::npos ? "." : engine.substr(0, engine.rfind('/'));
  if (std::string(argv[2]) == "--replay") {
    std::vector<std::string> script;
    for (std::string line; std::getline(std::cin, line);) script.push_back(line);
    Session session(engine, dir, script);
    const std::string failure = session.run();
    for (const std::string& line : session.transcript().lines) std::printf("%s\n", line.c_str());
    std::printf("%s\n", failure.empty() ? "cmdfuzz: passed" : ("FAIL: " + failure).c_str());
    return failure.empty() ? 0 : 1;
  }
  const uint64_t first = std::strtoull(argv[2], nullptr, 10);
  const int sessions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  const int commands = argc > 4 ? std::max(1, std::atoi(argv[4])) : 200;
  // Transcripts of passed sessions too, for looking into a run.
  const bool showAll = std::getenv("TOVREL_FUZZ_TRANSCRIPTS") != nullptr;
  int failures = 0;
  for (int s = 0; s < sessions; ++s) {
    const uint64_t seed = first + uint64_t(s);
    Session session(engine, dir, seed, commands);
    const std::string failure = session.run();
    if (failure.empty() && !showAll) continue;
    if (!failure.empty()) ++failures;
    std::printf("%s seed %llu (%s): %s\n--- transcript (ms, > sent, < received):\n",
                failure.empty() ? "PASS" : "FAIL", static_cast<unsigned long long>(seed),
                session.uci() ? "uci" : "xboard", failure.c_str());
    for (const std::string& line : session.transcript().lines) std::printf("%s\n", line.c_str());
    std::printf("--- end of seed %llu\n", static_cast<unsigned long long>(seed));
  }
  std::printf("cmdfuzz: %d of %d sessions failed (seeds %llu to %llu)\n", failures, sessions,
              static_cast<unsigned long long>(first),
              static_cast<unsigned long long>(first + uint64_t(sessions) - 1));
  return failures == 0 ? 0 : 1;
}
