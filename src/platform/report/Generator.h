#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace mv::report {

// A minimal pull generator on C++20 coroutines: the report engine walks a
// layout band by band and the paginator pulls one band printing at a time,
// so a run can stop after any page and go on later.
template <typename T> class Generator {
public:
    struct promise_type {
        std::optional<T> current;
        std::exception_ptr error;

        Generator get_return_object() {
            return Generator(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(T value) {
            current = std::move(value);
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Generator() = default;
    Generator(Generator &&o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Generator &operator=(Generator &&o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Generator(const Generator &) = delete;
    Generator &operator=(const Generator &) = delete;
    ~Generator() { reset(); }

    // Runs to the next value; false at the end. Rethrows what the body threw.
    bool next() {
        if (!handle_ || handle_.done())
            return false;
        handle_.promise().current.reset();
        handle_.resume();
        if (handle_.promise().error)
            std::rethrow_exception(std::exchange(handle_.promise().error, {}));
        return !handle_.done();
    }
    const T &value() const { return *handle_.promise().current; }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    explicit Generator(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

} // namespace mv::report
