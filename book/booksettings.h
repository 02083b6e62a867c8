#pragma once
// BookSettings: the options the book's move choice reads, handed in by the
// front end at every call (the book does not reach into the front end's
// option record). The values are brought into the range the weights expect.

struct BookSettings {
  int selectivity = 0;  // 0 to 100
  bool random = false;
  bool resultLearning = true;
  bool scoreLearning = true;

  BookSettings() = default;
  // Selectivity is clamped to 0..100; any non-zero flag is on.
  BookSettings(int selectivityOption, int randomOption, int resultLearningOption,
               int scoreLearningOption);
};
