// File > Save User Manual: the page written whole or not at all, its pictures in a private folder of
// the run that the page names, checked by an independent HTML parser (xmllint): every picture it names
// is where it says, every "#name" link has its anchor.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "commands_support.h"
#include "editor/commands/command_tables.h"
#include "html/html_pictures.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/paths.h"
#include "editor/commands/user_manual.h"
#include "network_files.h"
#include "platform/platform.h"
#include "support/text_count.h"

namespace {

using commands::exists;
using commands::pick;
using commands::kSaveManual;
using commands::read_file;

// The pictures' folder outlives the program for the browser's sake; the tests' goes with them.
class RemovePictureFolder : public ::testing::Environment {
 public:
  // Runs once, after every test in the binary has finished, so all tests share the one pictures
  // folder that the run's first save made; an empty name means no save made one.
  void TearDown() override {
    const std::string &folder = user_manual().pictures_folder();
    if (!folder.empty()) commands::run("rm -rf '" + folder + "'");
  }
};
// Registering at namespace scope hands the environment to gtest before main runs; the pointer is
// kept only so that the call has somewhere to happen.
const auto *const remove_picture_folder = ::testing::AddGlobalTestEnvironment(new RemovePictureFolder);

// Turns each "%XY" into the byte of hex value XY, e.g. "in%20folder/there.png" becomes "in
// folder/there.png"; a '%' with fewer than two characters after it is copied as is.
std::string percent_decoded(const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The values of one attribute that xmllint's HTML parser finds by the XPath expression.
std::vector<std::string> attribute_values(const std::string &page, const std::string &xpath) {
  std::string out;
  // xmllint prints each matched attribute as name="value", which the pattern below splits out; its
  // errors are dropped, so a page it cannot parse yields no values rather than a failure.
  commands::run("xmllint --html --xpath '" + xpath + "' '" + page + "' 2>/dev/null", &out);
  std::vector<std::string> values;
  static const std::regex attribute("[a-z]+=\"([^\"]*)\"");
  for (std::sregex_iterator it(out.begin(), out.end(), attribute), end; it != end; ++it)
    values.push_back((*it)[1]);
  return values;
}

// What is wrong with a saved page as a browser would read it: pictures that are not where the page
// says, and same-page links without their anchor. Empty when nothing is.
std::vector<std::string> page_faults(const std::string &page, int *pictures = nullptr) {
  std::vector<std::string> faults;
  const std::string folder = platform::folder_of(page);
  // Every src is counted, the missing ones too, so the count tells how many pictures the page
  // names.
  const std::vector<std::string> sources = attribute_values(page, "//img/@src");
  if (pictures) *pictures = static_cast<int>(sources.size());
  for (const std::string &src : sources) {
    const std::string path = percent_decoded(src);
    // An absolute path is checked as it stands and any other against the page's folder, as a
    // browser would resolve it, after undoing the URL's percent escapes.
    if (!exists(path[0] == '/' ? path : folder + path)) faults.push_back("no picture " + src);
  }
  // Both kinds of target a browser honours go into one set: "#b" resolves to <p id=b> as well as
  // to <a name=b>.
  const std::vector<std::string> names = attribute_values(page, "//a/@name|//*/@id");
  const std::set<std::string> anchors(names.begin(), names.end());
  for (const std::string &href : attribute_values(page, "//a/@href"))
    if (href[0] == '#' && !anchors.count(href.substr(1))) faults.push_back("no anchor " + href);
  return faults;
}

// The checker is tested first on pages whose faults are known: a relative picture, a
// percent-escaped one in a folder with a space, an absolute one, and links to a name and to an id.
TEST(ManualPageCheck, FindsMissingPicturesAndAnchors) {
  gui::TempFolder files;
  files.write("here.png", "x");
  // The space in the folder's name forces the %20 in the page, so percent_decoded is exercised.
  ASSERT_EQ(mkdir((files.path() + "/in folder").c_str(), 0700), 0);
  files.write("in folder/there.png", "x");
  const std::string good = files.write(
      "good.html", "<html><body><a href=#a>go</a><img src=here.png><img src=in%20folder/there.png>"
                   "<img src=" + files.path() + "/here.png><a name=a>a</a><p id=b>b</p><a href=#b>b</a>"
                   "</body></html>");
  int pictures = 0;
  EXPECT_EQ(page_faults(good, &pictures), std::vector<std::string>{});
  EXPECT_EQ(pictures, 3);
  const std::string bad = files.write(
      "bad.html", "<html><body><a href=#gone>go</a><img src=missing.png><a name=a>a</a></body></html>");
  // The faults come pictures first, then anchors, in the order page_faults collects them.
  EXPECT_EQ(page_faults(bad), (std::vector<std::string>{"no picture missing.png", "no anchor #gone"}));
}

class ManualSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // smart_dialog = 1 makes the save ask in the window's dialog line;
    // PopUpModeAsksInTheFileChooser sets 0 to get the file chooser instead.
    r_ = editor_.record();
    r_->smart_dialog = 1;
    // The names typed below are taken relative to files_, which is where the tests read the pages
    // back.
    remember_directory((files_.path() + "/x").c_str());
  }
  // Saves through the menu, answering the dialog line with name.
  void save(const std::string &name) {
    // The script answers the modal loop that the menu pick opens, so it must exist before pick and
    // live until pick returns.
    ModalScript answer({commands::answer_line(r_, name)});
    pick(editor_, kSaveManual);
  }
  gui::TempFolder files_;
  gui::EditorSession editor_;
  MainWindow *r_ = nullptr;
};

