#pragma once

#include <QLineEdit>

#include <optional>

namespace mv {

// A box for a whole number that may also be empty. Only digits (and a
// leading minus when the range allows negatives) can be typed; a number
// outside the range cannot be typed at all. The default range suits codes:
// whole numbers from 0 up. A box left holding no number (a lone minus, a
// number still below the minimum) is emptied.
class IntegerBox : public QLineEdit {
    Q_OBJECT
public:
    explicit IntegerBox(QWidget *parent = nullptr);

    // Nothing when the box is empty.
    std::optional<qint64> value() const;
    void setValue(std::optional<qint64> value);
    bool isEmpty() const { return text().isEmpty(); }

    // The default range is 0..2147483647.
    void setRange(qint64 minimum, qint64 maximum);
    qint64 minimum() const { return minimum_; }
    qint64 maximum() const { return maximum_; }

Q_SIGNALS:
    // The user changed the number (nothing when he emptied the box).
    void valueEdited(std::optional<qint64> value);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    qint64 minimum_ = 0;
    qint64 maximum_ = 2147483647;
};

} // namespace mv
