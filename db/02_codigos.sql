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
