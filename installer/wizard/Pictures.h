#pragma once

#include <span>
#include <string_view>

#include "installer/services/FileOpHost.h"
#include "platform/window/WindowTypes.h"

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

}  // namespace installer
