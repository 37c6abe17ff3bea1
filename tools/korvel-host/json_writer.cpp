#include "json_writer.h"

#include <cmath>

namespace {

void separate(JsonWriter& json) {
  if (json.afterKey) {
    json.afterKey = false;
    return;
  }
  if (json.firstInScope.empty()) return;
  if (!json.firstInScope.back()) std::fputc(',', json.out);
  json.firstInScope.back() = false;
}

void open(JsonWriter& json, char bracket) {
  separate(json);
  std::fputc(bracket, json.out);
  json.firstInScope.push_back(true);
}

void close(JsonWriter& json, char bracket) {
  json.firstInScope.pop_back();
  std::fputc(bracket, json.out);
}

}  // namespace

void jsonBeginObject(JsonWriter& json) { open(json, '{'); }
void jsonEndObject(JsonWriter& json) { close(json, '}'); }
void jsonBeginArray(JsonWriter& json) { open(json, '['); }
void jsonEndArray(JsonWriter& json) { close(json, ']'); }

void jsonKey(JsonWriter& json, const char* key) {
  separate(json);
  std::fputs(jsonQuoted(key).c_str(), json.out);
  std::fputc(':', json.out);
  json.afterKey = true;
}

void jsonString(JsonWriter& json, const std::string& text) {
  separate(json);
  std::fputs(jsonQuoted(text).c_str(), json.out);
}

void jsonNumber(JsonWriter& json, long long number) {
  separate(json);
  std::fprintf(json.out, "%lld", number);
}

void jsonNumber(JsonWriter& json, double number) {
  separate(json);
  if (std::isfinite(number))
    std::fprintf(json.out, "%.9g", number);
  else
    std::fputs("null", json.out);
}

void jsonBool(JsonWriter& json, bool value) {
  separate(json);
  std::fputs(value ? "true" : "false", json.out);
}

void jsonTextField(JsonWriter& json, const char* key, const std::string& text) {
  jsonKey(json, key);
  jsonString(json, text);
}

void jsonIntegerField(JsonWriter& json, const char* key, long long number) {
  jsonKey(json, key);
  jsonNumber(json, number);
}

void jsonRealField(JsonWriter& json, const char* key, double number) {
  jsonKey(json, key);
  jsonNumber(json, number);
}

void jsonBoolField(JsonWriter& json, const char* key, bool value) {
  jsonKey(json, key);
  jsonBool(json, value);
}

void jsonFinish(JsonWriter& json) { std::fputc('\n', json.out); }

std::string jsonQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}
