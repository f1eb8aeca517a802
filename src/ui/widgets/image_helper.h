#pragma once
// A sized picture box with rounded corners from an asset, a network address, a file id or a local
// path; the picture covers the box.
#include <QString>
#include <QWidget>
#include <optional>

class ImageHelper {
public:
    static QWidget *buildImage(const std::optional<QString> &path, int height, int width, double radius = 0.0);
};
