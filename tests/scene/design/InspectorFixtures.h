#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TSet.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgObject.h"
#include "scene/core/TvgPathData.h"
#include "scene/design/InspectorEditWindows.h"
#include "scene/design/TvgInspector.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"
#include "scene/drawing/TvgGradient.h"
#include "scene/visual/TvgDesigner.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {

enum class TShade { shLight, shDark, shDeep };
using TShades = TSet<TShade>;

// An owned value object with an event and a Width of its own.
class TInspectedValue : public TPersistent {
 public:
  int32_t GetDepth() const { return m_depth; }
  void SetDepth(int32_t value) { m_depth = value; }
  int32_t GetWidth() const { return m_width; }
  void SetWidth(int32_t value) { m_width = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

 private:
  int32_t m_depth { 3 };
  int32_t m_width { 4 };
  TNotifyEvent m_onChange;
};

// A scene object with a published property of every kind the inspector
// shows. Every write through a setter is logged as "Name=value".
class TInspected : public TvgObject {
 public:
  explicit TInspected(TComponent* owner);

  int32_t GetCount() const { return m_count; }
  void SetCount(int32_t value) { Log("Count", std::to_string(value)), m_count = value; }
  int32_t GetWidth() const { return m_width; }
  void SetWidth(int32_t value) { Log("Width", std::to_string(value)), m_width = value; }
  int32_t GetArea() const { return m_width * m_width; }
  double GetRatio() const { return m_ratio; }
  void SetRatio(double value) { Log("Ratio", std::to_string(value)), m_ratio = value; }
  float GetScale() const { return m_scale; }
  void SetScale(float value) { Log("Scale", std::to_string(value)), m_scale = value; }
  const UnicodeString& GetCaption() const { return m_caption; }
  void SetCaption(const UnicodeString& value);
  bool GetEnabled() const { return m_enabled; }
  void SetEnabled(bool value) { Log("Enabled", value ? "1" : "0"), m_enabled = value; }
  TShade GetShade() const { return m_shade; }
  void SetShade(TShade value) { Log("Shade", std::to_string(int(value))), m_shade = value; }
  TShades GetShades() const { return m_shades; }
  void SetShades(TShades value) { Log("Shades", std::to_string(value.Mask())), m_shades = value; }
  char16_t GetLetter() const { return m_letter; }
  void SetLetter(char16_t value) { Log("Letter", std::string(1, char(value))), m_letter = value; }
  int64_t GetBig() const { return m_big; }
  void SetBig(int64_t value) { Log("Big", std::to_string(value)), m_big = value; }
  TvgBrush* GetFill() const { return m_fill.get(); }
  void SetFill(TvgBrush* value) { m_fill->Assign(value); }
  TvgFont* GetFont() const { return m_font.get(); }
  void SetFont(TvgFont* value) { m_font->Assign(value); }
  TvgGradient* GetGradient() const { return m_gradient.get(); }
  void SetGradient(TvgGradient* value) { m_gradient->Assign(value); }
  TvgBitmap* GetPicture() const { return m_picture.get(); }
  void SetPicture(TvgBitmap* value) { m_picture->Assign(value); }
  TvgPathData* GetOutline() const { return m_outline.get(); }
  void SetOutline(TvgPathData* value) { m_outline->Assign(value); }
  TInspectedValue* GetValue() const { return m_value.get(); }
  void SetValue(TInspectedValue* value) { m_value->Assign(value); }
  TComponent* GetBuddy() const { return m_buddy.Get(); }
  void SetBuddy(TComponent* value) { m_buddy = value; }
  const TNotifyEvent& GetOnPing() const { return m_onPing; }
  void SetOnPing(const TNotifyEvent& value) { m_onPing = value; }

  std::vector<std::string> Writes;

 private:
  void Log(const char* name, const std::string& value) { Writes.push_back(std::string(name) + "=" + value); }

