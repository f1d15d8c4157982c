/*
 * Maps image objects of the windows to named picture resources, loads the window style sheet and
 * icon, and decodes pictures for images. DecodedPictures looks up the resource bytes on the
 * calling thread and decodes them on a thread of its own; Take hands one picture per slot to the
 * caller, who gives each to ShowPicture. A missing or unreadable picture yields an empty picture,
 * which ShowPicture leaves unshown. Only a missing style sheet or style sheet object throws.
 */
#include "installer/wizard/Pictures.h"

#include <system_error>

#include "platform/base/Exceptions.h"
#include "platform/base/SignalsHeld.h"
#include "platform/base/ThreadPlacement.h"
#include "platform/window/PngFile.h"
#include "scene/forms/TForm.h"
#include "scene/shapes/TvgImage.h"
#include "scene/styles/TvgResources.h"

namespace installer {

namespace {

// Each object is the name of an image component in the window's layout; each resource is the name
// looked up through FileOpHost::Resource.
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

scene::TvgRawImage DecodePicture(std::span<const uint8_t> bytes) {
  scene::TvgRawImage picture;
  // A missing resource and a failed decode both yield the same empty picture.
  if (bytes.empty() || !scene::DecodeImage(bytes, picture)) return {};
  return picture;
}

std::vector<scene::TvgRawImage> DecodeAll(const std::vector<std::span<const uint8_t>>& pictures) {
  std::vector<scene::TvgRawImage> decoded;
  decoded.reserve(pictures.size());
  // One result per span in the same order, so result i belongs to slot i even where it is empty.
  for (const std::span<const uint8_t> bytes : pictures) decoded.push_back(DecodePicture(bytes));
  return decoded;
}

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
  // Each four bytes are one pixel in B, G, R, A order, packed as ARGB: bytes 0x10, 0x20, 0x30,
  // 0xFF give 0xFF302010; an incomplete last group is skipped.
  for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
    const uint8_t* bgra = &picture.pixels[i];
    icon.argb.push_back(uint32_t(bgra[3]) << 24 | uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0]);
  }
  return icon;
}

void LoadPicture(const FileOpHost& resources, scene::TvgImage& image, std::u16string_view resource) {
  ShowPicture(image, DecodePicture(resources.Resource(resource)));
}

void ShowPicture(scene::TvgImage& image, scene::TvgRawImage&& picture) {
  // An empty picture leaves the image's current bitmap in place.
  if (!picture.Pixels) return;
  image.GetBitmap()->TakePixels(std::move(picture));
  image.GetBitmap()->BitmapChanged();
}

// The resources are looked up here, on the calling thread; the thread only decodes.
DecodedPictures::DecodedPictures(const FileOpHost& resources, std::span<const PictureSlot> slots) : m_slots(slots) {
  // The decoding thread reads m_bytes through this; the destructor's wait keeps the object alive
  // until that thread ends.
  for (const PictureSlot& slot : slots) m_bytes.push_back(resources.Resource(slot.resource));
  try {
    m_decoding = std::async(std::launch::async, [this] {
      platform::LeaveStopSignalsToOtherThreads();
      platform::RunCurrentThreadBehindOthers();
      return DecodeAll(m_bytes);
    });
  } catch (const std::system_error&) {
    // No thread to spare: Take decodes itself.
  }
}

DecodedPictures::~DecodedPictures() {
  if (m_decoding.valid()) m_decoding.wait();
}

std::vector<scene::TvgRawImage> DecodedPictures::Take() {
  // get leaves the future invalid, so a second call decodes the bytes again on the calling thread.
  return m_decoding.valid() ? m_decoding.get() : DecodeAll(m_bytes);
}

}  // namespace installer
