#pragma once
// The layouts and seed rows name the Windows faces of the shop's old machines
// (宋体, SimSun, 黑体 …). On Linux those are mapped to one installed CJK family
// so labels, grids and printed layouts share one face.

#include <QString>

// The installed family that stands for a Windows face name; a name the table
// does not know is returned unchanged.
QString MapLayoutFont(const QString& face);

// Registers the table with QFont so every widget asking for a Windows face
// gets the mapped family. Called once at start, before the first window.
void InstallFontSubstitutions();
