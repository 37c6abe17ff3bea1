// A small streaming JSON writer: objects, arrays, strings, numbers.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct JsonWriter {
  std::FILE* out = stdout;
  std::vector<bool> firstInScope;  // per open object/array: nothing written yet
  bool afterKey = false;
};

void jsonBeginObject(JsonWriter& json);
void jsonEndObject(JsonWriter& json);
void jsonBeginArray(JsonWriter& json);
void jsonEndArray(JsonWriter& json);
void jsonKey(JsonWriter& json, const char* key);
void jsonString(JsonWriter& json, const std::string& text);
void jsonNumber(JsonWriter& json, long long number);
// Non-finite numbers have no JSON form; they are written as null.
void jsonNumber(JsonWriter& json, double number);
void jsonBool(JsonWriter& json, bool value);
// A key and its value, inside an object.
void jsonTextField(JsonWriter& json, const char* key, const std::string& text);
void jsonIntegerField(JsonWriter& json, const char* key, long long number);
void jsonRealField(JsonWriter& json, const char* key, double number);
void jsonBoolField(JsonWriter& json, const char* key, bool value);
// Ends the document with a line break.
void jsonFinish(JsonWriter& json);

// Escapes quotes, backslashes and control characters; bytes above 127 are
// taken as Latin-1, so any plug-in text gives valid JSON.
std::string jsonQuoted(const std::string& text);
