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

-- An article's code and description for one customer ("C") or supplier ("P");
-- CLIPROV "0" is for everybody.
CREATE TABLE DESCRIPCIONES (
    ARTICULO VARCHAR(50) NOT NULL,
    TIPO VARCHAR(1) NOT NULL,
    CLIPROV VARCHAR(20) NOT NULL,
    NUMERO VARCHAR(50),
    DESCRIPCION VARCHAR(4000),
    PRIMARY KEY (ARTICULO, TIPO, CLIPROV)
);
CREATE INDEX DESCRIPCIONES_CLIPROV ON DESCRIPCIONES (TIPO, CLIPROV, NUMERO);
