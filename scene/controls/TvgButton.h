#pragma once

#include "scene/controls/TvgCustomButton.h"

namespace scene {

// A push button; Default makes Enter press it wherever the focus is not on
// another push button, and shows the style's part "default" while the button
// is enabled; Cancel makes Escape press it.
class TvgButton : public TvgCustomButton {
 public:
  using TvgCustomButton::TvgCustomButton;

  bool GetDefault() const { return m_default; }
  void SetDefault(bool value);
  bool GetCancel() const { return m_cancel; }
  void SetCancel(bool value) { m_cancel = value; }

  void DialogKey(uint16_t& key, TShiftState shift) override;
  bool TakesDialogKeys() const override { return true; }
  void RecalcEnabled() override;

 protected:
  void ApplyStyle() override;

 private:
  void ShowDefaultMark();

  bool m_default { false };
  bool m_cancel { false };
};

class TvgRoundButton : public TvgButton {
 public:
  using TvgButton::TvgButton;
};

class TvgCircleButton : public TvgButton {
 public:
  explicit TvgCircleButton(TComponent* owner);
};

// Click shows the button's PopupMenu below it.
class TvgPopupButton : public TvgButton {
 public:
  using TvgButton::TvgButton;
  void Click() override;
};

// A small repeating button without focus, as scroll bars use.
class TvgSpeedButton : public TvgCustomButton {
 public:
  explicit TvgSpeedButton(TComponent* owner);
};

// Passes the shape of its corners to the style's "Background" rectangle.
class TvgCornerButton : public TvgCustomButton {
 public:
  using TvgCustomButton::TvgCustomButton;

  float GetXRadius() const { return m_xRadius; }
  void SetXRadius(float value);
  float GetYRadius() const { return m_yRadius; }
  void SetYRadius(float value);
  TvgCorners GetCorners() const { return m_corners; }
  void SetCorners(TvgCorners value);
  bool IsCornersStored() const { return m_corners != AllCorners; }
  TvgCornerType GetCornerType() const { return m_cornerType; }
  void SetCornerType(TvgCornerType value);

 protected:
  void ApplyStyle() override;

 private:
  float m_xRadius { 3 };
  float m_yRadius { 3 };
  TvgCorners m_corners { AllCorners };
  TvgCornerType m_cornerType { vgCornerRound };
};

class TvgHudButton : public TvgButton {
 public:
  using TvgButton::TvgButton;
};

class TvgHudRoundButton : public TvgButton {
 public:
  using TvgButton::TvgButton;
};

class TvgHudCircleButton : public TvgCircleButton {
 public:
  using TvgCircleButton::TvgCircleButton;
};

class TvgHudCornerButton : public TvgCornerButton {
 public:
  using TvgCornerButton::TvgCornerButton;
};

class TvgHudSpeedButton : public TvgSpeedButton {
 public:
  using TvgSpeedButton::TvgSpeedButton;
};

void DeclareButtonClasses(TClassRegistry& registry);

}  // namespace scene
