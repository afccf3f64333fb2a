/*
 * Two painted widgets for the About window. GradientPanel fills itself with a diagonal gradient
 * made of hard colour bands. ScrollingText moves its lines upward, one timer tick per step.
 * start() resets the position and starts the timer, each advance() moves one step and repaints,
 * and the last step stops the timer and emits stopped().
 */
#include "shell/AboutWidgets.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace mv {

GradientPanel::GradientPanel(QColor from, QColor to, int steps, QWidget *parent)
    : QWidget(parent), from_(from), to_(to), steps_(qMax(1, steps)) {
    // paintEvent fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::paintEvent(QPaintEvent *) {
    // Hard stops make visible bands, one per colour step.
    QLinearGradient gradient(0, 0, width(), height());
    const auto mix = [](int a, int b, double t) {
        // Rounds to the nearest channel value: from 0 to 255 at t = 0.5 gives 128.
        return a + static_cast<int>(std::lround((b - a) * t));
    };
    for (int step = 0; step < steps_; ++step) {
        // With 2 steps, t is 0 and then 1, so the first band is the from colour and the last band
        // is the to colour.
        const double t = steps_ == 1 ? 0.0 : static_cast<double>(step) / (steps_ - 1);
        const QColor colour(mix(from_.red(), to_.red(), t), mix(from_.green(), to_.green(), t),
                            mix(from_.blue(), to_.blue(), t));
        const double begin = static_cast<double>(step) / steps_;
        const double end = static_cast<double>(step + 1) / steps_;
        gradient.setColorAt(begin, colour);
        // The second stop sits just before the next band begins, so colours jump between bands
        // instead of blending.
        gradient.setColorAt(qMax(begin, end - 1e-6), colour);
    }
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}

ScrollingText::ScrollingText(QStringList lines, int steps, int intervalMs, QWidget *parent)
    : QWidget(parent), lines_(std::move(lines)), steps_(qMax(1, steps)) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &ScrollingText::advance);
}

void ScrollingText::start() {
    position_ = 0;
    timer_.start();
    update();
    Q_EMIT started();
}

void ScrollingText::cancel() {
    timer_.stop();
}

void ScrollingText::advance() {
    // A call after cancel() or after the last step does nothing, so stopped() comes at most once
    // per pass.
    if (!timer_.isActive())
        return;
    ++position_;
    update();
    if (position_ >= steps_) {
        timer_.stop();
        Q_EMIT stopped();
    }
}

void ScrollingText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    const int lineHeight = fontMetrics().lineSpacing();
    const int textHeight = lineHeight * static_cast<int>(lines_.size());
    // From just below the bottom edge to just above the top one.
    const int travel = height() + textHeight;
    // qint64 keeps travel * position from overflowing. Example: height 200 and 10 lines of 20 give
    // travel 400; with 300 steps, position 150 gives y = 0. Position 0 gives y = 200, and position
    // 300 gives y = -200.
    int y = height() - static_cast<int>(static_cast<qint64>(travel) * position_ / steps_);
    // A dark shadow keeps light text readable over the light end of a
    // gradient behind it.
    const QColor text = palette().color(QPalette::WindowText);
    // The shadow contrasts with the text colour: light text gets a dark shadow, dark text a light
    // one.
    const QColor shadow = text.lightness() > 127 ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, 160);
    for (const QString &line : lines_) {
        const QRect box(0, y, width(), lineHeight);
        painter.setPen(shadow);
        painter.drawText(box.translated(1, 1), Qt::AlignHCenter | Qt::AlignVCenter, line);
        painter.setPen(text);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

} // namespace mv
