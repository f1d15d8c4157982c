// vgdesign driven by scripts on the headless window system, in process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Streams.h"
#include "platform/window/PngFile.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/controls/TvgTreeViewItem.h"
#include "scene/core/NumberText.h"
#include "scene/core/ObjectText.h"
#include "scene/design/InspectorEditWindows.h"
#include "scene/design/TvgDesignMenu.h"
#include "scene/design/TvgInspector.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/drawing/TvgFont.h"
#include "scene/shapes/TvgText.h"
#include "scene/toolkit/Toolkit.h"
#include "tests/support/PrivateFonts.h"
#include "tests/support/TempFolder.h"
#include "tools/vgdesign/DesignScript.h"
#include "tools/vgdesign/DesignSession.h"
#include "tools/vgdesign/VgDesignCommand.h"
#include "tools/vgrender/VgRenderCommand.h"
#include "tools/vgstream/VgStreamCommand.h"

namespace {

// A scene with a panel and, beside it, a box: Panel covers (20,20)-(220,170),
// Box (300,40)-(360,80).
constexpr const char* kFixture =
    "object Fixture: TvgScene\n"
    "  object Root: TvgBackground\n"
    "    Align = vaClient\n"
    "    object Panel: TvgRectangle\n"
    "      Position.Point = '(20,20)'\n"
    "      Width = 200\n"
    "      Height = 150\n"
    "    end\n"
    "    object Box: TvgRectangle\n"
    "      Position.Point = '(300,40)'\n"
    "      Width = 60\n"
    "      Height = 40\n"
    "    end\n"
    "  end\n"
    "end\n";

// Fixture for the script-driven tests: each test gets its own temporary folder `m_dir` for scenes,
// scripts and outputs. `m_err` holds what the last `vgdesign::Run` reported. The exit codes the
// tests expect are 0 when every command and expectation passed, 90 for a failed `expect`, 1 for
// any other refusal and 2 for a malformed call.
class VgDesignTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so every test shares one started toolkit; the private
  // fonts are put in place before the toolkit starts.
  static void SetUpTestSuite() {
    testing_support::UsePrivateFonts();
    scene::StartToolkit();
  }

  // Writes `text` under the test's folder and returns its full path as a string, the form
  // `vgdesign::Run` and `vgrender::Run` take as arguments.
  std::string File(const std::string& name, const std::string& text) { return m_dir.WriteFile(name, text).string(); }
  // Returns the whole file as text. When the file cannot be opened, nothing is copied and the
  // result is an empty string, so comparisons fail instead of throwing.
  std::string Read(const std::string& name) {
    std::ifstream file(m_dir.Path() / name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Writes the script as script.txt, so every script error reads "script.txt:<line>: …", then runs
  // vgdesign in process with a null second argument. `m_err` is cleared first so each call's
  // messages stand alone. Without `--script`, that null argument leads to the "no display" refusal
  // checked in ABadSceneFileOrCallIsRefused.
  int Design(const std::string& script, const std::string& scene) {
    m_err.clear();
    return vgdesign::Run({ "--script", File("script.txt", script), scene }, nullptr, m_err);
  }

  testing_support::TempFolder m_dir;
  std::string m_err;
};

// A click at (100,100) lies inside Panel (20..220, 20..170), so it selects Panel without marking a
// change. The added Rectangle1 becomes Panel's child at its corner. With snap on, a drag from
// (40,40) to (75,72) moves it by (35,32). Its fill is set through the brush designer's colour
// field, and the window is closed by its close button before Ctrl+S.
TEST_F(VgDesignTest, InsertMoveOnTheGridSetPropertiesSaveAndReload) {
  const std::string scene = File("scene.txt", kFixture);
  const std::string edit =
      "press 100 100\n"
      "release 100 100\n"
      "expect @design Selected Panel\n"
      "expect @design Modified False\n"
      "menu Add object/Shapes/Rectangle\n"
      "expect @design Selected Rectangle1\n"
      "expect Rectangle1 Parent Panel\n"
      "menu Grid/Snap to grid\n"
      "# Rectangle1 is 50 x 50 at the panel's corner: drag it by (35, 32)\n"
      "press 40 40\n"
      "move 75 72\n"
      "release 75 72\n"
      "expect Rectangle1 Position.X 35\n"
      "expect Rectangle1 Position.Y 32\n"
      "inspect Width 80\n"
      "inspect Stroke.Color #FF0000FF\n"
      "expect @design Modified True\n"
      "# The brush designer opens on the solid page; its colour text is at (250,191)\n"
      "inspect Fill Edit...\n"
      "expect @design Window Brush Designer\n"
      "expect brushTabControl ItemIndex 1\n"
      "press 250 191\n"
      "release 250 191\n"
      "key Home Shift+End # F F F F 0 0 0 0 Return\n"
      "expect Rectangle1 Fill.Color #FFFF0000\n"
      "# its close button\n"
      "press 304 19\n"
      "release 304 19\n"
      "expect @design Window\n"
      "key Ctrl+S\n"
      "expect @design Modified False\n";
  // `<< m_err` shows the failing script line's message when the run does not return 0.
  ASSERT_EQ(Design(edit, scene), 0) << m_err;
  // The file is read back after the run, so the checks see what Ctrl+S actually wrote, including
  // the snap setting kept as DesignSnapToGrid.
  const std::string saved = Read("scene.txt");
  EXPECT_NE(saved.find("object Fixture: TvgScene"), std::string::npos) << saved;
  EXPECT_NE(saved.find("DesignSnapToGrid = True"), std::string::npos) << saved;

  // The second run loads the saved file afresh, so each expectation proves a value survived the
  // save, not just the in-memory edit.
  const std::string check =
      "expect Rectangle1 Parent Panel\n"
      "expect Rectangle1 Width 80\n"
      "expect Rectangle1 Position.X 35\n"
      "expect Rectangle1 Fill.Color #FFFF0000\n"
      "expect Rectangle1 Stroke.Color #FF0000FF\n"
      "expect @design Modified False\n";
  EXPECT_EQ(Design(check, scene), 0) << m_err;

  // vgrender draws the saved fill: Rectangle1's middle is at (20+35+40, 20+32+25).
  const std::filesystem::path picture = m_dir.Path() / "scene.png";
  // The saved scene is rendered at 400x300 to check the fill as drawn, not only as a property
  // value.
  ASSERT_EQ(vgrender::Run({ scene, picture.string(), "--size", "400x300" }, m_err), 0) << m_err;
  const platform::BgraImage image = platform::ReadPngFile(picture);
  // Rectangle1 sits at Panel (20,20) plus (35,32) and is 80 wide and 50 high, so its middle is
  // (20+35+40, 20+32+25) = (95,77). The byte offset is (77 * width + 95) * 4, four bytes per pixel
  // in the image's row order.
  const uint8_t* middle = &image.pixels[size_t((77 * image.width + 95) * 4)];
  // The bytes are in B, G, R, A order, so {0, 0, 255, 255} is opaque red, matching Fill.Color
  // #FFFF0000 set in the brush designer.
  EXPECT_EQ((std::vector<int> { middle[0], middle[1], middle[2], middle[3] }), (std::vector<int> { 0, 0, 255, 255 }));
}

// A script may open the brush designer only through "inspect Fill Edit...". A plain value for Fill
// is refused, and "Edit..." given to a plain property is tried as a value. While the designer is
// open, `@design Window` reports it. A font, edited in a modal dialog, is refused outright.
TEST_F(VgDesignTest, AScriptReachesOnlyTheBrushDesignerThroughEdit) {
  const std::string scene = File("scene.txt", kFixture);
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
    { "select Panel\ninspect Fill Blue\n", "script.txt:2: inspect: Fill is edited in a design window (Edit...)" },
    { "select Panel\ninspect Width Edit...\n",
      "script.txt:2: inspect: Width: Could not convert variant value 'Edit...'" },
    { "select Panel\ninspect Fill Edit...\nexpect @design Window\n",
      "script.txt:3: expected @design Window = , it is Brush Designer" },
  };
  // Each case must end with a nonzero code and a message that names the script line where it
  // stopped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_NE(Design(c.script, scene), 0);
    EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
  }
  // A font is edited in a modal dialog, which would stop the script.
  const std::string text =
      File("text.txt",
           "object Texts: TvgScene\n  object Root: TvgBackground\n"
           "    object Label: TvgText\n      Width = 80\n      Height = 20\n    end\n  end\nend\n");
  // The font refusal exits with 1, the code for a refused command rather than a failed
  // expectation.
  EXPECT_EQ(Design("select Label\ninspect Font Edit...\n", text), 1);
  EXPECT_NE(m_err.find("script.txt:2: inspect: Font opens a modal window"), std::string::npos) << m_err;
}

