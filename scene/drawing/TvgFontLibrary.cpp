#include "scene/drawing/TvgFontLibrary.h"

#include <pango/pangofc-fontmap.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "platform/base/SignalsHeld.h"
#include "platform/base/ThreadPlacement.h"

namespace scene {

namespace {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FcFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;
using FontsetPtr = std::unique_ptr<PangoFontset, GObjectUnref>;

// The first layout with a font asks for the font's metrics, which Pango
// measures with a fontset of their own, named by the family fontconfig
// picked: a second match for each font, made while the layout waits. Asked
// for here, those matches run side by side as the first ones did.
std::vector<FontsetPtr> AskForMetricsFontsets(PangoContext* context, std::span<const FontsetPtr> fontsets,
                                              PangoLanguage* language) {
  std::vector<FontsetPtr> asked;
  for (const FontsetPtr& fontset : fontsets) {
    const std::unique_ptr<PangoFont, GObjectUnref> font(pango_fontset_get_font(fontset.get(), 'I'));
    if (!font) continue;
    const FontDescriptionPtr named(pango_font_describe_with_absolute_size(font.get()));
    asked.emplace_back(pango_context_load_fontset(context, named.get(), language));
  }
  return asked;
}

}  // namespace

TvgFace FaceOfStyle(TvgFontStyle style) {
  switch (style) {
    case vgFontBold: return TvgFace::Bold;
    case vgFontItalic: return TvgFace::Italic;
    case vgFontBoldItalic: return TvgFace::BoldItalic;
    default: return TvgFace::Regular;
  }
}

TvgFontLibrary& TvgFontLibrary::Instance() { return Built({}); }

TvgFontLibrary& TvgFontLibrary::Built(std::span<const TvgTextFont> firstFonts) {
  // Lives as long as the process: Pango and fontconfig hold references among
  // their caches that a teardown at exit would only half release. The first
  // call builds it; the fonts of a later call are not looked at.
  static TvgFontLibrary* library = new TvgFontLibrary(firstFonts);
  return *library;
}

std::jthread TvgFontLibrary::BuildInBackground(std::vector<TvgTextFont> firstFonts) {
  try {
    const int callerCpu = sched_getcpu();
    std::jthread builder([fonts = std::move(firstFonts)] {
      platform::LeaveStopSignalsToOtherThreads();
      platform::RunCurrentThreadBehindOthers();
      Built(fonts);
    });
    // The caller goes on with its own start meanwhile; neither should wait for the other's CPU.
    platform::KeepThreadOffCpu(builder.native_handle(), callerCpu);
    return builder;
  } catch (const std::system_error&) {
    return {};
  }
}

TvgFontLibrary::TvgFontLibrary(std::span<const TvgTextFont> firstFonts) {
  // The process's own configuration: Pango's font maps start by loading it in
  // a thread of theirs and wait for that, so a private one would be loaded
  // twice before the first line of text.
  m_config = FcConfigReference(nullptr);
  m_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_fontMap), m_config);
  m_context = pango_font_map_create_context(m_fontMap);
  // Layout metrics independent of the device transform, so cached layouts
  // draw the same under any matrix; greyscale coverage suits transparent targets.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(m_context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(m_context, FALSE);
  LoadAndShape(firstFonts);
}

