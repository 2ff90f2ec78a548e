#pragma once

#include <string>

namespace tervane {

// Tervane's executable, in its installation folder.
inline constexpr char kProgramFile[] = "tervane.exe";

// The values the main window keeps for the whole run.
struct UpdaterState {
  std::string cartellainst;   // Tervane's installation folder, ending in a separator
  std::string fileprogramma;  // full path of Tervane's executable
  std::string codcliente;
  std::string codprocedura;
  std::string codprogramma;
  std::string relattuale;   // the release installed now
  std::string percorsoweb;  // "/" + web host + "/zel"
};

}  // namespace tervane
