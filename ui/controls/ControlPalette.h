#pragma once

// The colours the standard controls draw with when their skin image is missing: the framework's dark
// navy surfaces with the bright-blue accent, one value per role.

#include "ui/framework/Colors.h"

namespace vellum::palette {

inline constexpr ARGB kSurface(0xFF111823);
inline constexpr ARGB kRaised(0xFF18212F);
inline constexpr ARGB kRaisedHover(0xFF212C3D);
inline constexpr ARGB kBorder(0xFF223044);
inline constexpr ARGB kAccent(0xFF10A8FD);
inline constexpr ARGB kAccentHover(0xFF3DBBFF);
inline constexpr ARGB kAccentPressed(0xFF0B86CC);
inline constexpr ARGB kPressedFace(0xFF163049); // accent at 20 % over the raised surface
inline constexpr ARGB kText(0xFFE6EDF5);
inline constexpr ARGB kTextSecondary(0xFF8A9AB0);
inline constexpr ARGB kTextDisabled(0xFF4A5566);
inline constexpr ARGB kWhite(0xFFFFFFFF);

} // namespace vellum::palette
