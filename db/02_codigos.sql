-- Code tables: the Paraguayan geographic reference (department, district
-- and city codes with their names).

CREATE TABLE GEOGRAFICA (
    CODDEP VARCHAR(10) NOT NULL,
    CODDIS VARCHAR(10) NOT NULL,
    CODCIU VARCHAR(10) NOT NULL,
    DEPARTAMENTO VARCHAR(60),
    DISTRITO VARCHAR(60),
    CIUDAD VARCHAR(60),
    PRIMARY KEY (CODDEP, CODDIS, CODCIU)
);

-- Salespeople, read by the salespeople pickers.
CREATE TABLE VENDEDOR (
    NUMERO VARCHAR(10) NOT NULL PRIMARY KEY,
    APEYNOM VARCHAR(50),
    FECINHAB TIMESTAMP
);

-- Prefix scans of the parameter table (CLAVE LIKE 'SI121%'): SQLite's
-- case-insensitive LIKE can only use a NOCASE index, PostgreSQL's LIKE only
-- a pattern-ops one.
--@sqlite CREATE INDEX TABLAS_CLAVE_PREFIJO ON TABLAS (CLAVE COLLATE NOCASE);
--@postgresql CREATE INDEX TABLAS_CLAVE_PREFIJO ON TABLAS (CLAVE varchar_pattern_ops);

-- Users related to departments and sectors.
CREATE TABLE RUDITEMS (
    USUARIO VARCHAR(20) NOT NULL,
    DEPARTAMENTO VARCHAR(10) NOT NULL,
    SECTOR VARCHAR(10) NOT NULL,
    PRIMARY KEY (USUARIO, DEPARTAMENTO, SECTOR)
);

-- Buyers related to articles.
CREATE TABLE RCAITEMS (
    COMPRADOR VARCHAR(8) NOT NULL,
    ARTICULO VARCHAR(20) NOT NULL,
    PRIMARY KEY (COMPRADOR, ARTICULO)
);
CREATE INDEX RCAITEMS_ARTICULO ON RCAITEMS (ARTICULO);
