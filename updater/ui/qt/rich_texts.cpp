// The window's rich texts: the warning before an update and the not-installed notice.
#include "updater/ui/qt/rich_texts.h"

namespace tervane {

QString warningText() {
  return QStringLiteral(
      "<div lang=\"it\" style=\"font-weight: bold; color: #ffff00;\">"
      "<p style=\"margin: 0;\">Attenzione!</p>"
      "<p style=\"margin: 0;\">Prima di procedere assicurarsi di essere connessi ad internet e che "
      "<u>nessun altro utente stia utilizzando il programma.</u></p>"
      "</div>");
}

QString notInstalledNotice() {
  return QStringLiteral(
      "<p align=\"center\" style=\"margin: 0;\"><font color=\"#000080\"><b><u>"
      "Non è stata individuata un'installazione di Tervane</u></b></font></p>"
      "<br><br>"
      "<p align=\"left\" style=\"margin: 0;\"><font size=\"4\">"
      "Se il Tervane utilizzato è nella versione con DataBase sul web, bisogna che questo "
      "programma   (TervaneUpdater.exe)  venga salvato nella stessa cartella che contiene "
      "TerVane.exe (tipicamente la cartella: \"ProgrammaTervane\") e venga lanciato da   tale "
      "posizione.</font></p>"
      "<br><br>Per ogni assistenza rivolgersi a:<br>"
      "Olvek<br>"
      "servizio assistenza Tervane");
}

}  // namespace tervane
