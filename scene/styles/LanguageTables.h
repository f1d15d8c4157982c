#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/base/UnicodeText.h"

namespace scene {

class TvgWideStrings;
class TvgWideStringList;

using platform::UnicodeString;

// The one active translation table of the process: lines "base text=translation",
// sorted and compared with case. Text controls pass their captions through
// Translate; switching tables re-styles every live scene.

// The translation of text in the active table; text itself when there is no
// table or no translation. While ResetLang runs, the way back to the base text.
// Every text is gathered while collecting.
UnicodeString Translate(std::u16string_view text);

// Makes the file's lines the active table; nothing happens when it is missing.
void LoadLangFromFile(const std::filesystem::path& hostPath);
// Makes a copy of lines the active table; nothing happens for nullptr.
void LoadLangFromStrings(const TvgWideStrings* lines);
// Brings every scene back to its base texts and drops the active table.
void ResetLang();
// Whether ResetLang is under way: controls that keep their base text show it.
bool LangResetting();
// Re-applies the styles of every live scene, in registration order.
void UpdateLang();
// The active table, or nullptr.
const TvgWideStringList* ActiveLang();
// An empty translation table: sorted, compared with case, each line once.
std::unique_ptr<TvgWideStringList> NewTranslationTable();

// Collecting: every text that passes Translate is kept once, sorted.
void CollectLangStart();
// The texts collected so far, or nullptr when not collecting.
TvgWideStringList* CollectLangStrings();
void CollectLangFinish();

}  // namespace scene