  int32_t m_count { 7 };
  int32_t m_width { 10 };
  double m_ratio { 0.1 };
  float m_scale { 0.1f };
  UnicodeString m_caption { u"Hello" };
  bool m_enabled { true };
  TShade m_shade { TShade::shDark };
  TShades m_shades { TShade::shLight, TShade::shDeep };
  char16_t m_letter { u'x' };
  int64_t m_big { -5000000000 };
  std::unique_ptr<TvgBrush> m_fill { std::make_unique<TvgBrush>(vgBrushSolid, 0xFF112233) };
  std::unique_ptr<TvgFont> m_font { std::make_unique<TvgFont>() };
  std::unique_ptr<TvgGradient> m_gradient { std::make_unique<TvgGradient>() };
  std::unique_ptr<TvgBitmap> m_picture { std::make_unique<TvgBitmap>(2, 3) };
  std::unique_ptr<TvgPathData> m_outline { std::make_unique<TvgPathData>() };
  std::unique_ptr<TInspectedValue> m_value { std::make_unique<TInspectedValue>() };
  TWeakRef<TComponent> m_buddy;
  TNotifyEvent m_onPing;
};

// A plain component (no scene object) that refers to another one; two of
// them referring to each other make a cycle.
class TLinked : public TComponent {
 public:
  using TComponent::TComponent;
  TComponent* GetPartner() const { return m_partner.Get(); }
  void SetPartner(TComponent* value) { m_partner = value; }
  TInspectedValue* GetValue() const { return m_value.get(); }
  void SetValue(TInspectedValue* value) { m_value->Assign(value); }

 private:
  TWeakRef<TComponent> m_partner;
  std::unique_ptr<TInspectedValue> m_value { std::make_unique<TInspectedValue>() };
};

// The form whose handlers the designer hands out.
class THandlerForm : public TComponent {
 public:
  using TComponent::TComponent;
  void PingHandler(TObject*) { ++Pings; }
  int Pings { 0 };
};

// Installed as vgDesigner for its lifetime: records what it is told and
// makes handlers of its form's one method.
class TRecordingDesigner : public TvgDesigner {
 public:
  TRecordingDesigner();
  ~TRecordingDesigner() override;
  void SelectObject(TComponent*, TvgObject*, std::span<TvgObject* const>) override {}
  void Modified(TComponent* designer) override { ModifiedBy.push_back(designer); }
  UnicodeString UniqueName(TComponent*, const UnicodeString& baseName) override { return baseName; }
  bool IsSelected(TComponent*, TObject*) override { return false; }
  TMethod AddMethod(const UnicodeString& name) override;
  UnicodeString GetMethodName(const TMethod& method) override;

  THandlerForm Form { nullptr };
  std::vector<TComponent*> ModifiedBy;
};

// Records which design window was asked for, and changes the copy it is
// given when Accept is set ("Font" gets size 30, "Path" a line...).
class TFakeEditWindows : public IInspectorEditWindows {
 public:
  void EditBrush(TvgBrush& brush, TComponent* component) override;
  bool EditGradient(TvgGradient& gradient) override;
  bool EditBitmap(TvgBitmap& bitmap) override;
  bool EditPathData(TvgPathData& path) override;
  bool EditFont(TvgFont& font) override;

  bool Accept { true };
  // Freed while the window is open, as a designer deleting the object would.
  TComponent* FreeWhileOpen { nullptr };
  std::vector<std::string> Calls;
  TvgBrush* EditedBrush { nullptr };
  TComponent* BrushComponent { nullptr };

 private:
  bool Close(const char* name);
};

// A 300 x 300 inspector at the scene's origin on small test styles,
// inspecting a TInspected (owned by the test form and named "Thing").
struct InspectorScene : ControlScene {
  InspectorScene();

  // A row by its property names from the top, "Fill.Color"; nullptr when none.
  TvgTreeViewItem* Row(const std::string& path);
  std::string LabelOf(const std::string& path);
  // The names of the rows under parent (the top level for nullptr), in order.
  std::vector<std::string> Names(TvgTreeViewItem* parent = nullptr);
  std::string SelectedName();
  // "text", "names", "button", "lines" or "none": the editor shown for the selected row.
  std::string ShownEditor();
  void Select(const std::string& path);
  // Puts text into the text box editor, as typing would.
  void Type(const std::u16string& text);

  TvgInspector* Inspector { nullptr };
  TInspected* Thing { nullptr };
};

void RegisterInspectorTestClasses();

}  // namespace scene::testing
