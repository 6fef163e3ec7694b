#pragma once
// The pictures of the three transition galleries: every transition of the standard list drawn
// half-way from the sample picture A to B at the galleries' thumbnail size (113 x 85).

#include <QString>

// Reads DataFolder + "/Resources/A.JPG", "B.JPG" and the masks "Resources/Masks/0..43.jpg" and
// writes OutFolder + "/Standard/1..46.png", "/Gradient/1..44.png" and "/Dual/1..45.png" (no 11:
// transition 10 has no two-pass form). An empty text on success, else what went wrong.
QString DrawGalleryPictures(const QString& DataFolder, const QString& OutFolder);
