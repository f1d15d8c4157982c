#pragma once

#include <cstdint>

#include "scene/controls/TvgPopup.h"
#include "scene/core/TSet.h"
#include "scene/visual/TvgCustomScene.h"

namespace scene {

class TvgBitmap;

enum TvgMessageType : uint8_t {
  vgMessageWarning,
  vgMessageError,
  vgMessageInformation,
  vgMessageConfirmation,
  vgMessageCustom
};

enum TvgMessageButton : uint8_t {
  vgButtonYes,
  vgButtonNo,
  vgButtonOK,
  vgButtonCancel,
  vgButtonAbort,
  vgButtonRetry,
  vgButtonIgnore,
  vgButtonAll,
  vgButtonNoToAll,
  vgButtonYesToAll,
  vgButtonHelp
};
using TvgMessageButtons = TSet<TvgMessageButton>;

// The modal message box: a popup that stays open and follows its owner's
// window, centred under its target or on its owner's scene. Its look is
// "messagepopupstyle".
class TvgMessagePopup : public TvgPopup {
 public:
  explicit TvgMessagePopup(TComponent* owner);

  // Without a target the popup is centred on this scene's window.
  void SetOwnerScene(TvgCustomScene* scene) { m_ownerScene = scene; }

  void ApplyPlacement() override;
  // The scene the popup was in stays disabled while the popup runs.
  TModalResult PopupModal() override;

 private:
  TWeakRef<TvgCustomScene> m_ownerScene;
};

// The caption and the modal result of a message button.
const char16_t* MessageButtonCaption(TvgMessageButton button);
TModalResult MessageButtonResult(TvgMessageButton button);

// Shows a modal message popup with an icon (the bitmap, or the icon style of
// the type), a caption, the message and a row of buttons, and returns the
// modal result of the button chosen (2 when the popup was dismissed). The
// owner scene is disabled while it runs. A set without a button that ends
// the popup gets an OK button.
TModalResult MessagePopup(const UnicodeString& caption, const UnicodeString& message, TvgMessageType type,
                          TvgMessageButtons buttons, TvgCustomScene* ownerScene = nullptr,
                          TvgVisualObject* target = nullptr, TvgBitmap* bitmap = nullptr,
                          TvgResources* style = nullptr);

void DeclareMessagePopupClasses(TClassRegistry& registry);

}  // namespace scene
