#pragma once

// Stored numbers written into the caller's buffer: the texts of number_text.h's functions without
// a string made per number, for writers of millions of them (point lines).
namespace zorvex {

// Room for any text these write: a finite double in fixed notation with up to 18 decimals, its
// sign and point.
inline constexpr int FixedChars = 352;

// formatFixed's text into Out, which holds at least FixedChars; returns its length.
int formatFixedChars(double value, int decimals, char* Out);
// formatCoordinate's text into Out, which holds at least FixedChars; returns its length.
int formatCoordinateChars(double value, char* Out);

} // namespace zorvex
