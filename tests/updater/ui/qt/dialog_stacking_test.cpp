// Every dialog of the program, opened over the real main window on a real X
// server, is stacked above it and takes input, with and without a window
// manager (run by under_x_server.py).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "updater/ui/qt/flive_window.h"
#include "updater/ui/qt/message_boxes.h"

namespace tervane {
namespace {

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, read);
    ::pclose(pipe);
  }
  return text;
}

std::vector<unsigned long> windowIds(const std::string& text) {
  std::vector<unsigned long> ids;
  for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
    ids.push_back(std::stoul(text.substr(at), nullptr, 16));
  return ids;
}

bool windowManagerRunning() {
  return output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id #") !=
         std::string::npos;
}

// The top-level windows from bottom to top: as the window manager stacks
// its clients, or, without one, the root window's children.
std::vector<unsigned long> stackingOrder() {
  if (windowManagerRunning())
    return windowIds(output("xprop -root -notype _NET_CLIENT_LIST_STACKING 2>/dev/null"));
  // The root window's children: xwininfo prints a line per child, each
  // opening with its id, the topmost first.
  std::vector<unsigned long> ids;
  std::istringstream lines(output("xwininfo -root -children 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && start > 0 && line.compare(start, 2, "0x") == 0)
      ids.push_back(std::stoul(line.substr(start), nullptr, 16));
  }
  std::reverse(ids.begin(), ids.end());
  return ids;
}

std::string allowedActions(unsigned long id) {
  return output("xprop -id " + std::to_string(id) + " -notype _NET_WM_ALLOWED_ACTIONS");
}

bool waitUntil(const std::function<bool()>& done, int seconds = 10) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < seconds * 1000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return done();
}

// True once `done` has held for a whole `steadyMs`: a request to the window
// manager lands some time after it is sent, so a state seen at once may be
// the one from before it.
bool waitUntilSteady(const std::function<bool()>& done, int steadyMs = 1000, int seconds = 10) {
  QElapsedTimer clock, steady;
  clock.start();
  bool holding = false;
  while (clock.elapsed() < seconds * 1000) {
    if (!done()) {
      holding = false;
    } else if (!holding) {
      holding = true;
      steady.start();
    } else if (steady.elapsed() >= steadyMs) {
      return true;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return false;
}

// Where `upper` stands against `lower` in the stacking order: positive when
// above, 0 when either is not stacked (yet).
int heightAbove(unsigned long upper, unsigned long lower) {
  const std::vector<unsigned long> order = stackingOrder();
  const auto u = std::find(order.begin(), order.end(), upper);
  const auto l = std::find(order.begin(), order.end(), lower);
  if (u == order.end() || l == order.end()) return 0;
  return static_cast<int>(u - l);
}

class DialogStacking : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.show();
    ASSERT_TRUE(waitUntil([&] { return isStacked(main()); })) << "the main window is not mapped";
  }
  unsigned long main() const { return window_.winId(); }
  static bool isStacked(unsigned long id) {
    const std::vector<unsigned long> order = stackingOrder();
    return std::find(order.begin(), order.end(), id) != order.end();
  }
  // With a window manager, the main window is activated (and so raised) while
  // the dialog is up: the dialog must stay above it.
  void activateMain() const {
    if (windowManagerRunning()) output("wmctrl -i -a " + std::to_string(main()) + " 2>/dev/null");
    QThread::msleep(200);
    QApplication::processEvents();
  }
  // Checks the modal dialog that `open` brings up, then closes it.
  void checkModal(const std::function<void()>& open) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible() || seen) return;
      seen = true;
      check(dialog);
      dialog->reject();
    });
    poll.start();
    open();
    EXPECT_TRUE(seen);
  }
  void check(QWidget* dialog) {
    const unsigned long id = dialog->winId();
    EXPECT_TRUE(waitUntil([&] { return heightAbove(id, main()) > 0; }))
        << "opened below the main window";
    activateMain();
    EXPECT_TRUE(waitUntil([&] { return heightAbove(id, main()) > 0; }))
        << "went below the main window once that was activated";
    EXPECT_TRUE(dialog->isEnabled()) << "takes no input";
    if (windowManagerRunning() && !dialog->isModal()) {
      // The window manager may offer to minimise it; the window comes back.
      output("xdotool windowminimize " + std::to_string(id) + " 2>/dev/null");
      EXPECT_TRUE(waitUntilSteady([&] {
        return !dialog->isMinimized() &&
               output("xprop -id " + std::to_string(id) + " WM_STATE").find("Normal") !=
                   std::string::npos &&
               heightAbove(id, main()) > 0;
      })) << "stays minimised";
    }
  }

  FliveWindow window_;
};

TEST_F(DialogStacking, EveryDialogOpensAboveTheMainWindowEnabledOrNot) {
  const struct {
    const char* name;
    std::function<void()> open;
  } dialogs[] = {
      {"message box", [] { showMessageBox("Tervane è già aggiornato."); }},
      {"error box", [] { showErrorBox("Non è stato possibile consultare il database."); }},
      {"item question",
       [this] {
         window_.archivePrompts().Confirm(
             "Il file \"a.txt\" non può essere estratto.",
             {za::TMsgButton::Abort, za::TMsgButton::Retry, za::TMsgButton::Ignore});
       }},
      {"password",
       [this] {
         std::string password;
         window_.archivePrompts().AskPassword("bin/tervane.exe", password);
       }},
  };
  // The window is disabled from the download on, and the boxes of a failed
  // update open over it then.
  for (bool enabled : {true, false}) {
    window_.setWindowEnabled(enabled);
    for (const auto& d : dialogs) {
      SCOPED_TRACE(std::string(d.name) + (enabled ? "" : ", main window disabled"));
      checkModal(d.open);
    }
  }
}

TEST_F(DialogStacking, TheProgressWindowStaysAboveTheDisabledMainWindow) {
  window_.setWindowEnabled(false);
  const std::unique_ptr<DownloadObserver> progress = window_.downloadProgress(WebCopyItem{});
  progress->TransferStarted();
  auto* shown = dynamic_cast<QWidget*>(progress.get());
  ASSERT_NE(shown, nullptr);
  check(shown);
  progress->TransferEnded();
}

// Window managers differ in what they offer (openbox offers no resizing,
// IceWM offers it all): whatever is asked of them, the size stays.
TEST_F(DialogStacking, TheMainWindowCannotBeResized) {
  EXPECT_EQ(window_.minimumSize(), window_.maximumSize());
  if (!windowManagerRunning()) GTEST_SKIP() << "no window manager to ask";
  const QSize fixed = window_.size();
  const std::string id = std::to_string(main());
  for (const std::string& request :
       {"xdotool windowsize " + id + " 700 600", "wmctrl -i -r " + id + " -e 0,-1,-1,300,200",
        "wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz",
        "wmctrl -i -r " + id + " -b add,fullscreen"}) {
    SCOPED_TRACE(request + "\n" + allowedActions(main()));
    output(request + " 2>/dev/null");
    EXPECT_TRUE(waitUntilSteady([&] { return window_.size() == fixed; }, 500, 3));
  }
}

}  // namespace
}  // namespace tervane

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
