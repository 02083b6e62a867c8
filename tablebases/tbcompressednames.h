#pragma once
// The names under which discovery looks for a compressed table file, after
// the plain name has failed to open: the plain name with ".emd" behind it,
// and for tables that are not split the forms with "_" for the dots and the
// short form of tables up to number 145 (names of eight letters and a
// three-letter suffix).

#include <string>
#include <vector>

// The compressed names, in the order they are tried, of the file whose plain
// path ends in ".nbw" or ".nbb" (with the extent part for a split table).
std::vector<std::string> tbCompressedNames(const std::string& plainPath, bool split,
                                           int tableNumber);
