#pragma once

// Small streamable classes that together use every kind of published property:
// the fixtures of the object model and stream tests, the stream tool's checks
// and the fuzz targets.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TCollection.h"
#include "scene/core/TFiler.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/core/TvgObject.h"

namespace scene::testing {

enum class TTestAlign { taNone, taTop, taClient };
enum class TTestCorner { tcTopLeft, tcTopRight, tcBottomLeft, tcBottomRight };
using TTestCorners = TSet<TTestCorner>;

// An owned value object that tells its owner of changes.
class TTestBrush : public TPersistent {
 public:
  const UnicodeString& GetColor() const { return m_color; }
  void SetColor(const UnicodeString& value) {
    if (m_color == value) return;
    m_color = value;
    Changed();
  }
  TTestAlign GetKind() const { return m_kind; }
  void SetKind(TTestAlign value) { m_kind = value; }
  void Assign(const TPersistent* source) override {
    if (const auto* brush = dynamic_cast<const TTestBrush*>(source)) {
      m_color = brush->m_color;
      m_kind = brush->m_kind;
      Changed();
      return;
    }
    TPersistent::Assign(source);
  }

 private:
  UnicodeString m_color;
  TTestAlign m_kind { TTestAlign::taNone };
};

class TTestPoint : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  float GetOffset() const { return m_offset; }
  void SetOffset(float value) { m_offset = value; }
  const UnicodeString& GetColor() const { return m_color; }
  void SetColor(const UnicodeString& value) { m_color = value; }

 private:
  float m_offset { 0 };
  UnicodeString m_color;
};

// A shape-like object with one property of every kind.
class TTestShape : public TvgObject {
 public:
  explicit TTestShape(TComponent* owner) : TvgObject(owner), m_points(this, MakeCollectionItem<TTestPoint>) {}

  int32_t GetWidth() const { return m_width; }
  int32_t GetArea() const { return m_width * m_width; }
  void SetWidth(int32_t value) { m_width = value; }
  int64_t GetBig() const { return m_big; }
  void SetBig(int64_t value) { m_big = value; }
  char16_t GetMark() const { return m_mark; }
  void SetMark(char16_t value) { m_mark = value; }
  bool GetVisible() const { return m_visible; }
  void SetVisible(bool value) { m_visible = value; }
  TTestAlign GetAlign() const { return m_align; }
  void SetAlign(TTestAlign value) { m_align = value; }
  TTestCorners GetCorners() const { return m_corners; }
  void SetCorners(TTestCorners value) { m_corners = value; }
  float GetOpacity() const { return m_opacity; }
  void SetOpacity(float value) { m_opacity = value; }
  double GetRotation() const { return m_rotation; }
  void SetRotation(double value) { m_rotation = value; }
  const UnicodeString& GetText() const { return m_text; }
  void SetText(const UnicodeString& value) { m_text = value; }
  void TakeText(UnicodeString&& value) {
    m_text = std::move(value);
    ++m_textsTaken;
  }
  int TextsTaken() const { return m_textsTaken; }
  TTestBrush* GetFill() const { return const_cast<TTestBrush*>(&m_fill); }
  void SetFill(TTestBrush* value) { m_fill.Assign(value); }
  TComponent* GetBuddy() const { return m_buddy.Get(); }
  void SetBuddy(TComponent* value) { m_buddy = value; }
  TCollection* GetPoints() const { return const_cast<TCollection*>(&m_points); }
  const TNotifyEvent& GetOnClick() const { return m_onClick; }
  void SetOnClick(const TNotifyEvent& value) { m_onClick = value; }
  const std::vector<uint8_t>& GetBytes() const { return m_data; }
  void SetBytes(std::vector<uint8_t> value) { m_data = std::move(value); }
  int32_t GetPairA() const { return m_pairA; }
  int32_t GetPairB() const { return m_pairB; }
  void SetPair(int32_t a, int32_t b) { m_pairA = a, m_pairB = b; }
  bool IsOpacityStored() const { return m_storeOpacity; }
  void SetStoreOpacity(bool value) { m_storeOpacity = value; }
  int LoadedCount() const { return m_loadedCount; }
  int LoadedOrder() const { return m_loadedOrder; }

  void DefineProperties(TFiler& filer) override;
  void Loaded() override;

  static int s_loadedCounter;
  // Run by each Loaded after it counts; a test sets it and clears it.
  static std::function<void(TTestShape&)> s_onLoaded;

 private:
  int32_t m_width { 0 };
  int64_t m_big { 0 };
  char16_t m_mark { u'*' };
  bool m_visible { true };
  TTestAlign m_align { TTestAlign::taNone };
  TTestCorners m_corners { TTestCorner::tcTopLeft, TTestCorner::tcTopRight, TTestCorner::tcBottomLeft,
                           TTestCorner::tcBottomRight };
  float m_opacity { 1 };
  double m_rotation { 0 };
  UnicodeString m_text;
  int m_textsTaken { 0 };
  TTestBrush m_fill;
  TWeakRef<TComponent> m_buddy;
  TCollection m_points;
  TNotifyEvent m_onClick;
  std::vector<uint8_t> m_data;
  int32_t m_pairA { 0 };
  int32_t m_pairB { 0 };
  bool m_storeOpacity { true };
  int m_loadedCount { 0 };
  int m_loadedOrder { 0 };
};

// A holder whose stored children are written as its parent's, and a host
// that keeps one and puts every child it is given into it.
class TTestContent : public TvgObject {
 public:
  using TvgObject::TvgObject;

 protected:
  bool IsContentHolder() const override { return true; }
};

class TTestHost : public TvgObject {
 public:
  explicit TTestHost(TComponent* owner) : TvgObject(owner) {
    m_content = new TTestContent(this);
    m_content->SetStored(false);
    TvgObject::AddObject(m_content);
  }
  void AddObject(TvgObject* child) override {
    if (m_content && child != m_content) m_content->AddObject(child);
    else TvgObject::AddObject(child);
  }
  TvgObject* GetContent() const { return m_content; }

 private:
  TvgObject* m_content { nullptr };
};

// A plain component that is not a scene object (refused as a stream child).
class TTestComponent : public TComponent {
 public:
  using TComponent::TComponent;
};

// A root that publishes handlers.
class TTestForm : public TvgObject {
 public:
  using TvgObject::TvgObject;
  void ButtonClick(TObject* sender) { ++m_clicks, m_lastSender = sender; }
  void OtherClick(TObject*) { m_clicks += 100; }
  void Resized(TObject*, int) {}
  int Clicks() const { return m_clicks; }
  TObject* LastSender() const { return m_lastSender; }

 private:
  int m_clicks { 0 };
  TObject* m_lastSender { nullptr };
};

// Declares the classes above (after the toolkit's own); safe to call again.
void RegisterTestClasses();

}  // namespace scene::testing
