/*
 * Holds the process-wide translation table and an optional list that collects every text passing
 * Translate. Loading a table first resets every scene to its base texts and then re-styles them
 * with the new table. During that reset, Translate maps translations back to their base texts.
 */
#include "scene/styles/LanguageTables.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "scene/core/TvgObject.h"
#include "scene/core/TvgWideStringList.h"

namespace scene {

namespace {

// Active is the current table and Collected is the gathering list, and each may be absent.
// Resetting is true only while ResetLang re-styles the scenes.
struct TLanguageState {
  std::unique_ptr<TvgWideStringList> Active;
  std::unique_ptr<TvgWideStringList> Collected;
  bool Resetting { false };
};

TLanguageState& State() {
  static TLanguageState state;
  return state;
}

// Installs table as the active one, after the scenes went back to base texts.
void Activate(std::unique_ptr<TvgWideStringList> table) {
  ResetLang();
  State().Active = std::move(table);
  UpdateLang();
}

}  // namespace

UnicodeString Translate(std::u16string_view text) {
  if (text.empty()) return {};
  TLanguageState& state = State();
  // Texts are collected before the active-table check, so they are gathered whether or not a table
  // is loaded.
  if (state.Collected) state.Collected->Add(UnicodeString(text));
  if (!state.Active) return UnicodeString(text);
  UnicodeString result;
  if (state.Resetting) {
    // This is a reverse lookup: a control's current caption is a translation, and its line's name
    // gives back the base text.
    const int index = state.Active->IndexOfValue(text);
    if (index >= 0) result = state.Active->GetName(index);
  } else {
    result = state.Active->GetValue(text);
  }
  // A missing translation, or an empty one, leaves the text as it was.
  return result.empty() ? UnicodeString(text) : result;
}

void LoadLangFromFile(const std::filesystem::path& hostPath) {
  std::error_code error;
  // The error_code form means a missing or unreadable path returns quietly instead of throwing.
  if (!std::filesystem::is_regular_file(hostPath, error)) return;
  std::unique_ptr<TvgWideStringList> table = NewTranslationTable();
  table->LoadFromFile(hostPath);
  Activate(std::move(table));
}

void LoadLangFromStrings(const TvgWideStrings* lines) {
  if (!lines) return;
  // Copied before the reset, which may free the list the caller handed in.
  std::unique_ptr<TvgWideStringList> table = NewTranslationTable();
  table->Assign(lines);
  Activate(std::move(table));
}

void ResetLang() {
  TLanguageState& state = State();
  if (!state.Active) return;
  struct TResetScope {
    bool& flag;
    explicit TResetScope(bool& f) : flag(f) { flag = true; }
    ~TResetScope() { flag = false; }
  };
  {
    // The scope guard clears Resetting even if UpdateLang throws. The table is dropped only after
    // the scenes have used it to find their way back.
    const TResetScope resetting(state.Resetting);
    UpdateLang();
  }
  state.Active.reset();
}

bool LangResetting() { return State().Resetting; }

void UpdateLang() {
  // A scene may come or go while its styles are re-applied.
  const std::vector<IvgScene*> scenes = SceneList();
  for (IvgScene* scene : scenes) {
    const auto& live = SceneList();
    if (std::find(live.begin(), live.end(), scene) != live.end()) scene->UpdateResource();
  }
}

const TvgWideStringList* ActiveLang() { return State().Active.get(); }

void CollectLangStart() {
  // Any table is dropped first, so Translate returns base texts while collecting. An existing
  // collection is kept and added to.
  ResetLang();
  if (!State().Collected) State().Collected = NewTranslationTable();
}

std::unique_ptr<TvgWideStringList> NewTranslationTable() {
  auto table = std::make_unique<TvgWideStringList>();
  table->SetCaseSensitive(true);
  table->SetSorted(true);
  table->SetDuplicates(dupIgnore);
  return table;
}

TvgWideStringList* CollectLangStrings() { return State().Collected.get(); }

// Ends collecting, and the collected list is destroyed; a caller must copy CollectLangStrings
// before this call.
void CollectLangFinish() { State().Collected.reset(); }

}  // namespace scene
