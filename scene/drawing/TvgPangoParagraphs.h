#pragma once

#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/drawing/TvgParagraphLayouts.h"

namespace scene {

// Paragraph layouts of the Cairo canvas's text engine, Pango, at 72 units an
// inch without hinted metrics, so that sizes are the caller's units on screen
// and paper alike.
class TvgPangoParagraphs final : public TvgParagraphLayouts {
 public:
  explicit TvgPangoParagraphs(std::string family);
  ~TvgPangoParagraphs() override;

  std::vector<Line> Add(const TvgParagraph& paragraph) override;
  void Clear() override { m_layouts.clear(); }
  size_t Count() const override { return m_layouts.size(); }

  // A line of a paragraph for pango_cairo_show_layout_line; null when there is no such line.
  PangoLayoutLine* LineAt(size_t paragraph, int line) const;

 private:
  struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
  };
  using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

  LayoutPtr MakeLayout(const TvgParagraph& paragraph) const;

  std::string m_family;
  PangoContext* m_context { nullptr };
  std::vector<LayoutPtr> m_layouts;
};

}  // namespace scene
