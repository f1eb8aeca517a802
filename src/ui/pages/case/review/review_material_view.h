#pragma once
// Lays out the rows of a submitted report: label/value lines, attachment labels and thumbnails.
#include "view_model/case/review/review_material_items.h"

#include <QWidget>

class ReviewMaterialView : public QWidget {
    Q_OBJECT
public:
    explicit ReviewMaterialView(const ReviewMaterialRows &rows, QWidget *parent = nullptr);
};
