/*
 * Loads a recording of the sensor's WebSocket messages and hands them out one at a time, with send
 * times. load reads the file, plain or gzip, into lines. Lines whose outer object has an integer
 * "timestamp" count as frames, and the differences between those timestamps become gaps whose
 * median is the frame period. next moves through three phases. Lead and After send synthetic
 * no-hand frames, and Recording sends the stored lines in order. With looping, After hands back to
 * Recording after a pause. The JSON is only scanned for where its values lie, never fully parsed.
 */
#include "Replay.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>

namespace handsim {

namespace {

constexpr size_t npos = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skipSpace(std::string_view s, size_t i) {
    while (i < s.size() && isSpace(s[i])) ++i;
    return i;
}

// Just past the string that opens at s[i].
size_t stringEnd(std::string_view s, size_t i) {
    // A backslash skips the next character, so an escaped quote does not end the string. An
    // unterminated string gives npos.
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return npos;
}

// A string ends at its closing quote, and an array or object at its matching bracket, ignoring
// brackets inside strings. Any other value (a number, true, null) runs to the next comma, closing
// bracket or space. Returns npos when a string or bracket never closes.
size_t valueEnd(std::string_view s, size_t i) {
    if (i >= s.size()) return npos;
    if (s[i] == '"') return stringEnd(s, i);
    if (s[i] == '[' || s[i] == '{') {
        int depth = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                i = stringEnd(s, i);
                if (i == npos) return npos;
                // Steps back one, because the loop's ++i would otherwise skip the character right
                // after the string.
                --i;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return i + 1;
            }
        }
        return npos;
    }
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && !isSpace(s[i])) ++i;
    return i;
}

struct Field {
    std::string_view key;
    size_t begin = 0, end = 0;  // the value's text
};

// The fields of a line's outer object, found by matching brackets outside strings; the replay only
// needs to know where they are, not to judge them.
bool topLevelFields(std::string_view s, std::vector<Field>& out) {
    out.clear();
    size_t i = skipSpace(s, 0);
    if (i >= s.size() || s[i] != '{') return false;
    i = skipSpace(s, i + 1);
    // `{}` is an object with no fields.
    if (i < s.size() && s[i] == '}') return true;
    for (;;) {
        if (i >= s.size() || s[i] != '"') return false;
        const size_t k = stringEnd(s, i);
        if (k == npos) return false;
        Field f;
        // The key is the raw text between the quotes, escapes left as they are.
        f.key = s.substr(i + 1, k - i - 2);
        i = skipSpace(s, k);
        if (i >= s.size() || s[i] != ':') return false;
        f.begin = skipSpace(s, i + 1);
        f.end = valueEnd(s, f.begin);
        // An empty value, as in `"a":,`, makes the line count as no object.
        if (f.end == npos || f.end == f.begin) return false;
        out.push_back(f);
        i = skipSpace(s, f.end);
        if (i < s.size() && s[i] == '}') return true;
        if (i >= s.size() || s[i] != ',') return false;
        i = skipSpace(s, i + 1);
    }
}

// Only the first field with the key is tried, and its whole value must be an integer.
// `"timestamp":12.5` or a quoted "12" both count as no timestamp.
bool integerField(std::string_view s, const std::vector<Field>& fields, std::string_view key, int64_t& out) {
    for (const Field& f : fields) {
        if (f.key != key) continue;
        const char* end = s.data() + f.end;
        const auto r = std::from_chars(s.data() + f.begin, end, out);
        return r.ec == std::errc() && r.ptr == end;
    }
    return false;
}

// gzread passes a file without gzip's magic bytes through as it is.
bool readFile(const std::string& path, std::string& data, std::string& error) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    char buf[65536];
    int n = 0;
    while ((n = gzread(in, buf, sizeof buf)) > 0) {
        data.append(buf, static_cast<size_t>(n));
        // Checked after each chunk, so at most one 64 KiB chunk goes past the limit before reading
        // stops.
        if (data.size() > Replay::MAX_FILE_BYTES) {
            gzclose(in);
            error = path + " is larger than 256 MiB";
            return false;
        }
    }
    // A negative read count is a zlib error, reported with zlib's message. Only a clean end, a
    // count of 0, succeeds.
    if (n < 0) {
        int code = 0;
        error = path + ": " + gzerror(in, &code);
    }
    gzclose(in);
    return n == 0;
}

