/*
 * Standard base64 with the "+/" alphabet: base64_encode turns every three bytes into four
 * characters and pads the tail with '=', while base64_decode reads only the leading run of
 * alphabet characters and ignores anything from the first other character on. base64_decode_line
 * decodes the same way and also checks that the run is followed by exactly the '=' padding that
 * its length needs.
 */
#include "base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps one alphabet character to its 6-bit value; -1 marks padding, whitespace or any other
// character, which ends the run that alphabetRun measures.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Number of leading alphabet characters.
std::size_t alphabetRun(const std::string& text) {
    std::size_t n = 0;
    while (n < text.size() && sextet(static_cast<unsigned char>(text[n])) >= 0) ++n;
    return n;
}

}  // namespace

std::string base64_encode(const unsigned char* bytes, unsigned int length) {
    std::string out;
    // Four output characters per started group of three bytes, e.g. 5 bytes reserve (5 + 2) / 3 *
    // 4 = 8.
    out.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const unsigned int rest = length - i;
    // A tail of 1 byte gives two characters and "==", a tail of 2 bytes gives three characters and
    // "=", e.g. "Ma" encodes as "TWE=".
    if (rest > 0) {
        unsigned v = bytes[i] << 16;
        if (rest == 2) v |= bytes[i + 1] << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64_decode(const std::string& text) {
    const std::size_t n = alphabetRun(text);
    std::string out;
    out.reserve(n / 4 * 3 + 2);
    unsigned v = 0;
    int bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Older bits shift out of the unsigned value; only the low bits + 8 bits are ever read, so
        // it cannot carry wrong data.
        v = (v << 6) | static_cast<unsigned>(sextet(static_cast<unsigned char>(text[i])));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    // Leftover bits under eight are dropped: "TWE" gives 18 bits, two bytes and two discarded
    // bits.
    return out;
}

bool base64_decode_line(const std::string& text, std::string* out) {
    if (out != nullptr) *out = base64_decode(text);
    const std::size_t n = alphabetRun(text);
    std::size_t end = n;
    // Run length 2 mod 4 needs "==", 3 mod 4 needs "=", a multiple of four needs none.
    const std::size_t pad = n % 4 == 0 ? 0 : 4 - n % 4;
    if (pad == 3) return false;  // a single leftover character carries no byte
    for (std::size_t k = 0; k < pad; ++k, ++end)
        if (end >= text.size() || text[end] != '=') return false;
    return true;
}
