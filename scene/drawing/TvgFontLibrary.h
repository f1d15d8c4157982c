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

// The font system the canvases share, as the platform's font service is one
// per process: the process's fontconfig configuration (FONTCONFIG_FILE picks
// another, as tests do), the Pango font map on it, and the fonts loaded from memory.
class TvgFontLibrary {
 public:
  static TvgFontLibrary& Instance();
  // Builds the library on a thread of its own: loading the font configuration
  // takes a while, which a program can spend on other work. Instance() waits
  // for the build under way. An empty thread when none could be started.
  static std::jthread BuildInBackground();

  TvgFontLibrary(const TvgFontLibrary&) = delete;
  TvgFontLibrary& operator=(const TvgFontLibrary&) = delete;
  ~TvgFontLibrary() = delete;  // lives as long as the process

  // A context for layouts: no hinting of metrics, grey antialiasing.
  PangoContext* Context() const { return m_context; }

  // Whether a family is installed or loaded, compared as fontconfig compares names.
  bool HasFamily(std::string_view family);
  // Whether the family has a real face of this kind (not a synthetic one).
  bool HasFace(std::string_view family, TvgFace face);
  // The family to draw with: the family itself, else the generic sans-serif one.
  std::string ResolveFamily(std::string_view family);

  // Makes the families of a font file in memory available; false when the
  // bytes hold no font. The bytes stay alive as long as the library.
  bool AddFontData(std::span<const uint8_t> bytes);
  // Grows whenever the set of fonts changes, so that caches of layouts can drop theirs.
  uint64_t GetGeneration() const { return m_generation; }

 private:
  TvgFontLibrary();
  // Weight and slant bits of the real faces of a family: bit (1 << TvgFace).
  uint8_t FacesOf(std::string_view family);

  FcConfig* m_config { nullptr };
  PangoFontMap* m_fontMap { nullptr };
  PangoContext* m_context { nullptr };
  std::map<std::string, uint8_t> m_faces;  // by family name folded to lower case
  std::vector<int> m_memoryFonts;          // descriptors of in-memory font files
  uint64_t m_generation { 0 };
};

// The face that a font style asks for, and whether that needs a decoration line.
TvgFace FaceOfStyle(TvgFontStyle style);

}  // namespace scene
