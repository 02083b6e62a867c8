/*
 * Names the opening of a game by looking up the hash stored with each move in a map built from the
 * table. The scan runs to the end, so the last known position decides.
 */
#include "frontend/eco.h"

#include <cstring>

#include "frontend/movearr.h"

namespace {
constexpr std::size_t kCodeLength = 3;
}

ECO_Info::ECO_Info(uint64_t key, const char* opening, const char* ecoCode)
    : hash(key), name(opening) {
  std::strncpy(code, ecoCode, kCodeLength);
  code[kCodeLength] = '\0';
}

ECO::ECO() : ECO(ecoTable) {}

ECO::ECO(const EcoTableRow* table) {
  for (const EcoTableRow* row = table; row->code != nullptr; ++row) {
    positions_.try_emplace(row->hash, row->hash, row->name, row->code);
  }
}

void ECO::classify(const MoveArray& moves, std::string& code, std::string& name) const {
  code.clear();
  name.clear();
  for (int i = 0; i < moves.num_moves(); ++i) {
    auto found = positions_.find(moves[i].hash);
    if (found == positions_.end()) continue;
    code = found->second.code;
    // A later match without a name replaces the code but keeps the earlier name.
    if (found->second.name[0] != '\0') name = found->second.name;
  }
}
