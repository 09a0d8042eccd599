// The runtime's colour values: TColor holds either an RGB colour, stored
// blue-green-red (0x00BBGGRR), or a system colour (the high bit set and the
// palette role's number below it), or clNone. The system colours resolve
// through the application's palette, so a control painted with clWindow
// follows the desktop's scheme.
#pragma once

#include <QColor>

#include <cstdint>

using TColor = std::int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
inline constexpr TColor clHighlight = static_cast<TColor>(0x8000000Du);
inline constexpr TColor clHighlightText = static_cast<TColor>(0x8000000Eu);
inline constexpr TColor clGrayText = static_cast<TColor>(0x80000011u);
inline constexpr TColor clBtnText = static_cast<TColor>(0x80000012u);

// The colour to paint with: system colours from the application's palette;
// clNone and clDefault give an invalid QColor.
QColor ColorToQColor(TColor color);
// An RGB TColor of the colour (alpha is dropped).
TColor QColorToColor(const QColor& color);
// The colour as CSS text "#rrggbb"; "transparent" for clNone.
QString ColorToCss(TColor color);
