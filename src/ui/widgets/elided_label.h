#pragma once
// A one-line label cut with an ellipsis at its width instead of growing. Its text() stays the whole text, which is
// also its accessible name (until it is named otherwise); while the text is cut, the tool tip holds it.
#include <QColor>
#include <QLabel>

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    // A line of a card or list row in a pixel size and colour, as wide as its layout makes it (not its text).
    static ElidedLabel *line(const QString &text, int pixelSize, QColor color, QWidget *parent);
    bool isElided() const;
    // Room for an ellipsis: a layout may squeeze the label that far.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // The tool tip and the accessible name after the text or the width changed.
    void followText();
    QString _namedAs;
};
