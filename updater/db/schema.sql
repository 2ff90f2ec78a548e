-- The two tables of the update database as the updater expects them.
-- The updater never creates or alters them; this is for test and demo servers.

CREATE TABLE IF NOT EXISTS ultimaversione (
  id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  procedura CHAR(20) NOT NULL,
  versione CHAR(11) NOT NULL,
  pc VARCHAR(20) NULL,
  controllato DATETIME NULL,
  utente VARCHAR(20) NULL,
  cliente CHAR(20) NOT NULL,
  programma CHAR(30) NOT NULL,
  titolo CHAR(20) NULL,
  server CHAR(30) NULL,
  percorsocartella CHAR(40) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS newversiontest (
  id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  controllato VARCHAR(19) NOT NULL,
  cliente VARCHAR(40) NOT NULL,
  utente VARCHAR(256) NOT NULL,
  pc VARCHAR(15) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
