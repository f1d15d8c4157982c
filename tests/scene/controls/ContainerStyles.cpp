/*
 * Holds style text for the container controls as bare child objects with no root object or closing
 * end of their own, indented two spaces, so the text only parses once it is spliced inside another
 * sheet's root object. The scroll box and tree view styles share one part tree built by a macro,
 * and the tree view adds a selection brush after it. The tree item style lines up a button, a
 * check box and a text from the left, and the tab control style has no parts at all.
 */
#include "tests/scene/controls/ContainerStyles.h"

namespace scene::testing {

// Shared part tree, expanded twice through string literal concatenation so both styles get
// identical copies. The content layout fills the background, the thin vertical bar and the size
// grip start hidden, and the horizontal bar sets no Orientation, so it keeps its class's own.
#define SCROLL_BOX_PARTS                          \
  u"    object TvgLayout\r\n"                     \
  u"      ResourceName = 'background'\r\n"        \
  u"      Align = vaContents\r\n"                 \
  u"      object TvgLayout\r\n"                   \
  u"        ResourceName = 'content'\r\n"         \
  u"        Align = vaClient\r\n"                 \
  u"      end\r\n"                                \
  u"      object TvgScrollBar\r\n"                \
  u"        ResourceName = 'vscrollbar'\r\n"      \
  u"        Align = vaRight\r\n"                  \
  u"        Width = 16\r\n"                       \
  u"        Orientation = vgVertical\r\n"         \
  u"      end\r\n"                                \
  u"      object TvgScrollBar\r\n"                \
  u"        ResourceName = 'hscrollbar'\r\n"      \
  u"        Align = vaBottom\r\n"                 \
  u"        Height = 16\r\n"                      \
  u"      end\r\n"                                \
  u"      object TvgSmallScrollBar\r\n"           \
  u"        ResourceName = 'vsmallscrollbar'\r\n" \
  u"        Align = vaRight\r\n"                  \
  u"        Width = 8\r\n"                        \
  u"        Visible = False\r\n"                  \
  u"        Orientation = vgVertical\r\n"         \
  u"      end\r\n"                                \
  u"      object TvgLayout\r\n"                   \
  u"        ResourceName = 'sizegrip'\r\n"        \
  u"        Align = vaBottomRight\r\n"            \
  u"        Width = 16\r\n"                       \
  u"        Height = 16\r\n"                      \
  u"        Visible = False\r\n"                  \
  u"      end\r\n"                                \
  u"    end\r\n"

// Every line ends in CR LF, and each object is closed by its own end, so a style added here needs
// its matching end line.
const char16_t* const kContainerStyles =
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'scrollboxstyle'\r\n"
    SCROLL_BOX_PARTS
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'treeviewstyle'\r\n"
    SCROLL_BOX_PARTS
    u"    object TvgBrushObject\r\n"
    u"      ResourceName = 'selection'\r\n"
    u"      Brush.Color = '#FF3C85C8'\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'treeviewitemstyle'\r\n"
    u"    object TvgSpeedButton\r\n"
    u"      ResourceName = 'button'\r\n"
    u"      Align = vaLeft\r\n"
    u"      Width = 16\r\n"
    u"    end\r\n"
    u"    object TvgCheckBox\r\n"
    u"      ResourceName = 'check'\r\n"
    u"      Align = vaLeft\r\n"
    u"      Width = 18\r\n"
    u"      CanFocused = False\r\n"
    u"    end\r\n"
    u"    object TvgText\r\n"
    u"      ResourceName = 'text'\r\n"
    u"      Align = vaClient\r\n"
    u"      HitTest = False\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'tabcontrolstyle'\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'tabitemstyle'\r\n"
    u"    object TvgText\r\n"
    u"      ResourceName = 'text'\r\n"
    u"      Align = vaClient\r\n"
    u"      HitTest = False\r\n"
    u"    end\r\n"
    u"  end\r\n";

#undef SCROLL_BOX_PARTS

}  // namespace scene::testing