// In the C++ source `\\n` is a backslash and an n in the script text, which the inspect command
// takes as a line break. The memo is saved as two quoted strings, and the escape itself must not
// reach the file.
TEST_F(VgDesignTest, AMemosLinesAreSetInTheInspectorAndSaved) {
  const std::string scene =
      File("memo.txt",
           "object Notes: TvgScene\n  object Root: TvgBackground\n"
           "    object Memo: TvgMemo\n      Width = 120\n      Height = 60\n    end\n  end\nend\n");
  ASSERT_EQ(Design("select Memo\ninspect Lines one\\ntwo\nexpect @design Modified True\nkey Ctrl+S\n", scene), 0)
      << m_err;
  const std::string saved = Read("memo.txt");
  EXPECT_NE(saved.find("'one'"), std::string::npos) << saved;
  EXPECT_NE(saved.find("'two'"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("one\\ntwo"), std::string::npos) << saved;
}

// A value typed into a row, with neither Return nor leaving the row, is
// saved by Ctrl+S in either window; one the property refuses stops the save.
TEST_F(VgDesignTest, CtrlSWritesTheValueTypedIntoTheInspectorFirstAndARefusedOneStopsIt) {
  // `saved` tells whether the case's typed Width of 90 must end up in the file. A refused value
  // must leave scene.txt byte for byte as written.
  struct Case {
    const char* name;
    std::string script;
    bool saved;
  };
  // The "save" case names the same scene.txt the session loaded, so all five cases check one file.
  const std::string path = (m_dir.Path() / "scene.txt").string();
  const Case cases[] = {
    { "in the design window", "select Panel\ntype Width 90\nkey Ctrl+S\n", true },
    { "a script's save", "select Panel\ntype Width 90\nsave " + path + "\n", true },
    { "in the inspector", "select Panel\ntype Width 90\nkey @inspector Ctrl+S\n", true },
    { "refused, in the design window",
      "select Panel\ntype Width abc\nkey Ctrl+S\nexpect @design Message Width: Could not convert variant value 'abc'\n",
      false },
    { "refused, in the inspector",
      "select Panel\ntype Width abc\nkey @inspector Ctrl+S\n"
      "expect @design Message Width: Could not convert variant value 'abc'\n",
      false },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // scene.txt is rewritten for each case, so an earlier case's saved Width of 90 cannot make a
    // later case pass.
    const std::string scene = File("scene.txt", kFixture);
    // For a saved case, Width must read 90 and Modified be False after the save. For a refused
    // case, Width must still be 200 and Modified False.
    const std::string after = c.saved ? "expect Panel Width 90\nexpect @design Modified False\n"
                                      : "expect Panel Width 200\nexpect @design Modified False\n";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Design(c.script + after, scene), 0) << m_err;
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.saved) {
      EXPECT_NE(Read("scene.txt").find("Width = 90"), std::string::npos) << Read("scene.txt");
      EXPECT_EQ(err, "");
    } else {
      // A refused value stops the whole save: the file still equals kFixture exactly.
      EXPECT_EQ(Read("scene.txt"), kFixture);
      // Told once, as the inspector tells a refusal.
      EXPECT_EQ(err, "vgdesign: Width: Could not convert variant value 'abc'\n");
    }
  }
}

