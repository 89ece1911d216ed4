#pragma once

#include <QLabel>

namespace vxr {

// A label for a big figure (the amount due): when the figure is wider than the
// label, it is drawn in a smaller size of the label's font instead of being cut.
class FigureLabel final : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The font the figure is drawn in.
    QFont fittingFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vxr
