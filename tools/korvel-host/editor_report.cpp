/*
 * Prints what an editor session gathered as a single JSON object, walking the report once and
 * passing one JsonWriter to the helpers. Each helper closes the arrays and objects it opens, so
 * the caller can go straight on to the next key or element. An event shows just the groups that
 * its flags or captures call for, and an empty list of timings gives no key, so a reader must
 * expect those keys to be absent.
 */
#include "editor_report.h"

#include "json_writer.h"

namespace {

void printPair(JsonWriter& json, int first, int second) {
  jsonBeginArray(json);
  jsonNumber(json, static_cast<long long>(first));
  jsonNumber(json, static_cast<long long>(second));
  jsonEndArray(json);
}

// Expects the times in ascending order, as timeCalls returns them: the front is then the least and
// the middle index the median. An even count takes the upper middle, so 4 times give index 2, the
// third.
void printTimes(JsonWriter& json, const char* name, const std::vector<double>& times) {
  if (times.empty()) return;
  jsonKey(json, name);
  jsonBeginObject(json);
  jsonRealField(json, "least", times.front());
  jsonRealField(json, "median", times[times.size() / 2]);
  jsonEndObject(json);
}

void printEvent(JsonWriter& json, const EventRecord& record) {
  jsonBeginObject(json);
  jsonRealField(json, "time", record.time);
  if (!record.captures.empty()) {
    jsonKey(json, "capture");
    jsonBeginArray(json);
    for (const CaptureRecord& taken : record.captures) {
      jsonBeginObject(json);
      jsonTextField(json, "path", taken.path);
      jsonIntegerField(json, "width", taken.width);
      jsonIntegerField(json, "height", taken.height);
      jsonEndObject(json);
    }
    jsonEndArray(json);
  }
  if (record.click) {
    jsonKey(json, "click");
    printPair(json, record.x, record.y);
    jsonIntegerField(json, "frameWidth", record.frameWidth);
    jsonIntegerField(json, "frameHeight", record.frameHeight);
    jsonBoolField(json, "frameVisible", record.frameVisible);
    jsonBoolField(json, "editorVisible", record.editorVisible);
  }
  if (record.closedFirst) {
    jsonBoolField(json, "closedFirst", true);
    jsonIntegerField(json, "objects", record.objects);
  }
  // The flag decides, not the values, because 0 is a valid message number and a valid answer.
  if (record.messageSent) {
    jsonIntegerField(json, "message", record.message);
    jsonIntegerField(json, "answer", record.answer);
  }
  jsonEndObject(json);
}

}  // namespace

void printEditorReport(const SessionReport& report, const std::vector<float>& levels, double levelWindowSeconds) {
  JsonWriter json;
  jsonBeginObject(json);
  jsonKey(json, "cycles");
  jsonBeginArray(json);
  for (auto [open, closed] : report.cycles) printPair(json, open, closed);
  jsonEndArray(json);
  jsonIntegerField(json, "objectsOpen", report.objectsOpen);
  jsonKey(json, "events");
  jsonBeginArray(json);
  for (const EventRecord& record : report.events) printEvent(json, record);
  jsonEndArray(json);
  jsonRealField(json, "levelWindowSeconds", levelWindowSeconds);
  jsonKey(json, "levels");
  jsonBeginArray(json);
  for (float level : levels) jsonNumber(json, static_cast<double>(level));
  jsonEndArray(json);
  jsonIntegerField(json, "objectsAfterClose", report.objectsAfterClose);
  printTimes(json, "paintMilliseconds", report.paintMs);
  printTimes(json, "idleTickMilliseconds", report.idleTickMs);
  jsonEndObject(json);
  jsonFinish(json);
}

