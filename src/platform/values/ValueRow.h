#pragma once

#include "platform/values/Value.h"

#include <QStringView>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// The values of one row packed into a single block of bytes: a type tag per
// value, the end offset of each value's bytes, then the bytes themselves.
// Nulls and Yes/No cost only their tag; integers, amounts and dates take the
// fewest of 1, 2, 4 or 8 bytes that hold them; text is kept as UTF-8 and
// becomes a QString only when a value is asked for.
namespace valuerow {
enum class Tag : std::uint8_t { Null, False, True, Int, Double, Money, DateTime, Text };
}

// Read access to packed values, either of a finished ValueRow or of the row
// a ValueRowBuilder is writing.
class ValueRowView {
public:
    ValueRowView() = default;
    ValueRowView(const std::uint8_t *tags, const std::uint8_t *ends, int endWidth, const char *payload,
                 int count)
        : tags_(tags), ends_(ends), payload_(payload), count_(count), endWidth_(endWidth) {}

    int size() const { return count_; }
    bool isNull(int i) const { return tag(i) == valuerow::Tag::Null; }
    valuerow::Tag tag(int i) const { return static_cast<valuerow::Tag>(tags_[i]); }
    // The value at `i` (0 <= i < size()).
    Value value(int i) const;
    // The UTF-8 bytes of a text value.
    std::string_view utf8(int i) const {
        return {payload_ + begin(i), static_cast<std::size_t>(end(i) - begin(i))};
    }
    std::size_t payloadBytes() const { return count_ == 0 ? 0 : end(count_ - 1); }

private:
    std::uint32_t end(int i) const;
    std::uint32_t begin(int i) const { return i == 0 ? 0 : end(i - 1); }

    const std::uint8_t *tags_ = nullptr;
    const std::uint8_t *ends_ = nullptr;
    const char *payload_ = nullptr;
    int count_ = 0;
    int endWidth_ = 4;
};

// One packed row, one allocation. An empty ValueRow (no block at all)
// stands for "no row".
class ValueRow {
public:
    ValueRow() = default;
    ValueRow(ValueRow &&) noexcept = default;
    ValueRow &operator=(ValueRow &&) noexcept = default;

    bool isEmpty() const { return !bytes_; }
    int size() const { return view().size(); }
    ValueRowView view() const;
    Value value(int i) const { return view().value(i); }
    // Bytes held by the block, header included.
    std::size_t byteSize() const;

    static ValueRow pack(const std::vector<Value> &values);

private:
    friend class ValueRowBuilder;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// Writes a row value by value, then hands it over as one ValueRow. The
// builder keeps its buffers between rows.
class ValueRowBuilder {
public:
    void clear();
    int size() const { return static_cast<int>(tags_.size()); }

    void addNull() { push(valuerow::Tag::Null); }
    void addBool(bool b) { push(b ? valuerow::Tag::True : valuerow::Tag::False); }
    void addInt(std::int64_t i) { addInteger(valuerow::Tag::Int, i); }
    void addDouble(double d);
    void addMoney(Money m) { addInteger(valuerow::Tag::Money, m.raw()); }
    void addDateTime(DateTime d) { addInteger(valuerow::Tag::DateTime, d.secondsSinceEpoch()); }
    void addUtf8(const char *text, std::size_t bytes);
    void addText(QStringView text);
    void add(const Value &value);

    // The values written so far.
    ValueRowView view() const;
    // The finished row; the builder is empty again.
    ValueRow take();

private:
    void addInteger(valuerow::Tag tag, std::int64_t i);
    void push(valuerow::Tag tag) {
        tags_.push_back(static_cast<std::uint8_t>(tag));
        ends_.push_back(static_cast<std::uint32_t>(payload_.size()));
    }

    std::vector<std::uint8_t> tags_;
    std::vector<std::uint32_t> ends_;
    std::string payload_;
};

} // namespace mv
