/*
 * Each maker handed to m_scope captures this, so every fake it builds reports to this object and
 * reads its queues, and this object must outlive those fakes. A test pushes answers before the
 * code under test opens a dialog and reads the records afterwards. A queued nullopt cancels just
 * as an empty queue does. For fonts, a null pointer also cancels. When the object goes away,
 * m_scope puts the toolkit's own makers back, as the lifetime test in DialogsTest shows.
 */
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "scene/design/DesignDialogs.h"
#include "scene/drawing/TvgFont.h"

namespace scene::testing {

// Stand-ins for the design windows' dialogs: each answers from a queue of
// prepared answers (an empty queue cancels) and records what it was asked.
// Installed for the fixture's lifetime.
class FakeDialogs {
 public:
  // The five makers are listed as open, save, font, colour and text; each returns a fresh fake
  // bound to this object.
  FakeDialogs()
      : m_scope({ [this] { return std::make_unique<OpenFile>(*this); },
                  [this] { return std::make_unique<SaveFile>(*this); },
                  [this] { return std::make_unique<Font>(*this); }, [this] { return std::make_unique<Color>(*this); },
                  [this] { return std::make_unique<TextInput>(*this); } }) {}

  std::deque<std::optional<std::filesystem::path>> openAnswers, saveAnswers;
  // An accepted font is copied into the caller's font with Assign, so the pointed-to font must
  // still be alive when the dialog runs.
  std::deque<std::optional<TvgFont*>> fontAnswers;  // the font to copy, nullopt cancels
  std::deque<std::optional<TvgColor>> colorAnswers;
  std::deque<std::optional<platform::UnicodeString>> textAnswers;

  std::vector<TFileDialogOptions> openAsked, saveAsked;
  std::vector<platform::UnicodeString> textPrompts, textOffered;
  int fontAsked { 0 };
  int colorAsked { 0 };

 private:
  // Next pops and returns the front answer. With an empty queue it gives nullopt and leaves the
  // queue as it is.
  template <class T>
  static std::optional<T> Next(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  struct OpenFile final : IvgOpenFileDialog {
    explicit OpenFile(FakeDialogs& owner) : fakes(owner) {}
    std::optional<std::filesystem::path> Execute(const TFileDialogOptions& options) override {
      fakes.openAsked.push_back(options);
      return Next(fakes.openAnswers);
    }
    FakeDialogs& fakes;
  };
  struct SaveFile final : IvgSaveFileDialog {
    explicit SaveFile(FakeDialogs& owner) : fakes(owner) {}
    std::optional<std::filesystem::path> Execute(const TFileDialogOptions& options) override {
      fakes.saveAsked.push_back(options);
      return Next(fakes.saveAnswers);
    }
    FakeDialogs& fakes;
  };
  struct Font final : IvgFontDialog {
    explicit Font(FakeDialogs& owner) : fakes(owner) {}
    bool Execute(TvgFont& font) override {
      ++fakes.fontAsked;
      const std::optional<TvgFont*> answer = Next(fakes.fontAnswers);
      // A queued nullopt and a queued null pointer both cancel and leave the caller's font
      // unchanged.
      if (!answer || !*answer) return false;
      font.Assign(*answer);
      return true;
    }
    FakeDialogs& fakes;
  };
  struct Color final : IvgColorDialog {
    explicit Color(FakeDialogs& owner) : fakes(owner) {}
    // The fake has no real component behind it, unlike the toolkit's colour window, whose
    // component DialogsTest expects to be non-null.
    TComponent* GetDialogComponent() override { return nullptr; }
    bool Execute(TvgColor& color, TvgPoint) override {
      ++fakes.colorAsked;
      const std::optional<TvgColor> answer = Next(fakes.colorAnswers);
      // On cancel the caller's colour is left as it was; the position argument is ignored.
      if (!answer) return false;
      color = *answer;
      return true;
    }
    FakeDialogs& fakes;
  };
  struct TextInput final : IvgTextInputDialog {
    explicit TextInput(FakeDialogs& owner) : fakes(owner) {}
    // The title is not recorded. The prompt and the text held before the answer are, so a test can
    // see what was offered.
    bool Execute(const platform::UnicodeString&, const platform::UnicodeString& prompt,
                 platform::UnicodeString& text) override {
      fakes.textPrompts.push_back(prompt);
      fakes.textOffered.push_back(text);
      const std::optional<platform::UnicodeString> answer = Next(fakes.textAnswers);
      // On cancel the caller's text is left unchanged, so it reads the same as the matching entry
      // in textOffered.
      if (!answer) return false;
      text = *answer;
      return true;
    }
    FakeDialogs& fakes;
  };

  // Constructed last from the makers above, and destroyed with the fakes, which brings back the
  // toolkit's makers.
  TScopedDesignDialogs m_scope;
};

}  // namespace scene::testing
