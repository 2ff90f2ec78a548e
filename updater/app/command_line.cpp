// The command line read into a run mode, Qt's own options left to Qt; the help and version texts.
#include "updater/app/command_line.h"

namespace tervane {
namespace {

// The options that Qt's application object takes from the command line,
// with one dash or two; those of the first list take the next argument as
// their value, or one written after "=".
constexpr const char* kQtOptionsWithValue[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon",  "qwindowtitle",       "session",       "display", "geometry",
    "style",        "stylesheet",         "name",          "title",   "visual",
    "qmljsdebugger"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// How many arguments from `at` are one of Qt's options: 0 when it is none.
size_t qtOptionLength(const std::vector<std::string>& arguments, size_t at) {
  std::string name = arguments[at];
  if (name.rfind("--", 0) == 0)
    name.erase(0, 2);
  else if (name.rfind("-", 0) == 0)
    name.erase(0, 1);
  else
    return 0;
  const size_t equals = name.find('=');
  for (const char* option : kQtOptionsWithValue) {
    if (equals != std::string::npos && name.compare(0, equals, option) == 0) return 1;
    if (name == option) return at + 1 < arguments.size() ? 2 : 1;
  }
  for (const char* flag : kQtFlags)
    if (name == flag) return 1;
  return 0;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  bool unattended = false, help = false, version = false;
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--unattended")
      unattended = true;
    else if (argument == "--help" || argument == "-h")
      help = true;
    else if (argument == "--version")
      version = true;
    else if (const size_t length = qtOptionLength(arguments, at); length > 0)
      at += length - 1;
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
         "Le opzioni di Qt (-platform, -display, -style ...) passano alla finestra. Senza\n"
         "display la finestra non si apre: TervaneUpdater lo dice ed esce con stato " +
         std::to_string(kNoDisplayError) +
         ".\n"
         "\n"
         "Le impostazioni si leggono da TervaneUpdater.ini accanto al programma, o dal file\n"
         "indicato dalla variabile d'ambiente TERVANE_UPDATER_INI; ogni esecuzione aggiunge\n"
         "le sue righe al registro download/TervaneUpdater.log dell'installazione.\n";
}

std::string versionText(const std::string& version) { return "TervaneUpdater " + version + "\n"; }

}  // namespace tervane
