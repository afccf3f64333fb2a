#pragma once

namespace mv {

// `value` rounded to `decimals` places (clamped to 0..30), halves to even,
// judged on its shortest decimal form as Money::fromDouble does: the rule
// the storage engines follow for what a statement computes. Non-finite
// values come back as they are.
double roundHalfEven(double value, int decimals);

} // namespace mv
