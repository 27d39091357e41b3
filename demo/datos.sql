-- Demo company: the general company rows of an Argentine firm.
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00100','EMPRESA DE DEMOSTRACION S.A.');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00101','AV. CORRIENTES 1234                     C1043AAZ');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00103','CAPITAL FEDERAL               01');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00104','0130-71234567-8  J');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00106','                 2  2220                                   N     N N                    *');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00107','          $         U$S       1                              00001');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00108','3234     Rubro     Subrubro  Articulo');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00109','17       Cliente');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00110','17       Proveedor');
-- The logical printer "P": the built-in PDF printer, saving each job as a file.
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('LPTS1P 0','PDF (archivo)                 M A009Rivi12 PDF               P                 6000000');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('LPTS1P 1','Courier New                        Courier New');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('LPTS1P 2','SN 0');
INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('LPTS1P 3',NULL);
