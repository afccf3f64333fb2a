#pragma once

#include <cstddef>
#include <random>

namespace mv::test {

// A seeded source of choices for the fuzz tests: the same seed gives the same
// cases on every machine.
class FuzzRandom {
public:
    explicit FuzzRandom(unsigned seed) : engine_(seed) {}
    int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, std::size_t N> const T &pick(const T (&items)[N]) { return items[below(int(N))]; }

private:
    std::mt19937 engine_;
};

} // namespace mv::test