// The press at (330,60) lands inside Box (300..360, 40..80) and selects it. An Alt-drag to
// (100,100), inside Panel, reparents Box to Panel. Delete with Root selected leaves Root in place
// and selected; Delete on Box removes it and selects its parent, Panel.
TEST_F(VgDesignTest, AltDragPlacesIntoAParentAndDeleteKeepsTheRoot) {
  const std::string scene = File("scene.txt", kFixture);
  const std::string script =
      "press 330 60\n"
      "expect @design Selected Box\n"
      "move 100 100 alt\n"
      "release 100 100 alt\n"
      "expect Box Parent Panel\n"
      "select Root\n"
      "key Delete\n"
      "expect @design Selected Root\n"
      "select Box\n"
      "key Delete\n"
      "expect @design Selected Panel\n"
      "save " +
      (m_dir.Path() / "out.txt").string() + "\n";
  ASSERT_EQ(Design(script, scene), 0) << m_err;
  // The save went to out.txt, so the check reads that file: the root is still there and no line
  // mentions Box.
  const std::string saved = Read("out.txt");
  EXPECT_NE(saved.find("object Root: TvgBackground"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Box"), std::string::npos) << saved;
}

// The copy of Box pasted into Panel gets the next free name, Rectangle1, not Box, and keeps Box's
// Width of 60. The screenshot command must write a file that is not empty.
TEST_F(VgDesignTest, CopyAndPasteGiveTheCopyANewName) {
  const std::string scene = File("scene.txt", kFixture);
  const std::string script =
      "select Box\n"
      "menu Edit/Copy to clipboard\n"
      "select Panel\n"
      "menu Edit/Paste from clipboard\n"
      "expect Rectangle1 Parent Panel\n"
      "expect Rectangle1 Width 60\n"
      "expect @design Selected Rectangle1\n"
      "screenshot " +
      (m_dir.Path() / "shot.png").string() + "\n";
  ASSERT_EQ(Design(script, scene), 0) << m_err;
  EXPECT_TRUE(std::filesystem::file_size(m_dir.Path() / "shot.png") > 0);
}

// The design window gives the root its own size, 800 wide by the last `expect`. The save must
// still write the scene's and the root's own geometry lines as the file gave them, or none when it
// gave none.
TEST_F(VgDesignTest, TheSavedSceneAndItsRootKeepTheirOwnPlaceAndSizeNotTheDesignWindows) {
  struct Case {
    const char* name;
    std::string geometry;      // the scene's own lines in the file
    std::string rootGeometry;  // the root's
    std::string rootSaved;     // the root's size as saved
  };
  const Case cases[] = {
    { "none", "", "", "" },
    { "its own", "  Left = 5\n  Top = 6\n  Width = 640\n  Height = 480\n", "    Width = 640\n    Height = 480\n",
      "Width 640\nHeight 480\n" },
    { "a width only", "", "    Width = 320.5\n", "Width 320.5\n" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root's lines are inserted just before its "Align = vaClient" line, which is inside Root's
    // block at four blanks.
    std::string text = kFixture;
    text.insert(text.find("    Align = vaClient\n"), c.rootGeometry);
    // The scene's lines go right after the first line, the scene's header, at two blanks.
    text.insert(text.find('\n') + 1, c.geometry);
    const std::string scene = File("scene.txt", text);
    // Once written, the root has the design window's size again.
    ASSERT_EQ(Design("select Box\ninspect Width 70\nkey Ctrl+S\nexpect Root Width 800\n", scene), 0) << m_err;
    // The scene's own lines are indented by two blanks, the root's by four
    // (before its first child).
    std::string saved, savedRoot;
    // The loop collects the scene's geometry lines (two blanks) and Root's own geometry lines
    // (four blanks, only while inside Root). A trailing '\r' is dropped first so CRLF output still
    // matches.
    std::istringstream lines(Read("scene.txt"));
    bool inRoot = false;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Entering Root's header starts Root's block. The first child header at four blanks ends it,
      // so the children's Width and Height lines at six blanks are never counted.
      if (line.rfind("  object Root", 0) == 0) inRoot = true;
      if (line.rfind("    object ", 0) == 0) inRoot = false;
      const size_t indent = line.find_first_not_of(' ');
      for (const char* name : { "Left ", "Top ", "Width ", "Height " }) {
        if (indent == 2 && line.substr(2).rfind(name, 0) == 0) saved += line + "\n";
        if (indent == 4 && inRoot && line.substr(4).rfind(name, 0) == 0) {
          std::ostringstream value;
          // `find('=') + 2` skips "= ", and the value is re-printed through `vgStrToFloat`, so a
          // saved "Width = 320.5" becomes "Width 320.5" whatever number format the save used.
          value << name << scene::vgStrToFloat(line.substr(line.find('=') + 2)) << "\n";
          savedRoot += value.str();
        }
      }
    }
    EXPECT_EQ(saved, c.geometry);
    EXPECT_EQ(savedRoot, c.rootSaved);
    // The saved file must load again with Box's edit intact.
    EXPECT_EQ(Design("expect Box Width 70\n", scene), 0) << m_err;
  }
}

// Box is hidden through the menu and Panel's Opacity set to 0, then saved. The second run loads
// the file and checks that both were kept.
TEST_F(VgDesignTest, HiddenInDesignAndTransparentAreKeptBySaveAndReload) {
  // Both look like state a control sets while it runs (a tab control hides
  // its other pages, a tree its collapsed items), yet here the user chose them.
  const std::string scene = File("scene.txt", kFixture);
  const std::string script =
      "select Box\n"
      "menu Hide in Design-time\n"
      "select Panel\n"
      "inspect Opacity 0\n"
      "key Ctrl+S\n";
  ASSERT_EQ(Design(script, scene), 0) << m_err;
  EXPECT_EQ(Design("expect Box DesignHide True\nexpect Panel Opacity 0\n", scene), 0) << m_err;
}

// Failed expectations exit with 90, while unknown commands, missing menu items, a missing
// selection, bad values and failed saves exit with 1. Each message names script.txt and the
// failing line; the empty line in the first script still counts, so the third line is reported.
TEST_F(VgDesignTest, FailuresNameTheirLine) {
  const std::string scene = File("scene.txt", kFixture);
  struct Case {
    const char* script;
    int code;
    const char* message;
  };
  const Case cases[] = {
    { "select Panel\n\nexpect Panel Width 999\n", 90, "script.txt:3: expected Panel Width = 999, it is 200" },
    { "expect Nobody Width 1\n", 90, "script.txt:1: expected an object named Nobody" },
    { "select Panel\nfly away\n", 1, "script.txt:2: unknown command fly" },
    { "menu Add object/No such\n", 1, "script.txt:1: menu: no menu item Add object/No such" },
    { "inspect Width 10\n", 1, "script.txt:1: inspect: nothing is selected" },
    { "select Panel\ninspect Width wide\n", 1, "script.txt:2: inspect:" },
    { "save /nonexistent/folder/out.txt\n", 1, "script.txt:1: save:" },
    { "key Return Ctrl+#\n", 1, "script.txt:1: key: no key types # with Ctrl or Alt" },
    { "key @inspector\n", 1, "script.txt:1: key: key @inspector needs a key" },
    { "type Width 10\n", 1, "script.txt:1: type: nothing is selected" },
    { "select Panel\ntype Fill blue\n", 1, "script.txt:2: type: Fill is not edited as text" },
    { "select Panel\ntype Breadth 10\n", 1, "script.txt:2: type: the inspector has no row Breadth" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Design(c.script, scene), c.code);
    EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
  }
  // After all twelve failing runs, none of which saved the scene, scene.txt is unchanged.
  EXPECT_EQ(Read("scene.txt"), kFixture);
}

// The copy buffer is filled directly with text whose root is a TvgScene. The paste must be refused
// with a message and leave the scene unmodified.
TEST_F(VgDesignTest, APasteOfNoSceneObjectIsRefusedWithAMessage) {
  const std::string scene = File("scene.txt", kFixture);
  // The copy buffer holds the text form of the scene's root window, no scene object.
  const std::string script =
      "select Panel\n"
      "menu Edit/Paste from clipboard\n"
      "expect @design Modified False\n";
  scene::DesignCopyBuffer = "object Other: TvgScene\nend\n";
  ASSERT_EQ(Design(script + "expect @design Message The clipboard holds no scene object.\n", scene), 0) << m_err;
  // `DesignCopyBuffer` keeps its value after this run, so it is emptied here and later tests do
  // not start with this text in it.
  scene::DesignCopyBuffer.clear();
}

// The gallery scene is copied to the test's folder so the save cannot touch the shared file. The
// first click only selects NormalButton, so Modified stays False; the second press starts a
// 10-pixel drag down.
TEST_F(VgDesignTest, TheGallerySavedByTheDesignerRendersWithTheMove) {
  std::ifstream gallery(GALLERY_SCENE);
  std::stringstream text;
  text << gallery.rdbuf();
  const std::string scene = File("gallery.txt", text.str());
  // NormalButton covers (28,90)-(204,116); a drag of 10 down moves it from y 28 to 38.
  const std::string script =
      "press 100 100\n"
      "release 100 100\n"
      "expect @design Selected NormalButton\n"
      "expect @design Modified False\n"
      "press 100 100\n"
      "move 100 110\n"
      "release 100 110\n"
      "expect @design Selected NormalButton\n"
      "expect @design Modified True\n"
      "expect NormalButton Position.Y 38\n"
      "key Ctrl+S\n";
  ASSERT_EQ(Design(script, scene), 0) << m_err;
  // The saved point is the button's position within its parent, (12,38), after the drag moved Y
  // from 28 to 38. The saved gallery must still render at 800x600.
  EXPECT_NE(Read("gallery.txt").find("Position.Point = '(12,38)'"), std::string::npos);
  EXPECT_EQ(vgrender::Run({ scene, (m_dir.Path() / "gallery.png").string(), "--size", "800x600" }, m_err), 0) << m_err;
}

// Both links hold relative targets, which resolve against the link's own folder. Ctrl+S on the
// scene loaded through scene-link.txt and "save" to out-link.txt must write through the links to
// the files they name and leave the links as links.
TEST_F(VgDesignTest, SavingThroughALinkWritesTheFileItNames) {
  File("scene.txt", kFixture);
  File("out.txt", "old");
  std::filesystem::create_symlink("scene.txt", m_dir.Path() / "scene-link.txt");
  std::filesystem::create_symlink("out.txt", m_dir.Path() / "out-link.txt");
  const std::string script =
      "select Panel\n"
      "inspect Width 90\n"
      "key Ctrl+S\n"
      "save " +
      (m_dir.Path() / "out-link.txt").string() + "\n";
  ASSERT_EQ(Design(script, (m_dir.Path() / "scene-link.txt").string()), 0) << m_err;
  // A link to a file not made yet has that file made.
  std::filesystem::create_symlink("ahead.txt", m_dir.Path() / "ahead-link.txt");
  // ahead-link.txt points to a file that does not exist yet; saving through it must create
  // ahead.txt and keep the link.
  ASSERT_EQ(Design("save " + (m_dir.Path() / "ahead-link.txt").string() + "\n", (m_dir.Path() / "scene.txt").string()),
            0)
      << m_err;
  for (const char* link : { "scene-link.txt", "out-link.txt", "ahead-link.txt" })
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir.Path() / link)) << link;
  for (const char* file : { "scene.txt", "out.txt", "ahead.txt" })
    EXPECT_NE(Read(file).find("Width = 90"), std::string::npos) << file << ": " << Read(file);
}

// In design mode the click at (100,135) finds FocusLook, which covers the whole button. Each
// Escape then selects the parent: first FocusedButton, then Buttons. Changing the selection does
// not mark the scene modified.
TEST_F(VgDesignTest, EscapeSelectsTheParentOfAChildThatCoversIt) {
  std::ifstream gallery(GALLERY_SCENE);
  std::stringstream text;
  text << gallery.rdbuf();
  const std::string scene = File("gallery.txt", text.str());
  // FocusedButton covers (28,122)-(204,148), and its FocusLook covers all of
  // it: in design mode a click finds any object that is not locked, whatever
  // its HitTest, so only the key reaches the button and the box around it.
  const std::string script =
      "press 100 135\n"
      "release 100 135\n"
      "expect @design Selected FocusLook\n"
      "key Escape\n"
      "expect @design Selected FocusedButton\n"
      "key Escape\n"
      "expect @design Selected Buttons\n"
      "expect @design Modified False\n";
  ASSERT_EQ(Design(script, scene), 0) << m_err;
}

