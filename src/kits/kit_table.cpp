/*
 * Builds the whole kit table at compile time and answers lookups into it. The first 64 rows are
 * copied from a hand-written list; the other 256 are computed from their category and position by
 * modular arithmetic, with names assembled into a static character table that the rows point to. A
 * kit number is simply a row index, and the lookup and stepping functions clamp it first, so an
 * out-of-range number still lands on a row. Nothing changes after the build, so the functions
 * share no mutable state.
 */
#include "kits/kit_table.h"

#include <algorithm>

namespace {

// Columns follow the field order of StudioKit: name, category, description, recipe, pitch, decay,
// drive, crush. The row index is the kit number, so inserting or reordering rows changes which kit
// a number selects. Each category appears eight times here. The array size is fixed: an extra row
// fails to compile, but a missing one would compile as a zeroed row with a null name.
constexpr StudioKit kNamedKits[kNamedKitCount] = {
    {"Sub Neo Trap", 0, "Deep sustained 808s paired with crisp trap claps and snappy hats.", 0, 1.00f, 1.00f, 1.60f, false},
    {"Classic Vintage House", 1, "Punchy analog four-on-the-floor kick, tight clap & open disco hat.", 1, 1.00f, 1.00f, 1.60f, false},
    {"Modern Punch Trap", 0, "Transient-forward snap kick and short booming club 808 weight.", 2, 1.00f, 1.00f, 1.75f, false},
    {"Cyberpunk Industrial", 6, "Wavefolded bass kicks and sharp gated cyber snare impacts.", 3, 1.00f, 1.00f, 2.40f, false},
    {"Neo-Soul Lo-Fi", 3, "Dusty muted thump and brushed tape snare warmth.", 4, 1.00f, 1.05f, 1.45f, false},
    {"Live Studio Funk", 4, "Organic maple kick with tight studio wire snare & brass splash.", 5, 1.00f, 1.00f, 1.35f, false},
    {"Industrial Crunch Kit", 6, "Overdriven iron percussion with metallic ring and hard transient.", 6, 1.00f, 1.00f, 2.50f, false},
    {"UK Drill Deep 808", 0, "Sliding chest sub bass paired with crisp rimshots and triplet hats.", 7, 1.00f, 1.10f, 1.85f, false},
    {"Liquid DnB Tight Kit", 2, "Fast transient punch tuned for 174 BPM rolling drum & bass.", 8, 1.00f, 0.80f, 1.65f, false},
    {"Hyperpop Crushed Pop", 5, "Laser wavefold kicks and hyper-compressed glitch snare snaps.", 9, 1.00f, 0.90f, 2.60f, false},
    {"Vintage 12-Bit Boom", 3, "Authentic 12-bit sampler punch and smoky boom-bap crack.", 10, 1.00f, 1.05f, 1.70f, true},
    {"Dark 80s Synth Drum", 5, "Big gated reverb snare & dark analog synth toms.", 11, 1.00f, 1.15f, 1.65f, false},
    {"Obsidian Sub Bounce", 0, "Ultra-low 42 Hz sine sub paired with dry west-coast clap bounce.", 0, 0.92f, 1.18f, 1.80f, false},
    {"Midnight 808 & Bell", 0, "Clean trap fundamental with bright metallic cowbell accent.", 7, 1.04f, 1.05f, 1.70f, false},
    {"Rage Distortion Club", 0, "Clipped booming kick and biting hi-hats cutting heavy synth stacks.", 2, 1.08f, 0.92f, 2.45f, false},
    {"Heavy Trunk 808", 0, "Long harmonically saturated 808 tail with crisp rim percussion.", 0, 0.88f, 1.28f, 2.15f, false},
    {"Minimal Trap Pocket", 0, "Tight dry drums leaving maximum room for lead vocals & melodies.", 2, 1.02f, 0.82f, 1.45f, false},
    {"Detroit Warehouse 9", 1, "Hard club punch kick with sizzling open hats and metallic ride.", 1, 1.06f, 0.95f, 1.95f, false},
    {"Deep Berlin Minimal", 1, "Click-free woody sub kick with micro-percussion & tight shakers.", 1, 0.90f, 0.78f, 1.40f, false},
    {"French Filter Disco", 1, "Bright pumping disco thump, crisp handclap, and shiny cymbals.", 5, 1.12f, 1.00f, 1.75f, false},
    {"Peak Hour Acid Techno", 1, "Relentless distorted rumble kick and sharp industrial hat slices.", 6, 0.95f, 1.10f, 2.35f, false},
    {"Melodic Progressive", 1, "Round warm kick, airy tambourine top, and gentle tom rolls.", 1, 0.96f, 1.08f, 1.45f, false},
    {"Jackin Chicago House", 1, "Raw analog snap kick, cowbell pulse, and gritty 12-bit snare.", 10, 1.08f, 0.92f, 1.90f, true},
    {"Afro House Organic", 1, "Deep round kick driven by rich woody conga/shaker rhythm hits.", 5, 0.94f, 1.05f, 1.40f, false},
    {"Neurofunk Razor Kit", 2, "Super-tight clipped snare bark and razor 200 Hz kick punch.", 8, 1.10f, 0.72f, 2.35f, false},
    {"Jungle 94 Break Chop", 2, "Classic pitched-up 12-bit breakbeat crunch & rolling ghost hats.", 10, 1.14f, 0.85f, 1.85f, true},
    {"Half-Time Stepper", 2, "Heavy sub-focused halftime kick paired with wide gated snare.", 7, 0.86f, 1.15f, 1.90f, false},
    {"Techstep Steel Kit", 2, "Cold metallic percussion & ultra-fast transient closed hats.", 8, 1.16f, 0.70f, 2.10f, false},
    {"Rollers Sub & Rim", 2, "Deep rolling sub weight balanced with crispy acoustic rims.", 8, 0.95f, 0.88f, 1.55f, false},
    {"Garage 2-Step Shuffle", 2, "Skippy house-meets-break kick & crispy tight pocket snare.", 1, 1.10f, 0.78f, 1.60f, false},
    {"Electro Bass Break", 2, "Classic vocoder-era zap kick & crisp electro clap.", 11, 1.04f, 0.86f, 1.80f, false},
    {"Vintage 12-Bit Vinyl", 3, "Crunchy 12-bit sample grit with warm muted upright kick.", 10, 0.92f, 1.00f, 1.75f, true},
    {"Cassette Chill Hop", 3, "Soft rounded tape transients and gentle mellow cymbal decay.", 4, 0.88f, 1.12f, 1.30f, false},
    {"90s East Coast Brick", 3, "Hard dry snare smack and heavy chest-punching kick drum.", 10, 0.98f, 0.94f, 2.05f, true},
    {"Jazz Brush Basement", 3, "Intimate rim clicks, brushed snare texture, and warm ride bell.", 4, 1.04f, 1.10f, 1.25f, false},
    {"J-Hop Warm Tine Kit", 3, "Silky soft pocket kit designed to sit cleanly under warm keys.", 4, 0.94f, 0.95f, 1.30f, false},
    {"Subway Raw Boom-Bap", 3, "Gritty room-saturated acoustic thump with sharp vintage hats.", 10, 1.02f, 1.02f, 1.95f, true},
    {"Big Rock Arena Kit", 4, "Booming 24-inch kick & explosive roomy brass crash cymbals.", 5, 0.90f, 1.25f, 1.85f, false},
    {"Tight Pop Studio", 4, "Damped dry studio kick, focused snare body, and crisp bronze hat.", 5, 1.05f, 0.82f, 1.50f, false},
    {"Vintage Studio Soul", 4, "Warm round vintage drum head tone & classic tambourine groove.", 5, 0.96f, 1.05f, 1.65f, false},
    {"Indie Garage Trash", 4, "Overdriven room mic character with splashy resonant snare wire.", 5, 1.08f, 1.12f, 2.20f, false},
    {"Dry Session Break", 4, "Ultra-dry close-miked funk kit ready for slicing & chopping.", 5, 1.02f, 0.76f, 1.45f, false},
    {"Concert Orchestra Tymp", 4, "Deep tuned timpani lows paired with sharp orchestral wood & crash.", 5, 0.85f, 1.32f, 1.40f, false},
    {"Metal Double-Kick", 4, "Clicky beater attack kick and razor-tight high-cut snare crack.", 2, 1.15f, 0.78f, 2.15f, false},
    {"Neon Synthwave 1984", 5, "Big gated analog synth toms & wide shimmering retro clap.", 11, 0.96f, 1.20f, 1.75f, false},
    {"Future Bass Prism", 5, "Lush layered claps, booming sub kicks, and glittering perc hits.", 9, 1.04f, 1.08f, 1.80f, false},
    {"Modern Radio Dance", 5, "Clear sculpted kick-snare punch built to cut dense vocal mixes.", 1, 1.08f, 0.90f, 1.70f, false},
    {"Bubblegum Glitch Pop", 5, "Playful pitched laser percussion, bubbly toms, and bit snaps.", 9, 1.16f, 0.84f, 2.15f, false},
    {"Indie Electropop", 5, "Hybrid acoustic snare layered with warm analog synth kick.", 11, 1.02f, 0.98f, 1.55f, false},
    {"K-Pop Stadium Drop", 5, "Massive sub drop kick paired with crisp multi-layered brass clap.", 2, 1.05f, 0.96f, 2.00f, false},
    {"Foundry Anvil Forge", 6, "Clanging metallic strikes & heavily wavefolded sub kick.", 3, 0.90f, 1.15f, 2.60f, false},
    {"Modular Voltage Perc", 6, "Sharp West-Coast ping percussion & noisy voltage zaps.", 6, 1.15f, 0.85f, 2.25f, false},
    {"Dark Dystopian Drone", 6, "Slow cinema impact booms with cavernous dark noise hits.", 3, 0.85f, 1.35f, 2.40f, false},
    {"Bit-Shredder 8-Bit", 6, "Pure retro console noise & 8-bit chiptune pulse hits.", 9, 1.12f, 0.80f, 2.50f, true},
    {"Hydraulic Piston Slam", 6, "Mechanical steam bursts, anvil clanks, and distorted low punch.", 6, 0.95f, 1.05f, 2.55f, false},
    {"Circuit Bent Error", 6, "Clock-starved digital clicks paired with folded sub thumps.", 10, 1.18f, 0.78f, 2.30f, true},
    {"Afro-Cuban Salsa Jam", 7, "Warm tuned conga/bongo drums with bright cowbell & claves.", 5, 1.12f, 1.05f, 1.30f, false},
    {"Rio Carnival Samba", 7, "Deep surdo pulse, crisp shaker rattle, and sharp agogo bells.", 5, 1.06f, 1.00f, 1.40f, false},
    {"Tribal Taiko Cinema", 7, "Thunderous wooden barrel drums & sharp taiko rim sticks.", 0, 0.85f, 1.30f, 1.80f, false},
    {"Organic Foley Kitchen", 7, "Tactile wood, glass ping, and crisp metallic tick micro-perc.", 4, 1.18f, 0.75f, 1.35f, false},
    {"Desert Frame & Tabla", 7, "Resonant tuned hand drum pitched bounces & finger rolls.", 4, 1.10f, 1.12f, 1.25f, false},
    {"Reggaeton Dembow Kit", 7, "Classic punchy dembow kick + snappy rim & Latin shaker.", 1, 1.04f, 0.92f, 1.75f, false},
    {"Dancehall Yard Clash", 7, "Heavy sub bass kick, laser airhorn zap, and tight wooden snare.", 7, 0.95f, 1.08f, 1.95f, false},
    {"Bamboo & Marimba Kit", 7, "Woody tuned mallet percussion mapped cleanly for melodic beats.", 4, 1.15f, 0.96f, 1.20f, false},
};

// Rows 64..319: one block of numbered alternates per category, named and tuned by position.
constexpr const char* kMaterialWords[kKitsPerAlternateBlock] = {
    "Obsidian", "Copper", "Glass", "Velvet", "Tide",   "Signal", "Ash",    "Dawn",
    "Silt",     "Frost",  "Neon",  "Stone",  "Hollow", "Pulse",  "Drift",  "Ember",
    "Cloud",    "Wire",   "Bloom", "Grain",  "Quartz", "Mica",   "Night",  "Rain",
    "Slate",    "Cinder", "Lumen", "Vapor",  "Flint",  "Moss",   "Paper",  "Static"};

// Indexed by category, in the same order as kAlternateDescriptions and kitCategoryNames; the three
// lists have to be reordered together.
constexpr const char* kCategoryWords[kKitCategoryCount] = {"Sub",  "Edge", "Break", "Pocket",
                                                           "Room", "Pop",  "Forge", "Foley"};

constexpr const char* kAlternateDescriptions[kKitCategoryCount] = {
    "Low punch, clean transient, and tuned sub weight.",
    "Crisp edge, short body, and controlled snap.",
    "Fast groove pocket with bright, tight movement.",
    "Compact hits for quick patterns and live finger work.",
    "Open room feel with balanced body and air.",
    "Bright modern attack with a clean musical tail.",
    "Metal, grit, and motion for hard-edged patterns.",
    "Organic tuned texture for melodic rhythm beds."};

// 320 - 64 = 256 rows, exactly eight categories of 32, so dividing an alternate's index by the
// block size stays within 0..7.
constexpr int kAlternateCount = kKitCount - kNamedKitCount;
// Includes the terminator. The longest name, "Obsidian Pocket 01", takes 18 characters plus the
// terminator, which leaves five to spare.
constexpr int kAlternateNameLength = 24;

// Owns the text behind the alternates' name pointers. A struct is used because a function cannot
// return a bare array.
struct AlternateNames {
  char text[kAlternateCount][kAlternateNameLength];
};

// Writes "material category number" for each alternate, walking the categories in blocks of 32.
// Index 37 is category 1, position 5, and becomes "Signal Edge 06". Because the result initialises
// a constexpr object, a word too long for its slot stops the build instead of spilling into the
// next name.
constexpr AlternateNames buildAlternateNames() {
  AlternateNames names{};
  for (int row = 0; row < kAlternateCount; ++row) {
    const int category = row / kKitsPerAlternateBlock;
    const int position = row % kKitsPerAlternateBlock;
    char* out = names.text[row];
    int length = 0;
    for (const char* c = kMaterialWords[position]; *c; ++c) out[length++] = *c;
    out[length++] = ' ';
    for (const char* c = kCategoryWords[category]; *c; ++c) out[length++] = *c;
    out[length++] = ' ';
    // Two digits, counted from 1 and zero-padded: position 5 gives "06" and position 31 gives
    // "32". This form holds up to 99 positions.
    out[length++] = static_cast<char>('0' + (position + 1) / 10);
    out[length++] = static_cast<char>('0' + (position + 1) % 10);
    out[length] = '\0';
  }
  return names;
}

// Needs static storage, because the kit rows keep pointers into this text for as long as the
// program runs.
constexpr AlternateNames kAlternateNames = buildAlternateNames();

// Settings are whole hundredths, rounded once to the nearest 32-bit float.
constexpr float hundredths(int value) { return static_cast<float>(value / 100.0); }

// Derives one alternate purely from its category and position, so the same row comes out identical
// in every build. Category 1, position 5 gives recipe 23 % 12 = 11, pitch 1.15, decay 1.06, drive
// 1.80 and no crush. Changing a constant here retunes the alternates as a group.
constexpr StudioKit alternateKit(int category, int position) {
  // Stepping by 3 modulo 12 visits just four recipes within a category: category 0 cycles through
  // 3, 6, 9 and 0.
  const int recipe = (3 + 5 * category + 3 * position) % kRecipeCount;
  StudioKit kit{};
  kit.name = kAlternateNames.text[category * kKitsPerAlternateBlock + position];
  kit.category = category;
  kit.description = kAlternateDescriptions[category];
  kit.recipe = recipe;
  // The remainder runs 0..10, giving 0.88 to 1.18. Category plays no part, so equal positions
  // share a pitch across categories.
  kit.pitch = hundredths(88 + 3 * ((7 * (position + 1)) % 11));
  // The remainder runs 0..12, giving 0.78 to 1.26; the drive below spans 1.20 to 2.40 in the same
  // way.
  kit.decay = hundredths(78 + 4 * ((9 * position + 5 * category + 9) % 13));
  kit.drive = hundredths(120 + 10 * ((7 + 3 * category + 7 * position) % 13));
  // The second test crushes every ninth position, shifted by two per category: positions 8, 17 and
  // 26 in category 0, and 6, 15 and 24 in category 1.
  kit.crush = recipe == kCrushRecipe || (position + 2 * category) % 9 == 8;
  return kit;
}

// Joins both sources into one array, named rows first. Row 101 is alternate 37, so it is built as
// category 1, position 5.
constexpr std::array<StudioKit, kKitCount> buildKitTable() {
  std::array<StudioKit, kKitCount> rows{};
  for (int row = 0; row < kNamedKitCount; ++row) rows[row] = kNamedKits[row];
  for (int row = kNamedKitCount; row < kKitCount; ++row) {
    const int alternate = row - kNamedKitCount;
    rows[row] = alternateKit(alternate / kKitsPerAlternateBlock, alternate % kKitsPerAlternateBlock);
  }
  return rows;
}

}  // namespace

