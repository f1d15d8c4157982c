#pragma once

#include "platform/base/Collation.h"
#include "platform/base/UnicodeText.h"

namespace scene {

// An item's caption folded for case-insensitive search (type-ahead): folded
// once and again only after the item forgot it on a change of caption, so
// that a search through many items does not fold every caption at every
// letter. No copy of the caption is kept: a list holds its rows by the
// thousand.
class TFoldedCaption {
 public:
  const platform::UnicodeString& Of(const platform::UnicodeString& caption) {
    if (!m_known) {
      m_folded = platform::FoldCase(caption);
      m_known = true;
    }
    return m_folded;
  }
  // The caption changed: it is folded afresh when next asked for.
  void Forget() {
    m_known = false;
    m_folded = platform::UnicodeString();
  }

 private:
  platform::UnicodeString m_folded;
  bool m_known { false };
};

}  // namespace scene
