#pragma once

#include <future>
#include <span>
#include <string_view>
#include <vector>

#include "installer/services/FileOpHost.h"
#include "platform/window/WindowTypes.h"
#include "scene/drawing/codecs/ImageCodecs.h"

namespace scene {
class TForm;
class TvgImage;
}  // namespace scene

namespace installer {

// The window style sheet of the wizard and the message window, in text form.
inline constexpr std::u16string_view kWizardStyleSheet = u"WIZARDSTYLES";

// Which picture resource an image object of a window shows.
struct PictureSlot {
  std::u16string_view object;
  std::u16string_view resource;
};

std::span<const PictureSlot> WizardPictures();
// The slideshow's pictures, read only when the installation starts: the
// wizard's first frame does not wait for them.
std::span<const PictureSlot> SlideshowPictures();
std::span<const PictureSlot> MessagePictures();

// Gives the form's first style sheet (vgResources1) the window style sheet.
void LoadWindowStyleSheet(const FileOpHost& resources, scene::TForm& form);

// The window icon from its PNG resource; empty when the picture is missing or unreadable.
platform::WindowIcon ReadWindowIcon(const FileOpHost& resources);

// Reads the PNG resource into the image; a missing or unreadable picture
// leaves the image empty.
void LoadPicture(const FileOpHost& resources, scene::TvgImage& image, std::u16string_view resource);

// The pictures of some slots, decoded on a thread of their own from
// construction on, so that the decoding runs while the windows are read.
class DecodedPictures {
 public:
  DecodedPictures(const FileOpHost& resources, std::span<const PictureSlot> slots);
  // Waits for a decoding still running.
  ~DecodedPictures();
  DecodedPictures(const DecodedPictures&) = delete;
  DecodedPictures& operator=(const DecodedPictures&) = delete;

  std::span<const PictureSlot> Slots() const { return m_slots; }
  // Waits for the decoding and hands over one picture per slot, empty where
  // the resource is missing or unreadable; once.
  std::vector<scene::TvgRawImage> Take();

 private:
  std::span<const PictureSlot> m_slots;
  std::vector<std::span<const uint8_t>> m_bytes;
  std::future<std::vector<scene::TvgRawImage>> m_decoding;
};

// Gives the image a decoded picture, as LoadPicture does; an empty one leaves
// the image as it is.
void ShowPicture(scene::TvgImage& image, scene::TvgRawImage&& picture);

}  // namespace installer
