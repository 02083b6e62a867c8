#pragma once
// Small integer helpers used throughout the engine.

inline constexpr int Min(int a, int b) { return a < b ? a : b; }
inline constexpr int Max(int a, int b) { return a > b ? a : b; }
inline constexpr int Abs(int a) { return a < 0 ? -a : a; }
