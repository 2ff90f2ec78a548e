#pragma once

// The updater's fixed texts, in UTF-8.
namespace tervane::texts {

inline constexpr char kCaption[] = "TervaneUpdater";
inline constexpr char kApplicationTitle[] = "TervaneUpdater1";
inline constexpr char kStatusPrefix[] = "Olvek -  TervaneUpdater1 rel.  ";
inline constexpr char kNoVersionResource[] = "Updated at run-time";

inline constexpr char kReleaseCaption[] = "Release Attuale: ";
inline constexpr char kAvailableCaption[] = "Release Disponibile: ";
inline constexpr char kNoReleaseYet[] = ".....";
inline constexpr char kProtocol[] = "Protocollo";
inline constexpr char kCerca[] = "Cerca aggiornamenti";
inline constexpr char kScarica[] = "Scarica aggiornamenti";
inline constexpr char kInstalla[] = "Installazione in corso .....";
inline constexpr char kEffettuato[] = "Aggiornamento effettuato";
inline constexpr char kDownloadLine1[] = "Download in corso attendere la fine dell'operazione.";
inline constexpr char kDownloadLine2[] = "NON svolgere altre attività sul pc fino al termine.";
inline constexpr char kChiudi[] = "Chiudi";

inline constexpr char kNoReleaseRow[] = "record non trovato";
inline constexpr char kUpToDate[] = "Non sono disponibili aggiornamenti più recenti";

// The `cliente` of every log row, whatever the client code.
inline constexpr char kLogCliente[] = "zel tervaneupdater1";

}  // namespace tervane::texts