TEST_F(ManualSave, SavedPageNamesPicturesThatExistAndLinksThatResolve) {
  std::string prompt, offered;
  {
    // Three steps in order: note the prompt, read the name offered by default, then answer with
    // another name.
    ModalScript answer({[&] { prompt = r_->dialog_line->input->label(); }, commands::read_line(r_, offered),
                        commands::answer_line(r_, "manual.html")});
    pick(editor_, kSaveManual);
  }
  EXPECT_EQ(prompt, "Save User Manual: ");
  EXPECT_EQ(offered, "VDQ-User-Manual.html");
  const std::string page = files_.path() + "/manual.html";
  const std::string text = read_file(page);
  const std::string folder = user_manual().pictures_folder();
  ASSERT_FALSE(folder.empty());
  // The saved page is the generated one with its placeholder folder replaced by the URL of the
  // run's folder, and no placeholder is left over.
  EXPECT_EQ(text, with_picture_folder(user_manual().page().c_str(), manual_picture_url(folder)));
  EXPECT_EQ(text.find(kManualPictureFolder), std::string::npos);

  int pictures = 0;
  EXPECT_EQ(page_faults(page, &pictures), std::vector<std::string>{});
  EXPECT_GE(pictures, 10);
  // Every "<img " in the text is one src that xmllint found, so no picture is hidden from the
  // parser.
  EXPECT_EQ(pictures, test_support::occurrences(text, "<img "));

  // The folder is ours alone, in the temporary folder, and holds the pictures as built in, each whole.
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The folder is readable, writable and searchable by its owner alone, and that owner is this
  // process's user.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  std::vector<std::string> expected;
  // Each built-in picture must be present byte for byte; comparing the sorted listings then rules
  // out any extra file.
  for (int i = 0; i < kManualPictureCount; ++i) {
    const ManualPicture &p = manual_pictures()[i];
    expected.push_back(p.name);
    EXPECT_EQ(read_file(folder + "/" + p.name), std::string(reinterpret_cast<const char *>(p.bytes), p.size))
        << p.name;
  }
  std::vector<std::string> listed = commands::folder_names(folder);
  std::sort(expected.begin(), expected.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  // Nothing but the page beside it.
  EXPECT_EQ(commands::folder_names(files_.path()), std::vector<std::string>{"manual.html"});

  // The menu callback given a file writes the same page to it.
  std::FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // Given a FILE* as its data, the callback writes the page there instead of asking; ftell just
  // after the write gives the page's length.
  pop_help_box_cb(nullptr, out);
  std::string written(static_cast<std::size_t>(std::ftell(out)), '\0');
  // Rewinding is needed because the stream's position is still at the end of what was written.
  std::rewind(out);
  EXPECT_EQ(std::fread(&written[0], 1, written.size(), out), written.size());
  std::fclose(out);
  EXPECT_EQ(written, text);
}

// The overwrite question defaults to no: Enter alone leaves "keep" in place, and only "y" then
// Enter replaces it.
TEST_F(ManualSave, SavingOverAFileAsksFirst) {
  const std::string page = files_.write("old.html", "keep");
  std::string question;
  {
    // No is offered: Enter keeps the file.
    ModalScript answer({commands::answer_line(r_, "old.html"), [&] { question = r_->dialog_line->input->label(); },
                        script::enter(r_->window)});
    pick(editor_, kSaveManual);
  }
  EXPECT_EQ(question, "File exists, overwrite it [y/N]: ");
  EXPECT_EQ(read_file(page), "keep");
  {
    ModalScript answer(
        {commands::answer_line(r_, "old.html"), script::type(r_->window, "y"), script::enter(r_->window)});
    pick(editor_, kSaveManual);
  }
  // rfind(prefix, 0) == 0 is a starts-with test: the file now begins with the page's header.
  EXPECT_EQ(read_file(page).rfind("<html>\n<head>\n", 0), 0u);
}

TEST_F(ManualSave, CancelledOrImpossibleSavesWriteNothing) {
  {
    // Ctrl-G at the dialog line cancels before any file is made.
    ModalScript answer({script::ctrl_g(r_->window)});
    pick(editor_, kSaveManual);
  }
  EXPECT_EQ(commands::folder_names(files_.path()), std::vector<std::string>{});

  testing::internal::CaptureStderr();
  save("no such folder/manual.html");
  const std::string err = testing::internal::GetCapturedStderr();
  // The message quotes the full path and the system's reason, and nothing is left in files_, not
  // even a partial page.
  EXPECT_EQ(err, "Cannot save the user manual to '" + files_.path() +
                     "/no such folder/manual.html': No such file or directory\n");
  EXPECT_EQ(commands::folder_names(files_.path()), std::vector<std::string>{});

}

// A second save reuses the run's folder; it leaves a file already there alone ("mine" stays) and
// writes back a picture that went missing.
TEST_F(ManualSave, PicturesAlreadyThereStayAndMissingOnesComeBack) {
  save("first.html");
  const std::string folder = user_manual().pictures_folder();
  ASSERT_FALSE(folder.empty());
  commands::write_file(folder + "/swap.png", "mine");
  ASSERT_TRUE(platform::remove_file(folder + "/fog.png"));
  save("second.html");
  EXPECT_EQ(user_manual().pictures_folder(), folder);
  EXPECT_EQ(read_file(folder + "/swap.png"), "mine");
  const ManualPicture &fog = manual_pictures()[manual_picture_index("fog.png")];
  EXPECT_EQ(read_file(folder + "/fog.png"), std::string(reinterpret_cast<const char *>(fog.bytes), fog.size));
  platform::remove_file(folder + "/swap.png");
  // After swap.png is removed, a third save puts it back, so that page names no missing picture.
  save("third.html");
  EXPECT_EQ(page_faults(files_.path() + "/third.html"), std::vector<std::string>{});
}

TEST_F(ManualSave, AFolderThatCannotBeMadeWarnsAndThePageIsStillSaved) {
  // The run's folder gone, and none to be made where the temporary files go.
  save("before.html");
  const std::string old_folder = user_manual().pictures_folder();
  // Removing the folder makes the next save try to create a new one under TMPDIR, which is pointed
  // below at a folder that does not exist.
  ASSERT_EQ(commands::run("rm -rf '" + old_folder + "'"), 0);
  const char *tmpdir = std::getenv("TMPDIR");
  // TMPDIR is saved and restored right after the save, because the save of after.html below needs
  // the real temporary folder.
  const std::string saved_tmpdir = tmpdir ? tmpdir : "";
  setenv("TMPDIR", (files_.path() + "/missing").c_str(), 1);
  testing::internal::CaptureStderr();
  save("manual.html");
  const std::string err = testing::internal::GetCapturedStderr();
  if (tmpdir)
    setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  else
    unsetenv("TMPDIR");
  // The warning names the folder pattern under TMPDIR that could not be created, and the save
  // carries on.
  EXPECT_EQ(err, "Warning: cannot create '" + files_.path() + "/missing/viridane-manual-XXXXXX'\n");
  const std::string text = read_file(files_.path() + "/manual.html");
  // With no folder, pictures are named relative to the page, and the page still runs to its
  // closing </html>.
  EXPECT_NE(text.find("<img src=./swap.png>"), std::string::npos);
  EXPECT_NE(text.find("</html>\n"), std::string::npos);

  // Once the temporary folder is back, the next save makes a new folder of pictures.
  save("after.html");
  EXPECT_FALSE(user_manual().pictures_folder().empty());
  // The failed attempt leaves no stale name behind: a new folder, not the removed one, is made and
  // filled.
  EXPECT_NE(user_manual().pictures_folder(), old_folder);
  EXPECT_EQ(page_faults(files_.path() + "/after.html"), std::vector<std::string>{});
}

TEST_F(ManualSave, PopUpModeAsksInTheFileChooser) {
  r_->smart_dialog = 0;
  // With the GTK chooser off, the file chooser is an FLTK window, which the script can drive.
  Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
  const std::string page = files_.path() + "/chosen.html";
  std::string title;
  {
    gui::ModalScript chooser({[&](Fl_Window *w) {
      title = w->label() ? w->label() : "";
      commands::choose_file(page)(w);
    }});
    pick(editor_, kSaveManual);
    // handled() == 1: exactly one modal window, the chooser, was met during the pick.
    EXPECT_EQ(chooser.handled(), 1);
  }
  EXPECT_EQ(title, "Save User Manual");
  EXPECT_EQ(page_faults(page), std::vector<std::string>{});
  EXPECT_EQ(read_file(page).rfind("<html>\n", 0), 0u);
}

// Letters, digits, "_", "~", "." and "/" are kept; a space, >, &, ", # and % become %XX with
// upper-case hex, and each byte of a multi-byte character is escaped on its own.
TEST(ManualPictureUrl, PathsBecomeUrlPaths) {
  struct Case {
    const char *folder;
    const char *url;
  };
  const Case cases[] = {
      {"/tmp/viridane-manual-Ab12_~.x", "/tmp/viridane-manual-Ab12_~.x"},
      {"/tmp/my folder", "/tmp/my%20folder"},
      {"/a>b&c\"d#e%f", "/a%3Eb%26c%22d%23e%25f"},
      {"/\xc3\xa9t\xc3\xa9", "/%C3%A9t%C3%A9"},
  };
  for (const Case &c : cases) EXPECT_EQ(manual_picture_url(c.folder), c.url);
}

}  // namespace
