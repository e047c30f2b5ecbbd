/*
 * Turns the string form of a distinguished name into a DER Name, reading the text once with a
 * single cursor, pos_. parse splits the text into RDNs at commas or semicolons and into values at
 * plus signs. attributeTypeAndValue reads a type, looks it up in kTypes and encodes the value;
 * attributeValue and escape undo quoting and backslash escapes. Each RDN becomes a sorted SET, and
 * the SETs go into a SEQUENCE in reverse order. The first error stops parsing and reports the
 * 1-based character where the cursor stands.
 */
#include "crypto/distinguished_name.h"

#include "crypto/der.h"

#include <cctype>
#include <vector>

namespace apkweld {

namespace {

struct AttributeType {
    const char *name;
    const char *oid;
    enum Kind { Utf8, Printable, Ia5 } kind;
};

// Looked up by the upper-cased type read from the text; S and EMAIL are aliases that write the
// same OIDs as ST and EMAILADDRESS.
const AttributeType kTypes[] = {
    {"CN", "2.5.4.3", AttributeType::Utf8},
    {"OU", "2.5.4.11", AttributeType::Utf8},
    {"O", "2.5.4.10", AttributeType::Utf8},
    {"L", "2.5.4.7", AttributeType::Utf8},
    {"ST", "2.5.4.8", AttributeType::Utf8},
    {"S", "2.5.4.8", AttributeType::Utf8},
    {"C", "2.5.4.6", AttributeType::Printable},
    {"STREET", "2.5.4.9", AttributeType::Utf8},
    {"DC", "0.9.2342.19200300.100.1.25", AttributeType::Ia5},
    {"UID", "0.9.2342.19200300.100.1.1", AttributeType::Utf8},
    {"EMAILADDRESS", "1.2.840.113549.1.9.1", AttributeType::Ia5},
    {"EMAIL", "1.2.840.113549.1.9.1", AttributeType::Ia5},
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Checks only that each lead byte gives a length of 1 to 4 and that every following byte has the
// form 10xxxxxx. Example: "ü" as 0xc3 0xbc gives length 2 and passes; a lone 0x80, or a lead byte
// cut off at the end of the text, fails.
bool validUtf8(const std::string &s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80             ? 1
                                   : (c & 0xe0) == 0xc0 ? 2
                                   : (c & 0xf0) == 0xe0 ? 3
                                   : (c & 0xf8) == 0xf0 ? 4
                                                        : 0;
        if (length == 0 || length > s.size() - i) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Allows ASCII letters, digits and the characters in extra; it only decides which string type a C
// value is written in.
bool printable(const std::string &s) {
    static const std::string extra = " '()+,-./:=?";
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && extra.find(c) == std::string::npos)
            return false;
    return true;
}

class NameParser {
  public:
    explicit NameParser(const std::string &t) : t_(t) {}

    bool parse(Bytes &name, std::string &error) {
        std::vector<Bytes> rdns;
        skipBlanks();
        // An all-blank text also ends here, with the position just after the blanks.
        if (pos_ == t_.size()) return fail("the name is empty", error);
        for (;;) {
            std::vector<Bytes> values;
            for (;;) {
                Bytes attribute;
                if (!attributeTypeAndValue(attribute, error)) return false;
                values.push_back(std::move(attribute));
                if (pos_ < t_.size() && t_[pos_] == '+') {
                    ++pos_;
                    continue;
                }
                break;
            }
            // der::set sorts the values of a multi-valued RDN, so "CN=A+O=B" and "O=B+CN=A" encode
            // the same.
            rdns.push_back(der::set(values));
            if (pos_ == t_.size()) break;
            // A character other than a separator can only be left here by a quoted value followed
            // by more text, which is refused. A trailing comma passes this check and fails on the
            // next pass as a missing attribute name.
            if (t_[pos_] != ',' && t_[pos_] != ';')
                return fail("a comma was expected", error);
            ++pos_;
        }
        // The text names the most specific part first; the Name keeps it last.
        std::vector<Bytes> ordered(rdns.rbegin(), rdns.rend());
        // Example: "CN=A, O=B" becomes SEQUENCE { SET { O=B }, SET { CN=A } }.
        name = der::sequence(ordered);
        return true;
    }

  private:
    bool fail(const std::string &what, std::string &error) const {
        error = "the distinguished name is not valid: " + what + " at character " +
                std::to_string(pos_ + 1);
        return false;
    }
    void skipBlanks() {
        while (pos_ < t_.size() && t_[pos_] == ' ') ++pos_;
    }

    bool attributeTypeAndValue(Bytes &out, std::string &error) {
        skipBlanks();
        const std::size_t start = pos_;
        // Dotted or hyphenated names are read whole, but only the names listed in kTypes are
        // accepted after this.
        while (pos_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[pos_])) ||
                                    t_[pos_] == '.' || t_[pos_] == '-'))
            ++pos_;
        std::string type = t_.substr(start, pos_ - start);
        // Upper-casing makes the match with kTypes case-insensitive: "cn" and "Cn" both find CN.
        for (char &c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        skipBlanks();
        if (type.empty()) return fail("an attribute name was expected", error);
        if (pos_ == t_.size() || t_[pos_] != '=') return fail("\"=\" was expected", error);
        ++pos_;
        const AttributeType *known = nullptr;
        for (const AttributeType &k : kTypes)
            if (type == k.name) known = &k;
        if (!known) {
            // Moves the cursor back so that the error points at the first character of the unknown
            // name.
            pos_ = start;
            return fail("the attribute " + type + " is not known", error);
        }
        std::string value;
        if (!attributeValue(value, error)) return false;
        // Hex escapes can put any byte into the value, so the UTF-8 check runs on the unescaped
        // result.
        if (!validUtf8(value)) return fail("the value of " + type + " is not UTF-8", error);
        if (value.empty()) return fail("the value of " + type + " is empty", error);
        Bytes encoded;
        switch (known->kind) {
        case AttributeType::Printable:
            // C becomes a PrintableString when every character allows it, and a UTF8String
            // otherwise.
            encoded = printable(value) ? der::printableString(value) : der::utf8String(value);
            break;
        case AttributeType::Ia5:
            encoded = der::tlv(der::kIa5String, Bytes(value.begin(), value.end()));
            // Any byte at or above 0x80 replaces the IA5String with a UTF8String.
            for (unsigned char c : value)
                if (c >= 0x80) encoded = der::utf8String(value);
            break;
        case AttributeType::Utf8:
            encoded = der::utf8String(value);
            break;
        }
        out = der::sequence({der::oid(known->oid), encoded});
        return true;
    }