// constinit makes the build fail if the table cannot be computed at compile time, so code running
// during static initialisation elsewhere can already read it.
constinit const std::array<StudioKit, kKitCount> kitTable = buildKitTable();

constinit const std::array<const char*, kKitCategoryCount> kitCategoryNames = {
    "01 // TRAP & 808",        "02 // HOUSE & TECHNO",    "03 // DNB & BREAKS",      "04 // LO-FI & BOOM BAP",
    "05 // LIVE & ACOUSTIC",   "06 // ELECTRONIC & POP",  "07 // INDUSTRIAL & CYBER", "08 // WORLD & FOLEY"};

// Kit -1 becomes 0 and kit 320 becomes 319.
int clampKit(int kit) { return std::clamp(kit, 0, kKitCount - 1); }

// The reference points into the static table, so it stays valid and callers need not copy the row.
const StudioKit& kitRow(int kit) { return kitTable[clampKit(kit)]; }

// The table's own rows are already in range; the clamp protects recipe array lookups when a
// StudioKit is built elsewhere.
int kitRecipe(const StudioKit& kit) { return std::clamp(kit.recipe, 0, kRecipeCount - 1); }

// Tests the clamped recipe, so the answer agrees with the recipe that is actually rendered.
bool kitCrushes(const StudioKit& kit) { return kit.crush || kitRecipe(kit) == kCrushRecipe; }

// A drive of 2.40 gives 1.5, and 1.20 gives 0.75.
float relativeDrive(const StudioKit& kit) { return kit.drive / kUnityDrive; }

// The span is as long as the table, so no filter can overrun it. Filters 1..8 each yield 40 rows,
// eight named and 32 alternates; any other nonzero filter matches nothing and returns 0. Entries
// past the returned count keep their old contents.
int filterKits(int filter, std::span<int, kKitCount> rows) {
  int count = 0;
  for (int row = 0; row < kKitCount; ++row) {
    if (filter == 0 || kitTable[row].category == filter - 1) rows[count++] = row;
  }
  return count;
}

// Clamping comes before the step: 319 wraps to 0, and an out-of-range 400 counts as 319 and also
// gives 0.
int nextKit(int kit) { return (clampKit(kit) + 1) % kKitCount; }

// Adding kKitCount - 1 rather than subtracting 1 keeps the dividend non-negative, since % keeps
// the sign in C++: kit 0 gives 319, while 0 - 1 would give -1.
int previousKit(int kit) { return (clampKit(kit) + kKitCount - 1) % kKitCount; }
