#include "scene/forms/SystemMessageBox.h"

#include <cstdio>
#include <memory>

#include "platform/base/Streams.h"
#include "scene/core/ObjectText.h"
#include "scene/forms/TApplication.h"
#include "scene/forms/TForm.h"
#include "scene/shapes/TvgText.h"

namespace scene {

namespace {

// Drawn with the toolkit's default style: a bar that moves the window, the
// warning sign, the text and one button.
constexpr const char kLayout[] = R"(object SystemMessageBox: TForm
  ClientWidth = 440
  ClientHeight = 170
  Position = poMainFormCenter
  object Scene: TvgScene
    ActiveControl = OkButton
    object Root: TvgRectangle
      Align = vaClient
      Fill.Color = '#FFF4F5F7'
      Stroke.Color = '#FF8A8F99'
      object Bar: TvgRectangle
        Align = vaTop
        Height = 28
        Fill.Color = '#FF3C4654'
        Stroke.Style = vgBrushNone
        OnMouseDown = MoveByBarMouseDown
        object CaptionText: TvgText
          Align = vaClient
          Margins.Rect = '(12,0,12,0)'
          HitTest = False
          HorzTextAlign = vgTextAlignNear
          Font.Style = vgFontBold
          Fill.Color = '#FFFFFFFF'
        end
      end
      object Sign: TvgEllipse
        Position.Point = '(20,50)'
        Width = 40
        Height = 40
        HitTest = False
        Fill.Color = '#FFE0A030'
        Stroke.Style = vgBrushNone
        object SignMark: TvgText
          Align = vaClient
          HitTest = False
          Text = '!'
          Font.Size = 24
          Font.Style = vgFontBold
          Fill.Color = '#FFFFFFFF'
        end
      end
      object MessageText: TvgText
        Position.Point = '(76,40)'
        Width = 348
        Height = 80
        HitTest = False
        WordWrap = True
        HorzTextAlign = vgTextAlignNear
        Fill.Color = '#FF1E2530'
      end
      object OkButton: TvgButton
        Position.Point = '(334,130)'
        Width = 90
        Height = 26
        Text = 'OK'
        Default = True
        ModalResult = 1
      end
    end
  end
end
)";

}  // namespace

void ShowSystemMessageBox(const platform::UnicodeString& caption, const platform::UnicodeString& text) {
  TApplication* application = Application();
  if (!application) {
    std::fprintf(stderr, "%s: %s\n", platform::Utf16ToUtf8(caption).c_str(), platform::Utf16ToUtf8(text).c_str());
    return;
  }
  platform::TMemoryStream source(kLayout, sizeof kLayout - 1), binary;
  ObjectTextToBinary(source, binary);
  auto form = std::make_unique<TForm>(nullptr);
  form->ReadLayout(binary.Bytes());
  form->SetCaption(caption);
  if (auto* captionText = dynamic_cast<TvgText*>(form->FindComponent(u"CaptionText"))) captionText->SetText(caption);
  if (auto* messageText = dynamic_cast<TvgText*>(form->FindComponent(u"MessageText"))) messageText->SetText(text);
  form->ShowModal();
}

}  // namespace scene
