#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

// An icon file of 32-bit images with straight alpha, one per image in the
// order given, the images in directory order without gaps. Each image is its
// 40-byte header, the pixels bottom-up (blue, green, red, alpha) and an AND
// mask that marks the fully transparent pixels for readers that want one.
QByteArray WriteIconFile(const std::vector<QImage>& icons);
