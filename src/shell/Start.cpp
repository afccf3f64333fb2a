/*
 * Shows the frameless splash window, which hides itself 2 s after each showing, and provides the
 * start-up pause that keeps windows painted without taking user input.
 */
#include "shell/Start.h"

#include "shell/Pictures.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace mv {

TFStart::TFStart(QWidget *parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FStart"));
    // The fixed size equals the size the splash pixmap is painted at, so scaling the contents
    // changes nothing.
    const QSize client(313, 282);
    setFixedSize(client);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(this);
    picture->setPixmap(shellPicture(ShellPicture::Splash, client));
    picture->setScaledContents(true);
    layout->addWidget(picture);

    timer_ = new QTimer(this);
    timer_->setInterval(2000);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
}

void TFStart::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    timer_->start();
}

void splashPause(std::chrono::milliseconds length) {
    // A zero or negative length returns at once, without starting a local event loop.
    if (length <= std::chrono::milliseconds::zero())
        return;
    QEventLoop loop;
    // The timer is parented to the loop, so it cannot fire after the loop is gone.
    QTimer::singleShot(length, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace mv
