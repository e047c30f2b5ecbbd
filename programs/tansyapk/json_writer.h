// A small writer of JSON text: objects, arrays, strings, numbers, booleans,
// indented by two spaces. Strings are taken as UTF-8 and escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tansyapk {

// value as a JSON string literal, quotes included: the double quote, the
// backslash and the control characters are escaped; the rest is kept.
std::string jsonString(std::string_view utf8);

class JsonWriter {
  public:
    // Values inside an object are preceded by key(); inside an array not.
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view utf8);
    JsonWriter& value(const char* utf8) { return value(std::string_view(utf8)); }
    JsonWriter& value(int64_t number);
    JsonWriter& value(int32_t number) { return value(static_cast<int64_t>(number)); }
    JsonWriter& value(bool flag);
    // The text written so far, with a final line break once complete.
    std::string text() const;

  private:
    void beforeValue();
    void close(char bracket);
    std::string out_;
    // One entry per open container: whether it has a member yet.
    std::vector<bool> hasMember_;
    bool afterKey_ = false;
};

} // namespace tansyapk
