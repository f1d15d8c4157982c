#pragma once

#include "platform/base/Collation.h"
#include "platform/base/UnicodeText.h"

namespace scene {

// An item's caption folded for case-insensitive search (type-ahead): folded
// when first asked for and kept until the caption changes, so that a search
// through many items does not fold every caption at every letter.
class TFoldedCaption {
 public:
  const platform::UnicodeString& Of(const platform::UnicodeString& caption) {
    if (!m_known) {
      m_folded = platform::FoldCase(caption);
      m_known = true;
    }
    return m_folded;
  }
  // The caption changed.
  void Forget() { m_known = false; }

 private:
  platform::UnicodeString m_folded;
  bool m_known { false };
};

}  // namespace scene
