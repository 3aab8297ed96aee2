/*
 * Walks text one UTF-8 character at a time, either to shorten it or to make it fit on one log
 * line. CharacterLength decides where each character ends, and both public functions treat a byte
 * it rejects as a unit of its own, so they get through malformed input. CutOnCharacter keeps the
 * bytes as they are; only OnOneLogLine escapes.
 */
#include "desktop/idle/LogText.h"

namespace glimmora::idle {
namespace {

// The length of the UTF-8 character at TEXT[at], or 0 where the bytes there
// are not one (a stray continuation byte, a truncated or overlong sequence,
// a surrogate, a value past U+10FFFF).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned long value = 0;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2 and need no check
    // of their value below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // ED A0 80 decodes to 0xD800, a surrogate, and E0 80 80 to 0, which is overlong; both have
    // well-formed continuation bytes and are caught only here.
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
        (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return length;
}

// C1 controls (U+0080..U+009F) are read as escape sequences by some
// terminals, as C0 ones are by all.
bool IsControl(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    // The backslash is escaped too, so a literal "\x41" in the text cannot pass for an escape
    // written here.
    if (character.size() == 1) return lead < 0x20 || lead == 0x7F || lead == '\\';
    return character.size() == 2 && lead == 0xC2 &&
           static_cast<unsigned char>(character[1]) < 0xA0;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
}

}  // namespace

std::string CutOnCharacter(std::string_view text, std::size_t most) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = CharacterLength(text, end);
        const std::size_t step = length == 0 ? 1 : length;
        // With most = 2, "a" followed by a two-byte character gives just "a".
        if (end + step > most) break;
        end += step;
    }
    return std::string(text.substr(0, end));
}

std::string OnOneLogLine(std::string_view text, std::size_t most) {
    std::string line;
    line.reserve(text.size() < most ? text.size() : most);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        const std::string_view character = text.substr(at, length == 0 ? 1 : length);
        const bool escaped = length == 0 || IsControl(character);
        // Each escaped byte takes four characters, so U+009B (C2 9B) counts as eight.
        const std::size_t width = escaped ? 4 * character.size() : character.size();
        // The limit is checked before appending, so no escape is split; the dots come on top of
        // it, making a cut line up to most + 3 bytes.
        if (line.size() + width > most) {
            line += "...";
            break;
        }
        if (escaped) {
            AppendEscaped(line, character);
        } else {
            line.append(character);
        }
        at += character.size();
    }
    return line;
}

}  // namespace glimmora::idle
