#pragma once

#include <memory>

#include "scene/core/TvgStringHash.h"
#include "scene/core/TvgWideStringList.h"

namespace scene {

// A string list that answers IndexOf and IndexOfName from hash tables built
// on the first lookup after a change. A string held several times yields its
// last index.
class THashedStringList : public TvgWideStringList {
 public:
  THashedStringList() = default;

  int IndexOf(std::u16string_view text) const override;
  int IndexOfName(std::u16string_view name) const override;

 protected:
  void Changed() override;

 private:
  WideString KeyOf(std::u16string_view text) const;
  void CheckCaseRule() const;
  void UpdateValueHash() const;
  void UpdateNameHash() const;

  // Lookup caches, rebuilt on demand.
  mutable std::unique_ptr<TvgStringHash> m_valueHash;
  mutable std::unique_ptr<TvgStringHash> m_nameHash;
  mutable bool m_valueHashValid { false };
  mutable bool m_nameHashValid { false };
  // The case rule the tables were built with; a change of it rebuilds them.
  mutable bool m_hashedCaseSensitive { false };
};

}  // namespace scene
