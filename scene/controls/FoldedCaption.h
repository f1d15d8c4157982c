#pragma once

#include "platform/base/Collation.h"
#include "platform/base/UnicodeText.h"

namespace scene {

// An item's caption folded for case-insensitive search (type-ahead): kept
// with the caption it was folded from and folded again only when that
// changed, so that a search through many items does not fold every caption
// at every letter.
class TFoldedCaption {
 public:
  const platform::UnicodeString& Of(const platform::UnicodeString& caption) {
    if (!m_known || caption != m_caption) {
      m_caption = caption;
      m_folded = platform::FoldCase(caption);
      m_known = true;
    }
    return m_folded;
  }

 private:
  platform::UnicodeString m_caption;
  platform::UnicodeString m_folded;
  bool m_known { false };
};

}  // namespace scene
