#pragma once

#include <string>
#include <vector>

#include "scene/visual/TvgDesigner.h"

namespace scene::testing {

// A designer that writes each call it receives as one line ("Modified",
// "Select(A;B,C)", "UniqueName(Root)=Root1", "Delete(A)", "Add(A)",
// "EditStyle(buttonstyle)") and installs itself in vgDesigner while it lives.
// Names are the base name with the first free number.
class TDesignerLog : public TvgDesigner {
 public:
  TDesignerLog();
  ~TDesignerLog() override;

  void SelectObject(TComponent* designer, TvgObject* object, std::span<TvgObject* const> multiSelection) override;
  void Modified(TComponent* designer) override;
  UnicodeString UniqueName(TComponent* designer, const UnicodeString& baseName) override;
  bool IsSelected(TComponent* designer, TObject* object) override;
  void EditStyle(TvgResources* resources, const UnicodeString& styleName) override;
  void AddObject(TvgObject* object) override;
  void DeleteObject(TvgObject* object) override;

  // The lines so far, joined by spaces, and forgotten.
  std::string Take();
  int CountOf(const std::string& line) const;

  std::vector<std::string> Calls;
  // What IsSelected answers true for.
  std::vector<TObject*> Marked;
};

}  // namespace scene::testing
