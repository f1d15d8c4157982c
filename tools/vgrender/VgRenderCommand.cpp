/*
 * Renders one frame of a component stream to a PNG file. Run parses the command line with
 * ParseArguments, which uses Number and ParseSize. It reads the root with ReadRoot and gets a
 * scene window from SceneOf. It then sizes that window, creates its handle on a local headless
 * window system, moves the virtual clock to the requested time, pumps messages and saves the
 * frame. The message hook set with SetProcessMessages refers to that local system, so each return
 * after it is set clears it again. When SceneOf wraps an object in a new scene, that scene takes
 * the object and the root pointer is released.
 */
#include "tools/vgrender/VgRenderCommand.h"

#include <charconv>
#include <memory>
#include <optional>

#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/core/ComponentFile.h"
#include "scene/core/MessagePump.h"
#include "scene/visual/TvgScene.h"

namespace vgrender {
namespace {

// Appended after the reason for every command-line error, which Run reports with exit code 2.
constexpr const char* kUsage = "usage: vgrender SCENE OUT.png --size WxH [--at MS]\n";
// As large as a picture file may be.
constexpr int kMaxSide = 16384;

// Width and Height stay 0 until --size parses; AtMs stays 0 when --at is absent.
struct TOptions {
  std::string Scene;
  std::string Out;
  int Width { 0 };
  int Height { 0 };
  int64_t AtMs { 0 };
};

// Accepts only text that is entirely an integer from 0 to most. For example, "300" gives 300,
// "30px" fails because parsing stops at 'p', "-5" parses but fails the value < 0 test, and empty
// or out-of-range text fails through the error code.
std::optional<int64_t> Number(std::string_view text, int64_t most) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > most) return std::nullopt;
  return value;
}

// "WxH" with both sides from 1 to kMaxSide.
bool ParseSize(std::string_view text, TOptions& options) {
  // Splits at the first 'x'. For example, "640x480" gives 640 and 480, while "64x48x2" fails
  // because "48x2" is not a whole number and "0x10" fails the lower bound.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto width = Number(text.substr(0, x), kMaxSide);
  const auto height = Number(text.substr(x + 1), kMaxSide);
  if (!width || !height || *width < 1 || *height < 1) return false;
  options.Width = int(*width);
  options.Height = int(*height);
  return true;
}

// Inclusive upper bound for the --at value.
constexpr int64_t kMostMs = int64_t(1) << 40;

// The options of the command line; a reason in `reason` when it is no good.
std::optional<TOptions> ParseArguments(const std::vector<std::string>& args, std::string& reason) {
  if (args.size() < 2) {
    reason = "SCENE and OUT.png are needed";
    return std::nullopt;
  }
  TOptions options { args[0], args[1] };
  bool sized = false, timed = false;
  // Arguments after SCENE and OUT come as flag-value pairs, so a stray value such as "10x10"
  // without a flag is reported as an unknown argument.
  for (size_t i = 2; i < args.size(); i += 2) {
    const std::string& option = args[i];
    if (option != "--size" && option != "--at") {
      reason = "unknown argument " + option;
      return std::nullopt;
    }
    // Binds to the seen-flag of whichever option this is, so a repeat is rejected before its value
    // is parsed.
    bool& given = option == "--size" ? sized : timed;
    if (given) {
      reason = option + " is given twice";
      return std::nullopt;
    }
    given = true;
    if (i + 1 == args.size()) {
      reason = option + " needs a value";
      return std::nullopt;
    }
    const std::string& value = args[i + 1];
    if (option == "--size" && !ParseSize(value, options)) {
      reason = "--size takes WxH with sides from 1 to " + std::to_string(kMaxSide) + ", not " + value;
      return std::nullopt;
    }
    if (option == "--at") {
      const auto at = Number(value, kMostMs);
      if (!at) {
        reason = "--at takes milliseconds from 0 to " + std::to_string(kMostMs) + ", not " + value;
        return std::nullopt;
      }
      options.AtMs = *at;
    }
  }
  if (!sized) {
    reason = "--size WxH is needed";
    return std::nullopt;
  }
  return options;
}

// The stream's root, read from either form; errors name the line of text input.
std::unique_ptr<scene::TComponent> ReadRoot(const std::string& path, std::string& err) {
  // The raw result is wrapped so the caller owns it; Run treats an empty pointer as failure and
  // returns 1.
  return std::unique_ptr<scene::TComponent>(scene::ReadComponentFile(path, nullptr, err));
}

// The scene window that shows the root: the root itself, a new scene around a
// scene object, or the first scene window the root owns.
scene::TvgCustomScene* SceneOf(scene::TComponent& root, std::unique_ptr<scene::TvgScene>& made) {
  // A root that is itself a scene window wins; otherwise only the root's direct components are
  // searched, and the first scene window found is returned.
  if (auto* scene = dynamic_cast<scene::TvgCustomScene*>(&root)) return scene;
  if (auto* object = dynamic_cast<scene::TvgObject*>(&root)) {
    // The new scene is kept in made so that it outlives the returned pointer.
    made = std::make_unique<scene::TvgScene>(nullptr);
    made->AddObject(object);
    return made.get();
  }
  for (int i = 0; i < root.GetComponentCount(); ++i)
    if (auto* scene = dynamic_cast<scene::TvgCustomScene*>(root.GetComponent(i))) return scene;
  return nullptr;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::string& err) {
  std::string reason;
  const std::optional<TOptions> options = ParseArguments(args, reason);
  if (!options) {
    err = "vgrender: " + reason + "\n" + kUsage;
    return 2;
  }
  platform::HeadlessWindowSystem system;
  platform::ScopedWindowSystem timers(system);
  // The hook captures system by reference, so it must be cleared before system goes out of scope.
  scene::SetProcessMessages([&system] { system.ProcessMessages(); });
  std::unique_ptr<scene::TComponent> root = ReadRoot(options->Scene, err);
  if (!root) {
    scene::SetProcessMessages({});
    return 1;
  }
  std::unique_ptr<scene::TvgScene> made;
  scene::TvgCustomScene* view = SceneOf(*root, made);
  int code = 0;
  if (!view) {
    err = options->Scene + ": the stream holds no scene objects\n";
    code = 1;
  } else {
    // A scene object given to a new scene belongs to that scene from now on.
    if (made) root.release();
    try {
      view->SetBounds(0, 0, options->Width, options->Height);
      platform::WindowOptions window;
      window.borderless = true;
      view->CreateHandle(system, window);
      view->Show();
      // The clock moves to AtMs before the pump, so that the work due by then is handled before
      // the frame is saved.
      system.AdvanceTo(options->AtMs);
      system.ProcessMessages();
      static_cast<platform::HeadlessWindow*>(view->GetWindow())->SaveFrameToPng(options->Out);
    } catch (const std::exception& error) {
      err = options->Out + ": " + error.what() + "\n";
      code = 1;
    }
  }
  // made goes first, since it holds the wrapped object, and root is empty here whenever it was
  // released.
  made.reset();
  root.reset();
  scene::SetProcessMessages({});
  return code;
}

}  // namespace vgrender
