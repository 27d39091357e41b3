-- Management database: stock-movement headers and items (the columns the
-- used-number check reads; the article records add the rest).

CREATE TABLE ITCABEZA (
    FECEMISION TIMESTAMP,
    CODMOV VARCHAR(10),
    NROCOMP VARCHAR(20),
    LETRA VARCHAR(1)
);

CREATE TABLE ITITEMS (
    FECEMISION TIMESTAMP,
    CODMOV VARCHAR(10),
    NROCOMP VARCHAR(20),
    LETRA VARCHAR(1)
);
