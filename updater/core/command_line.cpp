#include "updater/core/command_line.h"

namespace tervane {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  bool unattended = false, help = false, version = false;
  for (const std::string& argument : arguments) {
    if (argument == "--unattended")
      unattended = true;
    else if (argument == "--help" || argument == "-h")
      help = true;
    else if (argument == "--version")
      version = true;
    else
      return {RunMode::Refused, argument};
  }
  // Help and version win over a run: they never touch the database.
  if (help) return {RunMode::Help, {}};
  if (version) return {RunMode::Version, {}};
  return {unattended ? RunMode::Unattended : RunMode::Window, {}};
}

std::string usageText() {
  return "Uso: TervaneUpdater [--unattended | --help | --version]\n"
         "\n"
         "Senza opzioni apre la finestra: cerca un aggiornamento di Tervane e, se ce n'è uno\n"
         "più recente, lo offre.\n"
         "\n"
         "  --unattended  senza finestra né display: controllo e, se c'è, aggiornamento;\n"
         "                l'avanzamento su standard output, il motivo di un errore su\n"
         "                standard error. Stato di uscita: 0 aggiornato o già aggiornato,\n"
         "                1 nessun record della release, 2 aggiornamento non riuscito (nulla\n"
         "                è stato installato, o la versione precedente è stata ripristinata),\n"
         "                3 installazione di Tervane non trovata, 4 un altro aggiornamento è\n"
         "                già in corso sulla stessa installazione\n"
         "  --help        mostra questo aiuto\n"
         "  --version     mostra la versione\n"
         "\n"
         "Le impostazioni si leggono da TervaneUpdater.ini accanto al programma, o dal file\n"
         "indicato dalla variabile d'ambiente TERVANE_UPDATER_INI; ogni esecuzione aggiunge\n"
         "le sue righe al registro download/TervaneUpdater.log dell'installazione.\n";
}

std::string versionText(const std::string& version) { return "TervaneUpdater " + version + "\n"; }

}  // namespace tervane