// Runs while the library is being built, so no other thread can use the font
// map yet: the fontset, the FreeType face and the shaper of each font are
// made here, and the first text that uses them finds them in Pango's caches.
// Pango matches a font on threads of its own and waits for them at the font's
// first use: all fonts are asked for before any is used, so that their
// matching overlaps instead of each waiting in turn.
void TvgFontLibrary::LoadAndShape(std::span<const TvgTextFont> fonts) {
  std::vector<FontDescriptionPtr> descriptions;
  std::vector<FontsetPtr> fontsets;
  // The language a text is itemised in when its context names none, which
  // is part of the key under which Pango keeps the fontset.
  PangoLanguage* language = pango_language_get_default();
  for (const TvgTextFont& font : fonts) {
    descriptions.emplace_back(Describe(font));
    fontsets.emplace_back(pango_context_load_fontset(m_context, descriptions.back().get(), language));
  }
  const std::vector<FontsetPtr> metricsFontsets = AskForMetricsFontsets(m_context, fontsets, language);
  for (const FontDescriptionPtr& description : descriptions) {
    std::unique_ptr<PangoLayout, GObjectUnref> layout(pango_layout_new(m_context));
    pango_layout_set_font_description(layout.get(), description.get());
    pango_layout_set_text(layout.get(), "Installation 0123456789", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
  }
}

uint8_t TvgFontLibrary::FacesOf(std::string_view family) {
  std::string key = LowerAscii(family);
  if (auto found = m_faces.find(key); found != m_faces.end()) return found->second;
  std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(key.c_str()));
  std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr));
  std::unique_ptr<FcFontSet, FcFontSetDeleter> fonts(FcFontList(m_config, pattern.get(), objects.get()));
  uint8_t faces = 0;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
    bool bold = weight >= FC_WEIGHT_DEMIBOLD, italic = slant != FC_SLANT_ROMAN;
    TvgFace face =
        bold ? (italic ? TvgFace::BoldItalic : TvgFace::Bold) : (italic ? TvgFace::Italic : TvgFace::Regular);
    faces |= uint8_t(1u << unsigned(face));
  }
  m_faces.emplace(key, faces);
  return faces;
}

bool TvgFontLibrary::HasFamily(std::string_view family) { return !family.empty() && FacesOf(family) != 0; }

bool TvgFontLibrary::HasFace(std::string_view family, TvgFace face) {
  return (FacesOf(family) & (1u << unsigned(face))) != 0;
}

const std::string& TvgFontLibrary::GenericSansSerif() {
  if (!m_genericSansSerif.empty()) return m_genericSansSerif;
  std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
  FcConfigSubstitute(m_config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, FcPatternDeleter> match(FcFontMatch(m_config, pattern.get(), &result));
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch && name && *name)
    m_genericSansSerif = reinterpret_cast<const char*>(name);
  else m_genericSansSerif = "sans-serif";  // no font installed: Pango says what it draws then
  return m_genericSansSerif;
}

std::string TvgFontLibrary::ResolveFamily(std::string_view family) {
  return HasFamily(family) ? std::string(family) : GenericSansSerif();
}

TvgFontStyle TvgFontLibrary::AvailableStyle(const std::string& family, TvgFontStyle requested) {
  if (HasFace(family, FaceOfStyle(requested))) return requested;
  for (TvgFontStyle style :
       { vgFontRegular, vgFontBold, vgFontItalic, vgFontBoldItalic, vgFontUnderline, vgFontStrikeout })
    if (HasFace(family, FaceOfStyle(style))) return style;
  return requested;
}

PangoFontDescription* TvgFontLibrary::Describe(const TvgTextFont& font) {
  std::string family = ResolveFamily(font.Family);
  TvgFontStyle style = AvailableStyle(family, font.Style);
  TvgFace face = FaceOfStyle(style);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family.c_str());
  bool bold = face == TvgFace::Bold || face == TvgFace::BoldItalic;
  bool italic = face == TvgFace::Italic || face == TvgFace::BoldItalic;
  pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // The size is pixels at 96 dots per inch whatever fontconfig's resolution says.
  pango_font_description_set_absolute_size(description, double(font.Size) * PANGO_SCALE);
  return description;
}

bool TvgFontLibrary::FaceHasCharacter(const TvgTextFont& font, char32_t c) {
  const FontDescriptionPtr description(Describe(font));
  const std::unique_ptr<PangoFont, GObjectUnref> face(pango_context_load_font(m_context, description.get()));
  return face && pango_font_has_char(face.get(), gunichar(c));
}

bool TvgFontLibrary::AddFontData(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return false;
  // An anonymous in-memory file: fontconfig, FreeType and HarfBuzz open fonts by
  // name, and the descriptor keeps the bytes alive with no file on disk.
  int fd = memfd_create("font", MFD_CLOEXEC);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      close(fd);
      return false;
    }
    written += size_t(n);
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (!FcConfigAppFontAddFile(m_config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
    close(fd);
    return false;
  }
  m_memoryFonts.push_back(fd);
  m_faces.clear();
  m_genericSansSerif.clear();
  pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(m_fontMap));
  ++m_generation;
  return true;
}

}  // namespace scene
