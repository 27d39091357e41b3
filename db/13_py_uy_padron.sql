-- Management database: the local list of Paraguayan taxpayers (RUC without
-- its check digit, the check digit apart), looked up by RUC. It stays in the
-- main file: the start-up looks for it there.
CREATE TABLE SETRUCS (
    RUC VARCHAR(20) NOT NULL,
    DV VARCHAR(1),
    CONTRIBUYENTE VARCHAR(250)
);
CREATE INDEX SETRUCS_RUC ON SETRUCS (RUC, DV);