// For an even count it takes the upper of the two middle values: {3,1,4,2} gives 3. It reorders
// the vector.
int64_t median(std::vector<int64_t>& v, int64_t otherwise) {
    if (v.empty()) return otherwise;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

Replay::Load Replay::load(const std::string& path, std::string& error) {
    std::string data;
    if (!readFile(path, data, error)) return Load::Failed;
    std::vector<Field> fields;
    std::vector<int64_t> steps, idSteps;
    bool haveFrame = false;
    // Splits on newlines, drops a trailing CR and skips lines that are only whitespace.
    for (size_t at = 0; at < data.size();) {
        size_t nl = data.find('\n', at);
        if (nl == npos) nl = data.size();
        std::string_view text(data.data() + at, nl - at);
        at = nl + 1;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (skipSpace(text, 0) == text.size()) continue;
        const bool object = topLevelFields(text, fields);
        // The simulator's own recordings are service lines ("v", "type", "t").
        if (lines_.empty() && object &&
            std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.key == "v"; }))
            return Load::NotSensorRecording;
        // Every non-blank line is kept, in order. A non-frame line keeps gap 0, so it is sent at
        // the same time as the line before it.
        Line line{std::string(text), 0, false};
        int64_t t = 0;
        if (object && integerField(text, fields, "timestamp", t)) {
            line.frame = true;
            int64_t id = 0;
            const bool hasId = integerField(text, fields, "id", id);
            // The first frame becomes the template for no-hand frames and the reference point for
            // the lead's timestamps and ids.
            if (!haveFrame) {
                template_ = line.text;
                firstTimestamp_ = t;
                firstId_ = hasId ? id : 0;
            } else {
                // A jump back is marked and played as one frame period once that is known.
                line.gapUs = t > lastTimestamp_ ? std::min(t - lastTimestamp_, MAX_GAP_US) : -1;
                // Only positive gaps feed the period. Timestamps 1000 then 9333 add 8333, and a 5
                // s pause adds MAX_GAP_US. A repeated or earlier timestamp adds nothing and gets a
                // gap of −1 for now.
                if (line.gapUs > 0) steps.push_back(line.gapUs);
                // Only rising ids feed the id step.
                if (hasId && id > lastId_) idSteps.push_back(id - lastId_);
            }
            haveFrame = true;
            lastTimestamp_ = t;
            // A frame without an id counts as one past the last.
            lastId_ = hasId ? id : lastId_ + 1;
            ++frames_;
        }
        lines_.push_back(std::move(line));
    }
    if (!haveFrame) {
        error = path + " holds no frames (lines with a \"timestamp\")";
        return Load::Failed;
    }
    // With no positive gaps, as with a single frame, the period stays at its initial 8333 µs.
    periodUs_ = std::max(median(steps, periodUs_), MIN_PERIOD_US);
    // A recorder that kept every other frame: the ids of the frames in between are skipped too.
    idStep_ = median(idSteps, 1);
    // The −1 gaps from backward or repeated timestamps become one period now that it is known.
    for (Line& l : lines_)
        if (l.gapUs < 0) l.gapUs = periodUs_;
    return Load::Loaded;
}

// Copies the template up to each field that needs a new value, inserts the value and resumes after
// the old one. Every other field, and all spacing and key order, stay as recorded. This relies on
// the fields coming in order of position.
std::string Replay::noHandFrame(int64_t timestamp, int64_t id) const {
    std::vector<Field> fields;
    topLevelFields(template_, fields);
    std::string out;
    size_t from = 0;
    for (const Field& f : fields) {
        std::string value;
        if (f.key == "hands" || f.key == "pointables" || f.key == "gestures" || f.key == "devices")
            value = "[]";
        else if (f.key == "timestamp")
            value = std::to_string(timestamp);
        else if (f.key == "id")
            value = std::to_string(id);
        // The frame's motion since the last one: none.
        else if (f.key == "r")
            value = "[[1,0,0],[0,1,0],[0,0,1]]";
        else if (f.key == "s")
            value = "1";
        else if (f.key == "t")
            value = "[0,0,0]";
        else
            continue;
        out.append(template_, from, f.begin - from);
        out += value;
        from = f.end;
    }
    out.append(template_, from, npos);
    return out;
}

// In Lead, k counts down, so timestamps climb toward the first frame. With the defaults (1 s lead,
// 8333 µs period) there are 120 frames: the first at k = 120, 999,960 µs before the first frame,
// and the last at k = 1. After the recording, k counts up from 1 past the last frame.
Replay::Message Replay::noHand() {
    ++noHandCount_;
    const bool before = phase_ == Phase::Lead;
    const int64_t k = before ? NO_HAND_LEAD_US / periodUs_ - noHandCount_ + 1 : noHandCount_;
    noHand_ = before ? noHandFrame(firstTimestamp_ - k * periodUs_, firstId_ - k * idStep_)
                     : noHandFrame(lastTimestamp_ + k * periodUs_, lastId_ + k * idStep_);
    // The text points into noHand_, which the next call overwrites.
    const Message m{&noHand_, at_, true};
    at_ += periodUs_;
    return m;
}

Replay::Message Replay::next() {
    if (phase_ == Phase::Lead) {
        if (noHandCount_ < NO_HAND_LEAD_US / periodUs_) return noHand();
        phase_ = Phase::Recording;
        index_ = 0;
    }
    if (phase_ == Phase::After) {
        if (!loop_ || noHandCount_ < LOOP_PAUSE_US / periodUs_) return noHand();
        phase_ = Phase::Recording;
        index_ = 0;
    }
    const Line& line = lines_[index_];
    // The first line of each pass goes out at the current time with no gap. Each later line waits
    // its recorded gap.
    if (index_ > 0) at_ += line.gapUs;
    Message m{&line.text, at_, line.frame};
    if (++index_ == lines_.size()) {
        m.last = true;
        phase_ = Phase::After;
        noHandCount_ = 0;
        // The first no-hand frame after the recording comes one period after its last line.
        at_ += periodUs_;
    }
    return m;
}

}  // namespace handsim
