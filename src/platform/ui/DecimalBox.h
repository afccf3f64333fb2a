#pragma once

#include <QDoubleSpinBox>

namespace mv {

// A number with a fractional part and up and down arrows. The decimal
// separator may be typed as "." or "," (the main keyboard's keys or the
// keypad's decimal key, whatever the desktop's layout gives for it), also in
// pasted text; it is shown as the locale's separator.
class DecimalBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit DecimalBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &text, int &pos) const override;
    double valueFromText(const QString &text) const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // `text` with either separator turned into the locale's.
    QString withLocaleSeparator(QString text) const;
};

} // namespace mv