// A design session on the headless window system, driven directly.
class VgDesignSessionTest : public VgDesignTest {
 protected:
  // A new session on a scene, shown. Closing the main window ends the
  // window system's loop, so each session has a window system of its own.
  void Open(const char* fixture = kFixture) {
    // Each Open writes scene.txt afresh from `fixture`, so a session always loads the text it is
    // given.
    m_scene = File("scene.txt", fixture);
    // The old session is destroyed before its window system is replaced, because the new session
    // is built on `*m_system` and holds it for its whole life.
    m_session.reset();
    m_system = std::make_unique<platform::HeadlessWindowSystem>();
    m_session = std::make_unique<vgdesign::DesignSession>(*m_system);
    std::string err;
    // Load reports failure in `err`, and the assertion ends the helper so no test goes on with an
    // unloaded session.
    ASSERT_TRUE(m_session->Load(m_scene, err)) << err;
    m_session->Show();
    // Messages are processed after Show, so the windows exist and are shown before the test drives
    // them.
    m_system->ProcessMessages();
  }
  // Sets Panel's width in the inspector: the scene has changes.
  void Change() {
    // FindObject's result is cast to a visual object and dereferenced unchecked; Panel is a
    // TvgRectangle in every scene Change is used with.
    m_session->Select(*dynamic_cast<scene::TvgVisualObject*>(m_session->FindObject(u"Panel")));
    m_session->Inspect("Width", "90");
    // The headless system is moved on by 20 before Modified is checked, so work scheduled by the
    // inspector's edit has run.
    m_system->Advance(20);
    ASSERT_TRUE(m_session->Designer().GetModified());
  }
  void CloseWindow() {
    // The close is requested on the scene's window, as a user closing the main window would.
    // ProcessMessages then delivers it, and that may call the ask-to-save callback.
    m_system->RequestClose(*dynamic_cast<platform::HeadlessWindow*>(m_session->Scene().GetWindow()));
    m_system->ProcessMessages();
  }
  // Width = 90 appears in the file only after the value set by Change, or typed by a test, has
  // been saved; kFixture's widths are 200 and 60.
  bool Saved() { return Read("scene.txt").find("Width = 90") != std::string::npos; }
  // A top-level row of the inspector by its caption, or nullptr.
  scene::TvgTreeViewItem* InspectorRow(std::u16string_view name) {
    // Only top-level rows are searched; a row nested under an expanded one, such as Font's Size,
    // is not found.
    scene::TvgInspector& inspector = m_session->Pane().Inspector();
    for (int i = 0; i < inspector.GetCount(); ++i)
      if (inspector.GetItem(i)->GetText() == name) return inspector.GetItem(i);
    return nullptr;
  }

  std::unique_ptr<platform::HeadlessWindowSystem> m_system;
  // m_session is declared after m_system, so at the fixture's end the session is destroyed before
  // the window system it holds.
  std::unique_ptr<vgdesign::DesignSession> m_session;
  std::string m_scene;
};

// Each case closes the main window and checks how often the save question was asked, whether the
// window stays visible and whether the file got the change. Cancel, or Yes with a save that fails,
// keeps the window open.
TEST_F(VgDesignSessionTest, ClosingWithChangesAsksWhetherToSave) {
  struct Case {
    const char* name;
    bool changed;
    scene::TModalResult answer;
    bool unwritable;
    bool staysOpen;
    bool saved;
  };
  const Case cases[] = {
    { "Yes", true, vgdesign::DesignSession::kAnswerYes, false, false, true },
    { "No", true, vgdesign::DesignSession::kAnswerNo, false, false, false },
    { "Cancel", true, scene::mrCancel, false, true, false },
    { "Yes, but the file cannot be replaced", true, vgdesign::DesignSession::kAnswerYes, true, true, false },
    { "no changes: nothing is asked", false, scene::mrCancel, false, false, false },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    if (c.changed) Change();
    // A folder in the file's place cannot be replaced by a file.
    if (c.unwritable) std::filesystem::remove(m_scene), std::filesystem::create_directory(m_scene);
    int asked = 0;
    // The callback counts its calls, checks that the question names the file by its name alone,
    // and gives the case's answer.
    m_session->SetAskToSave([&](const scene::UnicodeString& question) {
      ++asked;
      EXPECT_EQ(question, u"Save the changes to scene.txt?");
      return c.answer;
    });
    CloseWindow();
    EXPECT_EQ(asked, c.changed ? 1 : 0);
    // The window stays visible only when the close was cancelled, including by a save that failed.
    EXPECT_EQ(m_session->Form().GetVisible(), c.staysOpen);
    if (c.unwritable) {
      EXPECT_NE(platform::Utf16ToUtf8(m_session->GetLastMessage()).find("scene.txt"), std::string::npos);
      // The folder is removed so the next case's Open can write scene.txt again.
      std::filesystem::remove(m_scene);
    } else {
      EXPECT_EQ(Saved(), c.saved);
    }
  }
}

// The value is typed into the Width row, with neither Return nor leaving the row, so Modified is
// still False. Closing still commits it: "90" becomes a change that is asked about and saved,
// while "abc" is refused, told, and the window stays open without asking.
TEST_F(VgDesignSessionTest, AValueTypedIntoTheInspectorIsAChangeWhenTheWindowCloses) {
  struct Case {
    const char* typed;
    int asked;
    bool staysOpen;
    bool saved;
  };
  // Yes is the answer; a refused value is told and keeps the window open.
  const Case cases[] = { { "90", 1, false, true }, { "abc", 0, true, false } };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Open();
    m_session->Select(*dynamic_cast<scene::TvgVisualObject*>(m_session->FindObject(u"Panel")));
    m_session->Pane().SelectTypingRow("Width");
    m_session->Pane().Form().GetScene()->GetWindow()->SetFocus();
    for (const char letter : std::string(c.typed)) {
      // The key code is the letter's upper-case ASCII code, and digits keep their own, e.g. '9'
      // gives 57 and 'a' gives 'A' = 65. The typed character goes separately as the key's text.
      const uint16_t key = uint16_t(std::toupper(static_cast<unsigned char>(letter)));
      m_system->PressKey(key, {}, std::u16string(1, char16_t(letter)));
      m_system->ReleaseKey(key);
    }
    ASSERT_FALSE(m_session->Designer().GetModified());
    int asked = 0;
    m_session->SetAskToSave([&](const scene::UnicodeString&) {
      ++asked;
      return vgdesign::DesignSession::kAnswerYes;
    });
    ::testing::internal::CaptureStderr();
    CloseWindow();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(m_session->Form().GetVisible(), c.staysOpen);
    EXPECT_EQ(Saved(), c.saved);
    if (c.staysOpen)
      EXPECT_EQ(platform::Utf16ToUtf8(m_session->GetLastMessage()), "Width: Could not convert variant value 'abc'");
  }
}

// A timer set to 50 presses the key after the close has opened the save popup. Escape picks
// Cancel, so the window stays and nothing is saved; Return picks the default, Yes, so the window
// closes and the file is written.
TEST_F(VgDesignSessionTest, TheMessagePopupAsksByDefault) {
  // Return chooses the popup's default button, Yes; Escape its Cancel.
  for (const uint16_t key : { platform::vk::Escape, platform::vk::Return }) {
    SCOPED_TRACE(key);
    Open();
    Change();
    const platform::TimerId answer = m_system->SetTimer(50, [this, key](platform::TimerId) {
      m_system->PressKey(key);
      m_system->ReleaseKey(key);
    });
    CloseWindow();
    // The timer is killed in case it did not fire, so it cannot reach the next pass's session.
    m_system->KillTimer(answer);
    const bool yes = key == platform::vk::Return;
    EXPECT_EQ(m_session->Form().GetVisible(), !yes);
    EXPECT_EQ(Saved(), yes);
  }
}

// The click at client (60,30) of the inspector's window, converted to screen coordinates, gives
// that window the keys. Ctrl+S there must still save the scene and clear Modified.
TEST_F(VgDesignSessionTest, CtrlSSavesFromTheInspectorToo) {
  Open();
  Change();
  // A click on a row of the inspector gives its window the keys.
  const platform::IntPoint row = m_session->Pane().Form().GetScene()->GetWindow()->ClientToScreen({ 60, 30 });
  m_system->MoveMouse(row);
  m_system->PressMouse(platform::mbLeft, row);
  m_system->ReleaseMouse(platform::mbLeft, row);
  m_system->PressKey('S', { platform::ssCtrl });
  m_system->ReleaseKey('S', { platform::ssCtrl });
  EXPECT_FALSE(m_session->Designer().GetModified());
  EXPECT_TRUE(Saved());
}

