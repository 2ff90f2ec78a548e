// The update check: the release row read and stamped, its release compared with the installed one.
#include "updater/flow/update_check.h"

#include "updater/common/printable_text.h"
#include "updater/common/release_order.h"
#include "updater/common/texts.h"

namespace tervane {

void UpdateCheck::run() {
  const UpdaterState& state = run_.state;
  Window& window = run_.window;
  auto qcerca =
      run_.database.openReleaseQuery({state.codcliente, state.codprocedura, state.codprogramma});
  if (qcerca->empty()) {
    run_.outcome = UpdateOutcome::NoReleaseRow;
    run_.tell(texts::kNoReleaseRow);
    qcerca.reset();
    run_.window.close();
    return;
  }
  window.pumpEvents();
  // The row goes into edit mode here; nothing is sent until the stamp.
  window.pumpEvents();
  qcerca->stamp(
      {run_.system.localDateTime(), run_.system.localUserName(), run_.system.computerName()});
  window.pumpEvents();
  const std::string versione = qcerca->versione();
  qcerca.reset();
  if (!isPrintableAscii(versione)) return endUnusableRelease(versione);
  window.setText(Element::lbnewrel, versione);
  run_.note(texts::kLogReleaseRow + window.text(Element::lbnewrel) + texts::kLogInstalledRelease +
            window.text(Element::lbrel));
  window.pumpEvents();

  if (isNewerRelease(window.text(Element::lbnewrel), window.text(Element::lbrel)))
    offerUpdate();
  else
    endUpToDate();
}

// What the database offers is never shown, compared, downloaded or recorded
// unless it is printable text: a release name that holds anything else is
// not one this updater can install.
void UpdateCheck::endUnusableRelease(const std::string& versione) {
  run_.outcome = UpdateOutcome::UnusableRelease;
  run_.failureReason = texts::kUnusableRelease + ("'" + escapedControls(versione) + "'");
  run_.tell(run_.failureReason);
  restart_.startUnlessLeftRunning();
  run_.window.close();
}

void UpdateCheck::offerUpdate() {
  run_.outcome = UpdateOutcome::Offered;
  run_.window.setVisible(Element::cerca, false);
  run_.window.setEnabled(Element::scarica, true);
  run_.window.setVisible(Element::scarica, true);
}

void UpdateCheck::endUpToDate() {
  run_.outcome = UpdateOutcome::UpToDate;
  run_.tell(texts::kUpToDate);
  restart_.start();
  run_.window.close();
}

}  // namespace tervane
