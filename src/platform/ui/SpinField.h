#pragma once

#include <QSpinBox>

namespace mv {

// A whole number with up and down arrows, as the dialogs use for counts.
// It starts at 0 with the range 0..999999.
class SpinField : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinField(QWidget *parent = nullptr);
};

} // namespace mv