// "abc" is typed into Width's field and committed with Return. The refusal is told once, and the
// field shows the old 200 at once. Moving to Height does not repeat the message, and the row's
// label and the scene are unchanged.
TEST_F(VgDesignSessionTest, ARefusedInspectorValueIsToldOnceAndTheRowGetsItsValueBackAtOnce) {
  Open();
  m_session->Select(*dynamic_cast<scene::TvgVisualObject*>(m_session->FindObject(u"Panel")));
  scene::TvgInspector& inspector = m_session->Pane().Inspector();
  const auto row = [this](std::u16string_view name) { return InspectorRow(name); };
  ASSERT_NE(row(u"Width"), nullptr);
  // As the application's loop does: what a handler throws goes to its exception handler.
  const auto loop = [this](const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& error) {
      m_session->Application().ShowException(error);
    }
  };
  inspector.SetSelected(row(u"Width"));
  scene::TvgTextBox* box = inspector.GetTextBoxEditor();
  ASSERT_TRUE(box->GetVisible());
  m_session->Pane().Form().GetScene()->GetWindow()->SetFocus();
  ::testing::internal::CaptureStderr();
  for (const char16_t letter : std::u16string(u"abc"))
    loop([&] { m_system->PressKey(uint16_t(letter - u'a' + 'A'), {}, std::u16string(1, letter)); });
  EXPECT_EQ(box->GetText(), u"abc");
  loop([&] { m_system->PressKey(platform::vk::Return); });
  EXPECT_EQ(platform::Utf16ToUtf8(m_session->GetLastMessage()), "Width: Could not convert variant value 'abc'");
  EXPECT_EQ(box->GetText(), u"200");
  // Leaving the row has nothing more to refuse.
  loop([&] { inspector.SetSelected(row(u"Height")); });
  EXPECT_EQ(inspector.GetSelected(), row(u"Height"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The captured stderr holds exactly one line, so neither leaving the row nor the Return printed
  // the refusal twice.
  EXPECT_EQ(err, "vgdesign: Width: Could not convert variant value 'abc'\n");
  EXPECT_EQ(scene::TvgInspector::ValueLabelOf(row(u"Width"))->GetText(), u"200");
  EXPECT_FALSE(m_session->Designer().GetModified());
}

// The refusal's message box closed by Return: the keys go back to the
// inspector's field, so Delete edits the field and the selected object stays.
TEST_F(VgDesignSessionTest, AfterTheRefusalMessageTheKeysGoBackToTheInspectorsField) {
  // SetInteractive(true) makes the refusal come up in a real message box. The timer presses Return
  // on that box once it is open, and the test then checks where the keys go.
  Open();
  m_session->SetInteractive(true);
  m_session->Select(*dynamic_cast<scene::TvgVisualObject*>(m_session->FindObject(u"Panel")));
  scene::TvgInspector& inspector = m_session->Pane().Inspector();
  inspector.SetSelected(InspectorRow(u"Width"));
  scene::TvgTextBox* box = inspector.GetTextBoxEditor();
  platform::Window& paneWindow = *m_session->Pane().Form().GetScene()->GetWindow();
  paneWindow.SetFocus();
  for (const char16_t letter : std::u16string(u"abc"))
    m_system->PressKey(uint16_t(letter - u'a' + 'A'), {}, std::u16string(1, letter));
  // The message box takes Return once it is open.
  const platform::TimerId answer = m_system->SetTimer(50, [this](platform::TimerId) {
    m_system->PressKey(platform::vk::Return);
    m_system->ReleaseKey(platform::vk::Return);
  });
  try {
    // The Return that commits "abc" is pressed inside a try, since the refusal can come back as an
    // exception, which then goes to ShowException as in the application's loop.
    m_system->PressKey(platform::vk::Return);
  } catch (const std::exception& error) {
    m_session->Application().ShowException(error);
  }
  m_system->KillTimer(answer);
  ASSERT_EQ(platform::Utf16ToUtf8(m_session->GetLastMessage()), "Width: Could not convert variant value 'abc'");
  // Focus is back in the inspector's window and its text box, so the Delete below edits the field
  // instead of deleting Panel in the design window.
  EXPECT_TRUE(paneWindow.IsFocused());
  EXPECT_TRUE(box->GetIsFocused());
  m_system->PressKey(platform::vk::Delete);
  m_system->ReleaseKey(platform::vk::Delete);
  m_system->ProcessMessages();
  EXPECT_NE(m_session->FindObject(u"Panel"), nullptr);
}

// A text of several lines shows on its row's one line, not over the rows below.
TEST_F(VgDesignSessionTest, AMultiLineTextShowsOnItsRowsOneLine) {
  // The text has a CR LF pair and a lone LF. The row shows each break as one pilcrow (U+00B6), so
  // the value fits on a single line.
  Open(
      "object Texts: TvgScene\n  object Root: TvgBackground\n"
      "    object Label: TvgText\n      Text = 'one'#13#10'two'#10'three'\n    end\n  end\nend\n");
  m_session->Select(*dynamic_cast<scene::TvgVisualObject*>(m_session->FindObject(u"Label")));
  ASSERT_NE(InspectorRow(u"Text"), nullptr);
  EXPECT_EQ(scene::TvgInspector::ValueLabelOf(InspectorRow(u"Text"))->GetText(), u"one\u00B6two\u00B6three");
}

// Every property's name ends where its value starts; the longest names are
// cut there with an ellipsis rather than written under their values.
TEST_F(VgDesignSessionTest, APropertyNameEndsWhereItsValueStarts) {
  // A list box has more than ten inspector rows, enough for some names to be too long. Each row's
  // style is applied first so its name text and value label have places to compare.
  Open("object Lists: TvgScene\n  object Root: TvgBackground\n    object List: TvgListBox\n    end\n  end\nend\n");
  m_session->Select(*dynamic_cast<scene::TvgVisualObject*>(m_session->FindObject(u"List")));
  m_system->Advance(20);
  scene::TvgInspector& inspector = m_session->Pane().Inspector();
  scene::TvgCanvas& canvas = *m_session->Pane().Form().GetScene()->GetCanvas();
  int cut = 0;
  ASSERT_GT(inspector.GetCount(), 10);
  for (int i = 0; i < inspector.GetCount(); ++i) {
    scene::TvgTreeViewItem* row = inspector.GetItem(i);
    SCOPED_TRACE(platform::Utf16ToUtf8(row->GetText()));
    row->ApplyResource();
    auto* name = dynamic_cast<scene::TvgText*>(row->GetStyleObject()->FindResource(u"text"));
    ASSERT_NE(name, nullptr);
    // A name's right edge may touch but not pass the left edge of its value.
    EXPECT_LE(name->GetAbsoluteRect().Right, scene::TvgInspector::ValueLabelOf(row)->GetAbsoluteRect().Left);
    // A name shown ending in an ellipsis (U+2026) was cut to fit; at least one such row must
    // exist.
    if (name->ShownText(canvas).ends_with(u"\u2026")) ++cut;
  }
  EXPECT_GT(cut, 0) << "some names are longer than half the inspector";
}

// Stands in for the font dialog: OK with a larger font.
struct LargerFont : scene::IInspectorEditWindows {
  void EditBrush(scene::TvgBrush&, scene::TComponent*) override {}
  bool EditGradient(scene::TvgGradient&) override { return false; }
  bool EditBitmap(scene::TvgBitmap&) override { return false; }
  bool EditPathData(scene::TvgPathData&) override { return false; }
  bool EditFont(scene::TvgFont& font) override {
    font.SetSize(20);
    return true;
  }
};

// Fill and Font are expanded, Font selected and the list scrolled to 60. `DoEditorChange` on the
// button editor runs the Font row's edit window, here LargerFont. Afterwards the rows, their
// expansion, the selection and the scroll must be as they were, and Font's Size row shows 20.
TEST_F(VgDesignSessionTest, AfterAnEditWindowTheInspectorKeepsItsRowsAndWhereItWasScrolled) {
  Open(
      "object Texts: TvgScene\n  object Root: TvgBackground\n"
      "    object Label: TvgText\n      Width = 80\n      Height = 20\n    end\n  end\nend\n");
  m_session->Select(*dynamic_cast<scene::TvgVisualObject*>(m_session->FindObject(u"Label")));
  scene::TvgInspector& inspector = m_session->Pane().Inspector();
  LargerFont fonts;
  inspector.SetEditWindows(&fonts);
  const auto row = [this](std::u16string_view name) { return InspectorRow(name); };
  ASSERT_NE(row(u"Font"), nullptr);
  ASSERT_NE(row(u"Fill"), nullptr);
  row(u"Fill")->SetIsExpanded(true);
  row(u"Font")->SetIsExpanded(true);
  inspector.SetSelected(row(u"Font"));
  m_system->ProcessMessages();
  scene::TvgScrollBar* bar = inspector.GetVScrollBar();
  ASSERT_NE(bar, nullptr);
  // Setting the scroll value is asserted to have taken, so a list too short to scroll fails here,
  // not in the later check.
  bar->SetValue(60);
  ASSERT_EQ(bar->GetValue(), 60);
  inspector.DoEditorChange(inspector.GetButtonEditor());
  m_system->Advance(20);
  EXPECT_TRUE(m_session->Designer().GetModified());
  ASSERT_NE(row(u"Font"), nullptr);
  EXPECT_EQ(inspector.GetSelected(), row(u"Font"));
  EXPECT_TRUE(row(u"Font")->GetIsExpanded());
  EXPECT_TRUE(row(u"Fill")->GetIsExpanded());
  EXPECT_EQ(inspector.GetVScrollBar()->GetValue(), 60);
  scene::TvgTreeViewItem* size = nullptr;
  for (int i = 0; i < row(u"Font")->GetCount(); ++i)
    if (row(u"Font")->GetItem(i)->GetText() == u"Size") size = row(u"Font")->GetItem(i);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(scene::TvgInspector::ValueLabelOf(size)->GetText(), u"20");
}

// Each script reaches a menu item or button that would open a modal window. It must stop with code
// 1 and a message naming that window, before the window runs.
TEST_F(VgDesignSessionTest, AScriptRefusesTheModalWindowsByName) {
  constexpr const char* kWithButton =
      "object Fixture: TvgScene\n"
      "  object Root: TvgBackground\n"
      "    Align = vaClient\n"
      "    object Panel: TvgRectangle\n"
      "      Width = 200\n"
      "      Height = 150\n"
      "    end\n"
      "    object Ok: TvgButton\n"
      "      Position.Point = '(300,40)'\n"
      "      Text = 'OK'\n"
      "    end\n"
      "  end\n"
      "end\n";
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
    { "select Ok\nmenu Tab Order...\n",
      "script.txt:2: menu: Tab Order... opens the modal window \"TabOrder Editor\", which scripts do not drive" },
    { "menu Load From File...\n", "script.txt:1: menu: Load From File... opens the modal window \"Load From File\"" },
    // The brush designer's "Make a Resource" button asks for a name.
    { "select Panel\ninspect Fill Edit...\npress 77 385\nrelease 77 385\n",
      "script.txt:4: release: it opens the modal window \"New TvgBrushObject\"" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Open(kWithButton);
    const std::filesystem::path path = File("script.txt", c.script);
    // The script is driven directly on this fixture's session. The name "script.txt" is the one
    // its messages carry.
    vgdesign::DesignScript script(*m_system, *m_session, "script.txt");
    // A modal window that ran would wait for ever: the clock ends the test instead.
    const platform::TimerId stop = m_system->SetTimer(60'000, [this](platform::TimerId) { m_system->Terminate(); });
    std::string err;
    EXPECT_EQ(script.Run(vgdesign::ParseDesignScript(path), err), 1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(m_system->Terminated());
    m_system->KillTimer(stop);
    // The refused run saved nothing: the scene file still equals its text.
    EXPECT_EQ(Read("scene.txt"), kWithButton);
  }
}

// A scene whose root is given its size; Box covers (0,0)-(60,40).
constexpr const char* kSized =
    "object Fixture: TvgScene\n"
    "  object Root: TvgBackground\n"
    "    Width = 640\n"
    "    Height = 480\n"
    "    object Box: TvgRectangle\n"
    "      Width = 60\n"
    "      Height = 40\n"
    "    end\n"
    "  end\n"
    "end\n";

// text with its first from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // A missing `from` fails the current test but still returns the text unchanged, so the case
  // table can be built.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Turns a scene's text form into the binary form the tools also read, returned as raw bytes so it
// can be written to a file or cut to test damage.
std::string BinaryForm(const std::string& text) {
  platform::TMemoryStream input(text.data(), text.size()), binary;
  scene::ObjectTextToBinary(input, binary);
  return std::string(binary.Bytes().begin(), binary.Bytes().end());
}

// What a saved file says of the scene and its root: the headers down to the
// root's children, and the root's own Width and Height without trailing zeros.
std::string SceneAndRootOf(const std::string& saved) {
  std::string outline;
  // A leading UTF-8 byte order mark, the three bytes EF BB BF, is dropped so the first line starts
  // at "object".
  std::istringstream lines(saved.starts_with("\xEF\xBB\xBF") ? saved.substr(3) : saved);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t indent = line.find_first_not_of(' ');
    // Blank lines and anything indented past the root's own properties, such as Box's Width at six
    // blanks, are skipped.
    if (indent == std::string::npos || indent > 4) continue;
    const std::string item = line.substr(indent);
    const size_t equals = item.find(" = ");
    // Headers at any of the first three levels (scene, root and root's children) are kept whole.
    if (item.find("object ") != std::string::npos) outline += line + "\n";
    else if (indent == 4 && (item.rfind("Width = ", 0) == 0 || item.rfind("Height = ", 0) == 0))
      outline += line.substr(0, indent + equals + 3) +
                 scene::vgFloatToStr(scene::vgStrToFloat(item.substr(equals + 3))) + "\n";
  }
  return outline;
}

// The scene's name and the root's size (none when the file gives none) go
// back into the file as it gave them, in either form, whatever else the file
// holds and however it writes its headers and names.
TEST_F(VgDesignTest, TheSceneKeepsItsNameAndTheRootTheSizeItsFileGaveThem) {
  // `sized` is the expected outline: the scene and root headers, the root's two sizes and the
  // first child header.
  const std::string sized =
      "object Fixture: TvgScene\n  object Root: TvgBackground\n    Width = 640\n    Height = 480\n"
      "    object Box: TvgRectangle\n";
  // A root without a name keeps a header without one, and the scene keeps its name.
  const std::string unnamed = "object Fixture: TvgScene\n  object TvgBackground\n";
  struct Case {
    const char* name;
    std::string scene;
    std::string saved;  // SceneAndRootOf the saved file
  };
  const Case cases[] = {
    { "as written", kSized, sized },
    { "a prefix before the scene's class", Replaced(kSized, "object Fixture", "inline Fixture"), sized },
    { "a child position after the scene's class", Replaced(kSized, "TvgScene", "TvgScene [2]"), sized },
    { "a prefix before the root's class", Replaced(kSized, "object Root", "inherited Root"), sized },
    { "the root's size named in other letter cases",
      Replaced(Replaced(kSized, "Width = 640", "width = 640"), "Height = 480", "HEIGHT = 480"), sized },
    { "an unnamed root given no size",
      Replaced(Replaced(kSized, "object Root: ", "object "), "    Width = 640\n    Height = 480\n", ""),
      unnamed + "    object Box: TvgRectangle\n" },
    { "an unnamed root given a width", Replaced(Replaced(kSized, "object Root: ", "object "), "    Height = 480\n", ""),
      unnamed + "    Width = 640\n    object Box: TvgRectangle\n" },
    { "a gradient's collection before the size",
      Replaced(
          kSized, "    Width = 640\n",
          "    Fill.Style = vgBrushGradient\n    Fill.Gradient.Points = <\n      item\n        Color = '#FF000000'\n"
          "      end\n      item\n        Color = '#FFFFFFFF'\n        Offset = 1\n      end>\n    Width = 640\n"),
      sized },
    { "strings of other letters, lines, keywords and indentation",
      Replaced(Replaced(kSized, "TvgBackground\n",
                        "TvgText\n    Text = 'Za'#380#243#322#263#13#10'    Width = 5'#10'  end'#10 + '" +
                            std::string(70, 'x') + "'#10'object Root: TvgText'\n"),
               "object Fixture", "\xEF\xBB\xBFobject Fixture"),
      Replaced(sized, "TvgBackground", "TvgText") },
    { "names of other letters",
      "\xEF\xBB\xBF" + Replaced(Replaced(kSized, "Fixture", "Sc\xC3\xA9na"), "Root",
                                "Ko\xC5\x99"
                                "en"),
      Replaced(Replaced(sized, "Fixture", "Sc\xC3\xA9na"), "Root",
               "Ko\xC5\x99"
               "en") },
  };
  for (const Case& c : cases) {
    // Every case is written both as text and in binary form, and each save must give the same
    // outline.
    for (const bool binary : { false, true }) {
      SCOPED_TRACE(std::string(c.name) + (binary ? ", binary" : ", text"));
      const std::string scene = File("scene.txt", binary ? BinaryForm(c.scene) : c.scene);
      ASSERT_EQ(Design("select Box\ninspect Width 70\nkey Ctrl+S\n", scene), 0) << m_err;
      EXPECT_EQ(SceneAndRootOf(Read("scene.txt")), c.saved);
      // Box's new width is written at its own six-blank indent.
      EXPECT_NE(Read("scene.txt").find("      Width = 70"), std::string::npos) << Read("scene.txt");
    }
  }
}

// A damaged file is refused with where it is damaged, and stays as it was.
TEST_F(VgDesignTest, ADamagedSceneFileIsRefusedAndKept) {
  // The damaged binary cases derive from a good binary form of kSized, so byte offsets in messages
  // count against its size.
  const std::string binary = BinaryForm(kSized);
  std::string longClassName = binary;
  longClassName[4] = char(200);  // the scene's class name would run past the end
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
    { "a binary form cut short", binary.substr(0, 60), "scene.txt:60: Stream read error" },
    { "a length past the end", longClassName, "scene.txt:" + std::to_string(binary.size()) + ": Stream read error" },
    { "bytes after the root", binary + "JUNK",
      "scene.txt:" + std::to_string(binary.size()) + ": Invalid stream format" },
    { "a text form cut short", std::string(kSized).substr(0, 70), "scene.txt:4: Identifier expected" },
    { "words after the end", std::string(kSized) + "end\n", "scene.txt:11: End of file expected" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scene = File("scene.txt", c.bytes);
    EXPECT_EQ(Design("select Box\ninspect Width 70\nkey Ctrl+S\n", scene), 1);
    EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
    // A refused file is left byte for byte as it was, even though the script ended with Ctrl+S.
    EXPECT_EQ(Read("scene.txt"), c.bytes);
  }
}

// The tools read a file by one rule: what one refuses as damaged, each
// refuses, with the same message, and the designer leaves the file alone.
TEST_F(VgDesignTest, EveryToolRefusesADamagedFileWithTheSameMessage) {
  const std::string binary = BinaryForm(kSized);
  std::string shortClassName = binary;
  shortClassName[4] = char(7);  // "TvgScen", and the name's length taken from the "e"
  std::string longClassName = binary;
  longClassName[4] = char(16);  // the name read as part of the class name, the next byte as its length
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
    { "a property given twice", Replaced(kSized, "      Height = 40\n", "      Height = 40\n      WIDTH = 70\n"),
      "scene.txt:8: Property WIDTH is given twice" },
    { "a class name cut short", shortClassName, "scene.txt:" + std::to_string(binary.size()) + ": Stream read error" },
    { "a class name run long", longClassName, "scene.txt:22: Class TvgScene\aFixture not found" },
    { "an unknown root class", Replaced(kSized, "TvgScene", "TvgNoSuchScene"),
      "scene.txt:1: Class TvgNoSuchScene not found" },
    { "bytes after the root", binary + "JUNK",
      "scene.txt:" + std::to_string(binary.size()) + ": Invalid stream format" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scene = File("scene.txt", c.bytes);
    std::string out, streamErr, renderErr;
    // vgstream's check, vgrender and vgdesign each read the damaged file, each must exit with 1,
    // and the other two must report exactly the message vgstream reports.
    EXPECT_EQ(vgstream::Run({ "check", scene }, out, streamErr), 1);
    EXPECT_NE(streamErr.find(c.message), std::string::npos) << streamErr;
    EXPECT_EQ(vgrender::Run({ scene, (m_dir.Path() / "out.png").string(), "--size", "100x100" }, renderErr), 1);
    EXPECT_EQ(renderErr, streamErr);
    EXPECT_EQ(Design("select Box\ninspect Width 70\nkey Ctrl+S\n", scene), 1);
    EXPECT_EQ(m_err, streamErr);
    EXPECT_EQ(Read("scene.txt"), c.bytes);
  }
}

// The designer edits a scene: a file whose root is another class is refused
// by name rather than read into a scene and saved as one.
TEST_F(VgDesignTest, AFileWhoseRootIsNoSceneIsRefusedAndKept) {
  // A TvgLayout root is refused by class name in both forms; a Ctrl+S in the script writes
  // nothing.
  for (const bool binary : { false, true }) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const std::string text = "object Layout: TvgLayout\n  Width = 100\nend\n";
    const std::string bytes = binary ? BinaryForm(text) : text;
    const std::string scene = File("scene.txt", bytes);
    EXPECT_EQ(Design("key Ctrl+S\n", scene), 1);
    EXPECT_NE(m_err.find("Class TvgLayout is not a TvgScene"), std::string::npos) << m_err;
    EXPECT_EQ(Read("scene.txt"), bytes);
  }
}

// A name that names no file, or an empty file, is a new scene with an empty
// root of the design window's size, written on the first save.
TEST_F(VgDesignTest, ANewOrEmptyFileStartsAnEmptyRootWrittenOnTheFirstSave) {
  // A missing file and an empty one both open as a new scene whose root, Root1, is 800 by 600. The
  // first run saves nothing, so the file's existence is unchanged. The second adds a rectangle and
  // saves, and the third reloads it.
  const struct {
    const char* name;
    bool exists;
  } cases[] = { { "a name that names no file", false }, { "an empty file", true } };
  const std::filesystem::path path = m_dir.Path() / "new.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (c.exists) File("new.txt", "");
    ASSERT_EQ(Design("expect @design Modified False\nexpect Root1 Width 800\nexpect Root1 Height 600\n", path.string()),
              0)
        << m_err;
    EXPECT_EQ(std::filesystem::exists(path), c.exists);  // nothing written unasked
    ASSERT_EQ(Design("select Root1\nmenu Add object/Shapes/Rectangle\nkey Ctrl+S\n", path.string()), 0) << m_err;
    // The new scene has no name, so its header is "object TvgScene"; the root's design-window size
    // is written with it.
    EXPECT_EQ(SceneAndRootOf(Read("new.txt")),
              "object TvgScene\n  object Root1: TvgBackground\n    Width = 800\n    Height = 600\n"
              "    object Rectangle1: TvgRectangle\n");
    EXPECT_EQ(Design("expect Rectangle1 Parent Root1\n", path.string()), 0) << m_err;
  }
}

