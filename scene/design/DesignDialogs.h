#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "scene/controls/TvgColorButton.h"
#include "scene/design/FontDialog.h"
#include "scene/design/OpenFileDialog.h"
#include "scene/design/SaveFileDialog.h"
#include "scene/design/TextInputDialog.h"

namespace scene {

// The dialogs the design windows open, made afresh for each use: the
// toolkit's own unless a test puts fakes in their place.
struct TDesignDialogs {
  std::function<std::unique_ptr<IvgOpenFileDialog>()> openFile;
  std::function<std::unique_ptr<IvgSaveFileDialog>()> saveFile;
  std::function<std::unique_ptr<IvgFontDialog>()> font;
  std::function<std::unique_ptr<IvgColorDialog>()> standardColor;
  std::function<std::unique_ptr<IvgTextInputDialog>()> textInput;
};

// The toolkit's dialogs.
TDesignDialogs ToolkitDesignDialogs();
// The dialogs in use.
const TDesignDialogs& DesignDialogs();

// Asks for a picture of the given file types in the open-file dialog in use:
// what image controls open when clicked.
std::optional<UnicodeString> ChooseImageFile(const UnicodeString& fileTypes);

// Puts other dialogs in place for its lifetime (a makers left empty keeps the one in use).
class TScopedDesignDialogs {
 public:
  explicit TScopedDesignDialogs(const TDesignDialogs& dialogs);
  ~TScopedDesignDialogs();
  TScopedDesignDialogs(const TScopedDesignDialogs&) = delete;
  TScopedDesignDialogs& operator=(const TScopedDesignDialogs&) = delete;

 private:
  TDesignDialogs m_previous;
};

}  // namespace scene
