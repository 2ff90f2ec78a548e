#include "updater/core/flive.h"

#include <utility>

#include "updater/core/paths.h"
#include "updater/core/release.h"
#include "updater/core/texts.h"

namespace tervane {
namespace {

constexpr char kProgramFile[] = "tervane.exe";
constexpr char kDownloadFolder[] = "download";

// Marks a check as running for as long as it lives.
class RunningCheck {
 public:
  explicit RunningCheck(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningCheck() { flag_ = false; }
  RunningCheck(const RunningCheck&) = delete;
  RunningCheck& operator=(const RunningCheck&) = delete;

 private:
  bool& flag_;
};

}  // namespace

Tflive::Tflive(Window& window, UpdateDatabase& database, OperatingSystem& system, Settings settings)
    : window_(window), database_(database), system_(system), settings_(std::move(settings)) {}

void Tflive::FormCreate() {
  window_.setPanelGeometry({8, 4, 393, 265});
  state_.cartellainst = folderOf(system_.ownExecutablePath());
  if (database_.isOpen()) database_.close();
  database_.open();
  window_.setChecked(Element::RBHTTP, true);
  state_.fileprogramma = state_.cartellainst + kProgramFile;
  discoverInstallation();
  window_.pumpEvents();
  state_.codcliente = "zel";
  state_.codprocedura = "zel";
  state_.codprogramma = "tervane";
  state_.relattuale = "1.0.0.0";
  state_.percorsoweb = "/" + settings_.webHost + "/zel";
}

// Tervane beside the updater, else in the fallback folder (whether its
// executable is there is not looked at), else the not-installed notice.
void Tflive::discoverInstallation() {
  if (system_.fileExists(state_.fileprogramma)) {
    system_.createFolderPath(state_.cartellainst + kDownloadFolder);
    return;
  }
  const std::string fallback = withTrailingSeparator(settings_.fallbackFolder);
  if (system_.folderExists(fallback)) {
    system_.setWorkingDirectory(fallback);
    state_.cartellainst = fallback;
    state_.fileprogramma = fallback + kProgramFile;
    system_.createFolderPath(fallback + kDownloadFolder);
    return;
  }
  window_.setVisible(Element::pn, true);
}

void Tflive::FormActivate() {
  window_.setText(Element::p2, texts::kStatusPrefix + system_.ownFileVersion());
  window_.setText(Element::lbrel, state_.relattuale);
  window_.pumpEvents();
  window_.startTimer(Timer::Timer2);
}

void Tflive::FormShow() { window_.pumpEvents(); }
void Tflive::FormClick() { window_.pumpEvents(); }
void Tflive::Timer1Timer() { window_.pumpEvents(); }

void Tflive::Timer2Timer() {
  window_.stopTimer(Timer::Timer2);
  writeLogRecord();
  cercaClick();
}

void Tflive::writeLogRecord() {
  database_.insertLog({formatDateTime(system_.localDateTime()), texts::kLogCliente,
                       system_.localUserName(), system_.computerName()});
}

void Tflive::cercaClick() {
  // The check pumps events; a click waiting there must not start a second
  // check on top of this one.
  if (checkRunning_) return;
  RunningCheck running(checkRunning_);

  auto qcerca =
      database_.openReleaseQuery({state_.codcliente, state_.codprocedura, state_.codprogramma});
  if (qcerca->empty()) {
    window_.showMessage(texts::kNoReleaseRow);
    qcerca.reset();
    window_.close();
    return;
  }
  window_.pumpEvents();
  // The row goes into edit mode here; nothing is sent until the stamp.
  window_.pumpEvents();
  qcerca->stamp({system_.localDateTime(), system_.localUserName(), system_.computerName()});
  window_.pumpEvents();
  window_.setText(Element::lbnewrel, qcerca->versione());
  qcerca.reset();
  window_.pumpEvents();

  if (isNewerRelease(window_.text(Element::lbnewrel), window_.text(Element::lbrel)))
    offerUpdate();
  else
    endUpToDate();
}

void Tflive::offerUpdate() {
  window_.setVisible(Element::cerca, false);
  window_.setEnabled(Element::scarica, true);
  window_.setVisible(Element::scarica, true);
}

void Tflive::endUpToDate() {
  window_.showMessage(texts::kUpToDate);
  system_.shellOpen(state_.fileprogramma);
  window_.close();
}

// The download and the installation follow here; for now the button only
// leaves its offered state.
void Tflive::scaricaClick() { window_.setEnabled(Element::scarica, false); }

void Tflive::AdvGlowButton1Click() {
  window_.setVisible(Element::pn, false);
  window_.endProgram();
}

}  // namespace tervane
