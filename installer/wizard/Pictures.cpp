#include "installer/wizard/Pictures.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/window/PngFile.h"
#include "scene/forms/TForm.h"
#include "scene/shapes/TvgImage.h"
#include "scene/styles/TvgResources.h"

namespace installer {

namespace {

constexpr PictureSlot kWizard[] = {
  { u"Image3", u"PICLOGO" },
  { u"Image1", u"PICEMBLEM" },
  { u"ImageClose", u"PICCLOSE" },
  { u"ImageMinimalize", u"PICMINIMIZE" },
  { u"Image4", u"PICQUESTION" },
  { u"FinalImage", u"PICFINAL" },
  { u"LogoFinalImage", u"PICLOGOLIGHT" },
  { u"Image5", u"PICDISK" },
  { u"Image2", u"PICPRINT" },
};

constexpr PictureSlot kSlides[] = {
  { u"MainBaseImage1", u"PICSLIDE1" }, { u"MainBaseImage2", u"PICSLIDE2" }, { u"MainBaseImage3", u"PICSLIDE3" },
  { u"MainBaseImage4", u"PICSLIDE4" }, { u"MainBaseImage5", u"PICSLIDE5" }, { u"MainBaseImage6", u"PICSLIDE6" },
};

constexpr PictureSlot kMessage[] = {
  { u"ImageSpecimenWarning", u"PICWARNING" },
};

}  // namespace

std::span<const PictureSlot> WizardPictures() { return kWizard; }
std::span<const PictureSlot> SlideshowPictures() { return kSlides; }
std::span<const PictureSlot> MessagePictures() { return kMessage; }

void LoadWindowStyleSheet(const FileOpHost& resources, scene::TForm& form) {
  const std::span<const uint8_t> sheet = resources.Resource(kWizardStyleSheet);
  if (sheet.empty()) throw platform::Exception("the program has no window style sheet");
  auto* sheetComponent = dynamic_cast<scene::TvgResources*>(form.FindComponent(u"vgResources1"));
  if (!sheetComponent) throw platform::Exception("the window has no style sheet vgResources1");
  sheetComponent->GetResource()->SetText(platform::Utf8ToUtf16Lenient(std::string(sheet.begin(), sheet.end())));
}

platform::WindowIcon ReadWindowIcon(const FileOpHost& resources) {
  platform::BgraImage picture;
  try {
    picture = platform::ReadPngBytes(resources.Resource(u"PICWINDOWICON"));
  } catch (const platform::EReadError&) {
    return {};  // a window without an icon still works
  }
  platform::WindowIcon icon { picture.width, picture.height, {} };
  icon.argb.reserve(size_t(picture.width) * size_t(picture.height));
  for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
    const uint8_t* bgra = &picture.pixels[i];
    icon.argb.push_back(uint32_t(bgra[3]) << 24 | uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0]);
  }
  return icon;
}

void LoadPicture(const FileOpHost& resources, scene::TvgImage& image, std::u16string_view resource) {
  const std::span<const uint8_t> bytes = resources.Resource(resource);
  if (bytes.empty()) return;
  platform::TMemoryStream stream(bytes.data(), bytes.size());
  image.GetBitmap()->LoadFromStream(stream);
}

}  // namespace installer
