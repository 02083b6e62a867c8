/*
 * Turns raw integer options into book settings: a selectivity of 150 becomes 100, one of -5
 * becomes 0, a flag of -1 is on.
 */
#include "book/booksettings.h"

#include <algorithm>

namespace {

constexpr int kMaxSelectivity = 100;

}  // namespace

BookSettings::BookSettings(int selectivityOption, int randomOption, int resultLearningOption,
                           int scoreLearningOption)
    : selectivity(std::clamp(selectivityOption, 0, kMaxSelectivity)),
      random(randomOption != 0),
      resultLearning(resultLearningOption != 0),
      scoreLearning(scoreLearningOption != 0) {}
