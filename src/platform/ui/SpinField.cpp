/*
 * Sets up the spin box: range 0..999999, accelerated stepping, right-aligned digits.
 */
#include "platform/ui/SpinField.h"

namespace mv {

SpinField::SpinField(QWidget *parent) : QSpinBox(parent) {
    setRange(0, 999999);
    setAccelerated(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace mv
