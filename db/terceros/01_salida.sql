-- External database (reached through the TERCEROS prefix): the supplier
-- vouchers another application leaves for the batch import, by lot.
-- Read only for this program.

CREATE TABLE SalidaTrvs_2 (
    NroLote INTEGER NOT NULL,
    NroProveedor VARCHAR(20),
    FeContabilizacion TIMESTAMP,
    FeEmision TIMESTAMP,
    FeVencimiento TIMESTAMP,
    Clase VARCHAR(1),
    NroFactura VARCHAR(30),
    CAI_CAE VARCHAR(20),
    ImporteTotal DOUBLE PRECISION
);
CREATE INDEX SalidaTrvs_2_Lote ON SalidaTrvs_2 (NroLote);
