-- Order of the components of a kit, read when a kit is exploded.
ALTER TABLE COMPOSIC ADD COLUMN SECUENCIA INTEGER;
