/*
 * Packs the values of one row into a single byte block and reads them back one at a time.
 * ValueRowBuilder appends a tag, a running end offset and any payload bytes per value into three
 * growable buffers. take() copies them into one allocation behind a three-byte header, storing end
 * offsets in 2 bytes when the payload fits in 65535 bytes and in 4 otherwise. ValueRowView reads
 * either the finished block or the builder's live buffers: a value begins where the previous one
 * ends, so its length is its end minus its begin.
 */
#include "platform/values/ValueRow.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace mv {

using valuerow::Tag;

namespace {

// Block layout: count (2 bytes), width of an end offset (1 byte: 2 or 4),
// the tags (count bytes), the end offsets (count × width), the payload.
constexpr std::size_t HeaderBytes = 3;

// The length is the byte count addInteger chose, so it alone tells the width. memcpy reads at any
// alignment, and the signed types sign-extend, so -5 stored as one byte returns -5. Any length
// other than 1, 2 or 4 reads 8 bytes.
std::int64_t readInteger(const char *p, std::uint32_t length) {
    switch (length) {
    case 1: {
        std::int8_t v;
        std::memcpy(&v, p, 1);
        return v;
    }
    case 2: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 4: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        std::int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

} // namespace

// End offsets sit right after the one-byte tags, so they are rarely aligned and are copied out
// rather than dereferenced.
std::uint32_t ValueRowView::end(int i) const {
    const std::uint8_t *p = ends_ + static_cast<std::size_t>(i) * static_cast<std::size_t>(endWidth_);
    if (endWidth_ == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Null, False and True added no payload, so their begin equals their end; every other kind reads
// the bytes from begin(i) to end(i). Text is decoded from UTF-8 on each call.
Value ValueRowView::value(int i) const {
    switch (tag(i)) {
    case Tag::Null:
        return Value();
    case Tag::False:
        return Value(false);
    case Tag::True:
        return Value(true);
    case Tag::Int:
        return Value(readInteger(payload_ + begin(i), end(i) - begin(i)));
    case Tag::Double: {
        double d;
        std::memcpy(&d, payload_ + begin(i), sizeof d);
        return Value(d);
    }
    case Tag::Money:
        return Value(Money::fromRaw(readInteger(payload_ + begin(i), end(i) - begin(i))));
    case Tag::DateTime:
        return Value(DateTime::fromSecondsSinceEpoch(readInteger(payload_ + begin(i), end(i) - begin(i))));
    case Tag::Text: {
        const std::uint32_t b = begin(i);
        return Value(QString::fromUtf8(payload_ + b, static_cast<qsizetype>(end(i) - b)));
    }
    }
    return Value();
}

// The header gives the count and the offset width. Tags start after the header, the end offsets
// after count tag bytes, and the payload after count × width offset bytes.
ValueRowView ValueRow::view() const {
    if (!bytes_)
        return {};
    std::uint16_t count;
    std::memcpy(&count, bytes_.get(), 2);
    const int width = bytes_[2];
    const std::uint8_t *tags = bytes_.get() + HeaderBytes;
    const std::uint8_t *ends = tags + count;
    const auto *payload = reinterpret_cast<const char *>(ends + static_cast<std::size_t>(count) * width);
    return ValueRowView(tags, ends, width, payload, count);
}

// One tag byte and one end offset per value, plus the payload, whose size is the last end offset.
// A null followed by 300 (stored in 2 bytes) gives 3 + 2 × (1 + 2) + 2 = 11 bytes.
std::size_t ValueRow::byteSize() const {
    if (!bytes_)
        return 0;
    const ValueRowView v = view();
    return HeaderBytes + static_cast<std::size_t>(v.size()) * (1 + bytes_[2]) + v.payloadBytes();
}

ValueRow ValueRow::pack(const std::vector<Value> &values) {
    ValueRowBuilder b;
    for (const Value &v : values)
        b.add(v);
    return b.take();
}

void ValueRowBuilder::clear() {
    tags_.clear();
    ends_.clear();
    payload_.clear();
}

// Picks the narrowest signed width that holds the value: 127 takes 1 byte, 128 takes 2, 40000
// takes 4 and 3000000000 takes 8. The bytes are in the machine's own order, as readInteger reads
// them.
void ValueRowBuilder::addInteger(Tag tag, std::int64_t i) {
    if (i >= std::numeric_limits<std::int8_t>::min() && i <= std::numeric_limits<std::int8_t>::max()) {
        payload_.push_back(static_cast<char>(static_cast<std::int8_t>(i)));
    } else if (i >= std::numeric_limits<std::int16_t>::min() &&
               i <= std::numeric_limits<std::int16_t>::max()) {
        const auto v = static_cast<std::int16_t>(i);
        payload_.append(reinterpret_cast<const char *>(&v), sizeof v);
    } else if (i >= std::numeric_limits<std::int32_t>::min() &&
               i <= std::numeric_limits<std::int32_t>::max()) {
        const auto v = static_cast<std::int32_t>(i);
        payload_.append(reinterpret_cast<const char *>(&v), sizeof v);
    } else {
        payload_.append(reinterpret_cast<const char *>(&i), sizeof i);
    }
    // Pushed after the bytes so the recorded end includes them.
    push(tag);
}

void ValueRowBuilder::addDouble(double d) {
    payload_.append(reinterpret_cast<const char *>(&d), sizeof d);
    push(Tag::Double);
}

void ValueRowBuilder::addUtf8(const char *text, std::size_t bytes) {
    payload_.append(text, bytes);
    push(Tag::Text);
}

void ValueRowBuilder::addText(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    addUtf8(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void ValueRowBuilder::add(const Value &value) {
    std::visit(
        [this](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                addNull();
            else if constexpr (std::is_same_v<T, bool>)
                addBool(v);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                addInt(v);
            else if constexpr (std::is_same_v<T, double>)
                addDouble(v);
            else if constexpr (std::is_same_v<T, Money>)
                addMoney(v);
            else if constexpr (std::is_same_v<T, DateTime>)
                addDateTime(v);
            else
                addText(v);
        },
        value.storage());
}

// Width 4 because ends_ holds the 32-bit offsets as they are. These pointers go stale once a later
// add grows a buffer.
ValueRowView ValueRowBuilder::view() const {
    return ValueRowView(tags_.data(), reinterpret_cast<const std::uint8_t *>(ends_.data()), 4,
                        payload_.data(), size());
}

// The count lives in two header bytes, hence the 65535 limit; the throw leaves the builder as it
// was. Every end offset is at most the payload size, so a payload of up to 65535 bytes lets all
// offsets fit in 2 bytes, while 70000 bytes forces 4.
ValueRow ValueRowBuilder::take() {
    const std::size_t count = tags_.size();
    if (count > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("row has too many values");
    const int width = payload_.size() <= std::numeric_limits<std::uint16_t>::max() ? 2 : 4;
    const std::size_t header = HeaderBytes + count * (1 + static_cast<std::size_t>(width));
    ValueRow row;
    // Left uninitialised, because the header, tags, offsets and payload written below fill exactly
    // header + payload bytes.
    row.bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(header + payload_.size());
    std::uint8_t *p = row.bytes_.get();
    const auto count16 = static_cast<std::uint16_t>(count);
    std::memcpy(p, &count16, 2);
    p[2] = static_cast<std::uint8_t>(width);
    p += HeaderBytes;
    if (count)
        std::memcpy(p, tags_.data(), count);
    p += count;
    for (std::uint32_t e : ends_) {
        if (width == 2) {
            const auto e16 = static_cast<std::uint16_t>(e);
            std::memcpy(p, &e16, 2);
        } else {
            std::memcpy(p, &e, 4);
        }
        p += width;
    }
    if (!payload_.empty())
        std::memcpy(p, payload_.data(), payload_.size());
    clear();
    return row;
}

} // namespace mv
