/*
 * Builds indented JSON by appending to one string, keeping one flag per open container that
 * records whether it has a member yet. beforeValue writes the comma, line break and indent that
 * come before a member. close pops the flag and places the bracket, and key marks that the next
 * value stays on its line.
 */
#include "json_writer.h"

#include <cstdio>

namespace tansyapk {

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

void JsonWriter::beforeValue() {
    // After a key the value shares the key's line and takes no comma; the flag is spent here.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // At top level nothing is added; inside a container the indent is two spaces per open level,
    // so a member of an object inside an object gets four.
    if (!hasMember_.empty()) {
        if (hasMember_.back()) out_ += ',';
        hasMember_.back() = true;
        out_ += '\n';
        out_.append(2 * hasMember_.size(), ' ');
    }
}

void JsonWriter::close(char bracket) {
    // An empty container closes right after its opener as {} or []; otherwise the bracket goes on
    // its own line at the parent's indent.
    const bool had = !hasMember_.empty() && hasMember_.back();
    if (!hasMember_.empty()) hasMember_.pop_back();
    if (had) {
        out_ += '\n';
        out_.append(2 * hasMember_.size(), ' ');
    }
    out_ += bracket;
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ += jsonString(name) + ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view utf8) {
    beforeValue();
    out_ += jsonString(utf8);
    return *this;
}

JsonWriter& JsonWriter::value(int64_t number) {
    beforeValue();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    beforeValue();
    out_ += flag ? "true" : "false";
    return *this;
}

std::string JsonWriter::text() const {
    // While any container is still open the text gets no final line break.
    return hasMember_.empty() ? out_ + "\n" : out_;
}

} // namespace tansyapk
