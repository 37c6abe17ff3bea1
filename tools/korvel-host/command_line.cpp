/*
 * Turns the program's arguments into a Command, which names the subcommand and holds its options,
 * or into an error text. parseCommandLine picks the subcommand, loads the remaining words into an
 * ArgumentCursor and passes it to that subcommand's parser, which pulls words with nextWord until
 * none are left. Option handlers take their values through optionValue, from the same word or the
 * following one, so nextWord must have run first to set the option's name. A false return ends the
 * parse at once and leaves the options partly filled.
 */
#include "command_line.h"

#include <cstdio>
#include <vector>

#include "block_sizes.h"
#include "note_list.h"
#include "song_time.h"

namespace {

constexpr long long kMinRate = 8000;
constexpr long long kMaxRate = 768000;
// Cast to int for parseRandomBlocks, so it must stay within int.
constexpr long long kMaxBlock = 65536;
constexpr double kMinTempo = 1.0;
constexpr double kMaxTempo = 999.0;
// The highest bar position for both --start-bar and the end of --loop.
constexpr double kLastBar = 100000.0;

// Walks the arguments after the subcommand; "--name value" and "--name=value".
struct ArgumentCursor {
  std::vector<std::string> words;
  // Index of the next unread word. nextWord and optionValue both advance it, so a word taken as a
  // value is not read again as an option.
  size_t position = 0;
  std::string name;    // current option, without its inline value
  // Valid only while hasInline is true; nextWord does not clear it, so it can still hold an
  // earlier option's value.
  std::string inline_;  // value given after '='
  bool hasInline = false;
};

// Sets word to the full argument and name to the part before any '='. For "--rate=48000" name is
// "--rate" and the inline value "48000". Words that do not start with "--" are never split, so a
// path containing '=' stays whole.
bool nextWord(ArgumentCursor& cursor, std::string& word) {
  if (cursor.position >= cursor.words.size()) return false;
  word = cursor.words[cursor.position++];
  cursor.hasInline = false;
  cursor.name = word;
  if (word.rfind("--", 0) == 0) {
    // Only the first '=' splits, so "--param=3=0.5" leaves "3=0.5" as the value.
    size_t equals = word.find('=');
    if (equals != std::string::npos) {
      cursor.name = word.substr(0, equals);
      cursor.inline_ = word.substr(equals + 1);
      cursor.hasInline = true;
    }
  }
  return true;
}

// An inline value wins, even an empty one as in "--out=". Otherwise the next word is taken
// whatever it looks like, which lets "--script -" and negative numbers through; a number's range
// is checked by the caller.
bool optionValue(ArgumentCursor& cursor, std::string& value, std::string& error) {
  if (cursor.hasInline) {
    value = cursor.inline_;
    return true;
  }
  if (cursor.position >= cursor.words.size()) {
    error = cursor.name + " needs a value";
    return false;
  }
  value = cursor.words[cursor.position++];
  return true;
}

// Refuses "--json=1", so that a value given to a flag is reported instead of dropped.
bool flagOption(const ArgumentCursor& cursor, std::string& error) {
  if (!cursor.hasInline) return true;
  error = cursor.name + " takes no value";
  return false;
}

// An empty path means none has been given yet, so a second bare word is an error for the
// subcommands that use this.
bool takePluginPath(const std::string& word, std::string& path, std::string& error) {
  if (!path.empty()) {
    error = "unexpected argument \"" + word + "\"";
    return false;
  }
  path = word;
  return true;
}

// number is the option's own field, handed straight to the parser, so it must not be relied on
// after a false return. Both limits are allowed values.
bool numberOption(ArgumentCursor& cursor, double low, double high, double& number, std::string& error) {
  std::string value;
  if (!optionValue(cursor, value, error)) return false;
  if (parseFiniteNumber(value, number) && number >= low && number <= high) return true;
  char range[96];
  // %g keeps six significant digits, enough to show 768000 in full; a longer limit would appear
  // rounded.
  std::snprintf(range, sizeof(range), "%g to %g", low, high);
  error = "bad " + cursor.name + " \"" + value + "\": expected a number from " + range;
  return false;
}

// Parses into a long long and narrows after the range check, so the bounds passed in must fit in
// int. Unlike in numberOption, number changes only on success.
bool integerOption(ArgumentCursor& cursor, long long low, long long high, int& number, std::string& error) {
  std::string value;
  long long parsed = 0;
  if (!optionValue(cursor, value, error)) return false;
  if (parseBoundedInt(value, low, high, parsed)) {
    number = static_cast<int>(parsed);
    return true;
  }
  error = "bad " + cursor.name + " \"" + value + "\": expected a whole number from " + std::to_string(low) + " to " +
          std::to_string(high);
  return false;
}

// "A:B": two bar positions from 1, B after A.
bool loopOption(ArgumentCursor& cursor, RenderOptions& options, std::string& error) {
  std::string value;
  if (!optionValue(cursor, value, error)) return false;
  // Without a colon the substr calls below are skipped. "3:5" gives start 3 and end 5, fractions
  // are allowed, and "4:4" fails because the end must be greater. The two fields are set together,
  // so a bad value never leaves half a loop.
  const size_t colon = value.find(':');
  double start = 0.0, end = 0.0;
  if (colon != std::string::npos && parseFiniteNumber(value.substr(0, colon), start) &&
      parseFiniteNumber(value.substr(colon + 1), end) && start >= 1.0 && end > start && end <= kLastBar) {
    options.loopStartBar = start;
    options.loopEndBar = end;
    return true;
  }
  error = "bad --loop \"" + value +
          "\": expected START:END bar positions from 1, END after START (3:5 loops bars 3 and 4)";
  return false;
}

bool parseInfo(ArgumentCursor& cursor, InfoOptions& options, std::string& error) {
  std::string word;
  while (nextWord(cursor, word)) {
    // Compares name and not word, so "--json=1" gets here and flagOption can explain the error.
    if (cursor.name == "--json") {
      if (!flagOption(cursor, error)) return false;
      // The option test below comes before the path test, so a plug-in path cannot begin with
      // "--".
      options.json = true;
    } else if (word.rfind("--", 0) == 0) {
      error = "unknown option " + cursor.name + " for info";
      return false;
    } else if (!takePluginPath(word, options.pluginPath, error)) {
      return false;
    }
  }
  return true;
}

// Each option is matched by name and returns from its own branch; a name that matches nothing
// falls through to the error at the end. cursor.name is held by reference, which works because
// optionValue moves the position without changing the name.
bool parseRenderOption(ArgumentCursor& cursor, RenderOptions& options, std::string& error) {
  const std::string& name = cursor.name;
  std::string value;
  if (name == "--out") return optionValue(cursor, options.outputPath, error);
  if (name == "--state-in") return optionValue(cursor, options.stateIn, error);
  if (name == "--state-out") return optionValue(cursor, options.stateOut, error);
  // --seconds and --bars are kept as text and not checked here, apart from parseRender's test that
  // only one of them is given.
  if (name == "--seconds") return optionValue(cursor, options.seconds, error);
  if (name == "--bars") return optionValue(cursor, options.bars, error);
  if (name == "--tempo") return numberOption(cursor, kMinTempo, kMaxTempo, options.tempo, error);
  if (name == "--rate")
    return numberOption(cursor, static_cast<double>(kMinRate), static_cast<double>(kMaxRate), options.sampleRate, error);
  // --block and --blocks fill separate fields, and neither clears the other.
  if (name == "--block") return integerOption(cursor, 1, kMaxBlock, options.blockSize, error);
  if (name == "--blocks") {
    if (!optionValue(cursor, value, error)) return false;
    return parseRandomBlocks(value, static_cast<int>(kMaxBlock), options.randomBlockLow, options.randomBlockHigh,
                             error);
  }
  if (name == "--start-bar") return numberOption(cursor, 1.0, kLastBar, options.startBar, error);
  if (name == "--loop") return loopOption(cursor, options, error);
  // 0x7FFFFFFF is the largest 32-bit int, the most integerOption can store in program.
  if (name == "--program") return integerOption(cursor, 0, 0x7FFFFFFF, options.program, error);
  if (name == "--notes" || name == "--param" || name == "--automate") {
    if (!optionValue(cursor, value, error)) return false;
    // The list must be bound by reference, or the value would be added to a copy. Values are kept
    // as text in the order given.
    auto& list = name == "--notes" ? options.notes : name == "--param" ? options.parameterSettings : options.automationPoints;
    list.push_back(value);
    return true;
  }
  if (name == "--load" || name == "--chop" || name == "--library") {
    if (!optionValue(cursor, value, error)) return false;
    // The three kinds share one list, because the usage text promises that files go on in the
    // order given. Separate lists would lose the order between a --load and a --chop.
    const auto kind = name == "--load" ? SampleAction::load : name == "--chop" ? SampleAction::chop : SampleAction::library;
    options.sampleActions.push_back({kind, value});
    return true;
  }
  // Maps the plain switches to their fields; nullptr means the name is not one of them. A new
  // switch that turns something on needs only a line here.
  bool* flag = name == "--play"               ? &options.playing
               : name == "--all-outputs"      ? &options.allOutputs
               : name == "--print-automation" ? &options.printAutomation
               : name == "--json"             ? &options.json
               : name == "--onsets"           ? &options.onsets
                                              : nullptr;
  if (flag) {
    *flag = true;
    // The field is already set when "--play=1" is refused, but the false return ends the parse.
    return flagOption(cursor, error);
  }
  // These two clear a field instead of setting it, so they cannot go in the table above.
  if (name == "--no-time-info" || name == "--no-song-position") {
    (name == "--no-time-info" ? options.timeInfo : options.songPosition) = false;
    return flagOption(cursor, error);
  }
  error = "unknown option " + name + " for render";
  return false;
}

// The checks on combinations wait until every word has been read, so the order of the options does
// not matter.
bool parseRender(ArgumentCursor& cursor, RenderOptions& options, std::string& error) {
  std::string word;
  while (nextWord(cursor, word)) {
    bool ok = word.rfind("--", 0) == 0 ? parseRenderOption(cursor, options, error)
                                       : takePluginPath(word, options.pluginPath, error);
    if (!ok) return false;
  }
  // --onsets can stand alone because it lists hits and needs no file.
  if (options.outputPath.empty() && !options.onsets) {
    error = "render needs --out FILE.wav (or --onsets alone)";
    return false;
  }
  // An empty text stands for an option not given, so "--bars=" does not conflict with --seconds.
  if (!options.seconds.empty() && !options.bars.empty()) {
    error = "give either --seconds or --bars, not both";
    return false;
  }
  return true;
}

// The first bare word is the plug-in and the later ones are steps, kept in order. That is why
// takePluginPath, which refuses a second bare word, is not used here.
bool parseProbe(ArgumentCursor& cursor, ProbeOptions& options, std::string& error) {
  std::string word;
  while (nextWord(cursor, word)) {
    if (cursor.name == "--list") {
      options.list = true;
      if (!flagOption(cursor, error)) return false;
    } else if (cursor.name == "--script") {
      if (!optionValue(cursor, options.scriptPath, error)) return false;
    } else if (word.rfind("--", 0) == 0) {
      error = "unknown option " + cursor.name + " for probe";
      return false;
    } else if (options.pluginPath.empty()) {
      options.pluginPath = word;
    } else {
      options.steps.push_back(word);
    }
  }
  return true;
}

// "T=REST": a time in seconds, then what happens at it.
bool timedValue(ArgumentCursor& cursor, double& seconds, std::string& rest, std::string& error) {
  std::string value;
  if (!optionValue(cursor, value, error)) return false;
  // Splits at the first '=', so "1.5=shot.png" gives 1.5 seconds and "shot.png", and a file name
  // may itself contain '='. The form "--click=2=10,20" works too, as nextWord has already removed
  // the option's name.
  size_t equals = value.find('=');
  if (equals != std::string::npos && parseFiniteNumber(value.substr(0, equals), seconds) && seconds >= 0) {
    rest = value.substr(equals + 1);
    // With nothing after the '=' control falls through to the error below.
    if (!rest.empty()) return true;
  }
  // Names other than --click and --message are described as taking a FILE, so a new timed option
  // with another format needs its own case.
  const char* expected = cursor.name == "--click" ? "X,Y" : cursor.name == "--message" ? "MESSAGE,WPARAM,LPARAM" : "FILE";
  error = "bad " + cursor.name + " \"" + value + "\": expected SECONDS=" + expected;
  return false;
}

bool parseClick(ArgumentCursor& cursor, EditorOptions& options, std::string& error) {
  TimedClick click{};
  std::string place;
  if (!timedValue(cursor, click.seconds, place, error)) return false;
  size_t comma = place.find(',');
  long long x = 0, y = 0;
  // The comma test comes first because the substr calls depend on it. Both coordinates run from 0
  // to 32767, the largest signed 16-bit value.
  if (comma == std::string::npos || !parseBoundedInt(place.substr(0, comma), 0, 32767, x) ||
      !parseBoundedInt(place.substr(comma + 1), 0, 32767, y)) {
    error = "bad --click position \"" + place + "\": expected X,Y in window pixels";
    return false;
  }
  click.x = static_cast<int>(x);
  click.y = static_cast<int>(y);
  options.clicks.push_back(click);
  return true;
}

// "T=MESSAGE,WPARAM,LPARAM[@INSTANCE]", decimal numbers, INSTANCE from 1.
bool parseMessage(ArgumentCursor& cursor, EditorOptions& options, std::string& error) {
  TimedMessage sent{};
  std::string text;
  if (!timedValue(cursor, sent.seconds, text, error)) return false;
  const size_t at = text.find('@');
  // If there is no first comma, first + 1 wraps to 0 and the second search is harmless; the check
  // on first then refuses the text.
  const size_t first = text.find(','), second = text.find(',', first + 1);
  long long message = 0, instance = 1;
  // Used with both signs, so WPARAM and LPARAM may be negative.
  constexpr long long kPointerLimit = 0x7FFFFFFFFFFFFFFFLL;
  // In "273,1,0@2" the commas are at 3 and 5 and the '@' at 7, so LPARAM is the 7 - 5 - 1 = 1
  // character after the second comma. Without an '@' that length is huge and substr stops at the
  // end of the text.
  if (first == std::string::npos || second == std::string::npos ||
      !parseBoundedInt(text.substr(0, first), 0, 0xFFFFFFFFLL, message) ||
      !parseBoundedInt(text.substr(first + 1, second - first - 1), -kPointerLimit, kPointerLimit, sent.wParam) ||
      !parseBoundedInt(text.substr(second + 1, at - second - 1), -kPointerLimit, kPointerLimit, sent.lParam) ||
      (at != std::string::npos && !parseBoundedInt(text.substr(at + 1), 1, 8, instance))) {
    error = "bad --message \"" + text + "\": expected MESSAGE,WPARAM,LPARAM[@INSTANCE] in decimal";
    return false;
  }
  sent.message = static_cast<unsigned>(message);
  // Typed from 1 but stored from 0: "@2" becomes 1, and no suffix gives 0.
  sent.instance = static_cast<int>(instance - 1);
  options.messages.push_back(sent);
  return true;
}

bool parseEditorOption(ArgumentCursor& cursor, EditorOptions& options, std::string& error) {
  const std::string& name = cursor.name;
  // Read as a number at once, while render keeps its --seconds as text.
  if (name == "--seconds") return numberOption(cursor, 0.0, 600.0, options.seconds, error);
  if (name == "--tempo") return numberOption(cursor, kMinTempo, kMaxTempo, options.tempo, error);
  if (name == "--program") return integerOption(cursor, 0, 0x7FFFFFFF, options.program, error);
  // The limit of 8 matches the highest @INSTANCE that parseMessage accepts, so the two belong
  // together.
  if (name == "--instances") return integerOption(cursor, 1, 8, options.instances, error);
  if (name == "--cycles") return integerOption(cursor, 0, 10000, options.cycles, error);
  if (name == "--time-paints") return integerOption(cursor, 0, 100000, options.timedPaints, error);
  if (name == "--close-first") return numberOption(cursor, 0.0, 600.0, options.closeFirstAt, error);
  if (name == "--click") return parseClick(cursor, options, error);
  if (name == "--message") return parseMessage(cursor, options, error);
  if (name == "--notes") {
    std::string value;
    if (!optionValue(cursor, value, error)) return false;
    options.notes.push_back(value);
    return true;
  }
  if (name == "--capture") {
    TimedCapture shot{};
    if (!timedValue(cursor, shot.seconds, shot.path, error)) return false;
    options.captures.push_back(shot);
    return true;
  }
  bool* flag = name == "--play"                   ? &options.playing
               : name == "--destroy-parent-first" ? &options.destroyParentFirst
               : name == "--unowned-frame"        ? &options.unownedFrame
                                                  : nullptr;
  if (flag) {
    *flag = true;
    return flagOption(cursor, error);
  }
  error = "unknown option " + name + " for editor";
  return false;
}

bool parseEditor(ArgumentCursor& cursor, EditorOptions& options, std::string& error) {
  std::string word;
  while (nextWord(cursor, word)) {
    bool ok = word.rfind("--", 0) == 0 ? parseEditorOption(cursor, options, error)
                                       : takePluginPath(word, options.pluginPath, error);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Returns true with command.kind and that subcommand's options filled in, or false with error set.
// The kind is set before the options are parsed, so it does not show that they were valid.
bool parseCommandLine(int argc, char** argv, Command& command, std::string& error) {
  if (argc < 2) {
    error = "no command given (korvel-host help shows the commands)";
    return false;
  }
  std::string name = argv[1];
  ArgumentCursor cursor;
  // Starts at 2, past the program's name and the subcommand.
  for (int index = 2; index < argc; ++index) cursor.words.emplace_back(argv[index]);
  bool ok = true;
  // Still null for help and for unknown commands, but those return before the check at the end
  // reads it. A new subcommand must either set it or return early as well.
  std::string* pluginPath = nullptr;
  if (name == "help" || name == "--help" || name == "-h") {
    command.kind = CommandKind::help;
    return true;
  } else if (name == "info") {
    command.kind = CommandKind::info;
    ok = parseInfo(cursor, command.info, error);
    pluginPath = &command.info.pluginPath;
  } else if (name == "render") {
    command.kind = CommandKind::render;
    ok = parseRender(cursor, command.render, error);
    pluginPath = &command.render.pluginPath;
  } else if (name == "probe") {
    command.kind = CommandKind::probe;
    ok = parseProbe(cursor, command.probe, error);
    // Listing the checks needs no plug-in, so this returns before the path is required. It returns
    // ok and not true, to keep an error found after --list.
    if (command.probe.list) return ok;
    pluginPath = &command.probe.pluginPath;
  } else if (name == "editor") {
    command.kind = CommandKind::editor;
    ok = parseEditor(cursor, command.editor, error);
    pluginPath = &command.editor.pluginPath;
  } else {
    error = "unknown command \"" + name + "\" (korvel-host help shows the commands)";
    return false;
  }
  // Tested only after a successful parse, so a missing path does not replace a more exact error.
  if (ok && pluginPath->empty()) {
    error = name + " needs the path of a plug-in";
    return false;
  }
  return ok;
}

// The text is a printf format: its %.0f and %.2f take the two default lengths in that order, and a
// literal percent sign would have to be doubled. Other defaults and limits are typed into the
// text, so they must be changed here by hand.
void printUsage() {
  std::printf(
      "korvel-host: a command-line VST 2 host\n"
      "\n"
      "  korvel-host info PLUGIN [--json]\n"
      "      identification, flags, counts, program names, parameters, pins, canDo answers\n"
      "  korvel-host render PLUGIN --out FILE.wav [options]\n"
      "      --seconds S | --bars B   length (default %.0f s; bars of 4/4 at the tempo)\n"
      "      --tempo BPM              host tempo (default 120)\n"
      "      --play                   transport playing (default stopped)\n"
      "      --no-time-info           answer the plug-in's time request with nothing\n"
      "      --no-song-position       time information without the song position (ppqPos)\n"
      "      --start-bar B            start the transport at bar position B (default 1; 5.25 = bar 5 beat 2)\n"
      "      --loop A:B               cycle from bar position B back to A, as hosts do (3:5 loops bars 3, 4)\n"
      "      --rate HZ --block N      sample rate (default 44100) and block size (default 512)\n"
      "      --blocks random:A..B     block sizes drawn from A..B, the same sequence on every run\n"
      "      --program K              select program K first\n"
      "      --state-in FILE          apply the state chunk in FILE (after the program)\n"
      "      --state-out FILE         write the plug-in's state chunk to FILE after rendering\n"
      "      --notes LIST             TIME:NOTE:VELOCITY[:LENGTH],... (repeatable)\n"
      "      --param P=V              set parameter P (index or name) to V in 0..1 (repeatable)\n"
      "      --automate P@TIME=V      automation point; straight lines between points (repeatable)\n"
      "      --load PAD=FILE[@START]  KorvelVesko: a WAV file on pad 1..16, its 16 s from START seconds\n"
      "                               (default: the liveliest 16 s of a longer file) (repeatable)\n"
      "      --chop FILE[:transient|:equal]  KorvelVesko: FILE's 16 s sliced at its attacks or in equal\n"
      "                               parts onto pads 1..16, with a bar that plays them in order\n"
      "      --library DIR            KorvelVesko: DIR as the sample library, every pad on the first\n"
      "                               file of its category folder (01_Kicks, 02_Snares, ...)\n"
      "                               (files go on after --program and before --param, in the order given)\n"
      "      --all-outputs            write every output, not only the first pair\n"
      "      --print-automation       list the plug-in's automation notifications\n"
      "      --json                   print the measurements as JSON\n"
      "      --onsets                 list the hits on every output pair: first frame and peak;\n"
      "                               a hit rises above -90 dBFS after 1 ms below it (--out optional)\n"
      "      times: 1.5 or 1.5s seconds, 2b beats (quarter notes), 1bar bars of 4/4;\n"
      "      note lengths default to %.2f s\n"
      "  korvel-host probe PLUGIN [--script FILE|-] [STEP ...]\n"
      "      runs checks a normal host never makes; korvel-host probe --list shows them\n"
      "  korvel-host editor PLUGIN [options]   (Windows build)\n"
      "      opens the editor in a window of its own while the plug-in plays in real time\n"
      "      --seconds S              how long (default 2)   --tempo BPM --play --program K --notes LIST\n"
      "      --capture T=FILE         WM_PRINTCLIENT capture at T seconds, .png or .bmp (repeatable)\n"
      "      --click T=X,Y            left click at window pixels X,Y at T seconds (repeatable)\n"
      "      --message T=M,W,L[@N]    sends message M with WPARAM W and LPARAM L (decimal) to the editor\n"
      "                               of instance N (default 1) at T seconds; reports the answer (repeatable)\n"
      "      --instances N            N instances, each with its editor open\n"
      "      --close-first T          the first instance's editor closes at T seconds\n"
      "      --cycles N               open and close the editor N times first\n"
      "      --destroy-parent-first   at the end, destroy the parent window before effEditClose\n"
      "      --time-paints N          then time N full paints (WM_PRINTCLIENT) and N idle timer ticks\n"
      "      --unowned-frame          the editor's frame has no owner, as a host's main window\n"
      "      prints a JSON report: events, output peaks per 0.1 s, the plug-in's graphics objects\n",
      kDefaultRenderSeconds, kDefaultNoteSeconds);
}
