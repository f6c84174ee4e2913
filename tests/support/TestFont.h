#pragma once

#include <QString>

// The font every test program draws and measures with (installed by scripts/norvexa.sh), at
// the size Qt gives widgets when the desktop names none.
inline constexpr const char* TestFontFamily = "DejaVu Sans";
inline constexpr int TestFontPoints = 9;
// Its files as the font package installs them: the regular and the bold cut.
inline constexpr const char* TestFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// Lets the font system of this process see the test font's files alone, through a font
// configuration written into folder: a character the test font lacks is then drawn as its
// missing-glyph box on every machine, instead of from whatever fallback font (a CJK one, a
// condensed cut) the machine happens to have, which changes text widths. Call before the
// application object exists. False, and nothing changed, when a file is missing.
bool OfferOnlyTheTestFont(const QString& folder);
