// Dialog units and the fonts of the Korvex window.
//
// Layouts are given in dialog units, which Windows converts with the dialog
// font's base units: x by the average character width / 4, y by the character
// height / 8, each with MulDiv rounding. Doing the same here keeps every
// control where a Windows user expects it, whatever the font.
#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>

namespace korvex {

struct DialogUnits {
    int baseX = 0;  // average character width in pixels
    int baseY = 0;  // character cell height in pixels

    int toPixelsX(int dialogX) const;
    int toPixelsY(int dialogY) const;
    // A control's rectangle: position and size are each mapped on their own,
    // as the dialog manager does when it creates the controls.
    QRect map(int x, int y, int w, int h) const;
};

// Base units of `font`: the width of "A".."Z""a".."z" / 26, halved with
// rounding, and the font's cell height.
DialogUnits dialogUnitsFor(const QFont& font);

// MulDiv(a, b, c) of Win32 for non-negative values: a * b / c rounded to the
// nearest integer, halves away from zero.
int mulDiv(int a, int b, int c);

// The dialog font: "MS Shell Dlg 2" at 8 points on Windows, falling back to
// "SimSun", "NSimSun" and "Microsoft YaHei UI" for Chinese; the platform's
// general font at 8 points elsewhere.
QFont dialogFont();

// The main font of Result and InputA..InputD, at a height of 12 pixels.
// "SimSun", "宋体" and "NSimSun" come first: in them every Latin letter and
// digit is half the width of a Chinese character, so "%02x " runs, CRC table
// rows and step-by-step traces line up in columns. Where they are missing,
// "Noto Sans Mono CJK SC" keeps that property (fixed half-width Latin and
// digits, full-width CJK); after it the Song-style faces "Noto Serif CJK SC"
// and "AR PL UMing" (or "AR PL UMing CN"), whose Latin is proportional. Without
// any of them, "Courier" at 5 pixels as a last resort; without that either,
// nothing (`found` false), and the five boxes keep the default font.
QFont mainFont(const QStringList& availableFamilies, bool* found);
inline constexpr int kMainFontPixels = 12;
inline constexpr int kFallbackFontPixels = 5;

}  // namespace korvex