// Ctrl+C and Ctrl+V in the design window do what the Edit menu's items do.
TEST_F(VgDesignTest, CtrlCAndCtrlVCopyAndPasteAsTheMenuDoes) {
  const std::string scene = File("scene.txt", kFixture);
  // The keys must do what the Edit menu does: the copy of Box is pasted into Panel as Rectangle1
  // with Width 60, selected, and the scene is modified.
  const std::string script =
      "select Box\n"
      "key Ctrl+C\n"
      "select Panel\n"
      "key Ctrl+V\n"
      "expect Rectangle1 Parent Panel\n"
      "expect Rectangle1 Width 60\n"
      "expect @design Selected Rectangle1\n"
      "expect @design Modified True\n";
  EXPECT_EQ(Design(script, scene), 0) << m_err;
}

// A value the inspector refuses is told with the row it was typed into.
TEST_F(VgDesignTest, ARefusedValueNamesItsRow) {
  // Each typed value is refused when Ctrl+S commits it. The message names the row, and the scene
  // stays unmodified. The run still returns 0 because the expectations match.
  const struct {
    const char* row;
    const char* typed;
    const char* message;
  } cases[] = {
    { "Tag", "OK", "Tag: 'OK' is not a valid integer value" },
    { "Width", "wide", "Width: Could not convert variant value 'wide'" },
    { "Position.X", "left", "Position.X: Could not convert variant value 'left'" },
  };
  const std::string scene = File("scene.txt", kFixture);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string script = "select Panel\ntype " + std::string(c.row) + " " + c.typed +
                               "\nkey Ctrl+S\nexpect @design Message " + c.message +
                               "\nexpect @design Modified False\n";
    EXPECT_EQ(Design(script, scene), 0) << m_err;
  }
}

