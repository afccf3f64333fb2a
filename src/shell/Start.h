#pragma once

#include <QDialog>

#include <chrono>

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

// The start-up pause while the splash shows: waits `length` on a timer,
// painting windows meanwhile but taking no user input, so the splash stays
// drawn and no processor time is spent. A length shorter than the splash's
// own timer keeps the splash up through the pause.
void splashPause(std::chrono::milliseconds length);

} // namespace mv
