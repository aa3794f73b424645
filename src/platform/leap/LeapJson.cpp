#include "LeapJson.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// simdjson's number parser as compiled for each kernel it has; the one simdjson chose for this
// processor reads the numbers. Only the parser's own inline code lies in the kernels' regions.
namespace {
using NumbersFn = bool (*)(const char* const* at, size_t count, double* out);
}  // namespace

#if SIMDJSON_IMPLEMENTATION_ICELAKE
SIMDJSON_TARGET_ICELAKE
namespace {
bool icelakeNumbers(const char* const* at, size_t count, double* out) {
    for (size_t i = 0; i < count; ++i)
        if (simdjson::icelake::numberparsing::parse_double(reinterpret_cast<const uint8_t*>(at[i])).get(out[i]))
            return false;
    return true;
}
}  // namespace
SIMDJSON_UNTARGET_ICELAKE
#endif
#if SIMDJSON_IMPLEMENTATION_HASWELL
SIMDJSON_TARGET_HASWELL
namespace {
bool haswellNumbers(const char* const* at, size_t count, double* out) {
    for (size_t i = 0; i < count; ++i)
        if (simdjson::haswell::numberparsing::parse_double(reinterpret_cast<const uint8_t*>(at[i])).get(out[i]))
            return false;
    return true;
}
}  // namespace
SIMDJSON_UNTARGET_HASWELL
#endif
#if SIMDJSON_IMPLEMENTATION_WESTMERE
SIMDJSON_TARGET_WESTMERE
namespace {
bool westmereNumbers(const char* const* at, size_t count, double* out) {
    for (size_t i = 0; i < count; ++i)
        if (simdjson::westmere::numberparsing::parse_double(reinterpret_cast<const uint8_t*>(at[i])).get(out[i]))
            return false;
    return true;
}
}  // namespace
SIMDJSON_UNTARGET_WESTMERE
#endif

