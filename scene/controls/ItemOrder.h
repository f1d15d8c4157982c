#pragma once

#include "platform/base/UnicodeText.h"
#include "scene/core/TEvent.h"
#include "scene/core/TvgObject.h"

namespace scene {

// The order in which a list or tree sorts its items: the control's OnCompare
// when one is set, else the captions compared without regard to case. The
// handler is read at each comparison, so a handler set while sorting counts.
template <class Item>
auto ItemOrder(const TEvent<Item*, Item*, int&>& onCompare) {
  return [&onCompare](TvgObject* a, TvgObject* b) {
    Item* first = dynamic_cast<Item*>(a);
    Item* second = dynamic_cast<Item*>(b);
    int order = 0;
    if (onCompare) onCompare(first, second, order);
    else order = platform::CompareText(first->GetText(), second->GetText());
    return order < 0;
  };
}

}  // namespace scene
