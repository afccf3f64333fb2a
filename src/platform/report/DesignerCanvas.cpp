/*
 * Shows one report page of a DesignerModel as an editable sheet, and draws rulers for it. Geometry
 * is kept in millimetres; toPixels and toMm convert using pixelsPerMm and a fixed padding, and
 * sizeHint follows the page size and the zoom. A mouse press picks a drag mode (resize handle,
 * move or rubber band). While dragging, liveSheetRect draws the changed geometry without touching
 * the model, and the release commits one named model edit. Arrow keys edit the selection directly.
 * DesignerRuler only draws ticks from the scale it is given.
 */
#include "platform/report/DesignerCanvas.h"

#include "platform/report/DesignerProperties.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <ranges>

using namespace Qt::StringLiterals;

namespace mv::report {

namespace {

constexpr double kHandlePx = 6.0;

// Lengths kept to a hundredth of a millimetre, so repeated 0.1 mm steps do
// not collect binary fractions in the file.
double tidy(double mm) {
    // Rounds to 0.01 mm: for example, 12.345678 becomes 1234.5678, rounds to 1235 and is returned
    // as 12.35.
    return std::round(mm * 100.0) / 100.0;
}

QRectF tidy(const QRectF &r) {
    return {tidy(r.x()), tidy(r.y()), tidy(r.width()), tidy(r.height())};
}

int textFlags(const ReportObject &o) {
    int flags = 0;
    switch (o.hAlign) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case HAlign::Justify:
        flags |= Qt::AlignJustify;
        break;
    }
    switch (o.vAlign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (o.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace

DesignerCanvas::DesignerCanvas(DesignerModel &model, QWidget *parent) : QWidget(parent), model_(model) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // An opaque widget must paint every pixel itself, which paintEvent does by first filling the
    // whole rect with the desk colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Layout and page changes can alter the sheet size, so they resize as well as repaint; a
    // selection change only repaints.
    connect(&model_, &DesignerModel::layoutChanged, this, [this] {
        updateSize();
        update();
    });
    connect(&model_, &DesignerModel::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &DesignerModel::currentPageChanged, this, [this] {
        updateSize();
        update();
    });
    updateSize();
}

void DesignerCanvas::setZoom(double zoom) {
    // Zoom is held between 0.25 and 4; an unchanged value returns early, so no resize and no
    // geometryChanged follow.
    zoom = std::clamp(zoom, 0.25, 4.0);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    updateSize();
    update();
}

QSize DesignerCanvas::sizeHint() const {
    const QSizeF sheet = model_.page().size() * pixelsPerMm();
    // Sheet pixels are rounded up so a last partial pixel is not cut off, and padding is added on
    // both sides.
    return {int(std::ceil(sheet.width())) + 2 * kPadding, int(std::ceil(sheet.height())) + 2 * kPadding};
}

void DesignerCanvas::updateSize() {
    const QSize wanted = sizeHint();
    if (size() != wanted)
        resize(wanted);
    // Emitted on every call, even when the size stayed the same.
    Q_EMIT geometryChanged();
}

QPointF DesignerCanvas::toPixels(QPointF mm) const {
    return mm * pixelsPerMm() + QPointF(kPadding, kPadding);
}

QRectF DesignerCanvas::toPixels(const QRectF &mm) const {
    return {toPixels(mm.topLeft()), mm.size() * pixelsPerMm()};
}

QPointF DesignerCanvas::toMm(QPointF px) const {
    return (px - QPointF(kPadding, kPadding)) / pixelsPerMm();
}

// --- editing -------------------------------------------------------------

void DesignerCanvas::moveSelection(double dx, double dy, bool byKeys) {
    // Key moves are passed to the model with MergeKeyMove and the current selection key; a mouse
    // drop passes NoMerge.
    model_.editSelected(
        u"Перемещение"_s, [&](ReportObject &o) { o.rect = tidy(o.rect.translated(dx, dy)); },
        byKeys ? DesignerModel::MergeKeyMove : DesignerModel::NoMerge, model_.selectionKey());
}

void DesignerCanvas::resizeSelection(double dw, double dh) {
    model_.editSelected(
        u"Изменение размера"_s,
        [&](ReportObject &o) {
            // Width and height are clamped at zero, so shrinking by keys never gives a negative
            // size; the top-left corner stays put.
            o.rect.setWidth(std::max(0.0, o.rect.width() + dw));
            o.rect.setHeight(std::max(0.0, o.rect.height() + dh));
            o.rect = tidy(o.rect);
        },
        DesignerModel::MergeKeyResize, model_.selectionKey());
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event) {
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Escape:
        // Escape during a drag drops the preview: with drag_ reset, the coming mouse release finds
        // Drag::None and commits nothing.
        if (drag_ != Drag::None) {
            drag_ = Drag::None;
            update();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing selected, the arrow key is ignored so it can reach the parent widget.
    if (model_.selection().empty()) {
        event->ignore();
        return;
    }
    // Ctrl picks the fine step and Shift resizes instead of moving; each arrow key adds one step
    // along one axis.
    const double step = event->modifiers().testFlag(Qt::ControlModifier) ? kFineKeyStep : kKeyStep;
    if (event->modifiers().testFlag(Qt::ShiftModifier))
        resizeSelection(dx * step, dy * step);
    else
        moveSelection(dx * step, dy * step, true);
    event->accept();
}

// --- mouse ---------------------------------------------------------------

std::optional<ObjectRef> DesignerCanvas::objectAt(QPointF px) const {
    // Objects are tested last to first, the reverse of paint order, so the one drawn on top wins.
    const std::vector<ObjectRef> refs = model_.allObjects();
    // A line's box may have no width or height: it is hit within a few pixels.
    for (const ObjectRef &ref : std::ranges::reverse_view(refs))
        if (toPixels(model_.sheetRect(ref)).adjusted(-3, -3, 3, 3).contains(px))
            return ref;
    return std::nullopt;
}

// Returns the kHandlePx square centred on one of eight handle points of a pixel box; any index not
// matched, which includes Left, gives the middle of the left edge.
QRectF DesignerCanvas::handleRect(const QRectF &box, int handle) const {
    QPointF c;
    switch (handle) {
    case TopLeft:
        c = box.topLeft();
        break;
    case Top:
        c = {box.center().x(), box.top()};
        break;
    case TopRight:
        c = box.topRight();
        break;
    case Right:
        c = {box.right(), box.center().y()};
        break;
    case BottomRight:
        c = box.bottomRight();
        break;
    case Bottom:
        c = {box.center().x(), box.bottom()};
        break;
    case BottomLeft:
        c = box.bottomLeft();
        break;
    default:
        c = {box.left(), box.center().y()};
        break;
    }
    return {c.x() - kHandlePx / 2, c.y() - kHandlePx / 2, kHandlePx, kHandlePx};
}

std::optional<std::pair<ObjectRef, int>> DesignerCanvas::handleAt(QPointF px) const {
    // Only selected objects have handles; the first selected object with a handle within one extra
    // pixel of the pointer wins.
    for (ObjectRef ref : model_.selection()) {
        const QRectF box = toPixels(model_.sheetRect(ref));
        for (int h = 0; h < HandleCount; ++h)
            if (handleRect(box, h).adjusted(-1, -1, 1, 1).contains(px))
                return std::pair{ref, h};
    }
    return std::nullopt;
}

QPointF DesignerCanvas::dragDeltaMm() const {
    // Example: at 4 pixels per mm, a 13-pixel drag is 3.25 mm, and rounding 32.5 to 33 gives 3.3
    // mm.
    const QPointF d = (currentPx_ - pressPx_) / pixelsPerMm();
    // Mouse moves land on tenths of a millimetre.
    return {std::round(d.x() * 10.0) / 10.0, std::round(d.y() * 10.0) / 10.0};
}

QRectF DesignerCanvas::resizedRect(const QRectF &r, QPointF d) const {
    // Works on edges rather than on position and size, so only the edges belonging to
    // resizeHandle_ move and the opposite edges stay fixed.
    double left = r.left();
    double top = r.top();
    double right = r.right();
    double bottom = r.bottom();
    switch (resizeHandle_) {
    case TopLeft:
        left += d.x();
        top += d.y();
        break;
    case Top:
        top += d.y();
        break;
    case TopRight:
        right += d.x();
        top += d.y();
        break;
    case Right:
        right += d.x();
        break;
    case BottomRight:
        right += d.x();
        bottom += d.y();
        break;
    case Bottom:
        bottom += d.y();
        break;
    case BottomLeft:
        left += d.x();
        bottom += d.y();
        break;
    case Left:
        left += d.x();
        break;
    default:
        break;
    }
    // Dragging an edge past the opposite one stops at zero size.
    left = std::min(left, r.right());
    top = std::min(top, r.bottom());
    right = std::max(right, left);
    bottom = std::max(bottom, top);
    return {QPointF(left, top), QPointF(right, bottom)};
}

// Gives the rect as drawn mid-drag: moved objects get the rounded delta, the object being resized
// gets resizedRect, and the model itself is untouched until release.
QRectF DesignerCanvas::liveSheetRect(ObjectRef ref) const {
    const QRectF r = model_.sheetRect(ref);
    if (drag_ == Drag::Move && model_.isSelected(ref))
        return r.translated(dragDeltaMm());
    if (drag_ == Drag::Resize && ref == resizeRef_)
        return resizedRect(r, dragDeltaMm());
    return r;
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    pressPx_ = currentPx_ = event->position();
    // Shift or Ctrl means adding to the selection; in that mode handles are skipped, so a click on
    // a handle toggles the object instead.
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);

    if (!adding) {
        if (auto handle = handleAt(pressPx_)) {
            drag_ = Drag::Resize;
            resizeRef_ = handle->first;
            resizeHandle_ = handle->second;
            return;
        }
    }
    if (auto hit = objectAt(pressPx_)) {
        Selection selection = model_.selection();
        if (adding) {
            if (model_.isSelected(*hit))
                std::erase(selection, *hit);
            else
                selection.push_back(*hit);
            model_.setSelection(selection);
            drag_ = Drag::None;
            return;
        }
        // Pressing on an already selected object keeps the whole selection, so all selected
        // objects move together.
        if (!model_.isSelected(*hit))
            model_.setSelection({*hit});
        drag_ = Drag::Move;
        return;
    }
    // An empty spot starts a rubber band; with Shift or Ctrl the selection so far is kept as its
    // base and the band adds to it.
    rubberBase_ = adding ? model_.selection() : Selection{};
    if (!adding)
        model_.setSelection({});
    drag_ = Drag::Rubber;
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event) {
    currentPx_ = event->position();
    Q_EMIT cursorMoved(toMm(currentPx_));
    if (drag_ == Drag::Rubber) {
        // The selection is rebuilt from rubberBase_ on every move, so objects leave it again when
        // the band shrinks off them; objects count as hit within one pixel.
        const QRectF band = QRectF(pressPx_, currentPx_).normalized();
        Selection selection = rubberBase_;
        for (ObjectRef ref : model_.allObjects())
            if (band.intersects(toPixels(model_.sheetRect(ref)).adjusted(-1, -1, 1, 1)))
                selection.push_back(ref);
        model_.setSelection(selection);
    }
    // The cursor shows what a press would do only while no drag runs: a resize arrow over a
    // handle, a move cross over an object.
    if (drag_ == Drag::None) {
        if (auto handle = handleAt(currentPx_)) {
            const int h = handle->second;
            setCursor(h == Top || h == Bottom            ? Qt::SizeVerCursor
                      : h == Left || h == Right          ? Qt::SizeHorCursor
                      : h == TopLeft || h == BottomRight ? Qt::SizeFDiagCursor
                                                         : Qt::SizeBDiagCursor);
        } else {
            setCursor(objectAt(currentPx_) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        }
    }
    if (drag_ != Drag::None)
        update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::None)
        return;
    currentPx_ = event->position();
    const QPointF d = dragDeltaMm();
    const Drag finished = drag_;
    // drag_ is cleared before the edit, so repaints caused by the model change show the stored
    // rect instead of adding the delta a second time.
    drag_ = Drag::None;
    // A zero delta, such as a plain click, leaves the model alone; a finished rubber band needs no
    // edit because it set the selection while moving.
    if (finished == Drag::Move && !d.isNull()) {
        moveSelection(d.x(), d.y(), false);
    } else if (finished == Drag::Resize && !d.isNull()) {
        const ObjectRef ref = resizeRef_;
        const QRectF sheet = resizedRect(model_.sheetRect(ref), d);
        // The resized rect is worked out in sheet coordinates and then moved back by
        // model_.origin(ref), because the object's rect is stored relative to that origin.
        const QRectF local = tidy(sheet.translated(-model_.origin(ref)));
        model_.edit(u"Изменение размера"_s, [&](DesignerState &s) {
            if (ReportObject *o = DesignerModel::find(s, ref))
                o->rect = local;
        });
    }
    update();
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent *event) {
    if (auto hit = objectAt(event->position())) {
        model_.setSelection({*hit});
        Q_EMIT objectActivated(*hit);
    }
}

// --- painting ------------------------------------------------------------

void DesignerCanvas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Drawn back to front: desk, sheet, bands, objects in model order, selection, then the rubber
    // band on top.
    p.fillRect(rect(), kDeskColour);
    p.setRenderHint(QPainter::Antialiasing);
    paintSheet(p);
    paintBands(p);
    for (ObjectRef ref : model_.allObjects())
        paintObject(p, ref);
    paintSelection(p);
    if (drag_ == Drag::Rubber) {
        p.setPen(QPen(QColor(0x1e, 0x5a, 0xc8), 1, Qt::DashLine));
        p.setBrush(QColor(0x1e, 0x5a, 0xc8, 30));
        p.drawRect(QRectF(pressPx_, currentPx_).normalized());
    }
}

void DesignerCanvas::paintSheet(QPainter &p) const {
    const ReportPage &page = model_.page();
    const QRectF sheet = toPixels(QRectF(QPointF(0, 0), page.size()));
    // A translucent copy, offset 4 pixels right and down, acts as the sheet's shadow; the dashed
    // rect drawn after it marks the page margins.
    p.fillRect(sheet.translated(4, 4), QColor(0, 0, 0, 70));
    p.fillRect(sheet, Qt::white);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(sheet);
    const QRectF margins(
        QPointF(page.marginLeft, page.marginTop),
        QPointF(page.size().width() - page.marginRight, page.size().height() - page.marginBottom));
    p.setPen(QPen(QColor(0x8c, 0xb4, 0xe6), 1, Qt::DashLine));
    p.drawRect(toPixels(margins));
}

void DesignerCanvas::paintBands(QPainter &p) const {
    const ReportPage &page = model_.page();
    const double left = page.marginLeft;
    const double width = page.size().width() - page.marginLeft - page.marginRight;
    QFont labelFont = font();
    labelFont.setPixelSize(10);
    p.setFont(labelFont);
    for (size_t b = 0; b < page.bands.size(); ++b) {
        const Band &band = page.bands[b];
        // Each band is a strip across the area between the side margins, starting at bandTop for
        // its index and as tall as the band; neighbouring strips alternate in shade.
        const QRectF strip = toPixels(QRectF(left, model_.bandTop(int(b)), width, band.height));
        p.fillRect(strip, b % 2 == 0 ? QColor(0xf2, 0xf6, 0xfb) : QColor(0xea, 0xf0, 0xf7));
        p.setPen(QPen(QColor(0x9a, 0xb0, 0xcc), 1));
        p.drawLine(strip.bottomLeft(), strip.bottomRight());
        QString label = bandKindText(band.kind);
        if (!band.name.isEmpty())
            label += u": "_s + band.name;
        if (!band.dataSet.isEmpty())
            label += u" ("_s + band.dataSet + u")"_s;
        p.setPen(QColor(0x5a, 0x6e, 0x8c));
        // The label is clipped to its strip, so a long name in a short band does not spill into
        // the next one.
        p.save();
        p.setClipRect(strip);
        p.drawText(strip.adjusted(3, 1, -3, -1), Qt::AlignRight | Qt::AlignBottom, label);
        p.restore();
    }
}

void DesignerCanvas::paintObject(QPainter &p, ObjectRef ref) const {
    const ReportObject *o = model_.object(ref);
    if (o == nullptr)
        return;
    const double scale = pixelsPerMm();
    const QRectF box = toPixels(liveSheetRect(ref));
    // Line widths are millimetres scaled to pixels, but never thinner than one pixel.
    const auto penFor = [&](double widthMm) {
        return QPen(Qt::black, std::max(1.0, widthMm * scale), Qt::SolidLine, Qt::FlatCap);
    };

    switch (o->kind) {
    case ObjectKind::Line:
        p.setPen(penFor(o->lineWidth));
        p.drawLine(box.topLeft(), box.bottomRight());
        return;
    case ObjectKind::Rect:
        p.setPen(penFor(o->lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        return;
    case ObjectKind::Picture: {
        // The picture bytes are decoded on each paint; if they do not decode, a grey crossed box
        // is drawn in their place.
        const QImage image = QImage::fromData(o->picture);
        if (!image.isNull()) {
            p.drawImage(box, image);
        } else {
            p.setPen(QPen(Qt::gray, 1));
            p.drawRect(box);
            p.drawLine(box.topLeft(), box.bottomRight());
            p.drawLine(box.topRight(), box.bottomLeft());
        }
        break;
    }
    case ObjectKind::Text: {
        // A dotted outline shows where the text may go; it is not printed.
        if (!o->frame.any()) {
            p.setPen(QPen(QColor(0xb4, 0xb4, 0xb4), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
        }
        // The text is laid out in tenths of a millimetre and scaled, so the
        // font keeps its size at every zoom and stays inside its box.
        constexpr double kUnitsPerMm = 10.0;
        QFont f(o->font.family);
        // Points become millimetres (25.4/72) and then tenths: for example, 10 pt is about 3.53
        // mm, giving a pixel size of 35 units, which the painter's scale of scale/10 maps back to
        // screen size.
        f.setPixelSize(std::max(1, int(std::lround(o->font.pointSize * 25.4 / 72.0 * kUnitsPerMm))));
        f.setBold(o->font.bold);
        f.setItalic(o->font.italic);
        f.setUnderline(o->font.underline);
        p.save();
        // Clipping to the box, widened by half a pixel, keeps overflowing text out of neighbouring
        // objects.
        p.setClipRect(box.adjusted(-0.5, -0.5, 0.5, 0.5));
        p.translate(box.topLeft());
        p.scale(scale / kUnitsPerMm, scale / kUnitsPerMm);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, box.width() / scale * kUnitsPerMm, box.height() / scale * kUnitsPerMm),
                   textFlags(*o), o->text);
        p.restore();
        break;
    }
    }
    // Only pictures and texts reach this point, because lines and rectangles have already
    // returned.
    if (o->frame.any()) {
        p.setPen(penFor(o->frame.lineWidth));
        if (o->frame.left)
            p.drawLine(box.topLeft(), box.bottomLeft());
        if (o->frame.top)
            p.drawLine(box.topLeft(), box.topRight());
        if (o->frame.right)
            p.drawLine(box.topRight(), box.bottomRight());
        if (o->frame.bottom)
            p.drawLine(box.bottomLeft(), box.bottomRight());
    }
}

void DesignerCanvas::paintSelection(QPainter &p) const {
    const QColor accent(0x1e, 0x5a, 0xc8);
    for (ObjectRef ref : model_.selection()) {
        const QRectF box = toPixels(liveSheetRect(ref));
        p.setPen(QPen(accent, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(accent);
        for (int h = 0; h < HandleCount; ++h)
            p.drawRect(handleRect(box, h));
    }
}

// --- ruler ---------------------------------------------------------------

DesignerRuler::DesignerRuler(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), orientation_(orientation) {
    if (orientation_ == Qt::Horizontal)
        setFixedHeight(20);
    else
        setFixedWidth(28);
}

// origin is the pixel position of the sheet's zero, pixelsPerMm the scale, and lengthMm the
// sheet's length in that direction.
void DesignerRuler::setScale(double origin, double pixelsPerMm, double lengthMm) {
    origin_ = origin;
    pixelsPerMm_ = pixelsPerMm;
    lengthMm_ = lengthMm;
    update();
}

QSize DesignerRuler::sizeHint() const {
    return orientation_ == Qt::Horizontal ? QSize(200, 20) : QSize(28, 200);
}

void DesignerRuler::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf4, 0xf4, 0xf4));
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int thickness = horizontal ? height() : width();
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    if (horizontal)
        p.drawLine(0, thickness - 1, width(), thickness - 1);
    else
        p.drawLine(thickness - 1, 0, thickness - 1, height());
    // The paper itself is shown lighter on the ruler.
    const double start = origin_;
    const double end = origin_ + lengthMm_ * pixelsPerMm_;
    if (horizontal)
        p.fillRect(QRectF(start, 0, end - start, thickness - 1), Qt::white);
    else
        p.fillRect(QRectF(0, start, thickness - 1, end - start), Qt::white);

    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(QColor(0x50, 0x50, 0x50));
    // Millimetre ticks only where they are at least 3 pixels apart.
    const int minorStep = pixelsPerMm_ >= 3 ? 1 : 5;
    // Labels go every 10 mm from 2 pixels per mm upward and every 50 mm below that; the zero mark
    // is not labelled.
    const int labelStep = pixelsPerMm_ >= 2 ? 10 : 50;
    for (int mm = 0; mm <= int(lengthMm_); mm += minorStep) {
        const double at = origin_ + mm * pixelsPerMm_;
        // Tick lengths step by importance: at a thickness of 20, a 10 mm tick is 10 pixels, a 5 mm
        // tick 6 pixels and the others 4 pixels.
        const int len = mm % 10 == 0 ? thickness / 2 : (mm % 5 == 0 ? thickness / 3 : thickness / 5);
        if (horizontal)
            p.drawLine(QPointF(at, thickness - 1), QPointF(at, thickness - 1 - len));
        else
            p.drawLine(QPointF(thickness - 1, at), QPointF(thickness - 1 - len, at));
        if (mm % labelStep == 0 && mm > 0) {
            const QString label = QString::number(mm);
            if (horizontal) {
                p.drawText(QPointF(at + 2, 9), label);
            } else {
                // Vertical labels are drawn rotated a quarter turn counter-clockwise around a
                // point just above the tick.
                p.save();
                p.translate(9, at - 2);
                p.rotate(-90);
                p.drawText(QPointF(0, 0), label);
                p.restore();
            }
        }
    }
}

} // namespace mv::report
