// Answers every host request, forwarding each to the part that owns the matter.
#include <cstring>
#include <new>

#include "host/editor_bridge.h"
#include "host/effect_record.h"
#include "host/host_text.h"
#include "host/midi_input.h"
#include "host/output_pins.h"
#include "host/plugin_identity.h"
#include "host/plugin_instance.h"
#include "host/sample_requests.h"
#include "host/state_chunk.h"
#include "shared/vendor_requests.h"
#include "kits/kit_table.h"
#include "host/kit_selection.h"

namespace {

constexpr const char* kCanDoTexts[] = {
    "receiveVstEvents",       "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
    "receiveVstTimeInfo",     "conformsToWindowRules", "bypass", "MidiKeyBasedInstrumentRule",
    "1in1out",                "2in2out",             "noIn32Out",
};

// An exact, case-sensitive match. An unlisted text gets 0, which in VST 2 means "don't know"
// rather than a firm no (-1).
VstIntPtr canDo(const char* text) {
  for (const char* known : kCanDoTexts)
    if (std::strcmp(text, known) == 0) return 1;
  return 0;
}

VstIntPtr vendorSpecific(PluginInstance& instance, VstInt32 index, VstIntPtr value, void* ptr) {
  switch (index) {
    case kEditorObjectsQuery: return editorGraphicsObjects();
    case kSampleRequestCode: return answerSampleRequest(instance, value, ptr);
    default: return 0;  // another plug-in's request
  }
}

// Hosts pass indexes as signed; anything negative is out of range too.
bool indexWithin(VstInt32 index, unsigned last) { return static_cast<unsigned>(index) <= last; }

VstIntPtr copyText(void* ptr, const char* text, std::size_t limit) {
  if (!ptr) return 0;
  copyHostText(static_cast<char*>(ptr), text, limit);
  return 1;
}

VstIntPtr setProgram(PluginInstance& instance, VstIntPtr value) {
  // The cast turns a negative value into a huge one, so a single comparison refuses both ends: -1
  // becomes the largest uintptr_t.
  if (static_cast<std::uintptr_t>(value) > kKitCount - 1) return 0;
  selectKit(instance, static_cast<int>(value));
  invalidateEditorWindow(instance);
  return 1;
}

// The effect record outlives the instance on purpose: some hosts still call through it
// after closing, and every such call must find a null object rather than freed memory.
VstIntPtr closeEffect(AEffect* effect, PluginInstance* instance) {
  destroyInstance(instance);
  effect->object = nullptr;
  effect->user = nullptr;
  return 1;
}

// Out of memory the host gets no chunk rather than an exception through its call.
VstIntPtr getChunk(PluginInstance& instance, void* ptr) {
  if (!ptr) return 0;
  try {
    // Built into a member, not a local, because the host is handed a pointer into this string and
    // reads it after the call returns. The pointer holds until the string is next changed or the
    // instance is destroyed.
    buildStateChunk(instance, instance.chunkText);
  } catch (const std::bad_alloc&) {
    instance.chunkText.clear();
    return 0;
  }
  *static_cast<const char**>(ptr) = instance.chunkText.c_str();
  // The size leaves out the terminator that c_str() adds.
  return static_cast<VstIntPtr>(instance.chunkText.size());
}

using ParameterText = void (*)(const PluginInstance&, int, char*, std::size_t);

// The shared guard of the three parameter text requests: the `text` function runs only with a
// buffer and a valid index, and is told the limit it must write within.
VstIntPtr parameterText(const PluginInstance& instance, VstInt32 index, void* ptr, ParameterText text) {
  if (!ptr || !isParameterIndex(index)) return 0;
  text(instance, index, static_cast<char*>(ptr), kParameterTextLimit);
  return 1;
}

// These two drop the instance to fit ParameterText; parameterDisplay takes one and is passed
// directly.
void nameText(const PluginInstance&, int index, char* text, std::size_t size) { parameterName(index, text, size); }
void labelText(const PluginInstance&, int index, char* text, std::size_t size) { parameterLabel(index, text, size); }

}  // namespace

