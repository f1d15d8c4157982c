#pragma once

#include <memory>

namespace scene {

class TvgFont;

// Lets the user choose a font's family, size and style.
class IvgFontDialog {
 public:
  virtual ~IvgFontDialog() = default;
  // Starts from font; true with the choice written into font when confirmed.
  virtual bool Execute(TvgFont& font) = 0;
};

// The toolkit's own: the families fontconfig knows, a size and a style.
std::unique_ptr<IvgFontDialog> MakeToolkitFontDialog();

}  // namespace scene
