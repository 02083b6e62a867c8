#pragma once
// The front end's use of the opening book: the book move of the search
// driver and of pondering, the listing line the search driver writes under
// UCI and on a chess server, and the book-move lists of "bk" and the hint.
// It hands the book the options the move choice reads. Main thread, except
// the hint, which the command callback may run while the main thread waits
// inside a search. It also connects the table probe to the position book.

#include <string>

#include "board/board.h"
#include "board/chess.h"
#include "book/bookinfo.h"
#include "book/booksettings.h"

// Book moves a list holds at most.
inline constexpr int kBookListSize = 20;

// The book options of the option record, as the book reads them.
BookSettings book_settings();
// The book move of the position, or NullMove when the book is off, was not
// made or has none; info is cleared and filled only for a book move.
Move find_book_move(const Board& board, Book_Info& info);
// Up to kBookListSize weighted book moves of the position, heaviest first.
int list_book_moves(const Board& board, Move* moves, int* weights);
// The search driver's line on a chosen book move: "info string book moves:
// (...), choosing ..." under UCI, else with "kibitz" or "whisper".
void announce_book_move(const Board& board, Move chosen);
// The reply to "bk": a tab and a book move with its weight per line, or the
// line that there are none; an empty line ends it.
void write_book_moves(const Board& board);
// Lets the search's table probe fall back on the position book, while
// position learning is on; nothing while there is no position book.
void connect_position_book();
// "Book move: " or "Book moves: " and the book moves of the position; false
// when it has none (nothing written).
bool write_book_hint(const Board& board);
