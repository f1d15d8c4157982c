#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "scene/drawing/DrawingTypes.h"

namespace scene {

// The faces a family may really have; Pango would synthesise the missing ones.
enum class TvgFace : uint8_t { Regular, Bold, Italic, BoldItalic };

// What a text is drawn with: the family as named, the em height in pixels, the style.
struct TvgTextFont {
  std::string Family;
  float Size { 11 };
  TvgFontStyle Style { vgFontRegular };
};

// The font system the canvases share, as the platform's font service is one
// per process: the process's fontconfig configuration (FONTCONFIG_FILE picks
// another, as tests do), the Pango font map on it, and the fonts loaded from memory.
class TvgFontLibrary {
 public:
  static TvgFontLibrary& Instance();
  // Builds the library on a thread of its own, kept off the caller's CPU:
  // loading the font configuration takes a while, which a program can spend
  // on other work. Instance() waits for the build under way. An empty thread
  // when none could be started.
  // The fonts given (those a first frame draws with) are loaded as part of
  // the build, and a line shaped with each, so that the first text drawn
  // finds them ready.
  static std::jthread BuildInBackground(std::vector<TvgTextFont> firstFonts = {});

  TvgFontLibrary(const TvgFontLibrary&) = delete;
  TvgFontLibrary& operator=(const TvgFontLibrary&) = delete;
  ~TvgFontLibrary() = delete;  // lives as long as the process

  // A context for layouts: no hinting of metrics, grey antialiasing.
  PangoContext* Context() const { return m_context; }

  // Whether a family is installed or loaded, compared as fontconfig compares names.
  bool HasFamily(std::string_view family);
  // Whether the family has a real face of this kind (not a synthetic one).
  bool HasFace(std::string_view family, TvgFace face);
  // The family to draw with: the family itself, else the installed family
  // that fontconfig gives for the generic sans-serif one.
  std::string ResolveFamily(std::string_view family);
  // The style that is drawn for a requested one: the requested one when the
  // family has it, else the first that it has, among the six in order.
  TvgFontStyle AvailableStyle(const std::string& family, TvgFontStyle requested);
  // The description a text in the font is laid out with: the family resolved,
  // a style the family has, the size in pixels.
  PangoFontDescription* Describe(const TvgTextFont& font);
  // Whether the face a text in the font is laid out with has the character
  // (a code point) itself; Pango draws one it lacks in another face.
  bool FaceHasCharacter(const TvgTextFont& font, char32_t c);

  // Makes the families of a font file in memory available; false when the
  // bytes hold no font. The bytes stay alive as long as the library.
  bool AddFontData(std::span<const uint8_t> bytes);
  // Grows whenever the set of fonts changes, so that caches of layouts can drop theirs.
  uint64_t GetGeneration() const { return m_generation; }

 private:
  explicit TvgFontLibrary(std::span<const TvgTextFont> firstFonts);
  static TvgFontLibrary& Built(std::span<const TvgTextFont> firstFonts);
  void LoadAndShape(std::span<const TvgTextFont> fonts);
  // Weight and slant bits of the real faces of a family: bit (1 << TvgFace).
  uint8_t FacesOf(std::string_view family);
  // The family fontconfig matches to "sans-serif" in the default language:
  // naming it rather than the generic name lets a missing family share the
  // fontsets Pango keeps under the family's real name, and gives the style
  // fallback that family's real faces.
  const std::string& GenericSansSerif();

  FcConfig* m_config { nullptr };
  PangoFontMap* m_fontMap { nullptr };
  PangoContext* m_context { nullptr };
  std::map<std::string, uint8_t> m_faces;  // by family name folded to lower case
  std::vector<int> m_memoryFonts;          // descriptors of in-memory font files
  std::string m_genericSansSerif;          // empty until asked for, and after the fonts change
  uint64_t m_generation { 0 };
};

// The face that a font style asks for, and whether that needs a decoration line.
TvgFace FaceOfStyle(TvgFontStyle style);

}  // namespace scene
