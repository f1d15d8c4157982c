/*
 * An image list holding owned bitmaps of the list's Width x Height, the reading and writing of its
 * "Images" binary property, and its class declaration. Add draws a picture scaled into a fresh
 * bitmap, and UpdateList mirrors the bitmaps into the framework store only at design time. Reading
 * checks the count, each size and each decode into a temporary vector before appending, so a bad
 * stream raises EComponentStreamError and leaves the list unchanged.
 */
#include "scene/drawing/TvgImageList.h"

#include <cstring>
#include <string>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TFiler.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

[[noreturn]] void Refuse(const std::string& why) {
  throw EComponentStreamError(EComponentStreamError::TKind::Value, "Invalid Images property: " + why);
}

int32_t ReadInt32(platform::TStream& stream, const char* what) {
  uint8_t bytes[4];
  // A short read is refused rather than taken as a partial value.
  if (stream.Read(bytes, 4) != 4) Refuse(std::string("the stream ends before ") + what);
  // Little-endian whatever the host order: bytes 01 00 00 00 give 1.
  return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

void WriteInt32(platform::TStream& stream, int32_t value) {
  const uint32_t v = uint32_t(value);
  const uint8_t bytes[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
  stream.WriteBuffer(bytes, 4);
}

// Decodes exactly the image's own bytes; a picture that does not decode is refused.
std::unique_ptr<TvgBitmap> DecodeImage(platform::TStream& stream, int32_t size, int index) {
  platform::TMemoryStream bytes(stream.ReadBytes(size));
  auto bitmap = std::make_unique<TvgBitmap>(1, 1);
  // The bitmap starts at 1x1; a load that reports success yet leaves it empty or zero-sized is
  // refused as well.
  if (!bitmap->LoadFromStream(bytes) || bitmap->IsEmpty() || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
    Refuse("image " + std::to_string(index) + " cannot be decoded");
  return bitmap;
}

}  // namespace

TvgImageList::TvgImageList(TComponent* owner) : TCustomImageList(owner) {
  SetWidth(32);
  SetHeight(32);
}

TvgImageList::~TvgImageList() { Clear(); }

int TvgImageList::Add(TvgBitmap* bitmap) {
  // The blank bitmap is kept even for a null or zero-sized source, so every call adds exactly one
  // index.
  auto fitted = std::make_unique<TvgBitmap>(GetWidth(), GetHeight(), true);
  if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0) {
    const TvgRect source { 0, 0, float(bitmap->GetWidth()), float(bitmap->GetHeight()) };
    TvgRect target = source;
    vgFitRect(target, { 0, 0, float(GetWidth()), float(GetHeight()) });
    TvgCanvas* canvas = fitted->GetCanvas();
    // When no scene can be begun, the blank bitmap is still appended.
    if (canvas && canvas->BeginScene()) {
      // The identity matrix keeps the target rectangle in the bitmap's own pixels.
      canvas->SetMatrix(IdentityMatrix);
      canvas->DrawBitmap(*bitmap, source, target, 1, false);
      canvas->EndScene();
    }
  }
  m_images.push_back(std::move(fitted));
  UpdateList();
  return GetCount() - 1;
}

TvgBitmap* TvgImageList::GetBitmap(int index) const {
  return index >= 0 && index < GetCount() ? m_images[size_t(index)].get() : nullptr;
}

void TvgImageList::Clear() {
  ClearStore();
  m_images.clear();
}

void TvgImageList::UpdateList() {
  // Outside design time the framework store is left untouched.
  if (!IsDesigning()) return;
  ClearStore();
  // Bitmaps whose size no longer matches Width and Height are left out of the store.
  for (const auto& image : m_images)
    if (image->GetWidth() == GetWidth() && image->GetHeight() == GetHeight()) AddMasked(*image, 0);
}

void TvgImageList::DefineProperties(TFiler& filer) {
  TCustomImageList::DefineProperties(filer);
  // The last argument lets the property be written only when the list holds images.
  filer.DefineBinaryProperty(
      u"Images", [this](platform::TStream& stream) { ReadImages(stream); },
      [this](platform::TStream& stream) { WriteImages(stream); }, !m_images.empty());
}

// Every image is decoded before any is added: a refused property leaves the list as it was.
void TvgImageList::ReadImages(platform::TStream& stream) {
  const int32_t count = ReadInt32(stream, "the count");
  // Each image needs at least its 4-byte size, so with 100 bytes left a count above 25 is refused;
  // the 64-bit product cannot overflow.
  if (count < 0 || int64_t(count) * 4 > stream.Remaining()) Refuse("bad image count " + std::to_string(count));
  std::vector<std::unique_ptr<TvgBitmap>> read;
  for (int i = 0; i < count; ++i) {
    const int32_t size = ReadInt32(stream, "an image size");
    // A size beyond the remaining bytes means a truncated image and is refused before any bytes
    // are read for it.
    if (size <= 0 || size > stream.Remaining())
      Refuse("bad size " + std::to_string(size) + " of image " + std::to_string(i));
    read.push_back(DecodeImage(stream, size, i));
  }
  // Read images go after those already held; nothing is replaced.
  for (auto& image : read) m_images.push_back(std::move(image));
  UpdateList();
}

void TvgImageList::WriteImages(platform::TStream& stream) {
  WriteInt32(stream, GetCount());
  for (const auto& image : m_images) {
    platform::TMemoryStream bytes;
    image->SaveToStream(bytes);
    // The prefix is the encoded length, which ReadImages reads back as the image's byte count.
    WriteInt32(stream, int32_t(bytes.GetSize()));
    bytes.SaveToStream(stream);
  }
}

void DeclareImageListClasses(TClassRegistry& registry) {
  using L = TCustomImageList;
  // Width and Height are registered with a default of 32, matching the constructor.
  registry.Class<L, TComponent>(u"TCustomImageList");
  registry.Class<TvgImageList, L>(u"TvgImageList")
      .Prop(u"Width", &L::GetWidth, &L::SetWidth)
      .Default(32)
      .Prop(u"Height", &L::GetHeight, &L::SetHeight)
      .Default(32);
}

}  // namespace scene
