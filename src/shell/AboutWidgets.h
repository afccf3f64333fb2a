#pragma once

#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace mv {

// A panel filled with a banded diagonal gradient from the top-left corner to
// the bottom-right one, in a fixed number of colour steps.
class GradientPanel : public QWidget {
public:
    GradientPanel(QColor from, QColor to, int steps, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor from_;
    QColor to_;
    int steps_;
};

// Lines of text that scroll up through the widget once per start(), from
// below its bottom edge until the last line has left the top, in a fixed
// number of steps. It paints no background of its own.
class ScrollingText : public QWidget {
    Q_OBJECT

public:
    ScrollingText(QStringList lines, int steps, int intervalMs, QWidget *parent = nullptr);

    const QStringList &lines() const { return lines_; }
    int steps() const { return steps_; }
    int position() const { return position_; } // steps taken in this pass
    bool isRunning() const { return timer_.isActive(); }

    // Starts a pass from the top of the text; a running pass starts over.
    void start();
    // Ends the pass where it is, without the stopped() signal.
    void cancel();
    // One step; the last one ends the pass. The timer calls this.
    void advance();

Q_SIGNALS:
    void started();
    void stopped(); // after the last step of a pass

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList lines_;
    int steps_;
    int position_ = 0;
    QTimer timer_;
};

} // namespace mv
