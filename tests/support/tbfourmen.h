#pragma once
// The generated four-men tables of the tests: made once per build folder by
// tb4tables.sh, shared by every test that reads them.

#include <string>

namespace tbtest {

// The directory of the tables; empty when they could not be made.
std::string fourMenTablesDirectory();

}  // namespace tbtest