VstIntPtr dispatchOpcode(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // After effClose the object is null, so a late request of whatever kind ends here with 0.
  PluginInstance* instance = instanceOf(effect);
  if (!instance) return 0;
  switch (opcode) {
    case effOpen: return 0;
    case effClose: return closeEffect(effect, instance);
    case effSetProgram: return setProgram(*instance, value);
    case effGetProgram: return instance->currentKit;
    case effSetProgramName: return 1;
    case effGetProgramName: {
      const int kit = instance->currentKit;
      // A currentKit outside the table falls back to the name of row 0 instead of reading beyond
      // the rows; -1 fails the check because it is compared as unsigned.
      return copyText(ptr, kitRow(indexWithin(kit, kKitCount - 1) ? kit : 0).name, kProgramNameLimit);
    }
    case effGetParamLabel: return parameterText(*instance, index, ptr, labelText);
    case effGetParamDisplay: return parameterText(*instance, index, ptr, parameterDisplay);
    case effGetParamName: return parameterText(*instance, index, ptr, nameText);
    case effSetSampleRate:
      // The rate must be set first: `opt` goes only to the engine, and the remake that follows
      // receives nothing but the instance.
      setEngineRate(instance->engine, opt);
      remakeKitSoundsAtHostRate(*instance);
      return 1;
    case effSetBlockSize: return 1;
    case effMainsChanged: return 1;
    case effEditGetRect:
      // The host receives the address of the instance's own rectangle, not a copy, so editorRect
      // has to stay in place as long as the instance lives.
      if (!ptr) return 0;
      *static_cast<ERect**>(ptr) = &instance->editor.editorRect;
      return 1;
    // A null parent window is refused before any attempt to open.
    case effEditOpen: return ptr && openEditorWindow(*instance, ptr) ? 1 : 0;
    case effEditClose: closeEditorWindow(*instance); return 1;
    case effEditKey: return 1;
    case effEditIdle: return 1;
    case effGetChunk: return getChunk(*instance, ptr);
    case effSetChunk:
      // `value` is the byte count. Zero and negative counts must be stopped before the cast to
      // size_t, where -1 would become an enormous length.
      if (!ptr || value <= 0) return 0;
      return applyStateChunk(*instance, static_cast<const char*>(ptr), static_cast<std::size_t>(value)) ? 1 : 0;
    case effProcessEvents:
      if (!ptr) return 0;
      playMidiEvents(*instance, static_cast<const VstEvents*>(ptr));
      return 1;
    case effGetProgramNameIndexed:
      // The program comes in `index` here, while effSetProgram passes it in `value`; hence the two
      // separate range checks.
      if (!indexWithin(index, kKitCount - 1)) return 0;
      return copyText(ptr, kitRow(index).name, kProgramNameLimit);
    case effGetOutputProperties:
      if (!ptr || !indexWithin(index, kOutputCount - 1)) return 0;
      fillOutputProperties(*instance, index, *static_cast<VstPinProperties*>(ptr));
      return 1;
    case effGetPlugCategory: return kPlugCategSynth;
    case effGetEffectName: return copyText(ptr, kEffectName, kIdentityTextLimit);
    case effGetVendorString: return copyText(ptr, kVendorName, kIdentityTextLimit);
    case effGetProductString: return copyText(ptr, kProductName, kIdentityTextLimit);
    case effGetVendorVersion: return kVendorVersion;
    case effGetVstVersion: return kVstVersion;
    case effCanDo: return ptr ? canDo(static_cast<const char*>(ptr)) : 0;
    case effVendorSpecific: return vendorSpecific(*instance, index, value, ptr);
    case effEditKeyDown:
      // Without an open window the key is not offered to the editor, and 0 tells the host it was
      // not used.
      return instance->editor.editorWindow && editorKeyDown(*instance, index, static_cast<int>(value)) ? 1 : 0;
    default: return 0;
  }
}
