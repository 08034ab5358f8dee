#pragma once
// Basic value types of the program-wide data.
#include <cstdint>
#include <QString>
#include <QVariant>

namespace kobrix {

using Integer = std::int16_t;  // 16-bit signed
using Long = std::int32_t;     // 32-bit signed
using Single = float;          // 32-bit floating point
using Double = double;         // 64-bit floating point
using Flag = std::int16_t;     // -1 true, 0 false; any non-zero value counts as true
using Colour = std::uint32_t;  // red + green*256 + blue*65536

constexpr Flag True = -1;
constexpr Flag False = 0;

// A flag is tested against 0, never against -1 (stored flags may hold 1).
inline bool IsSet(Flag f) { return f != 0; }

inline constexpr Colour RGB(int r, int g, int b)
{
    return Colour(r & 0xFF) | (Colour(g & 0xFF) << 8) | (Colour(b & 0xFF) << 16);
}

// Limits of the data model.
constexpr int MaxColors = 30;
constexpr int MaxReadings = 50;
constexpr int MaxTrayPos = 500;      // tray positions 0..500
constexpr int MaxScanPoints = 1410;  // scan values 0..1410
constexpr int MinPort = 1;
constexpr int MaxPort = 4;

}  // namespace kobrix
