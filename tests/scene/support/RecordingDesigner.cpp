/*
 * Implements a test designer that turns each call it gets into one line of text in Calls,
 * installing itself as the global designer when constructed. NameOf prints "nil" for a null
 * component. Take joins the lines and clears them, and CountOf counts exact matches.
 */
#include "tests/scene/support/RecordingDesigner.h"

#include <algorithm>

#include "platform/base/UnicodeText.h"
#include "scene/core/TvgObject.h"

namespace scene::testing {
namespace {

std::string NameOf(const TComponent* component) {
  return component ? platform::Utf16ToUtf8(component->GetName()) : "nil";
}

}  // namespace

TDesignerLog::TDesignerLog() { vgDesigner = this; }

TDesignerLog::~TDesignerLog() = default;

void TDesignerLog::SelectObject(TComponent*, TvgObject* object, std::span<TvgObject* const> multiSelection) {
  std::string line = "Select(" + NameOf(object);
  // The first extra name follows ';' and later ones follow ','; object A with selection B, C gives
  // "Select(A;B,C)".
  for (size_t i = 0; i < multiSelection.size(); ++i) line += (i ? "," : ";") + NameOf(multiSelection[i]);
  Calls.push_back(line + ")");
}

void TDesignerLog::Modified(TComponent*) { Calls.push_back("Modified"); }

UnicodeString TDesignerLog::UniqueName(TComponent* designer, const UnicodeString& baseName) {
  // Numbering starts at 1 and skips any name the designer component already finds; with Root1
  // taken, base "Root" gives Root2; with a null designer, Root1 is returned at once; only the name
  // chosen is logged.
  for (int i = 1;; ++i) {
    const UnicodeString name = baseName + platform::FromAscii(std::to_string(i));
    if (designer && designer->FindComponent(name)) continue;
    Calls.push_back("UniqueName(" + platform::Utf16ToUtf8(baseName) + ")=" + platform::Utf16ToUtf8(name));
    return name;
  }
}

// The answer comes only from Marked, not from earlier SelectObject calls.
bool TDesignerLog::IsSelected(TComponent*, TObject* object) {
  return std::find(Marked.begin(), Marked.end(), object) != Marked.end();
}

void TDesignerLog::EditStyle(TvgResources*, const UnicodeString& styleName) {
  Calls.push_back("EditStyle(" + platform::Utf16ToUtf8(styleName) + ")");
}

void TDesignerLog::AddObject(TvgObject* object) { Calls.push_back("Add(" + NameOf(object) + ")"); }

void TDesignerLog::DeleteObject(TvgObject* object) { Calls.push_back("Delete(" + NameOf(object) + ")"); }

std::string TDesignerLog::Take() {
  std::string all;
  // Lines are joined by single spaces: "Modified" then "Add(A)" gives "Modified Add(A)".
  for (const std::string& line : Calls) all += (all.empty() ? "" : " ") + line;
  Calls.clear();
  return all;
}

// Only whole lines that match exactly are counted.
int TDesignerLog::CountOf(const std::string& line) const { return int(std::count(Calls.begin(), Calls.end(), line)); }

}  // namespace scene::testing
