#pragma once

#include <QDialog>

class QTimer;

namespace mv {

// The splash window: a picture shown while the program starts. Showing it
// starts a 2000 ms timer whose first tick hides it again; the timer fires
// only while an event loop runs.
class TFStart : public QDialog {
    Q_OBJECT
public:
    explicit TFStart(QWidget *parent = nullptr);
    QTimer *timer() const { return timer_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTimer *timer_;
};

// The start-up pause: a count-down of `steps` empty steps. Its length is
// set by the count, not by a clock; no events are processed meanwhile.
void busyPause(long long steps);

} // namespace mv
