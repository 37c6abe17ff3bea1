#include "host/session_vault.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "host/editor_bridge.h"
#include "host/plugin_instance.h"
#include "host/state_chunk.h"

namespace {

constexpr std::string_view kEqSection = "|EQ2:";
constexpr long kEqTerminators = 18;  // the view flag's and one per EQ group: master, then 16 pads

// A file cut short by a crash or a full disk is refused rather than half applied: the text must
// reach the end of its last section, the EQ section with all of its groups.
bool sessionTextComplete(std::string_view text) {
  if (!text.starts_with(kChunkHeader)) return false;
  const std::size_t eq = text.find(kEqSection);
  if (eq == std::string_view::npos) return false;
  const std::string_view section = text.substr(eq + kEqSection.size());
  return std::count(section.begin(), section.end(), ';') >= kEqTerminators;
}

int sessionKit(std::string_view text) {
  const std::string_view afterHeader = text.substr(std::string_view(kChunkHeader).size());
  int kit = -1;
  const auto [end, error] = std::from_chars(afterHeader.data(), afterHeader.data() + afterHeader.size(), kit);
  return error == std::errc() && end != afterHeader.data() + afterHeader.size() && *end == ':' ? kit : -1;
}

bool applySession(PluginInstance& instance, const std::string& text) {
  if (!applyStateChunk(instance, text.data(), text.size(), ChunkForm::Vault)) return false;
  instance.editor.sessionRecoverable = true;
  invalidateEditorWindow(instance);
  return true;
}

}  // namespace

void markSessionChanged(PluginInstance& instance, std::uint64_t now) { markSessionDirty(instance.vault.debounce, now); }

bool saveSessionNow(PluginInstance& instance) {
  std::string text;
  buildStateChunk(instance, text, ChunkForm::Vault);
  if (!saveSession(text)) return false;
  instance.editor.sessionRecoverable = true;
  instance.vault.debounce.dirty = false;
  return true;
}

void saveSessionWhenDue(PluginInstance& instance, std::uint64_t now) {
  // Edits below host/ (the pattern tools) only raise a flag; the wait counts from the check that sees it.
  if (instance.sessionChanged.load()) {
    instance.sessionChanged.store(false);
    markSessionChanged(instance, now);
  }
  if (sessionSaveDue(instance.vault.debounce, now)) saveSessionNow(instance);
}

SessionOffer sessionOffer() {
  const std::optional<SavedSession> saved = readSession();
  if (!saved || !sessionTextComplete(saved->text)) return {};
  return {true, sessionKit(saved->text), saved->savedAt};
}

bool recoverSession(PluginInstance& instance) {
  const std::optional<SavedSession> saved = readSession();
  if (!saved || !sessionTextComplete(saved->text)) return false;
  std::string replaced;  // the whole project state, so that undoing the recovery loses nothing
  buildStateChunk(instance, replaced);
  if (!applySession(instance, saved->text)) return false;
  instance.vault.replacedState = std::move(replaced);
  return true;
}

bool undoRecovery(PluginInstance& instance) {
  if (instance.vault.replacedState.empty()) return false;
  const std::string replaced = std::move(instance.vault.replacedState);
  instance.vault.replacedState.clear();
  applyStateChunk(instance, replaced.data(), replaced.size());
  invalidateEditorWindow(instance);
  return true;
}
