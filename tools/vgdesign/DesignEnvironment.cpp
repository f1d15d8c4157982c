/*
 * Implements the scene's designer hooks for vgdesign. The constructor installs the object as
 * vgDesigner; SelectObject and Modified record what the scene reports and pass it on to the
 * handlers set from outside. Every change of the selection or of the modified state ends in
 * Changed, which calls the change handler. UniqueName searches the designer's whole ownership
 * tree, so a generated name is not reused at any depth below it.
 */
#include "tools/vgdesign/DesignEnvironment.h"

#include <algorithm>
#include <string>

#include "platform/base/UnicodeText.h"

namespace vgdesign {
namespace {

using scene::TComponent;
using scene::UnicodeString;

// Whether a component owned by root, or below one it owns, has the name.
bool NameTaken(const TComponent& root, const UnicodeString& name) {
  // FindComponent checks only root's own components; the loop then descends into each owned
  // component, so a name is found at every depth.
  if (root.FindComponent(name)) return true;
  for (int i = 0; i < root.GetComponentCount(); ++i)
    if (const TComponent* owned = root.GetComponent(i); owned && NameTaken(*owned, name)) return true;
  return false;
}

}  // namespace

TDesignEnvironment::TDesignEnvironment() { scene::vgDesigner = this; }

TDesignEnvironment::~TDesignEnvironment() = default;

void TDesignEnvironment::SelectObject(TComponent*, scene::TvgObject* object,
                                      std::span<scene::TvgObject* const> multiSelection) {
  m_selection = object;
  // The multi-selection is kept as TWeakRef entries, which IsSelected reads back through Get.
  m_extra.assign(multiSelection.begin(), multiSelection.end());
  // The select handler runs before Changed, so the object reaches the select handler before the
  // change handler is told.
  if (m_onSelect) m_onSelect(object);
  Changed();
}

void TDesignEnvironment::Modified(TComponent*) {
  m_modified = true;
  if (m_onModified) m_onModified();
  Changed();
}

void TDesignEnvironment::SetModified(bool value) {
  m_modified = value;
  Changed();
}

// "TvgRectangle" gives "Rectangle1", then "Rectangle2"; other names get a number.
UnicodeString TDesignEnvironment::UniqueName(TComponent* designer, const UnicodeString& baseName) {
  // A leading Tvg is stripped: "TvgRectangle" gives "Rectangle", tried as "Rectangle1",
  // "Rectangle2" and so on until NameTaken finds none. With no designer the first candidate is
  // returned. An empty base or plain "Tvg" gives "Object1".
  UnicodeString base = baseName.starts_with(u"Tvg") ? baseName.substr(3) : baseName;
  if (base.empty()) base = u"Object";
  for (int i = 1;; ++i) {
    const UnicodeString name = base + platform::FromAscii(std::to_string(i));
    if (!designer || !NameTaken(*designer, name)) return name;
  }
}

bool TDesignEnvironment::IsSelected(TComponent*, scene::TObject* object) {
  // The primary selection is checked first; then each multi-selection entry is compared by
  // address.
  if (object && object == m_selection.Get()) return true;
  return std::any_of(m_extra.begin(), m_extra.end(),
                     [object](const scene::TWeakRef<scene::TvgObject>& entry) { return entry.Get() == object; });
}

void TDesignEnvironment::EditStyle(scene::TvgResources*, const UnicodeString& styleName) {
  if (m_onMessage)
    m_onMessage(u"The style " + styleName +
                u" is in the scene's style sheet while vgdesign runs; vgdesign has no window that edits a style, "
                u"and a scene file does not keep the sheet.");
}

void TDesignEnvironment::Changed() {
  if (m_onChange) m_onChange();
}

}  // namespace vgdesign
