#pragma once

#include <QImage>

#include <vector>

namespace zorvex {

// The twenty 16 × 16 images the host draws its toolbar with, in the order it asks for them:
// count, continuous length, section length, area, scale, setup, open drawing, manage drawings,
// print, print setup, help, about, change scale, change style, select drawing, browse, new
// project, replace drawing, web, test. The ground is transparent.
std::vector<QImage> ZorvexToolbarImages();

} // namespace zorvex
