#pragma once

// The font every test program draws and measures with (installed by scripts/norvexa.sh), at
// the size Qt gives widgets when the desktop names none.
inline constexpr const char* TestFontFamily = "DejaVu Sans";
inline constexpr int TestFontPoints = 9;