// A name typed into a row of value names (a yes/no row, an enumeration) is
// taken by Enter in any letter case; a text that names none is refused.
TEST_F(VgDesignTest, ANameTypedIntoANamesRowIsTakenInAnyLetterCase) {
  // Names are matched in any letter case. "fAlSe" names False, ClipChildren's current value, so
  // the scene stays unmodified. "yes" names no value, so the key command fails with code 1.
  const struct {
    const char* row;
    const char* typed;
    const char* expected;  // expectations, or the refusal
    int code;
  } cases[] = {
    { "ClipChildren", "true", "expect Panel ClipChildren True\nexpect @design Modified True\n", 0 },
    { "ClipChildren", "TRUE", "expect Panel ClipChildren True\nexpect @design Modified True\n", 0 },
    { "ClipChildren", "fAlSe", "expect Panel ClipChildren False\nexpect @design Modified False\n", 0 },
    { "Align", "VACLIENT", "expect Panel Align vaClient\nexpect @design Modified True\n", 0 },
    { "ClipChildren", "yes", "key: ClipChildren: 'yes' is none of False, True", 1 },
  };
  const std::string scene = File("scene.txt", kFixture);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.typed);
    const std::string script = "select Panel\ntype " + std::string(c.row) + " " + c.typed +
                               "\nkey @inspector Return\n" + (c.code == 0 ? c.expected : "");
    EXPECT_EQ(Design(script, scene), c.code) << m_err;
    if (c.code != 0) EXPECT_NE(m_err.find(c.expected), std::string::npos) << m_err;
  }
}