namespace Leap {
namespace detail {
namespace json {

namespace {

bool fallbackNumbers(const char* const* at, size_t count, double* out) {
    for (size_t i = 0; i < count; ++i)
        if (simdjson::fallback::numberparsing::parse_double(reinterpret_cast<const uint8_t*>(at[i])).get(out[i]))
            return false;
    return true;
}

NumbersFn chooseNumbers() {
    const std::string name = simdjson::get_active_implementation()->name();
#if SIMDJSON_IMPLEMENTATION_ICELAKE
    if (name == "icelake") return icelakeNumbers;
#endif
#if SIMDJSON_IMPLEMENTATION_HASWELL
    if (name == "haswell") return haswellNumbers;
#endif
#if SIMDJSON_IMPLEMENTATION_WESTMERE
    if (name == "westmere") return westmereNumbers;
#endif
    return fallbackNumbers;
}

void checkedUpTo(const char* p) {
    if (p > tText.checked) tText.checked = p;
}

// A zero from simdjson is a zero written as one ("0", "-0.0", "0e7"), not a number too small for a
// double: its digits before any exponent are all zeros.
bool writtenZero(const char* p) {
    p += *p == '-';
    while (*p == '0' || *p == '.') ++p;
    return !isDigit(*p);
}

// What simdjson's double says of the float the text means: the same float unless the double lies
// exactly between two floats (rounding twice could then go the other way) or outside the floats'
// normal range.
bool narrows(double d, const char* text, float& out) {
    const double m = std::fabs(d);
    if (m == 0.0 && writtenZero(text)) {
        out = static_cast<float>(d);
        return true;
    }
    if (!(m >= std::numeric_limits<float>::min() && m <= std::numeric_limits<float>::max())) return false;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if ((bits & ((uint64_t(1) << 29) - 1)) == uint64_t(1) << 28) return false;
    out = static_cast<float>(d);
    return true;
}

bool narrows(double d, const char* text, double& out) {
    // Otherwise zero may be what simdjson made of a number too small for a double, which is refused.
    if (!(std::fabs(d) >= std::numeric_limits<double>::min() || (d == 0.0 && writtenZero(text)))) return false;
    out = d;
    return true;
}

// Where simdjson's kernel does not settle it, the standard library's exact reading of the number
// [p, end) does: out of range (1e39 or 1e-300 as a float) is refused, not rounded to inf or 0.
template <typename T>
bool exactly(const char* p, const char* end, T& out) {
    T value{};
    const auto r = std::from_chars(p, end, value);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// The number tokens [at[i], ends[i]) as the parser's index cut them out (trailing white space
// included), into the type they are used as. simdjson's parser holds a number to JSON's grammar
// and sees it end where white space or the next token begins; what it does not settle is read
// again, its grammar checked here.
template <typename T>
bool toNumbers(const char* const* at, const char* const* ends, size_t count, T* out) {
    double d[3];
    const bool parsed = tText.numbers(at, count, d);
    for (size_t i = 0; i < count; ++i) {
        if (parsed && narrows(d[i], at[i], out[i])) continue;
        const char* end = skipNumber(at[i], ends[i]);
        if (!end || skipSpace(end, ends[i]) != ends[i] || !exactly(at[i], end, out[i])) return false;
    }
    return true;
}

template <typename T>
bool scan(Value v, T& out) {
    const std::string_view token = v.raw_json_token();
    const char* p = token.data();
    const char* end = token.data() + token.size();
    if (!toNumbers(&p, &end, 1, &out)) return false;
    checkedUpTo(end);
    return true;
}

}  // namespace

Reader::Reader(size_t maxBytes) : max_(maxBytes), buffer_(maxBytes + simdjson::SIMDJSON_PADDING), parser_(maxBytes) {
    // Allocated once here, never grown by a message.
    if (parser_.allocate(maxBytes, MAX_DEPTH) != simdjson::SUCCESS) max_ = 0;
}

bool Reader::parse(std::string_view text, Document& out) {
    if (text.size() > max_) return false;
    std::memcpy(buffer_.data(), text.data(), text.size());
    std::memset(buffer_.data() + text.size(), ' ', simdjson::SIMDJSON_PADDING);
    static const NumbersFn numbers = chooseNumbers();
    tText = Text{buffer_.data() + text.size(), buffer_.data(), false, numbers};
    return !parser_.iterate(buffer_.data(), text.size(), buffer_.size()).get(out);
}

bool atEnd(Document& doc) {
    const char* at = nullptr;
    return doc.current_location().get(at) != simdjson::SUCCESS && !tText.bad;
}

bool isJson(std::string_view text) {
    std::string padded(text);
    padded.append(16, ' ');
    const char* end = padded.data() + text.size();
    const char* p = checkValue(skipSpace(padded.data(), end), end);
    return p && skipSpace(p, end) == end;
}

bool readNumber(Value v, double& out) { return scan(v, out); }

bool readFloat(Value v, float lo, float hi, float& out) {
    float f = 0.0f;
    if (!scan(v, f) || f < lo || f > hi) return false;
    out = f;
    return true;
}

bool readInt(Value v, int64_t lo, int64_t hi, int64_t& out) {
    double d = 0.0;
    if (!readNumber(v, d) || d != std::floor(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
        return false;
    out = static_cast<int64_t>(d);
    return true;
}

bool readBool(Value v, bool& out) { return !v.get_bool().get(out); }

// Three numbers and nothing else: the parser's index has found where each begins.
bool readVector(Value v, float limit, Vector& out) {
    simdjson::ondemand::array a;
    if (v.get_array().get(a)) return false;
    const char* at[3];
    const char* ends[3];
    size_t n = 0;
    for (auto element : a) {
        Value e;
        if (element.get(e) || n == 3) return false;
        const std::string_view token = e.raw_json_token();
        at[n] = token.data();
        ends[n++] = token.data() + token.size();
    }
    float xyz[3];
    if (n != 3 || !toNumbers(at, ends, 3, xyz)) return false;
    for (float c : xyz)
        if (c < -limit || c > limit) return false;
    checkedUpTo(ends[2]);
    out = Vector(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool readDirection(Value v, float limit, Vector& out) {
    if (!readVector(v, limit, out) || out.magnitude() < 1e-3f) return false;
    out = out.normalized();
    return true;
}

bool stringIs(Value v, std::string_view expected, bool& equal) {
    simdjson::ondemand::raw_json_string raw;
    if (v.get_raw_json_string().get(raw)) return false;
    const char* end = textIs(raw.raw(), expected);
    equal = end != nullptr;
    if (equal) checkedUpTo(end);
    return true;
}

bool Key::matches(std::string_view expected) const {
    // Bytes that differ may still mean the same once escapes are decoded.
    const char* end = textIs(raw(), expected);
    if (end) end_ = end;
    return end != nullptr;
}

void Key::check() const {
    const char* key = raw();
    const char* end = tText.end;
    if (!key || !end || tText.bad) return;
    const char* p = end_;
    if (!p && !(p = skipString(key, end))) {
        tText.bad = true;
        return;
    }
    p = skipSpace(p, end);
    const char* value = p < end && *p == ':' ? checkValue(skipSpace(p + 1, end), end) : nullptr;
    // The value ends where its object goes on: "060" is no 0 followed by something else.
    const char* after = value ? skipSpace(value, end) : nullptr;
    if (!after || after >= end || (*after != ',' && *after != '}')) {
        tText.bad = true;
        return;
    }
    // Whatever value holds this key's object has been read now as far as this.
    checkedUpTo(value);
}

}  // namespace json
}  // namespace detail
}  // namespace Leap
