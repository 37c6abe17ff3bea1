#include "note_list.h"

#include <algorithm>
#include <sstream>

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

bool parseNote(const std::string& item, const SongTempo& tempo, std::vector<NoteEvent>& events) {
  std::vector<std::string> fields = split(item, ':');
  if (fields.size() < 3 || fields.size() > 4) return false;
  double start = 0.0;
  double length = kDefaultNoteSeconds;
  long long note = 0;
  long long velocity = 0;
  if (!parseSongTime(fields[0], start, tempo) || !parseBoundedInt(fields[1], 0, 127, note) ||
      !parseBoundedInt(fields[2], 0, 127, velocity))
    return false;
  if (fields.size() == 4 && !parseSongTime(fields[3], length, tempo)) return false;
  long long onFrame = static_cast<long long>(secondsToFrames(start, tempo));
  long long offFrame = std::max(onFrame + 1, static_cast<long long>(secondsToFrames(start + length, tempo)));
  auto key = static_cast<unsigned char>(note);
  events.push_back({onFrame, 0x90, key, static_cast<unsigned char>(velocity)});
  events.push_back({offFrame, 0x80, key, 0});
  return true;
}

}  // namespace

bool parseNoteList(const std::string& text, const SongTempo& tempo, std::vector<NoteEvent>& events,
                   std::string& error) {
  for (const std::string& item : split(text, ',')) {
    if (item.empty()) continue;
    if (!parseNote(item, tempo, events)) {
      error = "bad note \"" + item + "\": expected TIME:NOTE:VELOCITY[:LENGTH], note and velocity 0..127, "
              "times like 1.5 or 1.5s (seconds), 2b (beats) or 1bar (bars)";
      return false;
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
    if (a.frame != b.frame) return a.frame < b.frame;
    return a.status == 0x80 && b.status != 0x80;
  });
  return true;
}