    bool attributeValue(std::string &value, std::string &error) {
        skipBlanks();
        // Inside quotes, commas, semicolons, plus signs and blanks are kept literally; backslash
        // escapes still apply.
        if (pos_ < t_.size() && t_[pos_] == '"') {
            ++pos_;
            for (;;) {
                if (pos_ == t_.size()) return fail("the closing quote is missing", error);
                const char c = t_[pos_++];
                if (c == '"') break;
                if (c == '\\') {
                    if (!escape(value, error)) return false;
                } else {
                    value += c;
                }
            }
            // Blanks after the closing quote are skipped, so the next character must be a
            // separator or the end of the text.
            skipBlanks();
            return true;
        }
        // Blanks at the ends of an unquoted value are not part of it,
        // unless escaped.
        std::size_t keep = 0;
        while (pos_ < t_.size()) {
            const char c = t_[pos_];
            if (c == ',' || c == ';' || c == '+') break;
            ++pos_;
            if (c == '\\') {
                if (!escape(value, error)) return false;
                keep = value.size();
            } else if (c == '"' || c == '<' || c == '>') {
                // Steps back so that the reported position is that of the offending character.
                --pos_;
                return fail(std::string("\"") + c + "\" must be escaped with a backslash", error);
            } else {
                value += c;
                if (c != ' ') keep = value.size();
            }
        }
        // keep ends the value after its last unescaped non-blank or escaped character: "Ann  ,"
        // collects "Ann  " with keep 3 and is cut to "Ann".
        value.resize(keep);
        return true;
    }

    // After a backslash: a special character, or two hexadecimal digits.
    bool escape(std::string &value, std::string &error) {
        if (pos_ == t_.size()) return fail("a backslash ends the name", error);
        const int high = hexValue(t_[pos_]);
        // The hex pair is tried first, so "\2C" gives a comma byte and "\c3\bc" the two bytes of
        // ü. A hex digit not followed by another falls through and must then be one of the special
        // characters.
        if (high >= 0 && pos_ + 1 < t_.size() && hexValue(t_[pos_ + 1]) >= 0) {
            value += static_cast<char>(high * 16 + hexValue(t_[pos_ + 1]));
            pos_ += 2;
            return true;
        }
        static const std::string special = ",+\"\\<>;=# ";
        if (special.find(t_[pos_]) == std::string::npos)
            return fail("a backslash before a character that needs none", error);
        value += t_[pos_++];
        return true;
    }

    // A reference to the caller's text, so the parser must not outlive it; parseDistinguishedName
    // uses a temporary parser within one expression.
    const std::string &t_;
    std::size_t pos_ = 0;
};

} // namespace

bool parseDistinguishedName(const std::string &text, Bytes &name, std::string &error) {
    return NameParser(text).parse(name, error);
}

} // namespace apkweld