// vgdesign opens no window on a style: "Edit Default Style..." says why and
// leaves the file unchanged (the sheet's copy is no part of the file), while
// "Edit Custom Style..." gives the control a style name the file keeps.
TEST_F(VgDesignTest, EditingAStyleSaysWhyNoWindowOpensAndChangesOnlyWhatTheFileKeeps) {
  const std::string scene = File("scene.txt",
                                 "object Buttons: TvgScene\n  object Root: TvgBackground\n"
                                 "    object Button: TvgButton\n      Width = 80\n      Height = 24\n    end\n"
                                 "  end\nend\n");
  // The default style's message is expected only after "Edit Default Style...", which leaves the
  // file and Resource unchanged. "Edit Custom Style..." gives Button the style name ButtonStyle1
  // and marks the scene modified.
  const std::string told =
      "expect @design Message The style ButtonStyle is in the scene's style sheet while vgdesign runs; vgdesign has no "
      "window that edits a style, and a scene file does not keep the sheet.\n";
  const struct {
    const char* item;
    const char* after;
  } cases[] = {
    { "Edit Default Style...", "expect @design Modified False\nexpect Button Resource\n" },
    { "Edit Custom Style...", "expect @design Modified True\nexpect Button Resource ButtonStyle1\n" },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string script = "select Button\nmenu " + std::string(c.item) + "\n" + c.after +
                               (std::string(c.item) == "Edit Default Style..." ? told : "");
    EXPECT_EQ(Design(script, scene), 0) << m_err;
  }
}

// A property with no value makes loading fail with a message that starts with the file's name.
// `--script` without its file is a malformed call, code 2. A scene without a script needs the
// display that the null argument does not give, code 1.
TEST_F(VgDesignTest, ABadSceneFileOrCallIsRefused) {
  const std::string broken = File("broken.txt", "object X: TvgScene\n  Width = \nend\n");
  EXPECT_EQ(Design("", broken), 1);
  EXPECT_NE(m_err.find("broken.txt:"), std::string::npos) << m_err;
  EXPECT_EQ(vgdesign::Run({ "--script" }, nullptr, m_err), 2);
  EXPECT_EQ(vgdesign::Run({ File("scene.txt", kFixture) }, nullptr, m_err), 1);
  EXPECT_NE(m_err.find("no display"), std::string::npos) << m_err;
}

// Controls loaded in a state show it as they rest from the first picture:
// the picture at 0 ms is the one a second later.
TEST_F(VgDesignTest, ControlsAreDrawnInTheirStateFromTheFirstPicture) {
  const std::string scene =
      File("states.txt",
           "object States: TvgScene\n  object Root: TvgBackground\n"
           "    object Checked: TvgCheckBox\n      Position.Point = '(10,10)'\n"
           "      Width = 120\n      Height = 19\n      IsChecked = True\n      Text = 'Checked'\n"
           "    end\n"
           "    object Radio: TvgRadioButton\n      Position.Point = '(10,40)'\n"
           "      Width = 120\n      Height = 19\n      IsChecked = True\n      Text = 'Radio'\n"
           "    end\n"
           "    object Pressed: TvgButton\n      Position.Point = '(10,70)'\n"
           "      Width = 120\n      Height = 24\n      StaysPressed = True\n"
           "      IsPressed = True\n      Text = 'Pressed'\n    end\n"
           "    object Folded: TvgExpander\n      Position.Point = '(150,10)'\n"
           "      Width = 150\n      Height = 25\n      IsExpanded = False\n"
           "      ShowCheck = True\n      Text = 'Folded'\n    end\n"
           "    object Tree: TvgTreeView\n      Position.Point = '(150,50)'\n"
           "      Width = 150\n      Height = 80\n"
           "      object Open: TvgTreeViewItem\n        IsExpanded = True\n        Text = 'Open'\n"
           "        object Inner: TvgTreeViewItem\n          Text = 'Inner'\n        end\n"
           "      end\n    end\n  end\nend\n");
  // The same scene is rendered at 0 ms and at 1000 ms; every pixel's four bytes must match, so no
  // control animates into its loaded state.
  const std::string first = (m_dir.Path() / "first.png").string(), rested = (m_dir.Path() / "rested.png").string();
  ASSERT_EQ(vgrender::Run({ scene, first, "--size", "320x140", "--at", "0" }, m_err), 0) << m_err;
  ASSERT_EQ(vgrender::Run({ scene, rested, "--size", "320x140", "--at", "1000" }, m_err), 0) << m_err;
  const platform::BgraImage atFirst = platform::ReadPngFile(first), atRest = platform::ReadPngFile(rested);
  ASSERT_EQ(atFirst.pixels.size(), atRest.pixels.size());
  size_t differing = 0;
  for (size_t i = 0; i < atFirst.pixels.size(); i += 4)
    if (std::memcmp(&atFirst.pixels[i], &atRest.pixels[i], 4) != 0) ++differing;
  EXPECT_EQ(differing, 0u);
}

TEST_F(VgDesignTest, AScriptThatIsNoRegularFileIsRefusedUnread) {
  const std::string scene = File("scene.txt", kFixture);
  const std::filesystem::path fifo = m_dir.Path() / "fifo";
  // The FIFO is created with owner-only read and write permissions.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A writer comes and goes while the test runs: a reader that waited on the
  // FIFO would read an empty script and end, not block the test.
  std::atomic<bool> done { false };
  std::thread writer([&] {
    while (!done) {
      // A non-blocking open for writing succeeds only while a reader has the FIFO open, so the
      // thread never blocks. Closing it at once gives that reader end of file.
      if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  struct Case {
    const char* name;
    std::string script;
    const char* message;
  } cases[] = {
    { "a folder", m_dir.Path().string(), "It is not a regular file" },
    { "a FIFO", fifo.string(), "It is not a regular file" },
    { "a missing file", (m_dir.Path() / "missing.txt").string(), "cannot be read" },
  };
  // Each script path must be refused with code 1 and a message that names the path, says it cannot
  // be read and gives the reason.
  for (const Case& c : cases) {
    EXPECT_EQ(vgdesign::Run({ "--script", c.script, scene }, nullptr, m_err), 1) << c.name;
    EXPECT_NE(m_err.find(c.script + ": cannot be read"), std::string::npos) << c.name << ": " << m_err;
    EXPECT_NE(m_err.find(c.message), std::string::npos) << c.name << ": " << m_err;
  }
  // The flag stops the writer's loop before the join, or the join would never return.
  done = true;
  writer.join();
  // No refused run touched the scene file.
  EXPECT_EQ(Read("scene.txt"), kFixture);
}

}  // namespace
