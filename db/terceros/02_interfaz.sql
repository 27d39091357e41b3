-- External database (reached through the TERCEROS prefix): the interface
-- rows this program appends for the external system on every save of a
-- supplier, customer, delivery address or article. Insert only; the id is
-- given by the database.

--@postgresql CREATE SEQUENCE i_Entidades_id_i_entidades;
CREATE TABLE i_Entidades (
    id_i_entidades INTEGER PRIMARY KEY,
    codigo_entidades VARCHAR(20),
    codigo_entidades_tipos VARCHAR(3),
    razon_social VARCHAR(120),
    email VARCHAR(1000),
    cuit VARCHAR(20),
    ingresos_brutos VARCHAR(20),
    activo INTEGER
);
--@postgresql ALTER TABLE i_Entidades ALTER COLUMN id_i_entidades SET DEFAULT nextval('i_Entidades_id_i_entidades');
--@postgresql ALTER SEQUENCE i_Entidades_id_i_entidades OWNED BY i_Entidades.id_i_entidades;
--@mysql ALTER TABLE i_Entidades MODIFY id_i_entidades INTEGER NOT NULL AUTO_INCREMENT;

--@postgresql CREATE SEQUENCE i_Entidades_direcciones_i_id_entidades_direcciones;
CREATE TABLE i_Entidades_Direcciones (
    i_id_entidades_direcciones INTEGER PRIMARY KEY,
    codigo_entidades_direcciones VARCHAR(80),
    codigo_entidades_tipos VARCHAR(3),
    codigo_entidades VARCHAR(20),
    codigo_entidades_transportistas VARCHAR(50),
    principal INTEGER,
    calle VARCHAR(120),
    codigo_postal VARCHAR(20),
    localidad VARCHAR(100),
    provincia VARCHAR(20),
    telefono VARCHAR(120)
);
--@postgresql ALTER TABLE i_Entidades_Direcciones ALTER COLUMN i_id_entidades_direcciones SET DEFAULT nextval('i_Entidades_direcciones_i_id_entidades_direcciones');
--@postgresql ALTER SEQUENCE i_Entidades_direcciones_i_id_entidades_direcciones OWNED BY i_Entidades_Direcciones.i_id_entidades_direcciones;
--@mysql ALTER TABLE i_Entidades_Direcciones MODIFY i_id_entidades_direcciones INTEGER NOT NULL AUTO_INCREMENT;

--@postgresql CREATE SEQUENCE i_Productos_id_i_productos;
CREATE TABLE i_Productos (
    id_i_productos INTEGER PRIMARY KEY,
    codigo_productos VARCHAR(50),
    codigo_productos_tipos VARCHAR(3),
    codigo_agrupamiento1 VARCHAR(50),
    descri VARCHAR(255),
    stock_minimo DOUBLE PRECISION,
    stock_maximo DOUBLE PRECISION,
    precio DOUBLE PRECISION,
    origen VARCHAR(3),
    usa_serie INTEGER,
    usa_lote INTEGER,
    nuevo INTEGER,
    activo INTEGER
);
--@postgresql ALTER TABLE i_Productos ALTER COLUMN id_i_productos SET DEFAULT nextval('i_Productos_id_i_productos');
--@postgresql ALTER SEQUENCE i_Productos_id_i_productos OWNED BY i_Productos.id_i_productos;
--@mysql ALTER TABLE i_Productos MODIFY id_i_productos INTEGER NOT NULL AUTO_INCREMENT;

--@postgresql CREATE SEQUENCE i_Productos_Presentaciones_id_i_productos_presentaciones;
CREATE TABLE i_Productos_Presentaciones (
    id_i_productos_presentaciones INTEGER PRIMARY KEY,
    codigo_productos_presentaciones VARCHAR(100),
    codigo_productos VARCHAR(50),
    codigo_presentaciones VARCHAR(50),
    codigo_ean VARCHAR(50),
    descri VARCHAR(20),
    cantidad INTEGER,
    UV INTEGER,
    cantidad_UV INTEGER
);
--@postgresql ALTER TABLE i_Productos_Presentaciones ALTER COLUMN id_i_productos_presentaciones SET DEFAULT nextval('i_Productos_Presentaciones_id_i_productos_presentaciones');
--@postgresql ALTER SEQUENCE i_Productos_Presentaciones_id_i_productos_presentaciones OWNED BY i_Productos_Presentaciones.id_i_productos_presentaciones;
--@mysql ALTER TABLE i_Productos_Presentaciones MODIFY id_i_productos_presentaciones INTEGER NOT NULL AUTO_INCREMENT;
