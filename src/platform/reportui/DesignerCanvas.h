#pragma once

#include "platform/reportui/DesignerCommands.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

// The designer's drawing area: one page at scale with its margins, band
// strips and objects; selection, moving and resizing by mouse and keys.
namespace mv::report {

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    // Space around the sheet, in pixels.
    static constexpr int kPadding = 24;
    // Screen pixels per millimetre at 100 %: the 96 dpi of an ordinary screen.
    static constexpr double kPixelsPerMmAt100 = 96.0 / 25.4;
    // Arrow keys move by kKeyStep, with Ctrl by kFineKeyStep; with Shift they
    // change the size instead.
    static constexpr double kKeyStep = 1.0;
    static constexpr double kFineKeyStep = 0.1;
    // The colour around the sheet.
    static constexpr QColor kDeskColour{0x8a, 0x8f, 0x96};

    explicit DesignerCanvas(DesignerModel &model, QWidget *parent = nullptr);

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    double pixelsPerMm() const { return zoom_ * kPixelsPerMmAt100; }

    // Sheet millimetres to widget pixels and back.
    QPointF toPixels(QPointF mm) const;
    QRectF toPixels(const QRectF &mm) const;
    QPointF toMm(QPointF px) const;

    // Keyboard steps, also used by the designer's actions.
    void moveSelection(double dx, double dy, bool byKeys);
    void resizeSelection(double dw, double dh);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The mouse is over this point of the sheet (mm).
    void cursorMoved(QPointF mm);
    // Double-click on an object: the designer opens its text for editing.
    void objectActivated(mv::report::ObjectRef ref);
    // Where the sheet's corner lies in this widget changed (zoom or page size).
    void geometryChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, Rubber };
    // Handles around a selected box, clockwise from the top-left corner.
    enum Handle { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, HandleCount };

    void updateSize();
    std::optional<ObjectRef> objectAt(QPointF px) const;
    std::optional<std::pair<ObjectRef, int>> handleAt(QPointF px) const;
    QRectF handleRect(const QRectF &boxPx, int handle) const;
    // The box shown while dragging: moved or resized from its stored place.
    QRectF liveSheetRect(ObjectRef ref) const;
    QRectF resizedRect(const QRectF &rect, QPointF deltaMm) const;
    QPointF dragDeltaMm() const;

    void paintSheet(QPainter &p) const;
    void paintBands(QPainter &p) const;
    void paintObject(QPainter &p, ObjectRef ref) const;
    void paintSelection(QPainter &p) const;

    DesignerModel &model_;
    double zoom_ = 1.0;
    Drag drag_ = Drag::None;
    QPointF pressPx_;
    QPointF currentPx_;
    ObjectRef resizeRef_;
    int resizeHandle_ = -1;
    Selection rubberBase_;
};

// A millimetre scale beside the canvas; `origin` is the pixel at which the
// sheet's 0 lies along the ruler.
class DesignerRuler : public QWidget {
    Q_OBJECT
public:
    DesignerRuler(Qt::Orientation orientation, QWidget *parent = nullptr);
    void setScale(double origin, double pixelsPerMm, double lengthMm);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation orientation_;
    double origin_ = 0;
    double pixelsPerMm_ = 1;
    double lengthMm_ = 0;
};

} // namespace mv::report
