// What another user made in a shared folder, through the real menu bar: Save as to a name that leads
// through a link another user made there, or to a FIFO or file another user left there, is never
// offered for overwriting, on the dialog line or after the toolkit's chooser, and the save then refuses
// it with the reason; what the name would reach keeps its bytes.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "platform/save_message.h"
#include "support/save_support.h"

// A namespace of its own: the command tests compile together.
namespace shared_folder_saves {

using commands::pick;
using commands::read_file;
using commands::write_file;

TEST(SharedFolderSaves, SaveAsNeverOffersToOverwriteWhatAnotherUserMadeInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes files of another user's";
  gui::TempFolder files;
  ASSERT_EQ(chmod(files.path().c_str(), 0755), 0);
  const std::string shared = files.path() + "/shared", secret = files.path() + "/secret.net";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(chown(shared.c_str(), 1, 1), 0);
  write_file(secret, "secret");
  ASSERT_EQ(symlink(secret.c_str(), (shared + "/link.net").c_str()), 0);
  write_file(shared + "/planted.net", "planted");
  ASSERT_EQ(mkfifo((shared + "/fifo.net").c_str(), 0666), 0);
  for (const char *name : {"link.net", "planted.net", "fifo.net"})
    ASSERT_EQ(lchown((shared + "/" + name).c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  // The FIFO's reader, which must get nothing.
  const int reader = open((shared + "/fifo.net").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::ToolkitChooser chooser;
  c->document().set_file_name(files.path() + "/mine.net");
  c->new_node("kinase", kNodeProtein | 1, 67, 0);
  struct Case {
    const char *name;
    const char *reason;
    std::string reached;  // what the name would write
    const char *kept;
  } cases[] = {
      {"shared/link.net", "it leads through a link another user made in a shared folder", secret, "secret"},
      {"shared/planted.net", "it is a file another user made in a shared folder", shared + "/planted.net",
       "planted"},
      {"shared/fifo.net", "it is a FIFO another user made in a shared folder", "", nullptr},
  };
  for (const bool line : {true, false}) {
    for (const Case &k : cases) {
      SCOPED_TRACE(std::string(k.name) + (line ? " on the dialog line" : " through the chooser"));
      const std::string path = files.path() + "/" + k.name;
      r->smart_dialog = line;
      r->default_yes = 1;
      commands::ask_in(files);
      std::vector<std::string> texts;
      if (line) {
        // The name, and nothing more: a question about overwriting it would outlive the script.
        ModalScript answer({commands::answer_line(r, k.name)});
        pick(editor, commands::kSaveAs);
      } else {
        // A question about overwriting it would be answered No, and seen.
        gui::ModalScript answer({commands::choose_file(path), gui::ModalScript::press("No")});
        pick(editor, commands::kSaveAs);
        EXPECT_EQ(answer.handled(), 1);
        texts = answer.texts();
      }
      EXPECT_TRUE(std::find(texts.begin(), texts.end(), "File exists, overwrite it?") == texts.end())
          << "asked";
      EXPECT_EQ(status_text(), platform::failure_message("Cannot save", path, k.reason));
      if (k.kept) {
        EXPECT_EQ(read_file(k.reached), k.kept);
      }
      EXPECT_EQ(c->document().file_name(), files.path() + "/mine.net");
      EXPECT_TRUE(c->document().modified());
    }
  }
  char got[16];
  EXPECT_LE(read(reader, got, sizeof got), 0);
  close(reader);
}

}  // namespace shared_folder_saves
