#include <cstdio>

int main() {
  std::printf("Tovrel 10.2 KV (SMP build)\n");
  return 0;
}
